#!/usr/bin/env python3
"""A scripted walk through the two challenge modes (主功能：循序渐进, 主功能：过关斩将) on a virtual X
display, with the program folder's engine (fairy-stockfish) defending black.

Starts chessdesk from a copy of the program folder on Xvfb, chooses the 循序渐进 tile, solves
level 1 (a pawn mate in one) by clicking the pawn and its mating point on the board, waits for the
result steps (the notice one second after the mate, the next level three seconds later), then
switches to 过关斩将 with its function button and shows general 1 with the biography and the
problem counter. Then it closes the window and reads the achievement counters back from the
settings file. Screenshots of every step go to the output folder. Usage:
    tools/challenge_walk.py PROGRAM_FOLDER OUTPUT_FOLDER
Needs Xvfb, xdotool and ImageMagick's import (tools/setup.sh installs them).
"""
import argparse
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from undo_walk import board_points  # noqa: E402
from walkthrough import H, SETTINGS, W, Display, copy_program  # noqa: E402

COUNTER_MASK = 0x2D6B
BOARD_H = H - 72
CHALLENGE_BUTTON = (3 + 30, 50 + BOARD_H - 170 + 28 * 2 + 11)  # function button 2, 过关斩将
LEVEL1_MATE = ("d8", "e8")  # level 1 of the shipped ladder: P6.5


def read_counters(path):
    """The step levels unlocked and the challenge position of a settings file (unmasked)."""
    data = open(path, "rb").read()
    at = 8  # window width and height

    def text():
        nonlocal at
        n = struct.unpack_from("<H", data, at)[0]
        at += 2 + n

    text()
    text()           # board and piece image
    at += 4 + 5 * 2  # move speed, five Booleans
    text()
    text()           # voice set, player name
    at += 11 * 4     # noise block 1
    position, unlocked = struct.unpack_from("<ii", data, at)
    return unlocked ^ COUNTER_MASK, position ^ COUNTER_MASK


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program_folder")
    ap.add_argument("output")
    a = ap.parse_args()
    os.makedirs(a.output, exist_ok=True)

    work, program = copy_program(a.program_folder, "chessdesk-challenge-walk-")
    point = board_points(program)
    display = Display(work, a.output)
    s = display.session
    app = display.start(program)
    ok = False
    try:
        s.place_main_window(settle=6)  # the engine's handshake at start-up
        s.shot("start-page")

        s.click_start_tile(2)  # 循序渐进
        time.sleep(3)
        s.shot("step-by-step-level-1")

        # The mate: the pawn picked up, then its mating point.
        s.click(*point(LEVEL1_MATE[0]))
        time.sleep(0.5)
        s.click(*point(LEVEL1_MATE[1]))
        time.sleep(2.0)  # the move's animation, then the notice one second after the mate
        s.shot("level-1-passed")
        time.sleep(4.5)  # the counting step three seconds later loads level 2
        s.shot("level-2-unlocked")

        s.click(*CHALLENGE_BUTTON)
        time.sleep(3)
        s.shot("level-challenge-general-1")

        asked = s.close_program(app, "save-question")
        settings_file = os.path.join(program, SETTINGS)
        unlocked, position = read_counters(settings_file) if os.path.exists(settings_file) else (None, None)
        print(f"challenge walk: save question {'shown' if asked else 'not shown'}, exit code {app.poll()}")
        print(f"challenge walk: step levels unlocked {unlocked}, challenge position {position}")
        ok = app.poll() == 0 and unlocked == 2 and position == 0
    finally:
        display.close(app)
    print(f"challenge walk: screenshots in {a.output}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
