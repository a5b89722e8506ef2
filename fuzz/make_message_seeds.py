#!/usr/bin/env python3
"""Writes the seed streams of messages_fuzzer into fuzz/corpus/messages (the record layout is in messages_fuzzer.cpp)."""
import os
import struct

KIND = {"move": 0, "down": 3, "up": 6, "rdown": 7, "rup": 8, "mdown": 9, "mup": 10,
        "wheel": 11, "key": 12, "keyup": 13, "dblclk": 14}


def coordinate(value, span, offset):
    """Even codes for the window and around it, odd ones for any other int16."""
    if -offset <= value < span - offset:
        return (value + offset) << 1
    assert value % 2 != 0, "far positions must be odd"
    return value & 0xFFFF


def record(kind, x=0, y=0, key=0, scan=0, flags=0, wheel=0):
    return struct.pack("<BHHBBBb", KIND[kind], coordinate(x, 620, 23), coordinate(y, 512, 22),
                       key, scan, flags, wheel)


def click(x, y):
    return [record("down", x, y, flags=4), record("up", x, y)]


CELLS = [(152, 114), (255, 114), (358, 114), (152, 218), (255, 218), (358, 218),
         (152, 324), (255, 324), (358, 324)]
EASY, HARD = (234, 147), (399, 147)
YOU_FIRST, COMPUTER_FIRST = (234, 271), (399, 271)
CIRCLE, CROSS = (233, 400), (398, 400)
START, SETUP_CLOSE = (533, 437), (553, 18)
BACK, GAME_CLOSE, RESTART, NEXT_GAME = (30, 15), (553, 17), (500, 160), (500, 230)


def setup(*choices):
    stream = [record("move", 300, 300)]  # brings the welcome picture
    for choice in choices:
        stream += click(*choice)
    return stream + click(*START)  # the release enters the game screen


def every_cell(order=range(9)):
    stream = []
    for cell in order:
        stream.append(record("move", *CELLS[cell]))
        stream += click(*CELLS[cell])
    return stream


SEEDS = {
    "easy-circle-you-first-then-next-game":
        setup(EASY, YOU_FIRST, CIRCLE) + every_cell() + click(*NEXT_GAME) + every_cell(),
    "hard-cross-computer-first-restart-after-the-end":
        setup(HARD, COMPUTER_FIRST, CROSS) + [record("move", 20, 400)] + every_cell([4, 0, 8, 2, 6, 1, 3, 5, 7])
        + click(*RESTART) + every_cell(),
    "hard-circle-back-and-again":
        setup(HARD, YOU_FIRST, CIRCLE) + every_cell([0, 4]) + click(*BACK)
        + setup(CROSS, EASY, COMPUTER_FIRST)[1:] + every_cell() + click(*NEXT_GAME) + every_cell(),
    "other-messages-during-play":
        setup(EASY, YOU_FIRST, CROSS)
        + [record("move", *CELLS[4]), record("key", key=ord("A"), scan=30), record("keyup", key=ord("A"), scan=30),
           record("rdown", *CELLS[4], flags=16), record("rup", *CELLS[4]), record("mdown", *CELLS[0], flags=8),
           record("mup", *CELLS[0]), record("wheel", *CELLS[1], wheel=8), record("wheel", *CELLS[1], wheel=-8),
           record("dblclk", *CELLS[2]), record("move", -301, -7777), record("down", 30001, -3)]
        + every_cell() + click(*RESTART) + click(*GAME_CLOSE) + [record("move", 1, 1)],
    "setup-close": [record("move", 5, 5)] + click(*HARD) + click(*SETUP_CLOSE) + [record("move", 5, 5)],
    "escape-during-play":
        setup(EASY, COMPUTER_FIRST, CIRCLE) + every_cell([4]) + [record("key", key=27, scan=1)]
        + every_cell([0]),
}

if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "messages")
    os.makedirs(folder, exist_ok=True)
    for name, stream in SEEDS.items():
        assert len(stream) <= 200, name
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(b"".join(stream))
        print(f"{name}: {len(stream)} messages")
