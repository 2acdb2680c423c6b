"""The module's constants and its error record are those of rcb.h, read
from the header itself, so that a change there cannot go unnoticed here."""
import ctypes
import re

import pytest

import rcb
from rcb_paths import HEADER


def header_text():
    with open(HEADER, encoding="utf-8") as f:
        return re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)


def header_enum(name):
    """The members of enum name in rcb.h, as (NAME, value) in order."""
    body = re.search(r"enum %s \{(.*?)\};" % name, header_text(), re.S).group(1)
    members, value = [], -1
    for item in filter(None, (part.strip() for part in body.split(","))):
        member, _, given = item.partition("=")
        value = int(given) if given.strip() else value + 1
        members.append((member.strip(), value))
    return members


def header_define(name):
    return re.search(r"#define %s (\S+)" % name, header_text()).group(1)


@pytest.mark.parametrize("enum, keywords, count", [
    ("rcb_list", rcb.LISTS, "RCB_LIST_COUNT"),
    ("rcb_number", rcb.NUMBERS, "RCB_NUMBER_COUNT"),
    ("rcb_switch", rcb.SWITCHES, "RCB_SWITCH_COUNT"),
])
def test_each_enum_member_is_a_constant_of_the_same_value(enum, keywords, count):
    members = header_enum(enum)
    assert members[-1] == (count, len(keywords))
    for member, value in members[:-1]:
        constant = member[len("RCB_"):]
        assert getattr(rcb, constant) == value, member
        assert keywords[value] == constant.lower(), member


def test_the_codes_are_those_of_the_header():
    codes = header_enum("rcb_code")
    assert [(name, value) for name, value in codes] == [
        ("RCB_" + name, getattr(rcb, name))
        for name in ("OK", "ERROR_SYSTEM", "ERROR_FORMAT", "ERROR_MEMORY", "ERROR_ARGUMENT")]


def test_the_error_record_is_laid_out_as_the_header_declares_it():
    size = int(header_define("RCB_MESSAGE_SIZE"))
    assert rcb.MESSAGE_SIZE == size
    body = re.search(r"typedef struct rcb_error \{(.*?)\} rcb_error;", header_text(), re.S).group(1)
    types = {"int": ctypes.c_int, "char": ctypes.c_char}
    fields = []
    for declaration in filter(None, (d.strip() for d in body.split(";"))):
        kind, name = declaration.split()
        array = re.fullmatch(r"(\w+)\[(\w+)\]", name)
        if array:
            name, length = array.group(1), int(header_define(array.group(2)))
            fields.append((name, types[kind] * length))
        else:
            fields.append((name, types[kind]))
    declared = type("declared", (ctypes.Structure,), {"_fields_": fields})
    assert [f[0] for f in rcb._error_record._fields_] == [f[0] for f in fields]
    assert ctypes.sizeof(rcb._error_record) == ctypes.sizeof(declared) == 4616
    for name, _ in fields:
        assert getattr(rcb._error_record, name).offset == getattr(declared, name).offset, name


def test_the_library_is_of_the_headers_version():
    assert rcb.version() == header_define("RCB_VERSION").strip('"') == rcb.__version__
