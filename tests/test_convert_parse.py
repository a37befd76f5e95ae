"""Converters inside one multi-argument parse, as generated methods use them: when a later
argument fails, what an earlier converter acquired is released by the parse."""
import os
import sys

import pytest

probe = pytest.importorskip("velmor_convert_probe")


class Path(os.PathLike):
    def __init__(self, text):
        self.text = text

    def __fspath__(self):
        return self.text


def resizable(data):
    """A bytearray with a view still exported refuses to change size."""
    data.append(0)
    data.pop()
    return True


@pytest.mark.parametrize("first_kind, make_first", [
    ("bytes", lambda data: data),
    ("ref_bytes", lambda data: [data]),
])
@pytest.mark.parametrize("second_kind, second, error", [
    ("int32", "x", TypeError),
    ("int32", 2**31, OverflowError),
    ("bytes", 5, TypeError),
    ("path", 3, TypeError),
], ids=["int32-str", "int32-range", "bytes", "path"])
def test_a_later_failure_releases_an_earlier_view(first_kind, make_first, second_kind, second, error):
    data = bytearray(b"abc")
    outcome = probe.parse_pair(first_kind, second_kind, make_first(data), second)
    assert type(outcome) is error
    assert resizable(data)


def test_a_later_failure_releases_an_earlier_decoded_path():
    text = "".join(["dir/", "name"])  # a str of its own, so its count is ours alone
    before = sys.getrefcount(text)
    for second in ("x", 2**31):
        assert isinstance(probe.parse_pair("path", "int32", Path(text), second), (TypeError, OverflowError))
    assert sys.getrefcount(text) == before


@pytest.mark.parametrize("kinds, values", [
    (("bytes", "path"), (bytearray(b"a"), Path("p"))),
    (("ref_bytes", "bytes"), ([bytearray(b"a")], bytearray(b"b"))),
    (("path", "bytes"), (b"raw/path", None)),
    (("bytes", "int32"), (None, 7)),
], ids=["bytes-path", "ref-bytes", "path-none", "none-int32"])
def test_success_holds_until_released(kinds, values):
    assert probe.parse_pair(*kinds, *values) is None
    for value in values:
        for data in (value if isinstance(value, list) else [value]):
            if isinstance(data, bytearray):
                assert resizable(data)


def test_a_failing_first_converter_holds_nothing():
    data = bytearray(b"b")
    outcome = probe.parse_pair("bytes", "bytes", "text", data)
    assert (type(outcome), str(outcome)) == (TypeError, "can't build byte[] from 'str'")
    assert resizable(data)
    outcome = probe.parse_pair("ref_bytes", "bytes", [], data)
    assert type(outcome) is TypeError and "list contains default value" in str(outcome)


class Replacing(os.PathLike):
    """A path whose conversion puts a new item 0 into a ref parameter's list."""

    def __init__(self, home):
        self.home = home

    def __fspath__(self):
        self.home[0] = "replaced"
        return "p"


def test_a_ref_parameter_holds_its_item_for_the_call():
    expected = "velmor-" + "\u00e9" * 1000
    # Its own storage, held by the list alone, and beyond the small-object allocator so that a
    # sanitizer sees it freed.
    home = ["".join(["velmor-", "\u00e9" * 1000])]
    # The view read after the parse is the item's, though the list no longer holds it.
    assert probe.parse_pair("ref_str", "path", home, Replacing(home)) == expected
    assert home == ["replaced"]
    text = "".join(["velmor-", "ref"])
    before = sys.getrefcount(text)
    assert probe.parse_pair("ref_str", "bytes", [text], None) == text
    assert isinstance(probe.parse_pair("ref_str", "int32", [text], "x"), TypeError)
    assert sys.getrefcount(text) == before  # released after the call and after a later failure
