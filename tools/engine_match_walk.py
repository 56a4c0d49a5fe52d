#!/usr/bin/env python3
"""Engine against engine on the board, on a virtual X display, with the engine dialogue logged.

Starts chessdesk from a copy of the program folder on Xvfb (first run: moves animated and read
aloud), chooses 棋谱编辑 on the start page and hands both colours to the bundled engine with the
side icons. The engine's launcher in the copy is replaced by one that tees everything the program
writes to the engine into engine-in.log (and the engine's answers into engine-out.log). When the
game has reached the given number of plies (or stands still) the window is closed and the
dialogue is checked: every position asked for must be asked once, with one "go".

With --busy N, N CPU-bound processes ("yes" into /dev/null) run beside it and are ended after.

Usage:
    tools/engine_match_walk.py PROGRAM_FOLDER OUTPUT_FOLDER [--plies 40] [--busy 2] [--max-minutes 20]
Needs Xvfb, xdotool and ImageMagick's import (tools/setup.sh installs them).
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import W, Display, copy_program  # noqa: E402

ENGINE = "/usr/games/fairy-stockfish"


def write_launcher(path, log_in, log_out):
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                f"tee -a '{log_in}' | {ENGINE} \"$@\" | tee -a '{log_out}'\n")
    os.chmod(path, 0o755)


def ply_of(position_line):
    """The ply index of the position a "position fen ..." line asks about.

    The text is the FEN after the last capture (ply k) with " - - 0 " and (k + 1) / 2, then
    " moves" and the moves since; red moves first, so black to move means k is odd."""
    words = position_line.split()
    fen_side, number = words[3], int(words[7])
    k = 2 * number - 1 if fen_side == "b" else 2 * number
    moves = words[9:] if len(words) > 8 and words[8] == "moves" else []
    return k + len(moves)


def dialogue(log_in):
    try:
        with open(log_in, encoding="gbk", errors="replace") as f:
            lines = [l.strip() for l in f]
    except FileNotFoundError:
        return [], 0
    positions = [l for l in lines if l.startswith("position fen ")]
    gos = sum(1 for l in lines if l.startswith("go"))
    return positions, gos


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program_folder")
    ap.add_argument("output")
    ap.add_argument("--plies", type=int, default=40)
    ap.add_argument("--busy", type=int, default=0)
    ap.add_argument("--max-minutes", type=float, default=20)
    a = ap.parse_args()
    os.makedirs(a.output, exist_ok=True)
    log_in = os.path.abspath(os.path.join(a.output, "engine-in.log"))
    log_out = os.path.abspath(os.path.join(a.output, "engine-out.log"))
    for p in (log_in, log_out):
        if os.path.exists(p):
            os.remove(p)

    work, program = copy_program(a.program_folder, "chessdesk-match-")
    launcher = os.path.join(program, "引擎", "fairy-stockfish", "fairy-stockfish")
    if os.path.islink(launcher):
        os.remove(launcher)
    write_launcher(launcher, log_in, log_out)
    busy = [subprocess.Popen(["yes"], stdout=subprocess.DEVNULL) for _ in range(a.busy)]
    display = Display(work, a.output, base=140)
    s = display.session
    app = display.start(program)
    result = 1
    try:
        s.place_main_window(settle=5, timeout=60)  # the engine's handshake is slow on a busy machine
        s.shot("start-page")

        s.click_start_tile(4)  # 棋谱编辑
        time.sleep(2)
        s.shot("record-editing")

        # Both colours to the engine: the two player icons at the top left of the board.
        s.click(3 + 30, 50 + 30)
        s.click(3 + 30, 50 + 160)
        time.sleep(3)
        s.shot("engine-plays")

        # Until a position after the wanted number of plies has been asked for, or nothing new
        # has been asked for a minute (the game ended).
        end = time.time() + a.max_minutes * 60
        last_count, last_change = -1, time.time()
        while time.time() < end:
            time.sleep(2)
            if app.poll() is not None:
                raise SystemExit("engine_match_walk: chessdesk ended by itself")
            positions, _ = dialogue(log_in)
            if positions and max(ply_of(p) for p in positions) >= a.plies:
                break
            if len(positions) != last_count:
                last_count, last_change = len(positions), time.time()
            elif time.time() - last_change > 60:
                print("engine_match_walk: nothing asked for a minute; the game has ended", file=sys.stderr)
                break
        else:
            print("engine_match_walk: time limit reached", file=sys.stderr)
        time.sleep(1)
        s.shot("after-plies")

        # The caption's close button; engine moves alone leave the record unchanged, so no
        # question comes. The engines still play: a click that lands in a move animation is not
        # taken (the window is disabled then), so it is given again until the program ends.
        # Whatever stays open is ended below.
        s.click_until(W - 18, 12, lambda: app.poll() is not None, tries=8, wait=2)

        positions, gos = dialogue(log_in)
        plies = max((ply_of(p) for p in positions), default=0)
        distinct = len(set(positions))
        by_ply = {}
        for p in positions:
            by_ply.setdefault(ply_of(p), []).append(p)
        twice = sorted(k for k, v in by_ply.items() if len(v) > 1)
        summary = (f"plies reached {plies}, positions asked {len(positions)}, distinct positions {distinct}, "
                   f"go lines {gos}, plies asked more than once {twice or 'none'}, "
                   f"busy processes {a.busy}, exit code {app.poll()}")
        print("engine_match_walk: " + summary)
        with open(os.path.join(a.output, "summary.txt"), "w") as f:
            f.write(summary + "\n")
        ok = plies >= a.plies and gos == len(positions) == distinct and not twice
        result = 0 if ok else 1
    finally:
        display.close(app)
        for b in busy:
            b.kill()
            b.wait()
    return result


if __name__ == "__main__":
    sys.exit(main())
