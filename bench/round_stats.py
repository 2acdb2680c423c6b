#!/usr/bin/env python3
"""The statistics of bench/round_runner.c's rounds, for every benchmark.

A command's figure is the median, with the quartiles, of its time divided by
the floor's time in the same round (see round_runner.c for why). Read as a
module (ratio, median_time, peak_kib) or run on the runner's lines:

    round_runner ... | round_stats.py FLOOR_INDEX NAME...

which prints each command's median time in microseconds and, for all but
the floor, the median and quartiles of its ratio to the floor.
"""
import statistics
import sys


def rows_of(lines):
    """The runner's lines as rows of numbers: k times, then k peaks."""
    return [[float(v) for v in line.split()] for line in lines if line.strip()]


def ratio(rows, c, floor):
    """(median, q1, q3) of command c's time over the floor's, round by round."""
    ratios = sorted(r[c] / r[floor] for r in rows)
    if len(ratios) == 1:
        return ratios[0], ratios[0], ratios[0]
    q1, med, q3 = statistics.quantiles(ratios, n=4, method="inclusive")
    return med, q1, q3


def median_time(rows, c):
    return statistics.median(r[c] for r in rows)


def peak_kib(rows, c):
    """The largest peak resident size of command c over the rounds, in KiB."""
    k = len(rows[0]) // 2
    return max(r[k + c] for r in rows)


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: round_stats.py FLOOR_INDEX NAME...  (the runner's lines on standard input)")
    floor, names = int(argv[1]), argv[2:]
    rows = rows_of(sys.stdin)
    print("%-28s %10s   %s" % ("", "median us", "ratio to the floor: median [quartiles]"))
    for c, name in enumerate(names):
        line = "%-28s %10.1f" % (name, median_time(rows, c) * 1e6)
        if c == floor:
            print(line + "   (floor)")
        else:
            print(line + "   %.3f [%.3f, %.3f]" % ratio(rows, c, floor))


if __name__ == "__main__":
    main(sys.argv)
