"""The callbacks through which a managed stream drives a Python binary file object. The probe
lends memory of its own for each call, then poisons and frees it, as the managed side's
buffers go away after the call."""
import io
import sys

import pytest
from conftest import needs_unraisablehook

import velmor_callback_probe as probe


class Raw(io.RawIOBase):
    """A raw stream over bytes that logs its calls; `answers` replaces a method's result
    (an exception instance is raised)."""

    def __init__(self, data=b"", **answers):
        self.inner = io.BytesIO(data)
        self.answers = answers
        self.calls = []
        self.kept = []

    def _answer(self, name, default):
        self.calls.append(name)
        if name in self.answers:
            answer = self.answers[name]
            if isinstance(answer, BaseException):
                raise answer
            return answer(self) if callable(answer) else answer
        return default()

    def readable(self):
        return self._answer("readable", lambda: True)

    def writable(self):
        return self._answer("writable", lambda: True)

    def seekable(self):
        return self._answer("seekable", lambda: True)

    def write(self, b):
        return self._answer("write", lambda: self.inner.write(b))

    def readinto(self, b):
        return self._answer("readinto", lambda: self.inner.readinto(b))

    def seek(self, offset, whence=0):
        self.calls.append(("seek", offset, whence))
        return self._answer("seek", lambda: self.inner.seek(offset, whence))

    def tell(self):
        return self._answer("tell", lambda: self.inner.tell())

    def truncate(self, size=None):
        return self._answer("truncate", lambda: self.inner.truncate(size))

    def flush(self):
        return self._answer("flush", lambda: None)

    @property
    def closed(self):
        if "closed" in self.answers:
            answer = self.answers["closed"]
            if isinstance(answer, BaseException):
                raise answer
            return answer
        return self.inner.closed

    def close(self):
        self._answer("close", lambda: self.inner.close())

    def __del__(self):
        pass  # no close at collection: some instances answer close with an exception


def check_error(error, kind, text=None):
    assert isinstance(error, kind), error
    if text is not None:
        assert str(error) == text


def check_chained(error, text, cause_kind, cause_text=None):
    check_error(error, TypeError, text)
    assert error.__cause__ is error.__context__
    check_error(error.__cause__, cause_kind, cause_text)


CLOSED_CHECK = "An error occurred while checking if the stream is closed"
LENGTH_FAILED = "While calculating the length of the stream, an error occurred."


@pytest.fixture
def disk_file(tmp_path):
    path = tmp_path / "data.bin"
    path.write_bytes(b"0123456789")
    return path


# --- write ---

@pytest.mark.parametrize("make", [io.BytesIO, Raw])
def test_write(make):
    stream = make()
    assert probe.raw_write(stream, b"hello") == (5, None)
    assert probe.raw_write_byte(stream, 0x21) == (1, None)
    assert probe.raw_write(stream, b"") == (0, None)
    inner = stream if isinstance(stream, io.BytesIO) else stream.inner
    assert inner.getvalue() == b"hello!"


@pytest.mark.parametrize("buffering", [0, -1])
def test_write_to_real_file(disk_file, buffering):
    with open(disk_file, "r+b", buffering=buffering) as f:
        f.seek(0, 2)
        assert probe.raw_write(f, b"ab") == (2, None)
    assert disk_file.read_bytes() == b"0123456789ab"


@pytest.mark.parametrize("answer, rc, kind, text", [
    (None, 0, None, None),  # a raw stream that could not write now
    (3, 3, None, None),
    (6, -1, OSError, "raw write() returned invalid length 6 (should have been between 0 and 5)"),
    (-1, -1, OSError, "raw write() returned invalid length -1 (should have been between 0 and 5)"),
    (2**40, -1, OverflowError, None),
    ("5", -1, TypeError, None),
    (KeyError("w"), -1, KeyError, None),
])
def test_write_answers(answer, rc, kind, text):
    got, error = probe.raw_write(Raw(write=answer), b"hello")
    assert got == rc
    if kind is None:
        assert error is None
    else:
        check_error(error, kind, text)


def test_write_lends_read_only_memory():
    def scribble(raw):
        memoryview(raw.kept[-1])[0] = 0

    stream = Raw()
    stream.write = lambda b: (stream.kept.append(b), scribble(stream))
    rc, error = probe.raw_write(stream, b"abc")
    assert rc == -1
    check_error(error, TypeError)


# --- what the file is lent ---

class Plain(io.RawIOBase):
    """A file written the ordinary way: len() and slice assignment of what it is lent."""

    def __init__(self, data=b""):
        self.data = data
        self.pos = 0
        self.out = bytearray()
        self.lent = []

    def readable(self):
        return True

    def writable(self):
        return True

    def readinto(self, b):
        self.lent.append((type(b), b.format, b.readonly, len(b)))
        chunk = self.data[self.pos:self.pos + len(b)]
        b[:len(chunk)] = chunk
        self.pos += len(chunk)
        return len(chunk)

    def write(self, b):
        self.lent.append((type(b), b.format, b.readonly, len(b)))
        self.out += b[:len(b)]
        return len(b)


def test_lent_object_is_a_memoryview_as_io_lends():
    f = Plain(b"abcdef")
    assert probe.raw_read(f, 4) == (4, b"abcd", None)
    assert probe.raw_call("readbyte", f) == (ord("e"), None)
    assert probe.raw_write(f, b"xyz") == (3, None)
    assert probe.raw_write_byte(f, 0x21) == (1, None)
    assert f.out == b"xyz!"
    assert f.lent == [(memoryview, "B", False, 4), (memoryview, "B", False, 1),
                      (memoryview, "B", True, 3), (memoryview, "B", True, 1)]


def keep_view(raw):
    def method(b):
        raw.kept.append(b)
        return 0
    return method


@pytest.mark.parametrize("call", [
    lambda s: probe.raw_write(s, b"secret"),
    lambda s: probe.raw_read(s, 8),
    lambda s: probe.raw_call("readbyte", s),
])
def test_kept_view_is_released(call):
    stream = Raw()
    stream.write = stream.readinto = keep_view(stream)
    assert call(stream)[-1] is None
    view = stream.kept[-1]
    with pytest.raises(ValueError, match="released"):
        memoryview(view)
    with pytest.raises(ValueError):
        bytes(view)


@pytest.mark.parametrize("method", ["write", "readinto"])
def test_views_kept_beyond_the_call_never_reach_the_lent_memory(method):
    """Views taken from the lent object survive its release. The probe's memory is poisoned and
    freed after the call, so a view reaching it would be a use after free; they reach a copy."""
    stream = Raw()
    held = []

    def keep(b):
        held.extend([memoryview(b), b[1:]])
        if not b.readonly:
            b[:3] = b"abc"
        return 3

    setattr(stream, method, keep)
    if method == "write":
        assert probe.raw_write(stream, b"abcdef") == (3, None)
    else:
        assert probe.raw_read(stream, 6) == (3, b"abc\xaa\xaa\xaa", None)
    assert bytes(held[0])[:3] == b"abc" and bytes(held[1])[:2] == b"bc"
    if method == "readinto":
        held[0][:] = b"z" * 6
        held[1][0] = 0
    held.clear()


@pytest.mark.parametrize("method", ["write", "readinto"])
def test_failing_call_with_a_view_in_hand_reports_its_own_error(method):
    def failing(b):
        m = memoryview(b)
        raise KeyError("failed with a view in hand")

    stream = Raw()
    setattr(stream, method, failing)
    result = probe.raw_write(stream, b"abc") if method == "write" else probe.raw_read(stream, 3)
    assert result[0] == -1
    check_error(result[-1], KeyError)
    assert result[-1].__context__ is None


# --- read ---

def test_read():
    stream = io.BytesIO(b"hello")
    rc, seen, error = probe.raw_read(stream, 3)
    assert (rc, seen, error) == (3, b"hel", None)
    rc, seen, error = probe.raw_read(stream, 4)
    assert (rc, seen, error) == (2, b"lo\xaa\xaa", None)
    assert probe.raw_read(stream, 4)[::2] == (0, None)
    assert probe.raw_read(stream, 0)[::2] == (0, None)


@pytest.mark.parametrize("buffering", [0, -1])
def test_read_from_real_file(disk_file, buffering):
    with open(disk_file, "rb", buffering=buffering) as f:
        assert probe.raw_read(f, 4) == (4, b"0123", None)
        assert probe.raw_call("readbyte", f) == (ord("4"), None)


@pytest.mark.parametrize("answer, rc, kind", [
    (None, 0, None),
    (5, -1, OSError),  # more than was lent
    (-2, -1, OSError),
    (1.0, -1, TypeError),
    (EOFError(), -1, EOFError),
])
def test_read_answers(answer, rc, kind):
    got, _, error = probe.raw_read(Raw(b"abcd", readinto=answer), 4)
    assert got == rc
    if kind is None:
        assert error is None
    else:
        check_error(error, kind)


def test_readbyte():
    stream = io.BytesIO(b"\x00\xff")
    assert probe.raw_call("readbyte", stream) == (0, None)
    assert probe.raw_call("readbyte", stream) == (255, None)
    assert probe.raw_call("readbyte", stream) == (-1, None)  # the end of the data


@pytest.mark.parametrize("answer, kind, text", [
    (None, OSError, "no bytes are available for reading"),
    (2, OSError, "raw readinto() returned invalid length 2 (should have been between 0 and 1)"),
    (KeyError("r"), KeyError, None),
])
def test_readbyte_failures(answer, kind, text):
    rc, error = probe.raw_call("readbyte", Raw(b"a", readinto=answer))
    assert rc == -2
    check_error(error, kind, text)


# --- seek, tell, truncate, flush ---

def test_seek_and_tell():
    stream = io.BytesIO(b"0123456789")
    assert probe.raw_seek(stream, 0, 2) == (10, None)
    assert probe.raw_seek(stream, 2, 0) == (2, None)
    assert probe.raw_seek(stream, 3, 1) == (5, None)
    assert probe.raw_call("tell", stream) == (5, None)
    assert probe.raw_seek(stream, -4, 2) == (6, None)
    rc, error = probe.raw_seek(stream, -1, 0)
    assert rc == -1
    check_error(error, ValueError)


@pytest.mark.parametrize("answer, kind", [
    (-1, OSError),  # would read as the failure code
    ("3", TypeError),
    (KeyError("s"), KeyError),
])
def test_seek_and_tell_answers(answer, kind):
    for rc, error in (probe.raw_seek(Raw(seek=answer), 0, 0), probe.raw_call("tell", Raw(tell=answer))):
        assert rc == -1
        check_error(error, kind)


def test_truncate_moves_a_position_past_the_end():
    stream = io.BytesIO(b"0123456789")
    stream.seek(8)
    assert probe.raw_truncate(stream, 4) == (0, None)
    assert (stream.tell(), stream.getvalue()) == (4, b"0123")
    stream.seek(1)
    assert probe.raw_truncate(stream, 3) == (0, None)
    assert stream.tell() == 1


def test_truncate_real_file(disk_file):
    with open(disk_file, "r+b", buffering=0) as f:
        f.seek(9)
        assert probe.raw_truncate(f, 5) == (0, None)
        assert f.tell() == 5
    assert disk_file.read_bytes() == b"01234"


def test_truncate_failures():
    rc, error = probe.raw_truncate(Raw(b"abc", truncate=OSError("t")), 1)
    assert rc == -1
    check_error(error, OSError, "t")
    # Failures of the position fix-up are dropped.
    stream = Raw(b"abcdef", tell=KeyError("tell"))
    assert probe.raw_truncate(stream, 2) == (0, None)
    assert stream.inner.getvalue() == b"ab"
    stream = Raw(b"abcdef", tell=4, seek=KeyError("seek"))
    assert probe.raw_truncate(stream, 2) == (0, None)
    assert ("seek", 2, 0) in stream.calls


@pytest.mark.parametrize("answers", [
    {"tell": KeyboardInterrupt()},
    {"tell": SystemExit(3)},
    {"tell": MemoryError()},
    {"tell": 4, "seek": KeyboardInterrupt()},
], ids=["tell interrupted", "tell exits", "tell out of memory", "seek interrupted"])
def test_truncate_fixup_keeps_what_must_end_the_call(answers):
    # The truncate succeeded, so the callback does too; what ended its fix-up waits for the
    # managed call's return and comes out there, once.
    raised = next(iter(a for a in answers.values() if isinstance(a, BaseException)))
    stream = Raw(b"abcdef", **answers)
    assert probe.raw_truncate(stream, 2) == (0, None)
    assert stream.inner.getvalue() == b"ab"
    with pytest.raises(type(raised)) as info:
        probe.kept_for_return()
    assert info.value is raised
    assert probe.kept_for_return() is None


def test_flush():
    assert probe.raw_call("flush", Raw()) == (0, None)
    rc, error = probe.raw_call("flush", Raw(flush=KeyError("f")))
    assert rc == -1
    check_error(error, KeyError)


# --- close ---

@needs_unraisablehook
def test_close_reports_failures_unraisably(monkeypatch):
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", seen.append)
    stream = Raw(close=KeyError("close"))
    assert probe.raw_close(stream, None) is None
    assert len(seen) == 1 and isinstance(seen[0].exc_value, KeyError) and seen[0].object is stream
    pending = probe.raw_close(stream, ValueError("before"))
    check_error(pending, ValueError, "before")
    assert len(seen) == 2


@needs_unraisablehook
@pytest.mark.parametrize("raised", [KeyboardInterrupt(), SystemExit(2)], ids=type)
@pytest.mark.parametrize("pending", [None, ValueError("before")], ids=["nothing pending", "an error pending"])
def test_close_keeps_an_interrupt_for_the_calls_return(monkeypatch, raised, pending):
    # Nothing tells the managed side of a close's failure: an interrupt is neither printed nor
    # dropped, it waits for the managed call's return; an error pending before stays.
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", seen.append)
    after = probe.raw_close(Raw(close=raised), pending)
    assert after is pending and seen == []
    with pytest.raises(type(raised)) as info:
        probe.kept_for_return()
    assert info.value is raised


def test_close_closes():
    stream = io.BytesIO(b"x")
    assert probe.raw_close(stream, ValueError("kept")).args == ("kept",)
    assert stream.closed


# --- capability tests and length ---

@pytest.mark.parametrize("op", ["readable", "writable", "seekable"])
def test_capabilities(op):
    assert probe.raw_call(op, io.BytesIO()) == (1, None)
    assert probe.raw_call(op, Raw(**{op: False})) == (0, None)
    closed = Raw()
    closed.inner.close()
    assert probe.raw_call(op, closed) == (0, None)
    assert op not in closed.calls
    rc, error = probe.raw_call(op, Raw(**{op: 1}))
    assert rc == -1
    check_error(error, TypeError, "can't build bool from 'int'")
    rc, error = probe.raw_call(op, Raw(**{op: KeyError(op)}))
    assert rc == -1
    check_error(error, KeyError)


@pytest.mark.parametrize("op", ["readable", "writable", "seekable", "length"])
def test_closed_check(op):
    rc, error = probe.raw_call(op, Raw(closed=0))
    assert rc == -1
    check_chained(error, CLOSED_CHECK, TypeError, "can't build bool from 'int'")
    rc, error = probe.raw_call(op, Raw(closed=KeyError("closed")))
    assert rc == -1
    check_chained(error, CLOSED_CHECK, KeyError)


def test_capabilities_of_real_file(disk_file):
    with open(disk_file, "rb") as f:
        assert [probe.raw_call(op, f)[0] for op in ("readable", "writable", "seekable")] == [1, 0, 1]


def test_length():
    stream = Raw(b"0123456789")
    stream.inner.seek(3)
    assert probe.raw_call("length", stream) == (10, None)
    assert stream.inner.tell() == 3
    assert probe.raw_call("length", io.BytesIO()) == (0, None)


def test_length_of_real_file(disk_file):
    with open(disk_file, "rb") as f:
        f.read(2)
        assert probe.raw_call("length", f) == (10, None)
        assert f.tell() == 2


def test_length_refusals():
    closed = Raw(b"abc")
    closed.inner.close()
    assert probe.raw_call("length", closed) == (-3, None)
    assert closed.calls == []
    unseekable = Raw(b"abc", seekable=False)
    assert probe.raw_call("length", unseekable) == (-2, None)
    assert unseekable.calls == ["seekable"]


@pytest.mark.parametrize("answers, cause", [
    ({"seekable": 1}, TypeError),
    ({"seek": KeyError("seek")}, KeyError),
    ({"seek": lambda raw: -5}, OSError),  # a negative end would read as a status code
])
def test_length_failures(answers, cause):
    rc, error = probe.raw_call("length", Raw(b"abc", **answers))
    assert rc == -1
    check_chained(error, LENGTH_FAILED, cause)
