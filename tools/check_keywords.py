#!/usr/bin/env python3
"""Checks the copies of RCL's keywords that no code can share against the
keyword tables of lib/rcb_format.h: the server's keyword help, the vim,
Emacs and TextMate grammars, the fuzz dictionaries and rcbdump's JSON
schema. Each must list exactly the statement keywords and the value words,
each of the kind the tables give it. Prints each difference as
FILE: TEXT and exits 1; exits 0 when every copy agrees.

Usage: tools/check_keywords.py [TOP]"""
import json
import pathlib
import re
import sys

top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()


def header_table(text, name):
    """The strings of the table name in rcb_format.h, in order."""
    found = re.search(r"RCB_TABLE %s\[\w+\] = \{(.*?)\};" % name, text, re.S)
    if not found:
        sys.exit("check_keywords: no table %s in lib/rcb_format.h" % name)
    return re.findall(r'"([^"]*)"', found.group(1))


header = re.sub(r"/\*.*?\*/", "", (top / "lib/rcb_format.h").read_text(), flags=re.S)
LISTS = header_table(header, "RCB_LIST_KEYWORDS")
NUMBERS = header_table(header, "RCB_NUMBER_KEYWORDS")
SWITCHES = header_table(header, "RCB_SWITCH_KEYWORDS")
VALUES = header_table(header, "RCB_VALUE_WORDS")
STATEMENTS = LISTS + NUMBERS + SWITCHES

faults = 0


def fault(path, text):
    global faults
    faults += 1
    print("%s: %s" % (path, text))


def compare(path, what, found, expected):
    """Reports each word of expected that found lacks, and each extra one."""
    for word in expected:
        if word not in found:
            fault(path, "%s: no \"%s\"" % (what, word))
    for word in found:
        if word not in expected:
            fault(path, "%s: \"%s\" is no such keyword" % (what, word))
    if len(found) != len(set(found)):
        fault(path, "%s: a keyword given twice" % what)


def read(path):
    try:
        return (top / path).read_text()
    except OSError as e:
        fault(path, "cannot be read: %s" % e.strerror)
        return ""


def search(path, text, pattern):
    found = re.search(pattern, text, re.S)
    if not found:
        fault(path, "no match for %s" % pattern)
        return ""
    return found.group(1)


def keyword_help():
    path = "lsp/keyword_help.cpp"
    rows = re.findall(r'\{"(\w+)", rcl::(TOK_\w+),\s*"(\w+ \w+)', read(path))
    words = [word for word, _, _ in rows]
    compare(path, "the help", words, STATEMENTS + VALUES)
    if words[:len(STATEMENTS)] != [w for w in words if w in STATEMENTS]:
        fault(path, "the statement keywords do not come first")
    # What the help says a keyword is must be what it is.
    kinds = {"List statement": LISTS, "Numeric statement": NUMBERS,
             "Switch statement": SWITCHES, "Value of": VALUES}
    for word, tok, opening in rows:
        if tok != "TOK_" + word.upper():
            fault(path, "\"%s\" has the token %s" % (word, tok))
        if word not in kinds.get(opening, []):
            fault(path, "\"%s\" is described as \"%s\"" % (word, opening))


def alternatives(text):
    return [w for w in re.split(r"\\?\|", text) if w]


def vim():
    path = "editors/vim/syntax/rcl.vim"
    text = read(path)
    for group, expected in (("rclKeyword", STATEMENTS), ("rclConstant", VALUES)):
        words = search(path, text, r"syn match %s /\\%%\((.*?)\\\)" % group)
        compare(path, group, alternatives(words), expected)


def emacs():
    path = "editors/emacs/rcl-mode.el"
    text = read(path)
    for name, expected in (("rcl-statement-keywords", STATEMENTS),
                           ("rcl-value-keywords", VALUES)):
        words = search(path, text, r"\(defconst %s\s+'\((.*?)\)" % name)
        compare(path, name, re.findall(r'"([^"]*)"', words), expected)


def read_json(path):
    """The JSON object in path; {} (with the fault told) when it is none."""
    try:
        value = json.loads(read(path) or "{}")
    except ValueError as e:
        fault(path, "not JSON: %s" % e)
        return {}
    return value if isinstance(value, dict) else {}


def textmate():
    path = "editors/textmate/rcl.tmLanguage.json"
    repository = read_json(path).get("repository", {})
    for rule, expected in (("keyword", STATEMENTS), ("value", VALUES)):
        match = repository.get(rule, {}).get("match", "")
        words = search(path, match, r"\(\?:(.*?)\)")
        compare(path, "the %s rule" % rule, alternatives(words), expected)


def dictionaries():
    paths = sorted((top / "fuzz").glob("*.dict"))
    if not paths:
        fault("fuzz", "no *.dict")
    for p in paths:
        path = p.relative_to(top).as_posix()
        words = re.findall(r'^"([a-z_]+)"$', p.read_text(), re.M)
        compare(path, "the dictionary", words, STATEMENTS + VALUES)


def schema():
    path = "man/rcbdump.schema.json"
    properties = read_json(path).get("properties", {})
    for group, expected in (("lists", LISTS), ("numbers", NUMBERS), ("switches", SWITCHES)):
        member = properties.get(group, {})
        # Named as the header orders them.
        for what in ("required", "properties"):
            words = list(member.get(what, []))
            compare(path, "%s %s" % (group, what), words, expected)
            if sorted(words) == sorted(expected) and words != expected:
                fault(path, "%s %s: not in the order of the header" % (group, what))


for check in (keyword_help, vim, emacs, textmate, dictionaries, schema):
    check()
if faults:
    sys.exit(1)
print("keywords: every copy lists the %d statement keywords and %d values of rcb_format.h"
      % (len(STATEMENTS), len(VALUES)))
