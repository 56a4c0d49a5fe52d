#!/usr/bin/env python3
"""Grows the opening tree of the default book with fairy-stockfish and appends it to a text file.

Best-first: every position of the tree waits in a queue ordered by how much its line gives away
against the engine's best play (the sum, over the moves of the line, of best score minus the
score of the move played) plus a small charge per ply, so the strong main lines are followed
deep and the side lines only as far as they stay close.  A position is searched once with
MultiPV; every move within --margin of the best (and never fewer than --keep moves when the
engine offers them) is written as a book move with its score, and the positions after those
moves join the queue.  A position and its mirror image are searched once: the book finds a
position's rows under either key.

Output: one line per searched position,

    <moves from the start position, ICCS, blank-separated, or -> | <move> <score> [<move> <score> ...]

scores in centipawns for the side to move, best first.  Lines starting with # are comments.
The run can be stopped at any time; started again on the same file it reads what is there and
carries on.
"""
import argparse
import heapq
import os
import subprocess
import sys
import time

START_FEN = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"

# The first moves players actually open with; at the start position they are searched as well
# (with searchmoves), so the book also covers the classical openings the engine's short search
# does not put among its best few.
ROOT_SEEDS = ["h2e2", "b2e2", "g0e2", "c0e2", "c3c4", "g3g4", "h0g2", "b0c2", "h2f2", "b2d2",
              "f0e1", "d0e1", "h2g2", "b2c2"]


def parse_fen(fen):
    rows, side = fen.split()[:2]
    board = []
    for row in rows.split("/"):
        line = []
        for ch in row:
            if ch.isdigit():
                line.extend("." * int(ch))
            else:
                line.append(ch)
        board.append(line)
    return board, side


def to_fen(board, side):
    out = []
    for line in board:
        text, empty = "", 0
        for ch in line:
            if ch == ".":
                empty += 1
            else:
                if empty:
                    text += str(empty)
                    empty = 0
                text += ch
        if empty:
            text += str(empty)
        out.append(text)
    return "/".join(out) + " " + side


def play(board, side, move):
    fx, fy, tx, ty = ord(move[0]) - 97, int(move[1]), ord(move[2]) - 97, int(move[3])
    b = [row[:] for row in board]
    b[9 - ty][tx] = b[9 - fy][fx]
    b[9 - fy][fx] = "."
    return b, ("b" if side == "w" else "w")


def canonical(board, side):
    a = to_fen(board, side)
    m = to_fen([row[::-1] for row in board], side)
    return min(a, m)


class Engine:
    def __init__(self, path, hash_mb):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.send("ucci")
        self.wait("ucciok")
        self.send("setoption Threads 1")
        self.send("setoption Hash %d" % hash_mb)
        self.send("isready")
        self.wait("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait(self, word):
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            if line.split() and line.split()[0] == word:
                return line

    def search(self, fen, moves, depth, multipv, searchmoves=None):
        self.send("setoption MultiPV %d" % multipv)
        self.send("position fen %s - - 0 1%s" % (fen, (" moves " + " ".join(moves)) if moves else ""))
        self.send("go depth %d%s" % (depth, (" searchmoves " + " ".join(searchmoves)) if searchmoves else ""))
        lines = {}
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "bestmove":
                break
            if parts[0] != "info" or "multipv" not in parts or "pv" not in parts or "score" not in parts:
                continue
            d = int(parts[parts.index("depth") + 1])
            k = int(parts[parts.index("multipv") + 1])
            s = parts.index("score")
            if parts[s + 1] == "cp":
                score = int(parts[s + 2])
            elif parts[s + 1] == "mate":
                n = int(parts[s + 2])
                score = 30000 - abs(n) if n > 0 else -30000 + abs(n)
            else:
                continue
            mv = parts[parts.index("pv") + 1]
            lines.setdefault(d, {})[k] = (mv, score)
        if not lines:
            return []
        # The deepest iteration that finished all its lines (a stopped one may hold only some).
        full = max(len(v) for v in lines.values())
        deepest = max(d for d, v in lines.items() if len(v) == full)
        result = list(lines[deepest].values())
        return sorted(result, key=lambda x: -x[1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--engine", default="/usr/games/fairy-stockfish")
    ap.add_argument("--depth", type=int, default=8, help="search depth from the fourth ply on (the first three get 3, 2, 1 more)")
    ap.add_argument("--multipv", type=int, default=6)
    ap.add_argument("--keep", type=int, default=4, help="moves kept at least, when offered")
    ap.add_argument("--margin", type=int, default=60, help="centipawns behind the best still kept")
    ap.add_argument("--ply-charge", type=int, default=6)
    ap.add_argument("--max-ply", type=int, default=24)
    ap.add_argument("--rows", type=int, default=20000, help="stop once the file holds this many moves")
    ap.add_argument("--minutes", type=float, default=0, help="stop after this long (0: no limit)")
    ap.add_argument("--hash", type=int, default=32)
    args = ap.parse_args()

    expanded = {}   # canonical fen -> True
    queue = []      # (priority, counter, ply, path)
    loss_of = {}    # canonical fen -> (loss, ply) of the line that first reached it
    counter = 0
    rows = 0

    def enqueue(path, loss):
        nonlocal counter
        board, side = parse_fen(START_FEN)
        for m in path:
            board, side = play(board, side, m)
        key = canonical(board, side)
        if key in expanded or key in loss_of or len(path) > args.max_ply:
            return
        loss_of[key] = loss
        counter += 1
        heapq.heappush(queue, (loss + args.ply_charge * len(path), counter, path, key))

    def take(path, cands, key):
        nonlocal rows
        expanded[key] = True
        rows += len(cands)
        base = loss_of.get(key, 0)
        best = cands[0][1]
        for m, s in cands:
            # The first moves are taken as equals: a short search cannot tell the openings apart.
            enqueue(path + [m], 0 if not path else base + (best - s))

    if os.path.exists(args.out):
        with open(args.out, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                left, right = line.split("|")
                path = [] if left.strip() == "-" else left.split()
                r = right.split()
                cands = [(r[i], int(r[i + 1])) for i in range(0, len(r), 2)]
                board, side = parse_fen(START_FEN)
                for m in path:
                    board, side = play(board, side, m)
                take(path, cands, canonical(board, side))
        # Entries already searched are not waiting any more.
        queue[:] = [e for e in queue if e[3] not in expanded]
        heapq.heapify(queue)
    else:
        with open(args.out, "w", encoding="utf-8") as f:
            f.write("# Opening tree for the default book, made by tools/book_gen/book_gen.py from fairy-stockfish\n")
            f.write("# depth %d, MultiPV %d, keep %d, margin %d cp, ply charge %d\n" %
                    (args.depth, args.multipv, args.keep, args.margin, args.ply_charge))
        enqueue([], 0)

    eng = Engine(args.engine, args.hash)
    started = time.time()
    out = open(args.out, "a", encoding="utf-8")
    while queue and rows < args.rows:
        if args.minutes and time.time() - started > args.minutes * 60:
            break
        _, _, path, key = heapq.heappop(queue)
        if key in expanded:
            continue
        # The first plies get a deeper search: their scores decide how the whole tree grows.
        depth = args.depth + max(0, 3 - len(path))
        lines = eng.search(START_FEN, path, depth, args.multipv)
        if not path:
            extra = [m for m in ROOT_SEEDS if m not in {x for x, _ in lines}]
            if extra:
                lines += eng.search(START_FEN, path, depth, len(extra), extra)
                lines.sort(key=lambda x: -x[1])
        if not lines:
            expanded[key] = True
            continue
        best = lines[0][1]
        if abs(best) >= 20000:
            cands = lines[:1]
        elif not path:
            cands = lines
        else:
            cands = [x for i, x in enumerate(lines) if i < args.keep or best - x[1] <= args.margin]
        out.write("%s | %s\n" % (" ".join(path) if path else "-",
                                   " ".join("%s %d" % c for c in cands)))
        out.flush()
        take(path, cands, key)
        if len(expanded) % 100 == 0:
            print("%d positions, %d rows, %d waiting, %.0f s" %
                  (len(expanded), rows, len(queue), time.time() - started), flush=True)
    out.close()
    print("done: %d positions, %d rows, %.0f s" % (len(expanded), rows, time.time() - started))
    eng.send("quit")


if __name__ == "__main__":
    main()
