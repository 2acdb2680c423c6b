#!/usr/bin/env python3
"""Writes out each FILE and drops it from the page cache, so that its next use
reads it back from the disk: how a program came into the cache (written by the
linker or cp, or read back) changes its start-up by several percent.

usage: drop_from_cache.py FILE...
"""
import os
import sys

for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDONLY)
    os.fsync(fd)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)
