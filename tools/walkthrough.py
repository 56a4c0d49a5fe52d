#!/usr/bin/env python3
"""A scripted walk through chessdesk on a virtual X display.

Starts chessdesk from a copy of the program folder on Xvfb, chooses 棋谱编辑 on the start page,
opens a PGN record through the open dialog, steps to its end, switches to 调试引擎, hands both
colours to the bundled engine with the side icons and lets it play until the game ends (the
screen stops changing). Then it closes the window, answers the save question with No and checks
that the settings file was written and no engine process is left.

Screenshots of each step go to the output folder. Usage:
    tools/walkthrough.py PROGRAM_FOLDER RECORD.pgn OUTPUT_FOLDER [--max-minutes N]
Needs Xvfb, xdotool and ImageMagick's import (tools/setup.sh installs them).
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

W, H = 1000, 700  # the client size the coordinates below are worked out for
SETTINGS = "鹤溪象棋.配置"


def run(*args, check=True, **kw):
    return subprocess.run(list(args), check=check, capture_output=True, text=True, **kw)


class Session:
    def __init__(self, display, out):
        self.env = dict(os.environ, DISPLAY=display)
        self.out = out
        self.window = None
        self.shots = 0

    def x(self, *args):
        return run("xdotool", *args, env=self.env).stdout.strip()

    def find_window(self, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            r = run("xdotool", "search", "--onlyvisible", "--name", "鹤溪", check=False, env=self.env)
            ids = r.stdout.split()
            if ids:
                self.window = ids[0]
                return
            time.sleep(0.5)
        raise SystemExit("walkthrough: the main window did not appear")

    def origin(self):
        geo = self.x("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=") for line in geo.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def click(self, cx, cy, button=1):
        """Clicks at client coordinates (cx, cy)."""
        ox, oy = self.origin()
        self.x("mousemove", str(ox + cx), str(oy + cy))
        time.sleep(0.3)
        self.x("click", str(button))
        time.sleep(0.5)

    def place_main_window(self, settle=3, timeout=30):
        """Finds the main window, puts it at (100, 60) with the client size W x H, and waits for
        the start-up timer and the news strip."""
        self.find_window(timeout)
        self.x("windowmove", self.window, "100", "60")
        self.x("windowsize", self.window, str(W), str(H))
        time.sleep(settle)

    def click_start_tile(self, tile):
        """Clicks the middle of tile 1..6 of the start page: the page is laid out in 540 x 340
        units, scaled and centred in the board picture at (3, 25) above the news strip."""
        centres = {1: (107, 99), 2: (284, 99), 3: (458, 99), 4: (107, 272), 5: (284, 272), 6: (458, 272)}
        bw, bh = W - 6, H - 125
        sc = min((bw - 50) / 540, (bh - 50) / 340)
        ox, oy = round((bw - round(540 * sc)) / 2), round((bh - round(340 * sc)) / 2)
        ux, uy = centres[tile]
        self.click(3 + ox + round(ux * sc), 25 + oy + round(uy * sc))

    def close_program(self, app, shot_name=None):
        """The caption's close button, the save question answered No, and the program given ten
        seconds to end. True when the question was shown."""
        self.click(W - 18, 12)
        asked = self.answer_save_question(app, shot_name)
        for _ in range(40):
            if app.poll() is not None:
                break
            time.sleep(0.25)
        return asked

    def pixel(self, cx, cy):
        """The colour (r, g, b) at client coordinates (cx, cy)."""
        ox, oy = self.origin()
        out = run("import", "-window", "root", "-crop", f"1x1+{ox + cx}+{oy + cy}", "-depth", "8", "txt:-",
                  env=self.env).stdout
        # "0,0: (r,g,b)  #RRGGBB  srgb(...)": the hex form is the same in every ImageMagick version.
        hexes = [w for w in out.split() if w.startswith("#") and len(w) >= 7]
        if not hexes:
            return (0, 0, 0)
        h = hexes[-1]
        return tuple(int(h[k:k + 2], 16) for k in (1, 3, 5))

    def wait_still(self, cx, cy, w, h, seconds=3, timeout=45):
        """Waits until the client rectangle (cx, cy, w, h) has not changed for `seconds`."""
        ox, oy = self.origin()
        last, since, end = None, time.time(), time.time() + timeout
        while time.time() < end:
            out = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{ox + cx}+{oy + cy}", "png:-"],
                                 capture_output=True, env=self.env).stdout
            d = hashlib.sha256(out).hexdigest()
            if d != last:
                last, since = d, time.time()
            elif time.time() - since >= seconds:
                return True
            time.sleep(0.5)
        return False

    def click_until(self, cx, cy, done, tries=8, wait=1.5):
        """Clicks at (cx, cy) until done() holds. The window takes no click while a move is
        animated, so a click that lands in an animation is not an error: it is given again."""
        for _ in range(tries):
            self.click(cx, cy)
            time.sleep(wait)
            if done():
                return True
        return False

    def shot(self, name):
        self.shots += 1
        path = os.path.join(self.out, f"{self.shots:02d}-{name}.png")
        run("import", "-window", "root", path, env=self.env)
        return path

    def answer_save_question(self, app, shot_name=None):
        """Answers No to the save question until the program has ended. On a busy machine the box
        can take a few seconds to show and to take the keyboard; there is no window manager here,
        so the box has the keyboard focus of its own once it is given it. True when it was shown."""
        asked = False
        for _ in range(60):
            time.sleep(0.5)
            if app.poll() is not None:
                break
            box = run("xdotool", "search", "--onlyvisible", "--name", "^鹤溪象棋$", check=False,
                      env=self.env).stdout.split()
            if box:
                if not asked and shot_name:
                    self.shot(shot_name)
                asked = True
                run("xdotool", "windowfocus", box[0], check=False, env=self.env)
                self.x("key", "n")
        return asked

def copy_program(program_folder, prefix):
    """A scratch copy of the program folder, without a settings file from an earlier run: the
    program starts as on a fresh machine. Returns (work folder, program folder)."""
    work = tempfile.mkdtemp(prefix=prefix)
    program = os.path.join(work, "chessdesk")
    shutil.copytree(program_folder, program, symlinks=True)
    settings_file = os.path.join(program, SETTINGS)
    if os.path.exists(settings_file):
        os.remove(settings_file)
    return work, program


class Display:
    """A virtual X display with a Session on it; chessdesk started there logs into OUT/chessdesk.log."""

    def __init__(self, work, output, base=90):
        self.name = ":%d" % (base + os.getpid() % 50)
        self.xvfb = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.5)
        self.session = Session(self.name, output)
        self.log = open(os.path.join(output, "chessdesk.log"), "w")
        self.env = dict(self.session.env, XDG_RUNTIME_DIR=work)
        self.work = work

    def start(self, program):
        return subprocess.Popen([os.path.join(program, "chessdesk")], stdout=self.log, stderr=self.log,
                                env=self.env, cwd=self.work)

    def close(self, app=None):
        """Ends the display, and first the program `app` if it is still running."""
        if app is not None and app.poll() is None:
            app.kill()
            app.wait()
        self.xvfb.terminate()
        self.log.close()


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def engine_processes(work):
    """The engine processes this run's program started: they inherit its XDG_RUNTIME_DIR (the
    work folder), which tells them from engines other programs on the machine run."""
    r = run("pgrep", "-f", "fairy-stockfish", check=False)
    mine = []
    for pid in r.stdout.split():
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if ("XDG_RUNTIME_DIR=" + work).encode() in env:
            mine.append(pid)
    return mine


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program_folder")
    ap.add_argument("record")
    ap.add_argument("output")
    ap.add_argument("--max-minutes", type=float, default=15)
    a = ap.parse_args()
    os.makedirs(a.output, exist_ok=True)

    work, program = copy_program(a.program_folder, "chessdesk-walk-")
    # The record is opened from a copy, so nothing the program does can touch the original.
    record = os.path.join(work, os.path.basename(a.record))
    shutil.copyfile(a.record, record)
    settings_file = os.path.join(program, SETTINGS)

    display = Display(work, a.output)
    s = display.session
    app = display.start(program)
    ok = False
    try:
        s.place_main_window()
        s.shot("start-page")

        s.click_start_tile(4)  # 棋谱编辑
        s.shot("record-editing")

        # 打开棋谱文件 (toolbar command 2), then the path typed into the dialog.
        s.click(36, 37)
        time.sleep(1.5)
        s.shot("open-dialog")
        s.x("type", "--delay", "20", record)
        s.x("key", "Return")
        time.sleep(2)
        s.shot("record-opened")

        # To the end of the line: the fourth button of the move list panel's strip.
        list_x, list_y, list_h = W - 183, 25 + 260, H - 21 - (25 + 260)
        s.click(list_x + 6 + 92, list_y + list_h - 15)
        time.sleep(1)
        s.shot("end-of-record")

        # 调试引擎: function button 5 at the left edge of the board picture.
        board_h = H - 72
        s.click(3 + 30, 50 + board_h - 170 + 28 * 5 + 11)
        time.sleep(2)
        s.shot("engine-debugging")

        # Both colours to the engine: the two player icons at the top left of the board.
        s.click(3 + 30, 50 + 30)
        s.click(3 + 30, 50 + 160)
        time.sleep(3)
        s.shot("engine-plays")

        # The game runs until the screen stands still for 20 seconds (the clock and the
        # thinking indicator stop with the result).
        end = time.time() + a.max_minutes * 60
        last, still_since = None, None
        while time.time() < end:
            time.sleep(10)
            if app.poll() is not None:
                raise SystemExit("walkthrough: chessdesk ended by itself")
            path = os.path.join(work, "probe.png")
            run("import", "-window", "root", path, env=s.env)
            d = digest(path)
            if d == last:
                still_since = still_since or time.time()
                if time.time() - still_since >= 20:
                    break
            else:
                last, still_since = d, None
        else:
            print("walkthrough: no result within the time limit", file=sys.stderr)
        s.shot("game-over")

        # Back to 棋谱编辑 (function button 3), where a changed record is not given up without
        # asking; then the caption's close button, and the save question answered No.
        # While the engines still play, a click that lands in a move animation is not taken: the
        # button is clicked until the engine output panel under the board (parchment) has gone.
        def analysis_panel_gone():
            # Parchment is brighter than any of the board's wood; text lines may cover a sample.
            samples = [(400, H - 60), (400, H - 56), (650, H - 62), (780, H - 45)]
            return all(sum(s.pixel(x, y)) < 690 for x, y in samples)
        if not s.click_until(3 + 30, 50 + (H - 172) - 170 + 28 * 3 + 11, analysis_panel_gone):
            print("walkthrough: 棋谱编辑 did not open", file=sys.stderr)
        # A search still running when the mode changed ends with its move, which is animated
        # with the window disabled (no keys taken): the pieces are let come to rest first.
        # The status line counts the thinking time until the move comes.
        s.wait_still(3, H - 19, 600, 16)
        s.wait_still(200, 60, 540, 500)
        # A comment for the last ply: typed into the comment box, kept when the box loses the
        # focus (a click on the board picture). Engine moves alone leave the record unchanged.
        s.click(W - 183 + 60, 25 + 120)
        s.x("type", "--delay", "30", "walkthrough")
        s.click(400, 300)
        s.shot("record-editing-again")
        asked = s.close_program(app, "save-question")
        print(f"walkthrough: save question {'shown' if asked else 'not shown'}")
        written = os.path.exists(settings_file)
        left = engine_processes(work)
        print(f"walkthrough: exit code {app.poll()}, settings file {'written' if written else 'missing'}, "
              f"engine processes left {left or 'none'}")
        ok = app.poll() == 0 and written and not left and bool(asked)
    finally:
        display.close(app)
    lines = open(os.path.join(a.output, "chessdesk.log")).read().splitlines()
    warnings = [l for l in lines if "warning" in l.lower() or "critical" in l.lower()]
    print(f"walkthrough: {len(lines)} log lines, {len(warnings)} warnings; screenshots in {a.output}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
