"""Prints where, under the prefix given, this python3 looks for modules:
relative to the prefix, the first directory of its path (or its user site)
that lies under it; for a prefix it does not search,
lib/pythonX.Y/site-packages, as a PYTHONPATH or a virtual environment has it.
Run by cmake --install:  python3 install_dir.py PREFIX"""
import os
import site
import sys

prefix = os.path.realpath(sys.argv[1])
candidates = list(sys.path)
if site.ENABLE_USER_SITE is not False:
    candidates.append(site.getusersitepackages())
for entry in candidates:
    entry = os.path.realpath(entry) if entry else ""
    if os.path.basename(entry) not in ("dist-packages", "site-packages"):
        continue
    if entry.startswith(prefix + os.sep):
        print(os.path.relpath(entry, prefix))
        break
else:
    print("lib/python%d.%d/site-packages" % sys.version_info[:2])
