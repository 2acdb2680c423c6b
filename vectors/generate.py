#!/usr/bin/env python3
"""Writes the test vectors: for each valid/NAME.rcl, the RCB file veltc makes
of it (valid/NAME.rcb) and what rcbdump --json prints for that
(valid/NAME.json); and each damaged file of the table below
(damaged/NAME.rcb) with the refusal it must get (damaged/NAME.refusal).

    vectors/generate.py VELTC RCBDUMP

The files are committed; run this after a change to the table or to an RCL
file, and review the difference. The project's tests check that the tools
still give exactly these bytes."""

import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Header words by number: word w lies at byte 4 * w.
MAGIC, THRESHOLD, HANDLES, CACHE, COLLECT, SYSVAL = 0, 28, 29, 30, 31, 32
# Lists in header order.
PRE, POST, INV, LINV, LVAR, DB, CHK, TRACE, KEY = range(9)


def w_all(i):
    return 1 + 3 * i


def w_count(i):
    return 2 + 3 * i


def w_bytes(i):
    return 3 + 3 * i


class Image:
    """An RCB image, starting as veltc writes an empty RCL file."""

    def __init__(self):
        self.words = [823] + [0] * 27 + [-1, -1, -1, 1, 0]
        self.blocks = b""

    def set(self, w, value):
        self.words[w] = value
        return self

    def names(self, i, names):
        """Gives list i its names (call in list order)."""
        block = b"".join(n + b"\0" for n in names)
        self.words[w_count(i)] = len(names)
        self.words[w_bytes(i)] = len(block)
        self.blocks += block
        return self

    def append(self, raw):
        self.blocks += raw
        return self

    def bytes(self):
        return struct.pack("<33i", *self.words) + self.blocks


HEADER = Image().bytes()

# name, bytes, the refusal (librcb's message after "FILE: ").
DAMAGED = [
    ("empty_file", b"", "the file is 0 bytes long, shorter than the 132-byte header"),
    ("header_one_byte_short", HEADER[:131],
     "the file is 131 bytes long, shorter than the 132-byte header"),
    ("magic_824", Image().set(MAGIC, 824).bytes(),
     "the magic number is 824, not 823: this is no RCB file"),
    ("magic_big_endian", Image().set(MAGIC, 0x37030000).bytes(),
     "the magic number is 922943488, not 823: this is no RCB file"),
    ("count_negative", Image().set(w_count(KEY), -1).bytes(),
     "the debug_key list has a negative name count (-1)"),
    ("byte_size_negative", Image().set(w_bytes(PRE), -2).append(b"ab").bytes(),
     "the precondition list has a negative byte size (-2)"),
    ("all_flag_2", Image().set(w_all(CHK), 2).bytes(),
     "the check list has the all-flag 2, not 0 or 1"),
    ("all_flag_with_names", Image().names(KEY, [b"k"]).set(w_all(KEY), 1).bytes(),
     "the debug_key list is set to all but also holds 1 names"),
    ("threshold_below_minus_1", Image().set(THRESHOLD, -2).bytes(),
     "threshold is -2; RCL numbers are 0 to 2147483647, or -1 for not set"),
    ("max_handles_lowest", Image().set(HANDLES, -2147483648).bytes(),
     "max_handles is -2147483648; RCL numbers are 0 to 2147483647, or -1 for not set"),
    ("collect_2", Image().set(COLLECT, 2).bytes(), "collect is 2, not 0 (off) or 1 (on)"),
    ("sys_val_chk_minus_1", Image().set(SYSVAL, -1).bytes(),
     "sys_val_chk is -1, not 0 (off) or 1 (on)"),
    ("block_past_the_end", Image().set(w_count(DB), 1).set(w_bytes(DB), 6).bytes(),
     "the header and the byte sizes of the name blocks add up to 138 bytes, "
     "but the file is 132 bytes long"),
    ("byte_after_last_block", Image().names(DB, [b"a"]).append(b"x").bytes(),
     "the header and the byte sizes of the name blocks add up to 134 bytes, "
     "but the file is 135 bytes long"),
    ("byte_sizes_wrap_32_bits",
     Image().set(w_bytes(PRE), 0x7fffffff).set(w_bytes(POST), 0x7fffffff)
     .set(w_bytes(INV), 2).bytes(),
     "the header and the byte sizes of the name blocks add up to 4294967428 bytes, "
     "but the file is 132 bytes long"),
    ("name_with_double_quote", Image().names(DB, [b"ok", b'say"hi"']).bytes(),
     "name 2 of the debug list holds a double quote, which RCL cannot express"),
    ("name_of_64_bytes", Image().names(LINV, [b"n" * 64]).bytes(),
     "name 1 of the loop_invariant list is 64 bytes long; RCL names have at most 63"),
    ("name_twice", Image().names(POST, [b"a", b"b", b"a"]).bytes(),
     "name 3 of the postcondition list repeats an earlier name of that list"),
    ("block_without_final_nul",
     Image().set(w_count(CHK), 1).set(w_bytes(CHK), 3).append(b"abc").bytes(),
     "the check name block does not end with a NUL byte"),
    ("count_above_names", Image().names(TRACE, [b"a"]).set(w_count(TRACE), 2).bytes(),
     "the trace name block holds 1 NUL-ended names, but its count is 2"),
    ("name_holding_nul", Image().names(INV, [b"a\0b"]).set(w_count(INV), 1).bytes(),
     "the invariant name block holds 2 NUL-ended names, but its count is 1"),
    ("count_without_block", Image().set(w_count(LVAR), 3).bytes(),
     "the loop_variant name block holds 0 NUL-ended names, but its count is 3"),
]


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: generate.py VELTC RCBDUMP")
    veltc, rcbdump = (os.path.abspath(p) for p in sys.argv[1:])
    valid = os.path.join(HERE, "valid")
    for rcl in sorted(f for f in os.listdir(valid) if f.endswith(".rcl")):
        base = os.path.join(valid, rcl[:-4])
        subprocess.run([veltc, "--batch", "--quiet", "--rcl=" + base + ".rcl",
                        "--rcb=" + base + ".rcb"], check=True)
        json = subprocess.run([rcbdump, "--json", base + ".rcb"], check=True,
                              stdout=subprocess.PIPE).stdout
        write(base + ".json", json)
    damaged = os.path.join(HERE, "damaged")
    for name, data, refusal in DAMAGED:
        write(os.path.join(damaged, name + ".rcb"), data)
        write(os.path.join(damaged, name + ".refusal"), (refusal + "\n").encode())


if __name__ == "__main__":
    main()
