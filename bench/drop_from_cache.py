#!/usr/bin/env python3
"""Writes out each FILE and drops it from the page cache, so that its next use
reads it back from the disk, as a program is after a restart. How a program
came into the cache decides too much: just written (by the linker or cp) it
sits there in large pages, read back in 4 KiB pages, and that alone moved
veltc's start-up by up to 6% and errtrap's between 0.99 and 1.03 of its floor.

usage: drop_from_cache.py FILE...
"""
import os
import sys

for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDONLY)
    os.fsync(fd)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)
