#!/usr/bin/env python3
"""The language server against veltc --check, on the same texts.

usage: lsp_bench.py SERVER VELTC [--rounds N] [--before OLD_SERVER]

For the shipped example and for generated files of about 1 MB and 10 MB
(gen_rcl.py, mix), the 1 MB file with an error at its end, and one of 1 MB
whose names repeat half the time, prints the
median time from a one-character didChange (incremental) to its
publishDiagnostics, beside the median time of `veltc --check --quiet
--rcl=FILE` started as a fresh process; and the server's peak memory over the
whole session (didOpen included, from /proc/PID/status VmHWM) beside the
text's size. With --before, an earlier server runs on the same texts in the
same run, and its time and peak are printed beside.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def frame(message):
    body = json.dumps(message).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def read_message(stream):
    length = None
    while True:
        line = stream.readline()
        if not line:
            raise EOFError("the server ended")
        line = line.strip()
        if not line:
            break
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    return json.loads(stream.read(length))


def until_diagnostics(stream):
    while True:
        m = read_message(stream)
        if m.get("method") == "textDocument/publishDiagnostics":
            return m


def server_times(server, text, rounds):
    p = subprocess.Popen([server], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    send = lambda m: (p.stdin.write(frame(m)), p.stdin.flush())
    send({"jsonrpc": "2.0", "id": 0, "method": "initialize", "params": {"capabilities": {}}})
    read_message(p.stdout)
    uri = "file:///bench.rcl"
    send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
          "params": {"textDocument": {"uri": uri, "languageId": "rcl", "version": 1,
                                      "text": text}}})
    until_diagnostics(p.stdout)
    times = []
    for i in range(rounds):
        # A blank typed at the start of the first line and taken back again.
        change = {"range": {"start": {"line": 0, "character": 0},
                            "end": {"line": 0, "character": i % 2}},
                  "text": " " if i % 2 == 0 else ""}
        start = time.perf_counter()
        send({"jsonrpc": "2.0", "method": "textDocument/didChange",
              "params": {"textDocument": {"uri": uri, "version": i + 2},
                         "contentChanges": [change]}})
        until_diagnostics(p.stdout)
        times.append(time.perf_counter() - start)
    peak_kb = 0
    with open("/proc/%d/status" % p.pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                peak_kb = int(line.split()[1])
    send({"jsonrpc": "2.0", "id": 1, "method": "shutdown"})
    read_message(p.stdout)
    send({"jsonrpc": "2.0", "method": "exit"})
    p.wait()
    return statistics.median(times), peak_kb


def veltc_time(veltc, path, rounds):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        subprocess.run([veltc, "--check", "--quiet", "--rcl=" + path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("server")
    ap.add_argument("veltc")
    ap.add_argument("--rounds", type=int, default=21)
    ap.add_argument("--before", help="an earlier server, measured beside")
    args = ap.parse_args()
    work = tempfile.mkdtemp()
    files = [("example", os.path.join(HERE, "..", "examples", "app.rcl"))]
    for label, count in (("1 MB", 54000), ("10 MB", 540000)):
        path = os.path.join(work, label.replace(" ", "") + ".rcl")
        subprocess.run([sys.executable, os.path.join(HERE, "gen_rcl.py"), str(count), path,
                        "--kind", "mix"], check=True)
        files.append((label, path))
        if label == "1 MB":
            # The same text with an error: its diagnostics are placed on the
            # token walk, which a text without one does without.
            with open(path, "rb") as f:
                text = f.read()
            error_path = os.path.join(work, "1MB-error.rcl")
            with open(error_path, "wb") as f:
                f.write(text + b"\nthreshold: x\n")
            files.append(("1 MB err", error_path))
            # Half the names repeat one given before: the lints of names
            # given twice walk the text.
            repeat_path = os.path.join(work, "1MB-repeats.rcl")
            subprocess.run([sys.executable, os.path.join(HERE, "gen_rcl.py"), str(count),
                            repeat_path, "--kind", "mix", "--repeats", "0.5"], check=True)
            files.append(("1 MB rep", repeat_path))
    header = "%-8s %10s %10s %10s %7s %10s" % ("text", "bytes", "server ms", "veltc ms", "ratio",
                                               "peak/text")
    if args.before:
        header += " %10s %10s" % ("before ms", "peak/text")
    print(header)
    for label, path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        rounds = args.rounds if len(text) < 2 << 20 else max(3, args.rounds // 4)
        server_s, peak_kb = server_times(args.server, text, rounds)
        veltc_s = veltc_time(args.veltc, path, rounds)
        line = "%-8s %10d %10.3f %10.3f %7.2f %10.1f" % (
            label, len(text), server_s * 1e3, veltc_s * 1e3, server_s / veltc_s,
            peak_kb * 1024 / max(1, len(text)))
        if args.before:
            before_s, before_kb = server_times(args.before, text, rounds)
            line += " %10.3f %10.1f" % (before_s * 1e3, before_kb * 1024 / max(1, len(text)))
        print(line)
        os.remove(path) if path.startswith(work) else None
    os.rmdir(work)


if __name__ == "__main__":
    main()
