#!/usr/bin/env python3
"""Writes a large RCL file of COUNT names, the same bytes for the same arguments.

usage: gen_rcl.py COUNT PATH [--kind plain|mix] [--repeats FRACTION]

  plain  one debug statement of COUNT lower-case identifiers, all distinct
         (--repeats is ignored): the least work per byte.
  mix    what a large project writes: statements of a few hundred names each
         for several lists, postcondition among them (its names go to the
         precondition list too), identifiers in mixed case (folded to lower
         case, so a repeat may differ in case), a quarter of the new names
         quoted (kept as written, with blanks, points and hyphens), and the
         given fraction of the COUNT names (0.0 to 0.9) repeating an earlier
         name of the same list. Numbers and switches close the file.
"""
import argparse
import random

WORDS = ("account open deposit withdraw balance parser scan token lexer buffer "
         "stream reader writer cache entry table index hash list node tree "
         "visit emit check state frame stack heap alloc free copy move find "
         "insert remove update query commit rollback session socket send recv "
         "parse format print render layout widget window event queue timer").split()

# (keyword, weight): the lists a mix statement goes to.
MIX_LISTS = (("precondition", 4), ("postcondition", 3), ("invariant", 2),
             ("loop_invariant", 1), ("loop_variant", 1), ("debug", 3),
             ("check", 2), ("trace", 2), ("debug_key", 1))


def plain(count, out):
    rng = random.Random(1234)
    letters = "abcdefghijklmnopqrstuvwxyz"
    out.write("debug :\n")
    line = []
    for i in range(count):
        line.append("%s%s_%d" % (rng.choice(letters), rng.choice(letters), i))
        if len(line) == 8:
            out.write(" ".join(line) + "\n")
            line = []
    if line:
        out.write(" ".join(line) + "\n")


def mixed_case(rng, parts):
    """An identifier spelling of parts: each word lower, Capitalised or UPPER."""
    spelled = []
    for p in parts:
        r = rng.random()
        spelled.append(p if r < 0.6 else p.capitalize() if r < 0.9 else p.upper())
    return "_".join(spelled)


def mix(count, repeats, out):
    rng = random.Random(4321)
    keywords = [k for k, _ in MIX_LISTS]
    weights = [w for _, w in MIX_LISTS]
    # Per list: the names entered so far, as (parts, quoted text or None).
    history = {k: [] for k in keywords}
    written = 0
    serial = 0
    while written < count:
        keyword = rng.choices(keywords, weights)[0]
        seen = history[keyword]
        n = min(count - written, rng.randrange(100, 600))
        out.write("%-15s:\n" % keyword)
        line = []
        for _ in range(n):
            if seen and rng.random() < repeats:
                parts, quoted = seen[rng.randrange(len(seen))]
            else:
                parts = [rng.choice(WORDS) for _ in range(rng.randrange(1, 4))]
                parts.append("%x" % serial)
                serial += 1
                quoted = None
                if rng.random() < 0.25:
                    sep = rng.choice((".", " ", "-", "::"))
                    quoted = '"%s"' % sep.join(w.capitalize() for w in parts)
                seen.append((parts, quoted))
                if keyword == "postcondition":
                    history["precondition"].append((parts, quoted))
            line.append(quoted if quoted else mixed_case(rng, parts))
            if len(line) == 6:
                out.write("  " + " ".join(line) + "\n")
                line = []
        if line:
            out.write("  " + " ".join(line) + "\n")
        written += n
    out.write("threshold      : 100\nmax_handles    : 20\ncache_size     : 4096\n"
              "collect        : on\nsys_val_chk    : off\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("count", type=int)
    ap.add_argument("path")
    ap.add_argument("--kind", choices=("plain", "mix"), default="plain")
    ap.add_argument("--repeats", type=float, default=0.0)
    args = ap.parse_args()
    with open(args.path, "w", buffering=1 << 20) as out:
        if args.kind == "plain":
            plain(args.count, out)
        else:
            mix(args.count, args.repeats, out)


main()
