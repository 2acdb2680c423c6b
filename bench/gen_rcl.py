#!/usr/bin/env python3
"""Writes a large RCL file: N distinct names spread over the nine lists, with
one name in five given again, in a fixed pseudo-random order."""
import random
import sys

def main():
    count = int(sys.argv[1])
    path = sys.argv[2]
    rng = random.Random(1234)
    keywords = ["precondition", "invariant", "loop_invariant", "loop_variant",
                "debug", "check", "trace", "debug_key"]
    letters = "abcdefghijklmnopqrstuvwxyz"
    names = ["%s%s_%d" % (rng.choice(letters), rng.choice(letters), i) for i in range(count)]
    repeats = [names[rng.randrange(count)] for _ in range(count // 5)]
    words = names + repeats
    rng.shuffle(words)
    per_list = len(words) // len(keywords) + 1
    with open(path, "w") as f:
        for k, keyword in enumerate(keywords):
            chunk = words[k * per_list:(k + 1) * per_list]
            f.write("%-15s:\n" % keyword)
            for start in range(0, len(chunk), 8):
                f.write(" ".join(chunk[start:start + 8]) + "\n")
        f.write("threshold      : 100\ncollect        : on\n")

main()
