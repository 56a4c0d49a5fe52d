#!/usr/bin/env python3
"""A stand-in engine that answers the handshake and then never plays a move. What it does
after "go" is chosen by the name it is started under (the tests link this file into an engine
folder under one of the names below):

  mute_after_go    reads on, never answers "go"
  nobestmove       answers every "go" with "nobestmove"
  floods_after_move answers "bestmove h2e2", then writes info lines without end
"""
import os
import sys

MODE = os.path.splitext(os.path.basename(sys.argv[0]))[0]
out = sys.stdout.buffer


def say(text):
    out.write(text.encode("gbk") + b"\n")
    out.flush()


def main():
    for raw in sys.stdin.buffer:
        line = raw.rstrip(b"\r\n").decode("gbk", "replace")
        if line == "ucci":
            say("id name Fake " + MODE)
            say("ucciok")
        elif line == "isready":
            say("readyok")
        elif line == "quit":
            return
        elif line.startswith("go"):
            if MODE == "nobestmove":
                say("nobestmove")
            elif MODE == "floods_after_move":
                say("bestmove h2e2")
                n = 0
                while True:
                    say("info depth 1 score 1 nodes %d" % n)
                    n += 1


try:
    main()
except (BrokenPipeError, KeyboardInterrupt):
    pass
