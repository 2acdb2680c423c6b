#!/usr/bin/env python3
"""The language server against veltc --check, on the same texts.

usage: lsp_bench.py SERVER VELTC [--rounds N] [--before OLD_SERVER]

For the shipped example and for generated files of about 1 MB and 10 MB
(gen_rcl.py, mix), the 1 MB file with an error at its end, and one of 1 MB
whose names repeat half the time, prints the
median time from a one-character didChange (incremental) to the answer
of a request sent right after it (which the server takes in order, so it
comes once the change is analysed and whatever it publishes is sent, and
comes whether or not the change publishes anything), beside the median time of `veltc --check --quiet
--rcl=FILE` started as a fresh process, and the median of the rounds' ratios
with its quartiles (the rounds interleave the programs); and the server's
peak memory over the whole session (didOpen included, from /proc/PID/status
VmHWM) beside the text's size. For the 10 MB file, rows more: a character
typed inside a name of the first, the middle and the last statement that
hold names (the blank of the other rows is typed before the first
statement's value, where the whole text is compiled), their median, and
the memory the server holds between those changes (VmRSS after the
last); the median time of a hover on a name in the last list statement,
and the memory the server holds once the text is open (VmRSS after
didOpen's diagnostics).
With --before, an earlier server runs on the
same texts in the same rounds, and its time, ratio and peak are printed
beside.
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


def until_answer(stream, request_id):
    while True:
        m = read_message(stream)
        if m.get("id") == request_id and "method" not in m:
            return m


def until_diagnostics(stream):
    while True:
        m = read_message(stream)
        if m.get("method") == "textDocument/publishDiagnostics":
            return m


class Session:
    """One server over one text: opened, then changed a blank at a time."""

    def __init__(self, server, text):
        self.p = subprocess.Popen([server], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.uri = "file:///bench.rcl"
        self.version = 1
        self.send({"jsonrpc": "2.0", "id": 0, "method": "initialize",
                   "params": {"capabilities": {}}})
        read_message(self.p.stdout)
        self.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                   "params": {"textDocument": {"uri": self.uri, "languageId": "rcl",
                                               "version": 1, "text": text}}})
        until_diagnostics(self.p.stdout)

    def send(self, message):
        self.p.stdin.write(frame(message))
        self.p.stdin.flush()

    def change(self, line=0, character=0, typed_text=" "):
        """Seconds from a didChange to the answer of the request after it:
        typed_text typed at line and character (a blank at the start of the
        first line unless told), or taken back again. The request is one the
        server does not know, answered at once with an error, so that it
        costs nothing of its own."""
        self.version += 1
        typed = self.version % 2 == 0
        change = {"range": {"start": {"line": line, "character": character},
                            "end": {"line": line, "character": character + (
                                0 if typed else len(typed_text))}},
                  "text": typed_text if typed else ""}
        start = time.perf_counter()
        self.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                   "params": {"textDocument": {"uri": self.uri, "version": self.version},
                              "contentChanges": [change]}})
        ping = "ping-%d" % self.version
        self.send({"jsonrpc": "2.0", "id": ping, "method": "rcl/benchPing"})
        until_answer(self.p.stdout, ping)
        return time.perf_counter() - start

    def hover(self, line, character):
        """Seconds from a hover request to its answer."""
        self.version += 1
        start = time.perf_counter()
        self.send({"jsonrpc": "2.0", "id": "hover-%d" % self.version,
                   "method": "textDocument/hover",
                   "params": {"textDocument": {"uri": self.uri},
                              "position": {"line": line, "character": character}}})
        until_answer(self.p.stdout, "hover-%d" % self.version)
        return time.perf_counter() - start

    def held_kb(self):
        """The memory the server holds now (VmRSS), in KiB."""
        with open("/proc/%d/status" % self.p.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def close(self):
        """Ends the server; its peak memory over the session, in KiB."""
        peak_kb = 0
        with open("/proc/%d/status" % self.p.pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    peak_kb = int(line.split()[1])
        self.send({"jsonrpc": "2.0", "id": 1, "method": "shutdown"})
        read_message(self.p.stdout)
        self.send({"jsonrpc": "2.0", "method": "exit"})
        self.p.wait()
        return peak_kb


def veltc_run(veltc, path):
    start = time.perf_counter()
    subprocess.run([veltc, "--check", "--quiet", "--rcl=" + path],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return q[0], statistics.median(values), q[2]


def measure(args, path, text, places=((0, 0, " "),)):
    """The rounds of one file, interleaved: in each round the server's
    change, the earlier server's and a fresh veltc, in an order that turns
    from round to round, so that the machine's drift falls on all alike.
    With more than one place, a round changes each in turn, and each has
    its times. Gives the times, veltc's, the servers' peaks and the memory
    each holds after the last change."""
    servers = [Session(args.server, text)]
    if args.before:
        servers.append(Session(args.before, text))
    times = [[[] for _ in servers] for _ in places]
    veltc_times = []
    for i in range(args.rounds):
        slots = list(range(len(servers) + 1))
        turn = i % len(slots)
        for slot in slots[turn:] + slots[:turn]:
            if slot == len(servers):
                veltc_times.append(veltc_run(args.veltc, path))
                continue
            for k, place in enumerate(places):
                # Typed and taken back: the text is the same between rounds.
                for _ in range(2):
                    times[k][slot].append(servers[slot].change(*place))
    held = [s.held_kb() for s in servers]
    peaks = [s.close() for s in servers]
    return times, veltc_times, peaks, held


def name_places(text):
    """A character typed inside the first name of the first, the middle and
    the last statement that hold names, each with its label: the line and
    character of the name's second character, as a name's line (a list
    statement's continuation) shows them."""
    lines = text.split("\n")
    starts = [i for i, l in enumerate(lines) if l[:1].isalpha()]
    holding = [i for i in starts if i + 1 < len(lines) and lines[i + 1].startswith("  ")]
    chosen = (("first", holding[0]), ("middle", holding[len(holding) // 2]),
              ("last", holding[-1]))
    return [(label, (i + 1, len(lines[i + 1]) - len(lines[i + 1].lstrip()) + 1, "x"))
            for label, i in chosen]


def ratio_text(server_times, veltc_times):
    """The median of the paired ratios and its quartiles."""
    # Two changes a round (typed, taken back) beside one veltc.
    paired = [statistics.median(server_times[2 * i:2 * i + 2]) for i in range(len(veltc_times))] \
        if len(server_times) == 2 * len(veltc_times) else server_times
    ratios = [a / b for a, b in zip(paired, veltc_times)]
    q1, median, q3 = quartiles(ratios)
    return median, " %5.2f [%5.2f %5.2f]  " % (median, q1, q3)


def last_name(text):
    """Line and character of the first name on the last line that begins
    with one, in a list statement's continuation."""
    lines = text.split("\n")
    for i in range(len(lines) - 1, -1, -1):
        words = lines[i].split()
        if lines[i].startswith("  ") and words and words[0][0].isalpha():
            return i, lines[i].index(words[0]) + 1
    return 0, 0


def measure_hover(args, text):
    """Interleaved hover rounds on one text, and the memory each server
    holds once it is open."""
    servers = [Session(args.server, text)]
    if args.before:
        servers.append(Session(args.before, text))
    held = [s.held_kb() for s in servers]
    line, character = last_name(text)
    times = [[] for _ in servers]
    for i in range(args.rounds):
        order = list(range(len(servers)))
        turn = i % len(order)
        for k in order[turn:] + order[:turn]:
            times[k].append(servers[k].hover(line, character))
    for s in servers:
        s.close()
    return times, held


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
    header = "%-8s %10s %10s %10s %-20s %10s" % (
        "text", "bytes", "server ms", "veltc ms", "server/veltc [q1 q3]", "peak/text")
    if args.before:
        header += " %10s %-20s %10s" % ("before ms", "before/veltc", "peak/text")
    print(header)
    for label, path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        (times,), veltc_times, peaks, _ = measure(args, path, text)
        veltc_s = statistics.median(veltc_times)
        line = "%-8s %10d %10.3f %10.3f" % (label, len(text), statistics.median(times[0]) * 1e3,
                                           veltc_s * 1e3)
        for k, (server_times, peak_kb) in enumerate(zip(times, peaks)):
            if k > 0:
                line += " %10.3f" % (statistics.median(server_times) * 1e3)
            line += ratio_text(server_times, veltc_times)[1]
            line += " %10.1f" % (peak_kb * 1024 / max(1, len(text)))
        print(line, flush=True)
        if label == "10 MB":
            places = name_places(text)
            place_times, veltc_times, peaks, held = measure(args, path, text,
                                                            [p for _, p in places])
            veltc_s = statistics.median(veltc_times)
            medians = [[] for _ in peaks]
            for (place, _), times in zip(places, place_times):
                line = "%-8s %10d %10.3f %10.3f" % (
                    "10 " + place, len(text), statistics.median(times[0]) * 1e3, veltc_s * 1e3)
                for k, (server_times, peak_kb) in enumerate(zip(times, peaks)):
                    if k > 0:
                        line += " %10.3f" % (statistics.median(server_times) * 1e3)
                    median, shown = ratio_text(server_times, veltc_times)
                    medians[k].append(median)
                    line += shown + " %10.1f" % (peak_kb * 1024 / max(1, len(text)))
                print(line, flush=True)
            line = "%-8s %10s %10s %10s %5.2f %-14s %10.1f" % (
                "3 places", "", "", "", statistics.median(medians[0]), " (median)",
                held[0] / 1024)
            if args.before:
                line += " %10s %5.2f %-14s %10.1f" % ("", statistics.median(medians[1]),
                                                       " (median)", held[1] / 1024)
            print(line + "  (held between changes: MB VmRSS)", flush=True)
            hover_times, held = measure_hover(args, text)
            line = "%-8s %10d %10.3f %10s %-20s %10.1f" % (
                "hover", len(text), statistics.median(hover_times[0]) * 1e3, "",
                "(held after didOpen)", held[0] / 1024)
            if args.before:
                line += " %10.3f %-20s %10.1f" % (statistics.median(hover_times[1]) * 1e3, "",
                                                 held[1] / 1024)
            print(line + "  (held: MB VmRSS)", flush=True)
        os.remove(path) if path.startswith(work) else None
    os.rmdir(work)


if __name__ == "__main__":
    main()
