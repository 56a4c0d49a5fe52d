#!/usr/bin/env python3
"""人机大战 against the bundled engine on a virtual X display, across a restart.

Starts chessdesk from a copy of the program folder on Xvfb (a first run: the player has red),
chooses 人机大战 on the start page and plays three moves by clicks on the board (炮二平五,
马二进三, 车一平二), each time waiting for the engine's answer. Then it closes the window
(answering the save question with No), starts the program again from the same folder, chooses
人机大战 once more and checks that the game goes on where it was left:
  - no search is started after the restart (the player is to move);
  - the player's fourth move (车九进一) makes the engine be asked about the position after the
    six plies of the first run (played out here from the dialogue of the first run), which is
    the first position of the resumed record, with the fourth move after " moves".
The board of the restarted game is also compared, pixel by pixel, with the board before the close.

The engine's launcher in the copied folder is replaced by a relay that keeps the dialogue.
Screenshots of each step go to the output folder. Usage:
    tools/human_game_walk.py PROGRAM_FOLDER OUTPUT_FOLDER
Needs Xvfb, xdotool and ImageMagick's import (tools/setup.sh installs them).
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from undo_walk import BOARD_RECT, Dialogue, board_points, install_logging_launcher, wait_for  # noqa: E402
from walkthrough import SETTINGS, Display, copy_program, run  # noqa: E402

START_PLACEMENT = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR"
PLAYER_MOVES = [("h2", "e2"), ("h0", "g2"), ("i0", "h0")]
FOURTH_MOVE = ("a0", "a1")


def play_out(placement, moves):
    """The placement after the ICCS moves (from-square to to-square, nothing checked)."""
    rows = []
    for text in placement.split("/"):
        row = []
        for c in text:
            row.extend(["."] * int(c) if c.isdigit() else [c])
        rows.append(row)
    for m in moves:
        fc, fr, tc, tr = ord(m[0]) - 97, int(m[1]), ord(m[2]) - 97, int(m[3])
        rows[9 - tr][tc] = rows[9 - fr][fc]
        rows[9 - fr][fc] = "."
    out = []
    for row in rows:
        text, empty = "", 0
        for c in row:
            if c == ".":
                empty += 1
                continue
            if empty:
                text += str(empty)
                empty = 0
            text += c
        out.append(text + (str(empty) if empty else ""))
    return "/".join(out)


def board_difference(a, b):
    """The share of pixels of the board picture that differ between two screenshots."""
    x, y, w, h = BOARD_RECT
    crop = f"{w}x{h}+{100 + x}+{60 + y}"  # the window sits at (100, 60)
    r = run("compare", "-metric", "AE", "-fuzz", "8%", "(", a, "-crop", crop, ")", "(", b, "-crop", crop, ")",
            "null:", check=False)
    try:
        return float(r.stderr.split()[0]) / (w * h)
    except (ValueError, IndexError):
        return 1.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program_folder")
    ap.add_argument("output")
    a = ap.parse_args()
    os.makedirs(a.output, exist_ok=True)

    work, program = copy_program(a.program_folder, "chessdesk-human-")
    install_logging_launcher(program, work)
    dialogue = Dialogue(work)
    point = board_points(program)
    settings_file = os.path.join(program, SETTINGS)
    display = Display(work, a.output, base=190)
    s = display.session
    app = None
    failures = []
    notes = []

    def start():
        nonlocal app
        for kept in (dialogue.sent, dialogue.received):
            if os.path.exists(kept):
                os.remove(kept)
        app = display.start(program)
        s.place_main_window(settle=3, timeout=60)
        if not wait_for(lambda: any(l in ("ucciok", "uciok") for l in dialogue.lines(dialogue.received)), 120):
            raise SystemExit("human_game_walk: the engine did not start")
        time.sleep(1.5)

    def move(frm, to):
        s.click(*point(frm))
        s.click(*point(to))

    def play_and_wait(frm, to):
        """The player's move, then the engine's answer, shown and done with. Returns the engine's
        bestmove line, or "" when it moved without asking the engine (the blind moves of the low
        levels a first run plays at)."""
        best = len(dialogue.bestmoves())
        move(frm, to)
        searched = wait_for(lambda: len(dialogue.bestmoves()) > best, 10)
        # The engine's move delay (1.5 s from the search start), then its animation, during
        # which the window takes no clicks.
        time.sleep(3)
        s.wait_still(*BOARD_RECT, seconds=2, timeout=30)
        return dialogue.bestmoves()[-1] if searched else ""

    try:
        # ---- the first run: three moves against the engine ----
        start()
        s.shot("start-page")
        s.click_start_tile(1)  # 人机大战
        time.sleep(2)
        s.shot("human-game")
        answers = []
        for frm, to in PLAYER_MOVES:
            answer = play_and_wait(frm, to)
            answers.append(answer)
            notes.append(f"{frm}{to} answered by {answer or 'a move made without asking the engine'}")
        before_close = s.shot("three-moves")
        sent_first = dialogue.positions()
        # The six plies: the moves of the last position sent (every move up to the player's
        # third), then the engine's last answer. A blind last answer leaves them unknown; the
        # boards are compared all the same.
        played = None
        if sent_first and answers[-1]:
            words = sent_first[-1].split()
            played = (words[words.index("moves") + 1:] if "moves" in words else []) + [answers[-1].split()[1]]
            if len(played) != 6 or words[2] != START_PLACEMENT:
                played = None
        s.click(1000 - 18, 12)
        asked = s.answer_save_question(app, "save-question")
        if not wait_for(lambda: app.poll() is not None, 20):
            failures.append("the program did not end after the close")
        notes.append(f"first run: save question shown {asked}, exit code {app.poll()}, "
                     f"settings file written {os.path.exists(settings_file)}")
        shutil.copy(dialogue.sent, os.path.join(a.output, "engine-sent-1.log"))

        # ---- the second run: the game is back ----
        start()
        s.click_start_tile(1)
        time.sleep(4)  # longer than a search start (500 ms) and the engine's move delay
        after_restart = s.shot("after-restart")
        if dialogue.positions():
            failures.append(f"the engine was asked to search after the restart: {dialogue.positions()[0]}")
        share = board_difference(before_close, after_restart)
        notes.append(f"board pixels differing before the close and after the restart: {share:.2%}")
        if share > 0.03:
            failures.append("the board after the restart is not the board before the close")
        answer = play_and_wait(*FOURTH_MOVE)
        first = dialogue.positions()[0] if dialogue.positions() else ""
        notes.append(f"after the restart the engine was first asked: {first or '(nothing: a blind move)'}")
        if played and first:
            want = f"position fen {play_out(START_PLACEMENT, played)} w - - 0 0 moves {''.join(FOURTH_MOVE)}"
            if first != want:
                failures.append(f"the resumed game is not the one left: expected {want}")
            else:
                notes.append("that is the position the six plies of the first run give")
        s.shot("fourth-move")
        s.click(1000 - 18, 12)
        s.answer_save_question(app)
        shutil.copy(dialogue.sent, os.path.join(a.output, "engine-sent-2.log"))
        notes.append(f"first run sent {len(sent_first)} positions; fourth move answered by "
                     f"{answer or 'a move made without asking the engine'}")
    finally:
        display.close(app)
    left = run("pgrep", "-f", work, check=False).stdout.split()
    for n in notes:
        print("human_game_walk: " + n)
    for f in failures:
        print("human_game_walk: FAILED " + f)
    print(f"human_game_walk: {len(failures)} failures; engine processes left {left or 'none'}; output in {a.output}")
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
