"""The module's own behaviour: names as bytes or UTF-8 str compared byte
for byte, lists by keyword or constant, errors, and closing."""
import errno
import os
import struct

import pytest

import rcb
from rcb_paths import VECTORS

APP = os.path.join(VECTORS, "valid", "app.rcb")
BYTES = os.path.join(VECTORS, "valid", "bytes_not_ascii.rcb")


@pytest.mark.parametrize("list, name, expected", [
    ("debug", "Parser", True),
    ("debug", b"Parser", True),
    ("debug", bytearray(b"Parser"), True),
    ("debug", memoryview(b"xParser")[1:], True),
    ("debug", "parser", False),  # no case folding
    ("debug", "PARSER", False),
    ("debug", "Parser\0", False),
    ("debug", "", False),
    (rcb.DEBUG, "scan_token", True),
    (rcb.POSTCONDITION, "deposit", True),
    ("precondition", "anything at all", True),
    ("loop_invariant", "deposit", False),
    (rcb.DEBUG_KEY, "verbose", True),
])
def test_enabled_compares_the_bytes_of_a_name(list, name, expected):
    with rcb.open(APP) as f:
        assert f.enabled(list, name) is expected


def test_a_str_is_its_utf8_bytes_and_other_bytes_are_taken_as_they_are():
    with rcb.open(BYTES) as f:
        assert f.enabled("trace", "caf\u00e9")            # UTF-8 c3 a9
        assert f.enabled("trace", b"caf\xc3\xa9")
        assert f.enabled("trace", b"caf\xe9")             # Latin-1 e9
        assert not f.enabled("trace", "caf")
        assert not f.enabled("trace", "CAF\u00c9")
        assert f.names("trace") == [b"caf\xc3\xa9", b"caf\xe9", b"\xff"]


def test_numbers_switches_and_lists_as_the_example_sets_them():
    with rcb.open(APP) as f:
        assert [f.number(k) for k in rcb.NUMBERS] == [100, 20, 4096]
        assert f.number(rcb.CACHE_SIZE) == 4096
        assert f.switch("collect") and not f.switch(rcb.SYS_VAL_CHK)
        assert f.all("check") and not f.all("debug")
        assert f.names("postcondition") == [b"account_open", b"deposit", b"withdraw"]
        assert f.names("check") == [] and f.names("trace") == []
    with rcb.open(os.path.join(VECTORS, "valid", "empty.rcb")) as f:
        assert f.number("threshold") is None


@pytest.mark.parametrize("call", [
    lambda f: f.enabled("preconditions", "x"),
    lambda f: f.enabled(9, "x"),
    lambda f: f.enabled(-1, "x"),
    lambda f: f.enabled(True, "x"),
    lambda f: f.names("Debug"),
    lambda f: f.number("collect"),
    lambda f: f.switch(2),
])
def test_an_unknown_list_number_or_switch_is_a_value_error(call):
    with rcb.open(APP) as f:
        with pytest.raises(ValueError):
            call(f)


def test_a_name_of_another_type_is_a_type_error():
    with rcb.open(APP) as f:
        with pytest.raises(TypeError):
            f.enabled("debug", 7)


def test_errors_carry_the_librarys_code_errno_and_message(tmp_path):
    missing = tmp_path / "absent.rcb"
    with pytest.raises(rcb.Error) as raised:
        rcb.open(missing)
    assert raised.value.code == rcb.ERROR_SYSTEM
    assert raised.value.system_errno == errno.ENOENT
    assert str(raised.value) == str(missing) + ": cannot open the file: No such file or directory"
    header = struct.pack("<33i", 824, *[0] * 27, -1, -1, -1, 1, 0)
    with pytest.raises(rcb.Error) as raised:
        rcb.load(header, "mem.rcb")
    assert raised.value.message == "mem.rcb: the magic number is 824, not 823: this is no RCB file"
    assert raised.value.system_errno == 0


def test_a_path_with_a_nul_byte_is_refused_before_it_names_another_file(tmp_path):
    # "app.rcb\0x" would open app.rcb as a C string.
    with pytest.raises(ValueError):
        rcb.open(APP + "\0x")


def test_a_file_from_a_descriptor_and_from_bytes(tmp_path):
    with open(APP, "rb") as source:
        fd = source.fileno()
        with rcb.open_fd(fd, "stdin") as f:
            assert f.enabled("debug", "Parser")
        os.fstat(fd)  # still open
        source.seek(0)
        with rcb.load(source.read()) as f:
            assert f.names(rcb.DEBUG_KEY) == [b"verbose"]


def test_a_closed_file_refuses_every_query():
    with rcb.open(APP) as f:
        pass
    assert f.closed
    f.close()  # again: nothing happens
    for call in (lambda: f.enabled("debug", "Parser"), lambda: f.names("debug"),
                 lambda: f.all("check"), lambda: f.number("threshold"),
                 lambda: f.switch("collect")):
        with pytest.raises(ValueError):
            call()
