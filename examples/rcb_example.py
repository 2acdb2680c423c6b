#!/usr/bin/env python3
"""rcb_example.py FILE [NAME...]: rcb_example.c written with the Python
module rcb, and printing the same: how each list is set, the numbers and
switches, and in which lists each NAME is enabled."""
import sys

import rcb


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: rcb_example.py FILE [NAME...]\n")
        return 2
    try:
        f = rcb.open(argv[1])
    except rcb.Error as e:
        sys.stderr.write("rcb_example: %s\n" % e)
        return 1
    with f:
        for keyword in rcb.LISTS:
            if f.all(keyword):
                print("%s: all" % keyword)
            else:
                print("%s: %d names" % (keyword, len(f.names(keyword))))
        for keyword in rcb.NUMBERS:
            number = f.number(keyword)
            print("%s: %d" % (keyword, -1 if number is None else number))
        for keyword in rcb.SWITCHES:
            print("%s: %s" % (keyword, "on" if f.switch(keyword) else "off"))
        for name in argv[2:]:
            enabled = [k for k in rcb.LISTS if f.enabled(k, name)]
            print('"%s" is enabled in:%s' % (name, "".join(" " + k for k in enabled)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
