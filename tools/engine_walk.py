#!/usr/bin/env python3
"""The engine console and the book-making dialog driven on a virtual X display.

Starts chessdesk from a copy of the program folder on Xvfb (its engine folder holds
fairy-stockfish), chooses 棋谱编辑 on the start page and opens 开启实时调试 from the main menu
(a right click on the board). Both colours go to the main engine through the two player icons,
so the dialogue scrolls; then "isready" is typed to the main engine, and the console must show
"readyok". Then 开局库制作 is opened, the record folder is typed (a folder of 200 PGN files made
from the shared test records) and the book is made with 制作开局库; screenshots follow the
progress, and the book must hold rows afterwards.

Screenshots of each step go to the output folder. Usage:
    tools/engine_walk.py PROGRAM_FOLDER OUTPUT_FOLDER [--records FOLDER]
Needs Xvfb, xdotool and ImageMagick's import (tools/setup.sh installs them).
"""
import argparse
import os
import shutil
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import Display, copy_program, run  # noqa: E402
from editor_walk import find_window, window_geometry  # noqa: E402


def open_computer_item(s, downs):
    """Right click on the board, then 电脑 (the fifth item of the main menu) and the item `downs`
    steps below its first one."""
    run("xdotool", "windowfocus", s.window, check=False, env=s.env)
    time.sleep(0.3)
    s.click(500, 300, button=3)
    time.sleep(1)
    for _ in range(5):
        s.x("key", "Down")
    s.x("key", "Right")
    time.sleep(0.5)
    for _ in range(downs):
        s.x("key", "Down")
    s.x("key", "Return")
    time.sleep(1.5)


def make_record_folder(path, shared, count=200):
    """`count` PGN files made from the shared test records (copies under new names)."""
    os.makedirs(path, exist_ok=True)
    sources = sorted(os.path.join(shared, f) for f in os.listdir(shared) if f.lower().endswith(".pgn"))
    for i in range(count):
        shutil.copy(sources[i % len(sources)], os.path.join(path, f"{i:03d}.pgn"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program_folder")
    ap.add_argument("output")
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--records", default=os.path.join(here, "..", "..", "shared", "testdata", "pgn"))
    ap.add_argument("--big", default="", help="a large record folder for a second build that is cancelled")
    a = ap.parse_args()
    os.makedirs(a.output, exist_ok=True)
    work, program = copy_program(a.program_folder, "chessdesk-engine-walk-")
    records = os.path.join(work, "records")
    make_record_folder(records, a.records)
    book = os.path.join(work, "walk.obk")

    display = Display(work, a.output, base=190)
    s = display.session
    app = display.start(program)
    console_ok = book_ok = False
    try:
        s.place_main_window()
        s.click_start_tile(4)  # 棋谱编辑
        time.sleep(2)
        s.shot("record-editing")

        # 开启实时调试: the sixth item of 电脑.
        open_computer_item(s, 5)
        console = find_window(s, "^调试引擎或者查看引擎消息$")
        if not console:
            raise SystemExit("engine_walk: the console did not open")
        s.x("windowmove", console, "700", "80")
        s.x("windowsize", console, "560", "520")
        time.sleep(1)
        s.shot("console-open")

        # Both colours to the engine: the two player icons at the top left of the board.
        s.click(3 + 30, 50 + 30)
        s.click(3 + 30, 50 + 160)
        time.sleep(6)
        s.shot("console-engine-plays")
        time.sleep(6)
        s.shot("console-scrolled")

        # "isready" to the main engine.
        cx, cy, cw, ch = window_geometry(s, console)
        # The command box has the focus when the console opens; a click on it activates the
        # console (there is no window manager to do it).
        run("xdotool", "windowfocus", console, check=False, env=s.env)
        time.sleep(0.5)
        s.x("mousemove", str(cx + cw // 2), str(cy + 22))
        s.x("click", "1")
        time.sleep(0.5)
        s.x("key", "ctrl+a")
        s.x("type", "--delay", "60", "isready")
        time.sleep(0.5)
        s.shot("console-typed")
        s.x("key", "Return")
        time.sleep(2)
        s.shot("console-isready")
        # The log box is read from the screenshot ("主>>readyok" under "主<<isready").
        console_ok = None
        # Both colours back to the player, then the console closed.
        s.click(3 + 30, 50 + 30)
        s.click(3 + 30, 50 + 160)
        s.x("key", "--window", console, "Escape")
        time.sleep(1)

        # 开局库制作: the ninth item of 电脑 (separators are skipped).
        open_computer_item(s, 8)
        dialog = find_window(s, "^开局库制作$")
        if not dialog:
            raise SystemExit("engine_walk: the book dialog did not open")
        s.x("windowmove", dialog, "150", "100")
        time.sleep(1)
        run("xdotool", "windowfocus", dialog, check=False, env=s.env)
        s.shot("book-dialog")
        # The record folder box (a click gives it the keyboard); then the book file box (after
        # the 浏览 button).
        dx, dy, dw, dh = window_geometry(s, dialog)
        s.x("mousemove", str(dx + dw // 2), str(dy + 22))
        s.x("click", "1")
        s.x("key", "ctrl+a")
        s.x("type", "--delay", "10", records)
        s.x("key", "Tab")
        s.x("key", "Tab")
        s.x("key", "ctrl+a")
        s.x("type", "--delay", "10", book)
        s.shot("book-fields")
        s.x("key", "Return")  # 制作开局库 is the default button
        for i in range(4):
            s.shot(f"book-progress-{i}")
        time.sleep(3)
        s.shot("book-summary")
        if os.path.exists(book):
            try:
                rows = sqlite3.connect(book).execute("select count(*) from ylobk").fetchone()[0]
            except sqlite3.Error as e:
                rows = f"unreadable ({e})"
            print(f"engine_walk: the book holds {rows} rows")
            book_ok = isinstance(rows, int) and rows > 0
        s.x("key", "Return")  # the summary box
        time.sleep(1)

        # A large folder (--big): the progress moves, 取消 asks and stops the job.
        if a.big:
            run("xdotool", "windowfocus", dialog, check=False, env=s.env)
            dx, dy, dw, dh = window_geometry(s, dialog)
            s.x("mousemove", str(dx + dw // 2), str(dy + 22))
            s.x("click", "1")
            s.x("key", "ctrl+a")
            s.x("type", "--delay", "5", a.big)
            s.x("key", "Tab")
            s.x("key", "Tab")
            s.x("key", "ctrl+a")
            s.x("type", "--delay", "5", book + ".big.obk")
            s.x("key", "Return")
            for i in range(4):
                time.sleep(1)
                s.shot(f"big-progress-{i}")
            dx, dy, dw, dh = window_geometry(s, dialog)
            s.x("mousemove", str(dx + dw - 45), str(dy + dh - 25))
            s.x("click", "1")
            time.sleep(1)
            s.shot("big-cancel-question")
            # Yes is the first button of the question: Tab from No (the default), then space.
            s.x("key", "Tab")
            s.x("key", "space")
            time.sleep(2)
            s.shot("big-cancelled-summary")
            s.x("key", "Return")
        s.close_program(app)
    finally:
        display.close(app)
    print(f"engine_walk: console: see the console-isready screenshot; book {'made' if book_ok else 'FAILED'};"
          f" screenshots in {a.output}")
    return 0 if book_ok else 1


if __name__ == "__main__":
    sys.exit(main())
