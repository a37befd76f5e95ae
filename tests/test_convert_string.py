"""Strings, characters and bytes between Python and the managed side."""
import array
import pathlib
import sys

import pytest
from conftest import needs_unraisablehook

import velmor_convert_probe as probe


class MyStr(str):
    pass


def utf16(text):
    return text.encode("utf-16-le", "surrogatepass")


@pytest.mark.parametrize("text, char_size, encoding", [
    ("", 1, "latin-1"),
    ("caf\xe9", 1, "latin-1"),
    ("\u20ac10", 2, "utf-16-le"),
    ("a\U0001F600b", 4, "utf-32-le"),
    (MyStr("sub"), 1, "latin-1"),
], ids=repr)
@pytest.mark.parametrize("entry", ["conv", "value", "read"])
def test_string_views_lend_the_strs_own_storage(text, char_size, encoding, entry):
    length, size, own, data = probe.string_view(text, entry)
    assert (length, size, own) == (len(text), char_size, True)
    assert data == text.encode(encoding)


def test_read_entry_refuses_what_is_not_a_str():
    with pytest.raises(TypeError, match="^can't build String from 'bytes'$"):
        probe.string_view(b"x", "read")


def test_none_string_sets_only_the_length():
    assert probe.string_view(None) == (-1, 0, False, None)


@pytest.mark.parametrize("value", [b"x", 1, pathlib.PurePath("a")], ids=repr)
def test_strings_only_from_str(value):
    with pytest.raises(TypeError) as error:
        probe.string_view(value)
    assert str(error.value) == "can't build String from '%s'" % type(value).__name__


def test_string_longer_than_the_32_bit_length_is_refused():
    with pytest.raises(OverflowError, match="string is too long"):
        probe.string_view_of_huge()


@pytest.mark.parametrize("text", ["\ud800", "x\udc00", "\ud83d\ude00", "\U0001F600\udfff", MyStr("\ud800")],
                         ids=["lone", "lone low", "pair as two code points", "wide storage", "subclass"])
@pytest.mark.parametrize("entry", ["conv", "value", "read"])
def test_string_views_refuse_surrogate_code_points(text, entry):
    # Managed text is UTF-16: the encoder's own error, as for a Char.
    with pytest.raises(UnicodeEncodeError) as refused:
        probe.string_view(text, entry)
    assert (refused.value.encoding, refused.value.reason) == ("utf-16", "surrogates not allowed")


def test_str_or_path_refuses_what_decodes_to_surrogates():
    for value in ("a\udcff", b"a\xff", pathlib.PurePosixPath("a\udcff")):
        with pytest.raises(UnicodeEncodeError):
            probe.strorpath_view(value)


def test_str_or_path():
    assert probe.strorpath_view(None) == ((-1, 0, False, None), None)
    view, temp = probe.strorpath_view("a/b")
    assert view == (3, 1, True, b"a/b") and temp is None
    view, temp = probe.strorpath_view(pathlib.PurePosixPath("dir/\u20ac"))
    assert temp == "dir/\u20ac" and view == (5, 2, True, "dir/\u20ac".encode("utf-16-le"))
    view, temp = probe.strorpath_view(b"raw")
    assert temp == "raw" and view[:3] == (3, 1, True)
    with pytest.raises(TypeError):
        probe.strorpath_view(3)


def test_str_or_path_releases_nothing_it_does_not_own():
    path = pathlib.PurePosixPath("p")
    before = sys.getrefcount(path)
    for _ in range(50):
        probe.strorpath_view(path)
    assert sys.getrefcount(path) == before


@pytest.mark.parametrize("text, unit", [("A", 0x41), ("\xe9", 0xE9), ("\u20ac", 0x20AC), (MyStr("z"), 0x7A)])
def test_char_from_one_code_unit(text, unit):
    assert probe.conv_char(text) == unit


@pytest.mark.parametrize("text", ["", "ab", "\U0001F600"], ids=repr)
def test_char_needs_exactly_one_code_unit(text):
    with pytest.raises(TypeError, match="^string must contain one UTF-16 code unit$"):
        probe.conv_char(text)


def test_char_refusals():
    with pytest.raises(TypeError, match=r"^can't build Char from 'int'$"):
        probe.conv_char(65)
    with pytest.raises(UnicodeEncodeError):
        probe.conv_char("\ud800")


@pytest.mark.parametrize("write_entry", [False, True])
def test_char_builders(write_entry):
    assert probe.char_to_str(0x20AC, write_entry) == "\u20ac"
    assert probe.char_to_str(0xFEFF, write_entry) == "\ufeff"
    with pytest.raises(LookupError):
        probe.char_to_str(0xD800, write_entry)


@pytest.mark.parametrize("text", ["", "plain", "caf\xe9 \u20ac", "\U0001F600 astral", "\ufeffmark kept"], ids=repr)
@pytest.mark.parametrize("entry", ["string", "value", "unraisable"])
def test_utf16_decoding(text, entry):
    assert probe.from_utf16(utf16(text), entry) == text


@pytest.mark.parametrize("entry", ["string", "value"])
@pytest.mark.parametrize("text", ["\ud800", "x\udc00y", "\ud83d"], ids=repr)
def test_malformed_utf16_fails_with_the_handler_lookup(entry, text):
    with pytest.raises(LookupError):
        probe.from_utf16(utf16(text), entry)


@needs_unraisablehook
def test_malformed_utf16_unraisable_builder_reports_and_returns_nothing():
    seen = []
    hook = sys.unraisablehook
    sys.unraisablehook = seen.append
    try:
        assert probe.from_utf16(utf16("bad\ud800"), "unraisable") is None
    finally:
        sys.unraisablehook = hook
    assert len(seen) == 1
    assert seen[0].exc_type is LookupError and seen[0].object == "FormatCallbackException"


def test_negative_count_is_refused():
    with pytest.raises(SystemError):
        probe.from_utf16_count(-1)
    assert probe.from_utf16_count(1) == "x"


def test_u16_buffer_copies_and_terminates():
    data = utf16("h\xe9\U0001F600")
    assert probe.u16_buffer(data) == (data, True)
    assert probe.u16_buffer(b"") == (b"", True)
    assert probe.u16_buffer(data, 1) == (data[:2], True)
    assert probe.u16_buffer(data, -1) is None


@pytest.mark.parametrize("entry", ["conv", "read"])
@pytest.mark.parametrize("value, data", [
    (b"abc", b"abc"),
    (bytearray(b"\x00\xff"), b"\x00\xff"),
    (memoryview(b"xyz")[1:], b"yz"),
    (array.array("i", [1, 2, 3]), array.array("i", [1, 2, 3]).tobytes()),
    (b"", b""),
], ids=repr)
def test_bytes_like_views(entry, value, data):
    assert probe.bytes_view(value, entry) == (None, 1, len(data), data)


def test_none_bytes_leave_the_record_as_initialised():
    assert probe.bytes_view(None) == (None, 0, 0, None)


@pytest.mark.parametrize("entry", ["conv", "read"])
def test_buffer_failures_and_their_release(entry):
    error, acquired, _, _ = probe.bytes_view(memoryview(b"abcdef")[::2], entry)
    assert (type(error), str(error), acquired) == (BufferError, "can't get internal buffer", 0)

    # A view refused after it was obtained is released by the converter itself.
    strided = probe.Exporter(3, False)
    error, acquired, _, _ = probe.bytes_view(strided, entry)
    assert (type(error), str(error), acquired) == (BufferError, "buffer is not contiguous", 0)
    assert strided.counts() == (1, 1)

    huge = probe.Exporter(2**31, True)
    error, acquired, _, _ = probe.bytes_view(huge, entry)
    assert (type(error), str(error), acquired) == (BufferError, "buffer is too long", 0)
    assert huge.counts() == (1, 1)

    largest = probe.Exporter(4, True)
    assert probe.bytes_view(largest, entry) == (None, 1, 4, b"abcd")
    assert largest.counts() == (1, 1)


def test_bytes_refusals():
    error, acquired, _, _ = probe.bytes_view("text")
    assert (type(error), str(error), acquired) == (TypeError, "can't build byte[] from 'str'", 0)
    # The managed side's read entry makes no protocol test of its own.
    error, acquired, _, _ = probe.bytes_view(5, "read")
    assert (type(error), str(error), acquired) == (BufferError, "can't get internal buffer", 0)


def test_managed_bytes_become_a_bytearray_copy():
    result = probe.bytes_to_bytearray(b"\x01\x02")
    assert type(result) is bytearray and result == b"\x01\x02"
    assert probe.bytes_to_bytearray(b"") == bytearray()
    assert probe.bytes_to_bytearray(b"", True) == bytearray()
    with pytest.raises(SystemError):
        probe.bytes_to_bytearray(b"ab", True)


@pytest.mark.skipif(sys.version_info < (3, 12), reason="__buffer__ exists from 3.12")
@pytest.mark.parametrize("entry", ["conv", "read"])
def test_an_exporters_own_error_passes_on(entry):
    class Failing:
        def __buffer__(self, flags):
            raise KeyError("from __buffer__")

    error, acquired, _, _ = probe.bytes_view(Failing(), entry)
    assert (type(error), acquired) == (KeyError, 0)
