#!/usr/bin/env python3
"""The Python module rcb against a plain Python set of the same names.

usage: python_bench.py [--build DIR] [--names N] [--rounds R]

Makes an RCL file of N names (gen_rcl.py, one debug list) and its RCB file
with the built veltc, then prints, as the best of R rounds:

  open       rcb.open() of the RCB file (librcb reads, checks and indexes it)
             against the set built from rcbdump --json's output: running
             rcbdump, json.loads and the set, and json.loads and the set
             alone (the JSON already read into memory);
  enabled    f.enabled("debug", name) per call, for names in the list and
             names not in it, against `name in names` on the set of bytes.

The module is the source tree's (python/) over the build's librcb.so.1."""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def best(rounds, call):
    """The least time of rounds calls, in seconds, and the last result."""
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        result = call()
        times.append(time.perf_counter() - start)
    return min(times), result


def per_call(rounds, loop, names):
    """The least time per name of rounds passes of loop over names, in ns."""
    seconds, _ = best(rounds, lambda: loop(names))
    return seconds / len(names) * 1e9


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--names", type=int, default=1000000)
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    libdir = os.path.join(build, "lib")
    # librcb.so.1 is found through LD_LIBRARY_PATH, which the loader reads
    # when the process starts: start again with it set.
    if os.environ.get("LD_LIBRARY_PATH", "").split(":")[0] != libdir:
        env = dict(os.environ, LD_LIBRARY_PATH=libdir + ":" + os.environ.get("LD_LIBRARY_PATH", ""))
        os.execve(sys.executable, [sys.executable] + sys.argv, env)
    sys.path.insert(0, os.path.join(ROOT, "python"))
    import rcb  # pylint: disable=import-outside-toplevel

    with tempfile.TemporaryDirectory() as work:
        rcl = os.path.join(work, "big.rcl")
        path = os.path.join(work, "big.rcb")
        subprocess.run([sys.executable, os.path.join(HERE, "gen_rcl.py"), str(args.names), rcl],
                       check=True)
        subprocess.run([os.path.join(build, "veltc", "veltc"), "--batch", "--quiet", "--no-sync",
                        "--rcl=" + rcl, "--rcb=" + path], check=True, stdout=subprocess.DEVNULL)
        rcbdump = os.path.join(build, "rcbdump", "rcbdump")
        text = subprocess.run([rcbdump, "--json", path], check=True,
                              stdout=subprocess.PIPE).stdout

        def set_from_json(data):
            return {n.encode() if isinstance(n, str) else bytes.fromhex(n["hex"])
                    for n in json.loads(data)["lists"]["debug"]["names"]}

        t_open, _ = best(args.rounds, lambda: rcb.open(path).close())
        t_dump, names = best(args.rounds, lambda: set_from_json(
            subprocess.run([rcbdump, "--json", path], check=True, stdout=subprocess.PIPE).stdout))
        t_parse, _ = best(args.rounds, lambda: set_from_json(text))
        size = os.path.getsize(path)
        print("%d names, RCB file %.1f MB, JSON %.1f MB; best of %d" %
              (len(names), size / 1e6, len(text) / 1e6, args.rounds))
        print("open:  rcb.open()                           %8.1f ms" % (t_open * 1e3))
        print("       set from rcbdump --json (run+parse)  %8.1f ms" % (t_dump * 1e3))
        print("       set from the JSON in memory          %8.1f ms" % (t_parse * 1e3))

        present = sorted(names)[:: max(1, len(names) // 100000)]
        absent = [n + b"_x" for n in present]
        present_str = [n.decode() for n in present]
        with rcb.open(path) as f:
            enabled = f.enabled

            def ask(batch):
                for n in batch:
                    enabled("debug", n)

            def ask_constant(batch):
                for n in batch:
                    enabled(rcb.DEBUG, n)

            def look_up(batch):
                for n in batch:
                    n in names  # pylint: disable=pointless-statement

            def empty_loop(batch):
                for n in batch:
                    pass

            rows = [
                ("f.enabled(\"debug\", bytes), in the list", per_call(args.rounds, ask, present)),
                ("f.enabled(\"debug\", bytes), not in it", per_call(args.rounds, ask, absent)),
                ("f.enabled(\"debug\", str), in the list", per_call(args.rounds, ask, present_str)),
                ("f.enabled(rcb.DEBUG, bytes), in the list",
                 per_call(args.rounds, ask_constant, present)),
                ("name in set, in the list", per_call(args.rounds, look_up, present)),
                ("name in set, not in it", per_call(args.rounds, look_up, absent)),
                ("the loop alone", per_call(args.rounds, empty_loop, present)),
            ]
        print("enabled, per call over %d names:" % len(present))
        for what, ns in rows:
            print("       %-40s %6.0f ns" % (what, ns))
        print("memory: set of the names %.0f MB (sys.getsizeof of the set and its bytes)" % (
            (sys.getsizeof(names) + sum(sys.getsizeof(n) for n in names)) / 1e6))


if __name__ == "__main__":
    main()
