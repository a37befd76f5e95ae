"""BytesAsStream: a bytes-like object seen as a fixed-size binary stream."""
import io
import sys

import pytest

import velmor.tivorn as tivorn
BytesAsStream = tivorn.BytesAsStream


def test_read_paths():
    s = BytesAsStream(b"ab\ncd\nef")
    assert (s.readable(), s.writable(), s.seekable(), s.isatty()) == (True, False, True, False)
    assert s.read(0) == b""
    assert s.read(None) == b"ab\ncd\nef"
    assert s.read() == b""
    s.seek(0)
    assert s.readline() == b"ab\n"
    assert s.readline(0) == b""
    assert s.tell() == 3
    assert s.readline(1) == b"c"
    assert s.readall() == b"d\nef"
    s.seek(0)
    assert list(s) == [b"ab\n", b"cd\n", b"ef"]
    assert list(s) == []  # iterating at the end stops at once
    s.seek(0)
    assert s.readlines() == [b"ab\n", b"cd\n", b"ef"]


@pytest.mark.parametrize("hint, expected", [(3, [b"ab\n", b"cd\n"]), (2, [b"ab\n"]), (0, [b"ab\n", b"cd\n"])])
def test_readlines_hint(hint, expected):
    assert BytesAsStream(b"ab\ncd\n").readlines(hint) == expected


def test_readline_limit_inside_a_line():
    s = BytesAsStream(b"12345\n")
    assert s.readline(3) == b"123"
    assert s.readline() == b"45\n"


def test_readinto_and_memoryview_source():
    data = bytearray(b"0123456789")
    s = BytesAsStream(memoryview(data))
    target = bytearray(4)
    assert s.readinto(target) == 4 and target == b"0123"
    s.seek(-2, 2)
    assert s.readinto(target) == 2 and target == b"8923"
    with pytest.raises(TypeError, match="readinto argument must be read-write bytes-like object, not 'bytes'"):
        s.readinto(b"xx")
    with pytest.raises(TypeError, match="readinto argument must be read-write bytes-like object, not 'None'"):
        s.readinto(None)


def test_write_never_grows():
    data = bytearray(10)
    s = BytesAsStream(data, "w")
    assert s.write(b"x" * 15) == 10
    assert s.tell() == 10
    assert s.write(b"y") == 0
    assert data == b"x" * 10
    s.seek(2)
    assert s.writelines([b"ab", bytearray(b"c")]) is None
    assert data == b"xxabcxxxxx"
    with pytest.raises(TypeError, match="write argument must be bytes-like object, not 'str'"):
        s.write("text")
    with pytest.raises(ValueError, match="Stream does not support reading"):
        s.read()
    with pytest.raises(ValueError, match="Stream does not support reading"):
        iter(s)
    assert s.flush() is None


def test_write_failure_in_writelines_keeps_earlier_items():
    data = bytearray(6)
    s = BytesAsStream(data, "rw")
    with pytest.raises(TypeError):
        s.writelines([b"ab", 5, b"cd"])
    assert data[:2] == b"ab" and s.tell() == 2


def test_read_only_stream_refuses_writing():
    s = BytesAsStream(bytearray(3))
    for call in (lambda: s.write(b"a"), s.flush, lambda: s.writelines([])):
        with pytest.raises(ValueError, match="Stream does not support writing"):
            call()


@pytest.mark.parametrize("mode", ["w", "rw", "wr"])
def test_writable_modes_refuse_bytes(mode):
    with pytest.raises(TypeError, match=r"BytesAsStream\(\) argument must be read-write bytes-like object, not 'bytes'"):
        BytesAsStream(b"abc", mode)


@pytest.mark.parametrize("mode", ["rb", "rr", "ww", "", "x"])
def test_invalid_modes(mode):
    with pytest.raises(ValueError, match=r"invalid mode: '%s'" % mode):
        BytesAsStream(bytearray(1), mode)


def test_constructor_argument_errors():
    with pytest.raises(TypeError, match=r"BytesAsStream\(\) takes at least 1 argument \(0 given\)"):
        BytesAsStream()
    with pytest.raises(TypeError, match=r"BytesAsStream\(\) takes at most 2 arguments \(3 given\)"):
        BytesAsStream(b"", "r", 1)
    with pytest.raises(TypeError, match=r"BytesAsStream\(\) argument 'mode' must be str, not 'bytes'"):
        BytesAsStream(b"", b"r")
    with pytest.raises(ValueError, match="embedded null character"):
        BytesAsStream(b"", "r\0")
    with pytest.raises(TypeError, match="BytesAsStream\\(\\) argument must be read-write bytes-like object, not 'None'"):
        BytesAsStream(None)
    strided = memoryview(bytearray(8))[::2]  # refuses a simple buffer request outright
    with pytest.raises(TypeError, match="read-write bytes-like object, not 'memoryview'"):
        BytesAsStream(strided)
    with pytest.raises(TypeError):
        type("Sub", (BytesAsStream,), {})  # not subclassable


def test_non_contiguous_exporters_are_released():
    import velmor_convert_probe as probe
    exporter = probe.Exporter(8, False)
    with pytest.raises(TypeError, match="BytesAsStream\\(\\) argument must be read-write contiguous buffer, not"):
        BytesAsStream(exporter)
    s = BytesAsStream(bytearray(4), "rw")
    with pytest.raises(TypeError, match="readinto argument must be read-write contiguous buffer, not"):
        s.readinto(exporter)
    with pytest.raises(TypeError, match="write argument must be contiguous buffer, not"):
        s.write(exporter)
    exported, released = exporter.counts()
    assert exported == released == 3


def test_seek_rules():
    s = BytesAsStream(b"12345")
    assert s.seek(0, 2) == 5
    with pytest.raises(ValueError, match="Seeking is attempted after the ending of the stream 6"):
        s.seek(1, 2)
    with pytest.raises(ValueError, match="Seeking is attempted before the beginning of the stream -1"):
        s.seek(-1)
    assert s.tell() == 5  # a failed seek leaves the position
    assert s.seek(-2, 1) == 3
    s.close()
    with pytest.raises(ValueError, match=r"invalid whence \(3, should be 0, 1 or 2\)"):
        s.seek(0, 3)  # whence is checked before the closed state
    with pytest.raises(ValueError, match="I/O operation on closed stream"):
        s.seek(0)


def test_closed_stream():
    data = bytearray(b"abc")
    with BytesAsStream(data, "rw") as s:
        assert not s.closed
    assert s.closed
    s.close()  # allowed twice
    for call in (s.read, s.tell, s.readable, s.isatty, lambda: s.read(1), lambda: s.readinto(bytearray(1))):
        with pytest.raises(ValueError, match="I/O operation on closed stream"):
            call()
    with pytest.raises(ValueError, match="fileno method is not supported"):
        s.fileno()
    with pytest.raises(ValueError, match="truncate method is not supported"):
        s.truncate(0)
    data.extend(b"d")  # the buffer is unlocked once closed


def test_size_argument_checks_come_first():
    s = BytesAsStream(b"abc")
    s.close()
    with pytest.raises(TypeError, match="argument should be integer or None, not 'str'"):
        s.read("1")
    with pytest.raises(TypeError, match=r"read\(\) takes at most 1 argument \(2 given\)"):
        s.read(1, 2)


def test_buffer_locked_while_open_and_released_on_reinit():
    first = bytearray(b"first")
    second = bytearray(b"second")
    s = BytesAsStream(first)
    with pytest.raises(BufferError):
        first.extend(b"!")
    before = sys.getrefcount(first)
    s.__init__(second)
    assert sys.getrefcount(first) == before - 1  # the first view is gone
    first.extend(b"!")  # and no longer locks the object
    assert s.read() == b"second"
    with pytest.raises(ValueError):
        s.__init__(second, "bad")
    assert s.closed  # a failed re-initialisation leaves no usable stream
    second.extend(b"!")


def test_argument_refcounts_unchanged():
    data = bytearray(b"abcdef")
    target = bytearray(2)
    before = (sys.getrefcount(data), sys.getrefcount(target))
    s = BytesAsStream(data, "rw")
    s.readinto(target)
    s.write(target)
    s.readline()
    s.close()
    del s
    assert (sys.getrefcount(data), sys.getrefcount(target)) == before


# --- an argument's __buffer__ that uses the stream ---

needs_buffer_method = pytest.mark.skipif(sys.version_info < (3, 12), reason="__buffer__ needs Python 3.12")


class Exporter:
    """A bytes-like object whose __buffer__ runs `action` before lending its own bytearray."""

    def __init__(self, action, size=4):
        self.action = action
        self.data = bytearray(size)

    def __buffer__(self, flags):
        self.action()
        return memoryview(self.data)


@needs_buffer_method
@pytest.mark.parametrize("method, mode", [("write", "w"), ("readinto", "r")])
def test_argument_that_closes_the_stream(method, mode):
    # The stream holds the only reference to its bytearray, large enough to come from the
    # system allocator: closing frees it, and a copy made after that is a use after free.
    s = BytesAsStream(bytearray(4096), mode)
    with pytest.raises(ValueError, match="I/O operation on closed stream"):
        getattr(s, method)(Exporter(s.close))


@needs_buffer_method
def test_argument_that_reinitialises_the_stream():
    s = BytesAsStream(bytearray(b"abcdefgh"), "rw")
    with pytest.raises(ValueError, match="Stream does not support writing"):
        s.write(Exporter(lambda: s.__init__(b"xyz")))
    s = BytesAsStream(bytearray(b"abcdefgh"), "rw")
    with pytest.raises(ValueError, match="Stream does not support reading"):
        s.readinto(Exporter(lambda: s.__init__(bytearray(2), "w")))
    s = BytesAsStream(b"old data")
    target = Exporter(lambda: s.__init__(b"new"))
    assert s.readinto(target) == 3 and target.data == b"new\0"


@needs_buffer_method
def test_constructor_argument_that_reinitialises_the_stream():
    s = BytesAsStream(b"abc")
    inner = bytearray(b"zz")
    s.__init__(Exporter(lambda: s.__init__(inner, "w"), size=3))
    # The outer construction wins whole: its read-only mode over its own buffer.
    assert (s.readable(), s.writable(), s.read()) == (True, False, bytes(3))
    inner.extend(b"!")  # the inner construction's buffer was given back
