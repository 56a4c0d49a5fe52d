#!/usr/bin/env python3
"""Quick double undo against the bundled engine, on a virtual X display.

Starts chessdesk from a copy of the program folder on Xvfb, chooses 棋谱编辑 on the start page
and gives black to the engine with the side icon. Then, round after round, the player (red)
moves, the engine answers, the player moves again, the engine answers again, and the player
clicks 撤消 twice in quick succession. Each click takes back the player's move together with
the engine's reply, so the round ends where it began, with the player to move; no search may
start after the clicks. (Before, the first click took back one ply, the engine's search start
was set going for the position with black to move, the second click brought back a position
with red to move, and the engine then moved for the player.)

The engine's launcher in the copied folder is replaced by a relay that keeps the whole engine
dialogue, so every position the engine is asked about can be checked:
  - after the clicks the engine is not asked anything, and never with red to move;
  - after each round the record is back where the round began: the position the engine is
    sent at the next round is the start position followed by the player's first move.
The relay passes the handshake through untouched: on a busy machine the engine may answer
"ucci" only after the program's "uci" fallback, and the program must still leave it in UCCI.

Usage:
    tools/undo_walk.py PROGRAM_FOLDER OUTPUT_FOLDER [--rounds N] [--load N]
--load N runs N CPU-bound processes beside it (killed at the end). Needs Xvfb, xdotool and
ImageMagick's import (tools/setup.sh installs them).
"""
import argparse
import configparser
import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import H, W, Display, copy_program, run  # noqa: E402

START_FEN = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR"
BOARD_RECT = (3, 50, W - 186, H - 72)  # the board picture in 棋谱编辑 (x, y, width, height)
UNDO = (125 + 47 // 2, 25 + 12)        # toolbar command 5, 撤消
BLACK_ICON = (3 + 30, 50 + 30)         # the top player icon stands for black
# The built-in geometry of the ".3DA." boards (rows 1..10: x, y, spacing), used when the board
# has no INI file of its own.
TABLE_3DA = [(64, 38, 46.625), (62, 79, 47), (60, 121, 47.5), (58, 164, 48), (56, 209, 48.5),
             (54, 254, 49), (52, 300, 49.625), (50, 347, 50.125), (48, 394, 50.625), (46, 444, 51.125)]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def read_ini(path):
    raw = open(path, "rb").read()
    for enc in ("utf-8", "gbk"):
        try:
            text = raw.decode(enc)
            break
        except UnicodeDecodeError:
            continue
    p = configparser.ConfigParser(strict=False, interpolation=None)
    p.optionxform = str
    p.read_string(text)
    return p


def board_points(program):
    """Returns a function from an ICCS square ("h2") to client coordinates of its point."""
    folder = os.path.join(program, "图像", "棋盘")
    name = next(n for n in sorted(os.listdir(folder)) if n.upper() == "WOOD2.3DA.PNG")
    width, height = png_size(os.path.join(folder, name))
    ini = next((n for n in os.listdir(folder) if n.upper() == name.upper()[:-4] + ".INI"), None)
    rows, pos_x, pos_y, kept = TABLE_3DA, 50, 0, 0
    if ini:
        p = read_ini(os.path.join(folder, ini))
        sec = p[p.sections()[0]]
        pos_x, pos_y, kept = int(sec.get("位置X", 0)), int(sec.get("位置Y", 0)), int(sec.get("保留高", 0))
        rows = [tuple(float(v) for v in sec[f"{r}数据"].split(",")) for r in range(1, 11)]
    scale = max((BOARD_RECT[3] - kept) / height, 200 / height)

    def point(square):
        j, rank = ord(square[0]) - ord("a"), int(square[1])
        x0, y0, spacing = rows[9 - rank]  # row 1 is black's back rank
        return (BOARD_RECT[0] + round(scale * (x0 + j * spacing) + pos_x),
                BOARD_RECT[1] + round(scale * y0 + pos_y))

    return point


class Dialogue:
    """The engine dialogue as the logging launcher keeps it."""

    def __init__(self, folder):
        self.sent = os.path.join(folder, "sent.log")
        self.received = os.path.join(folder, "received.log")

    def lines(self, path):
        try:
            return open(path, encoding="gbk", errors="replace").read().splitlines()
        except FileNotFoundError:
            return []

    def positions(self):
        return [l for l in self.lines(self.sent) if l.startswith("position ")]

    def goes(self):
        return [l for l in self.lines(self.sent) if l.startswith("go")]

    def bestmoves(self):
        return [l for l in self.lines(self.received) if l.startswith("bestmove")]


def side_to_move(position):
    """The colour to move after a position line: 0 red, 1 black."""
    words = position.split()
    side = 0 if words[3] == "w" else 1
    moves = words[words.index("moves") + 1:] if "moves" in words else []
    return (side + len(moves)) % 2


RELAY = """#!/usr/bin/env python3
# The bundled engine behind a relay that keeps the whole dialogue in two files.
import subprocess, sys, threading
sent = open(%(sent)r, "ab")
received = open(%(received)r, "ab")
engine = subprocess.Popen(["/usr/games/fairy-stockfish"] + sys.argv[1:], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE)
def answers():
    for line in iter(engine.stdout.readline, b""):
        received.write(line)
        received.flush()
        sys.stdout.buffer.write(line)
        sys.stdout.buffer.flush()
reader = threading.Thread(target=answers)
reader.start()
for line in iter(sys.stdin.buffer.readline, b""):
    sent.write(line)
    sent.flush()
    try:
        engine.stdin.write(line)
        engine.stdin.flush()
    except BrokenPipeError:
        break
try:
    engine.stdin.close()
except BrokenPipeError:
    pass
reader.join()
engine.wait()
"""


def install_logging_launcher(program, log_folder):
    folder = os.path.join(program, "引擎", "fairy-stockfish")
    launchers = [n for n in os.listdir(folder) if os.access(os.path.join(folder, n), os.X_OK)]
    if not launchers:
        raise SystemExit("undo_walk: no engine launcher in " + folder)
    for n in launchers:
        path = os.path.join(folder, n)
        os.remove(path)
        with open(path, "w") as f:
            f.write(RELAY % {"sent": os.path.join(log_folder, "sent.log"),
                             "received": os.path.join(log_folder, "received.log")})
        os.chmod(path, 0o755)


def wait_for(condition, timeout, step=0.1):
    end = time.time() + timeout
    while time.time() < end:
        if condition():
            return True
        time.sleep(step)
    return condition()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program_folder")
    ap.add_argument("output")
    ap.add_argument("--rounds", type=int, default=10)
    ap.add_argument("--load", type=int, default=0, help="CPU-bound processes to run beside it")
    a = ap.parse_args()
    os.makedirs(a.output, exist_ok=True)

    work, program = copy_program(a.program_folder, "chessdesk-undo-")
    install_logging_launcher(program, work)
    dialogue = Dialogue(work)
    point = board_points(program)

    # One start of the engine beforehand, so that its files are read from the page cache and the
    # program's handshake is not a race with a cold disk.
    subprocess.run(["/usr/games/fairy-stockfish"], input="quit\n", capture_output=True, text=True, timeout=120)
    load = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(a.load)]
    display = Display(work, a.output)
    s = display.session
    app = None

    def start():
        """Starts chessdesk; True once the engine has answered the handshake."""
        nonlocal app
        for kept in (dialogue.sent, dialogue.received):
            if os.path.exists(kept):
                os.remove(kept)
        app = display.start(program)
        s.find_window()
        if not wait_for(lambda: "ucciok" in dialogue.lines(dialogue.received) or
                        "uciok" in dialogue.lines(dialogue.received), 120):
            raise SystemExit("undo_walk: the engine did not start")
        time.sleep(1.5)  # a late "ucciok" after the fallback is followed by a second "ucci"
        print("undo_walk: engine started")
        return True

    origin = []

    def fast_click(cx, cy):
        if not origin:
            origin.extend(s.origin())
        s.x("mousemove", str(origin[0] + cx), str(origin[1] + cy))
        s.x("click", "1")

    def move(frm, to):
        fast_click(*point(frm))
        time.sleep(0.15)
        fast_click(*point(to))

    failures, rounds = [], []
    try:
        if not start():
            raise SystemExit("undo_walk: the engine never answered in time")
        s.place_main_window()
        s.click_start_tile(4)  # 棋谱编辑
        time.sleep(1)
        s.click(*BLACK_ICON)
        s.shot("engine-plays-black")

        expected_first = f"position fen {START_FEN} w - - 0 0 moves h2e2"

        def play_and_wait(frm, to, what):
            """The player's move, then the engine's answer, shown and done with."""
            best = len(dialogue.bestmoves())
            move(frm, to)
            if not wait_for(lambda: len(dialogue.bestmoves()) > best, 120):
                failures.append(f"the engine did not answer {what} (the record is not what the round expects)")
                return None
            # The move delay (1.5 s from the search start) and the animation, during which the
            # window takes no clicks.
            time.sleep(4.5)
            return dialogue.positions()[-1]

        for n in range(1, a.rounds + 1):
            first_position = play_and_wait("h2", "e2", "炮二平五")
            if first_position != expected_first:
                failures.append(f"round {n}: the record was not back at the start: {first_position}")
            if first_position is None or play_and_wait("h0", "g2", "马二进三") is None:
                break
            # Two clicks on 撤消 in quick succession (one xdotool run, nothing else between them).
            positions_before = len(dialogue.positions())
            if not origin:
                origin.extend(s.origin())
            pause = 0.1 + 0.05 * (n % 3)
            t0 = time.time()
            s.x("mousemove", str(origin[0] + UNDO[0]), str(origin[1] + UNDO[1]), "click", "1",
                "sleep", f"{pause:.2f}", "click", "1")
            gap = time.time() - t0
            time.sleep(4)  # long enough for a pending search start to fire
            after = dialogue.positions()[positions_before:]
            red = [p for p in after if side_to_move(p) == 0]
            shot = s.shot(f"round-{n:02d}")
            rounds.append((n, len(red), len(after) - len(red), pause))
            print(f"undo_walk: round {n}: two undo clicks {pause * 1000:.0f} ms apart ({gap * 1000:.0f} ms for "
                  f"the whole xdotool run); afterwards the engine "
                  f"was asked {len(red)} time(s) with red to move, {len(after) - len(red)} with black; "
                  f"{os.path.basename(shot)}")
            if after:
                failures.append(f"round {n}: the engine was asked to search after the double undo: {after[0]}")

        # The record after the last round: the engine is asked once more after 炮二平五.
        sent = len(dialogue.positions())
        move("h2", "e2")
        if wait_for(lambda: len(dialogue.positions()) > sent, 60) and dialogue.positions()[-1] == expected_first:
            print("undo_walk: after the last round the record is back at the start position")
        else:
            failures.append("after the last round the record is not back at the start position")
        s.shot("final")

        red_asked = [p for p in dialogue.positions() if side_to_move(p) == 0]
        print(f"undo_walk: {len(dialogue.positions())} positions sent to the engine, "
              f"{len(red_asked)} of them with red (the player) to move")
        if red_asked:
            failures.append(f"the engine was asked to move for red: {red_asked[0]}")
        # Close the window; the record was changed, so the save question is answered No.
        s.click(W - 18, 12)
        s.answer_save_question(app)
    finally:
        display.close(app)
        for p in load:
            p.kill()
            p.wait()
    time.sleep(1)
    for kept, name in ((dialogue.sent, "engine-sent.log"), (dialogue.received, "engine-received.log")):
        if os.path.exists(kept):
            shutil.copy(kept, os.path.join(a.output, name))
    left = run("pgrep", "-f", work, check=False).stdout.split()
    for f in failures:
        print("undo_walk: FAILED " + f)
    print(f"undo_walk: {len(rounds)} rounds, {len(failures)} failures; load {a.load}; exit code {app.poll() if app else None}; "
          f"engine processes left {left or 'none'}; output in {a.output}")
    return 0 if not failures and len(rounds) == a.rounds else 1


if __name__ == "__main__":
    sys.exit(main())
