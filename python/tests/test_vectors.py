"""The module on the test vectors: each valid file reads as its JSON says,
and each damaged one raises rcb.Error with its refusal."""
import glob
import json
import os

import pytest

import rcb
from rcb_paths import VECTORS

VALID = sorted(glob.glob(os.path.join(VECTORS, "valid", "*.rcb")))
DAMAGED = sorted(glob.glob(os.path.join(VECTORS, "damaged", "*.rcb")))


def name_bytes(name):
    """A JSON name as bytes: a string is UTF-8, an object gives the hex."""
    return bytes.fromhex(name["hex"]) if isinstance(name, dict) else name.encode("utf-8")


def test_there_are_vectors():
    assert len(VALID) >= 10 and len(DAMAGED) >= 20


@pytest.mark.parametrize("path", VALID, ids=os.path.basename)
def test_a_valid_file_reads_as_its_json_says(path):
    with open(path[:-len(".rcb")] + ".json", encoding="utf-8") as f:
        expected = json.load(f)
    with rcb.open(path) as f:
        for keyword, listed in expected["lists"].items():
            names = [name_bytes(n) for n in listed["names"]]
            assert f.all(keyword) == listed["all"], keyword
            assert f.names(keyword) == names, keyword
            assert f.count(keyword) == len(names), keyword
            for name, given in zip(names, listed["names"]):
                assert f.enabled(keyword, name), (keyword, name)
                if isinstance(given, str):
                    assert f.enabled(keyword, given), (keyword, given)
                # A near miss is not enabled (unless the list is all).
                assert f.enabled(keyword, name + b"_") == listed["all"], (keyword, name)
        for keyword, value in expected["numbers"].items():
            assert f.number(keyword) == value, keyword
        for keyword, value in expected["switches"].items():
            assert f.switch(keyword) == value, keyword


@pytest.mark.parametrize("path", DAMAGED, ids=os.path.basename)
def test_a_damaged_file_is_refused_with_its_message(path):
    with open(path[:-len(".rcb")] + ".refusal", encoding="utf-8") as f:
        refusal = f.read().rstrip("\n")
    with pytest.raises(rcb.Error) as raised:
        rcb.open(path)
    assert raised.value.code == rcb.ERROR_FORMAT
    assert str(raised.value) == path + ": " + refusal
    with open(path, "rb") as f:
        data = f.read()
    with pytest.raises(rcb.Error) as raised:
        rcb.load(data, "damaged.rcb")
    assert str(raised.value) == "damaged.rcb: " + refusal
