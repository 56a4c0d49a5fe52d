#!/usr/bin/env python3
"""A stand-in engine for the tests. What it does is chosen by the name it is started under
(the tests copy this file into an engine folder under one of the names below):

  uci_only       answers "uci" only, ignores "ucci"
  ucci_only      banner first, blank lines among its identity lines, answers "ucci" only,
                 says "bye" to "quit"; scores as "score cp N"
  silent         reads its input and never answers
  chatter        talks without end and never answers the handshake
  dies_in_search answers the handshake, then dies when told to search
  offers_draw    "bestmove h2e2 draw" to every search
  offers_resign  "bestmove h2e2 resign" to every search
  analyst        info lines with depth, scores (cp and mate), nps, nodes/time, currmove, pv
  dual           speaks both dialects and, like fairy-stockfish, takes the dialect of the last
                 handshake line it reads: its best move is a xiangqi move under UCCI and a
                 western chess move under UCI; answers unknown commands "Unknown command: ..."
  uci_refuses    answers "uci" only and refuses "ucci" with "Unknown command: ucci"
  scripted       answers each "go" with the next move of script.txt in its working folder (one
                 ICCS move a line), "nobestmove" once the script is used up

A name that begins with "slow_" (slow_dual, slow_ucci_only) starts slowly: it answers nothing
before the program's "uci" has come behind "ucci", then takes the lines in order, as an engine
does that reads its input late.

Every line it receives is appended to received.txt in its working folder, as raw bytes.
"""
import os
import sys
import time

MODE = os.path.splitext(os.path.basename(sys.argv[0]))[0]
SLOW = MODE.startswith("slow_")
if SLOW:
    MODE = MODE[len("slow_"):]
UCCI_DIALECT = MODE not in ("uci_only", "uci_refuses")
UCI_DIALECT = MODE != "ucci_only"
dialect = None  # the dialect of the last handshake line read, for "dual"
out = sys.stdout.buffer


def say(text):
    out.write(text.encode("gbk") + b"\n")
    out.flush()


def record(raw):
    with open("received.txt", "ab") as f:
        f.write(raw + b"\n")


def identity(dialect):
    say("id name Fake " + MODE)
    say("id author 测试")
    if dialect == "ucci":
        say("option usemillisec type check default false")
        say("option hashsize type spin min 1 max 1024 default 16")
    else:
        say("option name Hash type spin min 1 max 1024 default 16")
        say("option name Threads type spin min 1 max 64 default 1")


script_moves = None  # the moves of script.txt still to play, for "scripted"


def search():
    global script_moves
    if MODE == "scripted":
        if script_moves is None:
            try:
                with open("script.txt") as f:
                    script_moves = [l.strip() for l in f if l.strip()]
            except OSError:
                script_moves = []
        if script_moves:
            say("bestmove " + script_moves.pop(0))
        else:
            say("nobestmove")
        return
    if MODE == "dies_in_search":
        say("info depth 1 score 10 pv h2e2")
        sys.exit(3)
    if MODE == "analyst":
        say("info depth 11 score cp 20 pv h2e2")
        say("info depth 12 score 35 nodes 50000 time 25 pv h2e2 h9g7")
        say("info currmove h0g2 currmovenumber 2")
        say("info depth 13 score mate 3 nps 1999 pv h2e2 h9g7")
        say("info depth 13 score mate -2 pv h2e2")
        say("info string thinking hard")
        say("bestmove h2e2 ponder h9g7")
        return
    if MODE == "dual" and dialect == "uci":
        say("info depth 1 score cp 30 pv e2e4")
        say("bestmove e2e4")
        return
    suffix = {"offers_draw": " draw", "offers_resign": " resign"}.get(MODE, "")
    say("info depth 1 score cp 5 pv h2e2")
    say("bestmove h2e2" + suffix)


def lines():
    """The engine's input lines; a slow starter keeps them back until "uci" has come."""
    held = []
    for raw in sys.stdin.buffer:
        raw = raw.rstrip(b"\r\n")
        record(raw)
        if SLOW and held is not None:
            held.append(raw)
            if raw == b"uci":
                yield from held
                held = None
            continue
        yield raw


def main():
    global dialect
    if MODE == "chatter":
        n = 0
        while True:
            say("info string still warming up %d" % n)
            n += 1
    if MODE == "ucci_only":
        say("Fake engine banner, by nobody")
    for raw in lines():
        line = raw.decode("gbk", "replace")
        if MODE == "silent":
            continue
        if line == "ucci" and UCCI_DIALECT:
            dialect = "ucci"
            identity("ucci")
            say("")
            say("ucciok")
        elif line == "uci" and UCI_DIALECT:
            dialect = "uci"
            identity("uci")
            say("uciok")
        elif line.startswith("go"):
            search()
        elif line == "isready":
            say("readyok")
        elif line == "quit":
            if MODE == "ucci_only":
                say("bye")
            return
        elif MODE in ("dual", "uci_refuses") and not line.startswith(("setoption", "position", "stop")):
            say("Unknown command: " + line)


main()
