#!/usr/bin/env python3
"""The position editor driven by mouse clicks on a virtual X display.

Starts chessdesk from a copy of the program folder on Xvfb, chooses 棋谱编辑 on the start page,
opens 编辑棋局 from the toolbar's edit menu, clears the editor's board, places 帅, 将 and a 车
by clicks on the banks and the board, sets red to move and confirms. The main board must then
show that position: the record is saved as PGN through the save dialog, and the FEN tag of the
saved file is read back here (not through chessdesk-cli) and compared with the placed position.

Screenshots of each step go to the output folder. Usage:
    tools/editor_walk.py PROGRAM_FOLDER OUTPUT_FOLDER
Needs Xvfb, xdotool and ImageMagick's import and convert (tools/setup.sh installs them).
"""
import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import Display, copy_program, run  # noqa: E402

# The placed position: 帅 e0, 将 d9, a red 车 on d5.
EXPECTED_FEN = "3k5/9/9/9/3R5/9/9/9/9/4K4 w"
GREY = (136, 136, 136)  # the lines of the editor's drawn board


def window_geometry(s, window):
    geo = s.x("getwindowgeometry", "--shell", window)
    v = dict(line.split("=") for line in geo.splitlines() if "=" in line)
    return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])


def find_window(s, name, timeout=15):
    end = time.time() + timeout
    while time.time() < end:
        ids = run("xdotool", "search", "--onlyvisible", "--name", name, check=False, env=s.env).stdout.split()
        if ids:
            return ids[-1]
        time.sleep(0.3)
    return None


def screen_rgb(s, work, x, y, w, h):
    """The RGB bytes of a rectangle of the screen."""
    png = os.path.join(work, "probe.png")
    run("import", "-window", "root", png, env=s.env)
    raw = subprocess.run(["convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    return raw


def find_outline(raw, w, h):
    """The top-left corner of the editor board's outline: the first grey run of 200 pixels."""
    for yy in range(h):
        row = raw[yy * w * 3:(yy + 1) * w * 3]
        run_start, run_len = None, 0
        for xx in range(w):
            if tuple(row[xx * 3:xx * 3 + 3]) == GREY:
                if run_len == 0:
                    run_start = xx
                run_len += 1
                if run_len >= 200:
                    return run_start, yy
            else:
                run_len = 0
    return None


def click_abs(s, x, y):
    s.x("mousemove", str(x), str(y))
    time.sleep(0.2)
    s.x("click", "1")
    time.sleep(0.4)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program_folder")
    ap.add_argument("output")
    a = ap.parse_args()
    os.makedirs(a.output, exist_ok=True)
    work, program = copy_program(a.program_folder, "chessdesk-editor-walk-")
    display = Display(work, a.output, base=140)
    s = display.session
    app = display.start(program)
    ok = False
    try:
        s.place_main_window()
        s.click_start_tile(4)  # 棋谱编辑
        s.shot("record-editing")

        # Toolbar command 4 (编辑棋谱, x 73..122) pops up the edit menu; its first item is 编辑棋局.
        s.click(97, 37)
        time.sleep(1)
        s.shot("edit-menu")
        s.x("key", "Down")
        s.x("key", "Return")
        editor = find_window(s, "^棋谱编辑$")
        if not editor:
            raise SystemExit("editor_walk: the editor did not open")
        time.sleep(1)
        s.shot("editor-open")
        ex, ey, ew, eh = window_geometry(s, editor)
        print(f"editor_walk: editor at {ex},{ey} size {ew}x{eh}")
        # The four buttons (清空棋盘, 红黑互换, 确定, 取消) share the width of the column right of
        # the 243 pixels wide picture, 55 pixels above the editor's bottom edge; 红先走 is the
        # first check box, 31 pixels above them.
        left, right = 11 + 243 + 6, ew - 11
        buttons = [(ex + left + (right - left) * (2 * i + 1) // 8, ey + eh - 55) for i in range(4)]
        red_first = (ex + left + 8, ey + eh - 86)
        click_abs(s, *buttons[0])
        s.shot("editor-cleared")
        # On the cleared board the outline is whole: it gives the picture's place.
        corner = find_outline(screen_rgb(s, work, ex, ey, ew, eh), ew, eh)
        if not corner:
            raise SystemExit("editor_walk: the editor's board was not found (not cleared?)")
        px, py = ex + corner[0] - 12, ey + corner[1] - 64  # the picture's top-left
        print(f"editor_walk: board picture at {px - ex},{py - ey} in the editor")

        def point(iccs):
            column, row = ord(iccs[0]) - ord("a"), 9 - int(iccs[1])
            return px + 15 + 26 * column, py + 67 + 26 * row

        def bank(upper, row, column):
            return px + 16 + 26 * column + 11, py + (2 if upper else 317) + 26 * row + 11

        for source, target in ((bank(False, 0, 0), "e0"), (bank(True, 0, 0), "d9"), (bank(False, 0, 7), "d5")):
            click_abs(s, *source)
            click_abs(s, *point(target))
        s.shot("editor-placed")
        # 红先走 (the board may have been left with black to move), then 确定.
        click_abs(s, *red_first)
        s.shot("editor-red-first")
        click_abs(s, *buttons[2])
        time.sleep(1)
        if find_window(s, "^棋谱编辑$", timeout=2):
            raise SystemExit("editor_walk: the editor is still open after 确定")
        s.shot("main-board")

        # 保存棋谱 (toolbar command 3), a PGN name typed into the dialog.
        saved = os.path.join(work, "edited.PGN")
        s.click(60, 37)
        time.sleep(1.5)
        # The dialog is centred on the main window: its file type list (second entry PGN), then
        # its file name box.
        s.click(486, 494)
        time.sleep(0.5)
        s.x("key", "Down")
        s.x("key", "Return")
        time.sleep(0.5)
        s.click(486, 463)
        s.x("key", "ctrl+a")
        s.x("type", "--delay", "20", saved)
        s.shot("save-dialog")
        s.x("key", "Return")
        time.sleep(2)
        text = open(saved, "rb").read().decode("gbk", errors="replace") if os.path.exists(saved) else ""
        m = re.search(r'\[FEN "([^"]*)"\]', text)
        fen = m.group(1) if m else None
        print(f"editor_walk: saved FEN tag {fen!r}")
        ok = bool(fen) and fen.startswith(EXPECTED_FEN)
        s.close_program(app)
    finally:
        display.close(app)
    print(f"editor_walk: {'position confirmed and saved' if ok else 'FAILED'}; screenshots in {a.output}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
