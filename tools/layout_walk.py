#!/usr/bin/env python3
"""Screenshots of the main window at its smallest, its default and its maximised size, in 棋谱编辑,
on a virtual X display, at a chosen scale factor (QT_SCALE_FACTOR: 2 shows the window as on a
screen of two device pixels per window pixel).

Usage:
    tools/layout_walk.py PROGRAM_FOLDER OUTPUT_FOLDER [--scale 2]
Needs Xvfb, xdotool and ImageMagick's import (tools/setup.sh installs them). There is no window
manager on the display: maximising is asked for on the caption (a double click) and the window is
then given the whole screen, as a window manager would.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import Session, copy_program, run  # noqa: E402

MINIMUM = (8835 // 15, 6645 // 15)
DEFAULT = (1000, 700)
SCREEN = (1920, 1080)


class ScaledSession(Session):
    """Client coordinates in window pixels, turned into the display's device pixels."""

    def __init__(self, display, out, scale):
        super().__init__(display, out)
        self.scale = scale

    def click(self, cx, cy, button=1, repeat=1):
        ox, oy = self.origin()
        self.x("mousemove", str(ox + round(cx * self.scale)), str(oy + round(cy * self.scale)))
        time.sleep(0.3)
        self.x("click", "--repeat", str(repeat), "--delay", "80", str(button))
        time.sleep(0.5)

    def size(self, w, h):
        self.x("windowsize", self.window, str(round(w * self.scale)), str(round(h * self.scale)))
        time.sleep(2)

    def shot_window(self, name):
        self.shots += 1
        path = os.path.join(self.out, f"{self.shots:02d}-{name}.png")
        run("import", "-window", self.window, path, env=self.env)
        return path

    def start_tile(self, tile, w, h):
        centres = {1: (107, 99), 2: (284, 99), 3: (458, 99), 4: (107, 272), 5: (284, 272), 6: (458, 272)}
        bw, bh = w - 6, h - 125
        sc = min((bw - 50) / 540, (bh - 50) / 340)
        ox, oy = round((bw - round(540 * sc)) / 2), round((bh - round(340 * sc)) / 2)
        ux, uy = centres[tile]
        self.click(3 + ox + round(ux * sc), 25 + oy + round(uy * sc))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("output")
    parser.add_argument("--scale", type=float, default=1)
    args = parser.parse_args()
    os.makedirs(args.output, exist_ok=True)
    work, program = copy_program(args.program, "chessdesk-layout-")
    display = ":%d" % (150 + os.getpid() % 50)
    screen = "%dx%dx24" % (round(SCREEN[0] * args.scale), round(SCREEN[1] * args.scale))
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", screen, "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    app = None
    try:
        time.sleep(1.5)
        s = ScaledSession(display, args.output, args.scale)
        env = dict(s.env, XDG_RUNTIME_DIR=work, QT_SCALE_FACTOR=str(args.scale))
        log = open(os.path.join(args.output, "chessdesk.log"), "w")
        app = subprocess.Popen([os.path.join(program, "chessdesk")], stdout=log, stderr=log, env=env, cwd=work)
        s.find_window(60)
        s.x("windowmove", s.window, "0", "0")
        s.size(*DEFAULT)
        time.sleep(4)
        s.start_tile(4, *DEFAULT)
        time.sleep(2)
        s.shot_window("default")
        s.size(*MINIMUM)
        s.shot_window("minimum")
        s.click(300, 12, repeat=2)  # the caption: maximise
        time.sleep(2)
        s.x("windowmove", s.window, "0", "0")
        s.size(SCREEN[0] - 1, SCREEN[1] - 1)
        s.size(*SCREEN)
        time.sleep(4)
        s.shot_window("maximised")
        s.click(300, 12, repeat=2)  # and back
        s.size(*DEFAULT)
        s.shot_window("restored")
    finally:
        if app is not None and app.poll() is None:
            # SIGTERM closes the window the ordinary way (its engines with it).
            app.terminate()
            try:
                app.wait(20)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
        xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
