#!/usr/bin/env python3
"""Checks the includes of every module against ARCHITECTURE.md's table: a
file may include the headers of its own module and of the modules its row's
"may use" column names, and no other module's. Prints each offending line as
FILE:LINE: and exits 1; exits 0 when every include keeps to the table.

Usage: tools/check_layers.py [TOP]"""
import fnmatch
import pathlib
import re
import sys

top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
table = (top / "ARCHITECTURE.md").read_text()

# Each row: the targets, the paths they are made of, the targets they may use.
rows = []
for line in table.splitlines():
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    if len(cells) != 4 or not cells[0].startswith("`"):
        continue
    targets = re.findall(r"`([^`]+)`", cells[0])
    paths = re.findall(r"`([^`]+)`", cells[1])
    uses = set(re.findall(r"`([^`]+)`", cells[3]))
    rows.append((targets, paths, uses))
if not rows:
    sys.exit("check_layers: no module table in ARCHITECTURE.md")


def specificity(pattern):
    # A file named outright beats a pattern, a pattern beats a folder.
    if pattern.endswith("/"):
        return len(pattern)
    return 10000 + len(pattern) - 100 * pattern.count("*")


def row_of(path):
    """The row whose paths name path most specifically, or None."""
    best, best_score = None, -1
    for row in rows:
        for pattern in row[1]:
            if pattern.endswith("/"):
                hit = path.startswith(pattern)
            else:
                hit = fnmatch.fnmatch(path, pattern)
            if hit and specificity(pattern) > best_score:
                best, best_score = row, specificity(pattern)
    return best


folders = sorted({p.split("/")[0] for row in rows for p in row[1]})
sources = [p for f in folders if (top / f).is_dir() for p in sorted((top / f).rglob("*"))
           if p.suffix in (".c", ".cpp", ".h", ".hpp")]
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
faults = 0
for source in sources:
    rel = source.relative_to(top).as_posix()
    own = row_of(rel)
    if own is None:
        continue
    allowed = set(own[0]) | own[2]
    for number, text in enumerate(source.read_text(errors="replace").splitlines(), 1):
        m = include.match(text)
        if not m:
            continue
        name = m.group(1)
        # Quoted includes look beside the file first, then from the top.
        candidates = [(source.parent / name), (top / name), (top / "lib" / name)]
        target = next((c for c in candidates if c.is_file()), None)
        if target is None:
            continue  # generated, or outside the modules
        theirs = row_of(target.resolve().relative_to(top).as_posix())
        if theirs is None or theirs is own or allowed & set(theirs[0]):
            continue
        print(f"{rel}:{number}: {text.strip()}: {', '.join(own[0])} may not use "
              f"{', '.join(theirs[0])} (ARCHITECTURE.md)")
        faults += 1
if faults:
    sys.exit(1)
print(f"layers: {len(sources)} files include only what ARCHITECTURE.md lets them")
