#!/usr/bin/env python3
"""A scripted walk through the endgame collection (主功能：残局大全) on a virtual X display.

Starts chessdesk from a copy of the program folder on Xvfb, chooses the 残局大全 tile on the start
page, clicks a category in the collection panel, opens a problem from the record list and steps
through its solution with the move list panel's step button until the board stops changing (the
mate). Then it closes the window. Screenshots of every step go to the output folder. Usage:
    tools/endgame_walk.py PROGRAM_FOLDER OUTPUT_FOLDER [--category N] [--row N] [--max-steps N]
(N counted from 0 in the lists as shown). Needs Xvfb, xdotool and ImageMagick's import.
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import H, W, Display, copy_program, digest, run  # noqa: E402

PANEL = (W - 183, 25)      # the collection panel, 180 x 400, at the top of the right column
ROW_H = 19.5               # the height of a list row (宋体 9 pt)
CATEGORY_TOP = 36 + 2      # the category list inside the panel
RECORD_TOP = 178 + 2       # the record list inside the panel
LIST_TOP = 25 + 400        # the move list panel under it
LIST_H = H - 21 - LIST_TOP
STEP_FORWARD = (W - 183 + 6 + 25 + 12, LIST_TOP + LIST_H - 28 + 12)  # navigation button 1, 下一步


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program_folder")
    ap.add_argument("output")
    ap.add_argument("--category", type=int, default=4)
    ap.add_argument("--row", type=int, default=0)
    ap.add_argument("--max-steps", type=int, default=60)
    a = ap.parse_args()
    os.makedirs(a.output, exist_ok=True)

    work, program = copy_program(a.program_folder, "chessdesk-endgame-walk-")
    display = Display(work, a.output)
    s = display.session
    app = display.start(program)
    ok = False
    try:
        s.place_main_window()
        s.shot("start-page")

        s.click_start_tile(5)  # 残局大全
        time.sleep(1.5)
        s.shot("collection")

        s.click(PANEL[0] + 60, PANEL[1] + CATEGORY_TOP + round((a.category + 0.5) * ROW_H))
        time.sleep(1)
        s.shot("category")

        s.click(PANEL[0] + 60, PANEL[1] + RECORD_TOP + round((a.row + 0.5) * ROW_H))
        time.sleep(1.5)
        s.shot("problem-opened")

        # Step through the solution until a step changes nothing.
        last = None
        steps = 0
        for _ in range(a.max_steps):
            s.click(*STEP_FORWARD)
            time.sleep(1.2)  # the move animation and its spoken text
            path = os.path.join(work, "probe.png")
            run("import", "-window", "root", path, env=s.env)
            d = digest(path)
            if d == last:
                break
            last = d
            steps += 1
            s.shot(f"step-{steps:02d}")
        print(f"endgame walk: {steps} steps shown")

        asked = s.close_program(app, "save-question")
        print(f"endgame walk: save question {'shown' if asked else 'not shown'}, exit code {app.poll()}")
        ok = app.poll() == 0 and steps > 0
    finally:
        display.close(app)
    print(f"endgame walk: screenshots in {a.output}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
