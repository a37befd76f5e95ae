"""`_StreamWrapper` over stand-in managed streams (a memory stream, and a managed stream that
drives a Python file object through the raw stream callbacks), and the stream converter. The
cases run in one child interpreter (isolated.case_outcomes); each case_* is one test here."""
import io
import os
import sys
import tempfile
import threading
import time

import pytest

import isolated
import protocol_b_cases as harness
from protocol_b_cases import call_log, members, raises

NOT_SEEKABLE = 1
NOT_WRITABLE = 2
OVER_REPORTS = 4


def probe():
    import velmor_protocol_probe_b
    return velmor_protocol_probe_b


def stream(data=b"", flags=0):
    return probe().new_stream(data, flags)


def reads(calls):
    """The byte counts asked of "Read", in order."""
    return [int(s.split("count=")[1]) for m, s in calls if m == "Read"]


def case_readline_reads_ahead_and_seeks_back():
    s = stream(b"ab\ncd")
    with call_log() as calls:
        assert s.readline() == b"ab\n"
    assert members(calls) == ["CanSeek", "Read", "Seek"], calls
    assert reads(calls) == [1024] and calls[2][1].endswith("offset=-2 origin=1"), calls
    assert s.tell() == 3
    assert s.readline() == b"cd"
    assert s.readline() == b""
    s.seek(0)
    assert list(s) == [b"ab\n", b"cd"]
    s.seek(0)
    with call_log() as calls:
        assert s.readline(2) == b"ab"
    assert "Seek" not in members(calls) and reads(calls) == [2]
    assert s.readline(0) == b""
    assert s.readline(None) == b"\n"


def case_long_lines_grow_the_buffer():
    line = b"x" * 6000 + b"\n"
    s = stream(line + b"tail")
    with call_log() as calls:
        assert s.readline() == line
    assert reads(calls) == [1024, 4096, 4096], calls  # buffers of 1024, 5120, 9216
    assert [m for m in members(calls) if m == "Seek"] == ["Seek"]
    assert s.read() == b"tail"


def case_read_sizes():
    s = stream(b"0123456789")
    with call_log() as calls:
        assert s.read(2) == b"01"
    assert reads(calls) == [2]
    assert s.read(0) == b""
    assert s.read(100) == b"23456789"
    raises(TypeError, s.read, 1, 2, match="read() takes at most 1 argument (2 given)")
    raises(TypeError, s.read, "x", match="argument should be integer or None, not 'str'")
    raises(OverflowError, s.read, 2 ** 70)


def case_unbounded_read_follows_the_growth_schedule():
    data = bytes(range(256)) * 40  # 10240 bytes
    data = data[:10000]
    s = stream(data)
    with call_log() as calls:
        assert s.read() == data
    # Buffers of 1024, 5120, 9216 and 27648 bytes, then the call that returns 0.
    assert reads(calls) == [1024, 4096, 4096, 18432, 17648], calls
    s.seek(0)
    assert s.readall() == data
    assert s.read(None) == b""


def case_growth_schedule_table():
    p = probe()
    sizes = [1024]
    while len(sizes) < 8:
        sizes.append(p.next_buffer_size(sizes[-1], sys.maxsize))
    assert sizes == [1024, 5120, 9216, 27648, 82944, 148480, 214016, 279552]
    assert p.next_buffer_size(8192, sys.maxsize) == 12288 and p.next_buffer_size(8193, sys.maxsize) == 24579
    assert p.next_buffer_size(65536, sys.maxsize) == 196608 and p.next_buffer_size(65537, sys.maxsize) == 131073
    assert p.next_buffer_size(8 * 2 ** 20, sys.maxsize) == 9 * 2 ** 20
    assert p.next_buffer_size(9216, 10000) == 10000
    assert p.next_buffer_size(sys.maxsize - 10, sys.maxsize) == sys.maxsize


def case_seek_arguments():
    s = stream(b"0123456789")
    with call_log() as calls:
        raises(ValueError, s.seek, -1, match="negative seek value -1")
        raises(ValueError, s.seek, 0, 3, match="invalid whence (3, should be 0, 1 or 2)")
        raises(ValueError, s.seek, 0, -1, match="invalid whence (-1, should be 0, 1 or 2)")
        raises(TypeError, s.seek, 1.5)
    assert calls == []
    with call_log() as calls:
        assert s.seek(-1, 2) == 9
    assert calls[0][1].endswith("offset=-1 origin=2"), calls
    assert s.seek(-2, 1) == 7 and s.read(1) == b"7"
    raises(RuntimeError, s.seek, -100, 1, match="IOException")


def case_truncate_flags():
    s = stream(b"0123456789")
    s.seek(3)
    with call_log() as calls:
        assert s.truncate() == 3
        assert s.truncate(None) == 3
        assert s.truncate(5) == 5
    assert [x[1].split(" ", 1)[1] for x in calls if x[0] == "SetLength"] == [
        "flag=1 size=0", "flag=1 size=0", "flag=0 size=5"], calls
    assert probe().contents(s) == b"012\x00\x00"
    raises(TypeError, s.truncate, 1, 2, match="truncate() takes at most 1 argument (2 given)")
    raises(TypeError, s.truncate, 1.5)


def case_close_and_the_closed_error():
    s = stream(b"abc")
    assert s.closed is False
    assert s.fileno.__name__ == "fileno"
    raises(ValueError, s.fileno, match="fileno method is not supported")
    with call_log() as calls:
        s.close()
        s.close()
    assert members(calls) == ["Close"], calls
    assert s.closed is True
    raises(ValueError, s.fileno, match="fileno method is not supported")
    with call_log() as calls:
        for method, args in [("read", ()), ("readline", ()), ("readall", ()), ("write", (b"x",)),
                             ("flush", ()), ("tell", ()), ("readable", ()), ("seekable", ()), ("writable", ()),
                             ("seek", (0,)), ("truncate", ()), ("readinto", (bytearray(1),)),
                             ("writelines", ([b"x"],)), ("readlines", ()), ("isatty", ())]:
            raises(ValueError, getattr(s, method), *args, match="I/O operation on closed stream")
        raises(ValueError, iter, s, match="I/O operation on closed stream")
    assert calls == []
    raises(ValueError, s.seek, -1, match="negative seek value")  # arguments come first
    assert probe().conv("stream", s) == (0, "handle")  # still a managed stream value


def case_close_failure_still_closes():
    s = stream(b"abc")
    with harness.throwing("Velmor.Loomix.Interop.SiApiStream.Close"):
        raises(RuntimeError, s.close, match="Close was made to throw")
    assert s.closed is True


def case_with_block_disposes_once():
    s = stream(b"abc")
    with call_log() as calls:
        with s as entered:
            assert entered is s
    assert members(calls) == ["Dispose"], calls
    assert s.closed is True
    s2 = stream(b"abc")
    with pytest.raises(KeyError):
        with s2:
            raise KeyError("kept")
    assert s2.closed is True


def case_lines_need_a_seekable_stream():
    s = stream(b"ab\ncd", NOT_SEEKABLE)
    text = "the operation supported only for seekable inner streams. the inner stream is not seekable"
    raises(TypeError, s.readline, match=text)
    raises(TypeError, iter, s, match=text)
    raises(TypeError, s.readlines, match=text)
    assert s.read(2) == b"ab"  # plain reads still work
    s2 = stream(b"ab\ncd")
    with harness.throwing("CanSeek"):
        error = raises(TypeError, s2.readline, match="an exception was thrown during 'CanSeek' check")
    assert isinstance(error.__cause__, RuntimeError) and error.__context__ is error.__cause__


def case_capabilities_and_position():
    s = stream(b"abc", NOT_WRITABLE)
    assert (s.readable(), s.seekable(), s.writable(), s.isatty()) == (True, True, False, False)
    assert s.tell() == 0
    raises(RuntimeError, s.write, b"x", match="NotSupportedException")
    assert stream(b"", NOT_SEEKABLE).seekable() is False


def case_write_paths():
    s = stream()
    with call_log() as calls:
        assert s.write(b"") == 0
    assert reads(calls) == [] and [x[1] for x in calls if x[0] == "Write"][0].endswith("count=0")
    assert s.write(b"ab") == 2
    assert s.write(bytearray(b"cd")) == 2
    assert s.write(memoryview(b"xefx")[1:3]) == 2
    raises(TypeError, s.write, None, match="write argument must be bytes-like object, not 'None'")
    raises(TypeError, s.write, "text", match="write argument must be bytes-like object, not 'str'")
    raises(TypeError, s.write, memoryview(b"abcdef")[::2], match="write argument must be contiguous buffer, not 'memoryview'")
    assert s.writelines([b"g", bytearray(b"h")]) is None
    raises(TypeError, s.writelines, [b"i", 5], match="not 'int'")
    raises(TypeError, s.writelines, 5)
    assert probe().contents(s) == b"abcdefghi"


def case_readinto_paths():
    s = stream(b"abcdef")
    target = bytearray(4)
    assert s.readinto(target) == 4 and target == bytearray(b"abcd")
    assert s.readinto(target) == 2 and target == bytearray(b"efcd")
    assert s.readinto(target) == 0
    raises(TypeError, s.readinto, b"abc", match="readinto argument must be read-write bytes-like object, not 'bytes'")
    raises(TypeError, s.readinto, None, match="not 'None'")
    raises(TypeError, s.readinto, memoryview(bytearray(6))[::2],
           match="readinto argument must be read-write contiguous buffer, not 'memoryview'")
    view = memoryview(bytearray(3))
    s.seek(0)
    assert s.readinto(view) == 3 and view.tobytes() == b"abc"
    view.release()  # the wrapper gave its buffer back


def case_readlines_hints():
    data = b"ab\ncd\nef"
    s = stream(data)
    assert s.readlines() == [b"ab\n", b"cd\n", b"ef"]
    for hint, expected in [(3, [b"ab\n"]), (4, [b"ab\n", b"cd\n"]), (0, [b"ab\n", b"cd\n", b"ef"]),
                           (-1, [b"ab\n", b"cd\n", b"ef"]), (100, [b"ab\n", b"cd\n", b"ef"])]:
        s.seek(0)
        assert s.readlines(hint) == expected, hint


def case_managed_read_failure():
    s = stream(b"abc")
    with harness.throwing("Velmor.Loomix.Interop.SiApiStream.Read"):
        raises(RuntimeError, s.read, match="Read was made to throw")
        raises(RuntimeError, s.read)
        raises(RuntimeError, s.readline)
        raises(RuntimeError, s.readinto, bytearray(2))
    assert s.read() == b"abc"


def case_read_counts_beyond_the_request_are_refused():
    s = stream(b"abcdef", OVER_REPORTS)
    raises(RuntimeError, s.read, 2, match="the managed stream reported 3 bytes read for a request of 2")
    raises(RuntimeError, s.read, match="for a request of 1024")
    raises(RuntimeError, s.readline, match="for a request of 1024")
    raises(RuntimeError, s.readinto, bytearray(4), match="reported 5 bytes read for a request of 4")
    # The largest request (its buffer is reserved, never touched).
    raises(RuntimeError, s.read, 2 ** 31, match="reported -1 bytes read for a request of 2147483647")


def case_lent_memory_cannot_be_reached_after_the_call():
    class Keeper(io.RawIOBase):
        kept = None

        def readable(self):
            return True

        def readinto(self, view):
            Keeper.kept = view  # Python code keeps the view beyond the call
            memoryview(view)[:2] = b"xy"
            return 2

    over = probe().stream_over(Keeper())
    assert over.read(4) == b"xy"
    raises(ValueError, memoryview, Keeper.kept, match="released")
    Keeper.kept = None


class PlainFile(io.RawIOBase):
    """A Python file written the ordinary way (len() and slice assignment of what it is lent);
    `pause` makes each method give other threads a chance to run."""

    def __init__(self, data=b"", pause=False):
        self.data = bytearray(data)
        self.pos = 0
        self.pause = pause

    def _maybe_pause(self):
        if self.pause:
            time.sleep(0)

    def readable(self):
        return True

    def writable(self):
        return True

    def seekable(self):
        return True

    def readinto(self, b):
        self._maybe_pause()
        chunk = self.data[self.pos:self.pos + len(b)]
        b[:len(chunk)] = chunk
        self._maybe_pause()
        self.pos += len(chunk)
        return len(chunk)

    def write(self, b):
        self.data[self.pos:self.pos + len(b)] = b
        self.pos += len(b)
        return len(b)

    def seek(self, offset, whence=0):
        self._maybe_pause()
        self.pos = max(0, [0, self.pos, len(self.data)][whence] + offset)
        return self.pos

    def tell(self):
        return self.pos


def case_plain_python_file_under_a_managed_stream():
    p = probe()
    over = p.stream_over(PlainFile(b"one\ntwo\nthree"))
    assert over.readline() == b"one\n"
    assert list(over) == [b"two\n", b"three"]
    target = PlainFile()
    assert p.copy_stream(stream(b"copied through slices"), target, 5) == 21
    assert bytes(target.data) == b"copied through slices"


def case_threads_reading_lines_see_each_line_once():
    lines = [b"line %d\n" % i for i in range(400)]
    over = probe().stream_over(PlainFile(b"".join(lines), pause=True))
    seen = []
    failures = []

    def reader():
        try:
            for line in iter(over.readline, b""):
                seen.append(line)
        except BaseException as error:  # reported below
            failures.append(error)

    switch = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    try:
        threads = [threading.Thread(target=reader) for _ in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        sys.setswitchinterval(switch)
    assert failures == []
    assert sorted(seen) == sorted(lines) and len(seen) == len(lines)


def case_reentrant_use_from_the_file_is_refused():
    class Reentrant(PlainFile):
        def readinto(self, b):
            return over.tell()  # the stream that is calling this file

    over = probe().stream_over(Reentrant(b"abc"))
    error = raises(RuntimeError, over.read, 2, match="readinto failed in Python")
    assert "RuntimeError: reentrant call inside" in str(error)
    assert over.tell() == 0  # the lock was given back
    del over  # the file's method holds the stream through this cell


def case_buffer_view_lends_a_copy_of_its_own():
    p = probe()
    source = bytearray(b"abc") * 2000  # from the system allocator, where the sanitizer sees it
    view = p.lend_view(source, 1)
    m = memoryview(view)
    source[0] = ord("x")
    assert m.readonly and bytes(m[:3]) == b"abc"
    raises(TypeError, m.__setitem__, 0, 1, match="read-only")
    writable = p.lend_view(3, 0)
    memoryview(writable)[:] = b"xyz"
    assert p.view_bytes(writable) == b"xyz"
    assert p.view_bytes(p.lend_view(0, 0)) == b""
    raises(ValueError, p.lend_view, -1, 0, match="invalid memory block to lend (-1 bytes)")
    p.end_loan(view)
    raises(ValueError, memoryview, view, match="operation forbidden on released buffer view")
    del view
    assert bytes(m) == b"abc" * 2000  # a buffer taken during the loan keeps the copy alive


def case_converter_kinds():
    p = probe()
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "data.bin")
        with open(path, "wb") as binary:
            assert p.conv("stream", binary) == (2, "object")
        with open(path, "rb", buffering=0) as raw:
            assert p.conv("stream", raw) == (2, "object")
        with open(path, "r") as text:
            raises(TypeError, p.conv, "stream", text, match="can't build Stream from '_io.TextIOWrapper'")
    assert p.conv("stream", io.BytesIO()) == (2, "object")
    assert p.conv("stream", None) == (0, None)
    assert p.conv("stream", stream()) == (0, "handle")
    raises(TypeError, p.conv, "stream", b"abc", match="can't build Stream from 'bytes'")
    raises(TypeError, p.conv, "stream", io.StringIO(), match="can't build Stream from '_io.StringIO'")
    raises(TypeError, p.conv, "stream", p.new_arraylist([1]),
           match="can't build Stream from 'velmor.polyra._loomix._interop._ArrListWrapper'")


def case_converter_accepts_bytes_as_stream():
    import velmor.tivorn
    p = probe()
    assert p.conv("stream", velmor.tivorn.BytesAsStream(b"abc")) == (2, "object")


def case_converter_without_the_core_module():
    p = probe()
    saved = sys.modules.get("velmor.tivorn")
    sys.modules["velmor.tivorn"] = None  # the import now fails
    try:
        assert p.conv("stream", io.BytesIO()) == (2, "object")
        assert p.conv("stream", stream()) == (0, "handle")
        raises(ImportError, p.conv, "stream", b"abc")
    finally:
        if saved is None:
            del sys.modules["velmor.tivorn"]
        else:
            sys.modules["velmor.tivorn"] = saved


def case_managed_stream_over_python_files():
    p = probe()
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "lines.bin")
        with open(path, "wb") as f:
            f.write(b"one\ntwo\nthree")
        with open(path, "rb") as f:
            over = p.stream_over(f)
            assert over.readline() == b"one\n" and f.tell() == 4  # the read-ahead was sought back
            assert list(over) == [b"two\n", b"three"]
            del over
        with open(path, "r+b") as f:
            over = p.stream_over(f)
            assert over.seek(0, 2) == 13
            assert over.write(b"!") == 1
            over.flush()
            del over
        with open(path, "rb") as f:
            assert f.read() == b"one\ntwo\nthree!"
    memory = io.BytesIO(b"x\ny")
    over = p.stream_over(memory)
    assert over.readlines() == [b"x\n", b"y"]
    assert over.truncate(1) == 1 and memory.getvalue() == b"x"
    over.close()
    assert memory.closed


def case_managed_stream_over_bytes_as_stream():
    import velmor.tivorn
    p = probe()
    target = bytearray(6)
    assert p.copy_stream(stream(b"abcdef"), velmor.tivorn.BytesAsStream(target, "w"), 4) == 6
    assert target == bytearray(b"abcdef")
    over = p.stream_over(velmor.tivorn.BytesAsStream(b"ab\ncd"))
    assert list(over) == [b"ab\n", b"cd"]


def case_copy_between_managed_and_python_streams():
    p = probe()
    data = bytes(range(256)) * 100
    out = io.BytesIO()
    assert p.copy_stream(stream(data), out, 1000) == len(data)
    assert out.getvalue() == data
    back = stream()
    assert p.copy_stream(io.BytesIO(data), back, 4096) == len(data)
    assert p.contents(back) == data


def case_python_file_failure_becomes_the_callers_error():
    class Failing(io.RawIOBase):
        def readable(self):
            return True

        def readinto(self, buffer):
            raise OSError("disk gone")

    over = probe().stream_over(Failing())
    raises(RuntimeError, over.read, 4, match="readinto failed in Python: Traceback")
    assert "OSError: disk gone" in str(raises(RuntimeError, over.readinto, bytearray(2)))
    raises(RuntimeError, probe().copy_stream, Failing(), stream(), match="disk gone")


def case_file_objects_are_released():
    memory = io.BytesIO(b"abc")
    before = sys.getrefcount(memory)
    over = probe().stream_over(memory)
    assert sys.getrefcount(memory) == before + 1
    del over
    assert sys.getrefcount(memory) == before


def case_cast_builtins():
    p = probe()
    S = p.StreamWrapper
    s = stream(b"abc")
    assert S._cast_as(None).status == 0
    cast = S._cast_to(s)
    assert cast.status == 1 and type(cast.value) is S and cast.value.read() == b"abc"
    assert S._cast_to(p.new_arraylist([1])).status == 0
    assert S._is_assignable(s) is True and S._is_assignable(io.BytesIO()) is False
    assert S._reinterpret_obj(None) is None
    raises(TypeError, S._reinterpret_obj, s, match="got a velmor.polyra._loomix._interop._StreamWrapper object")
    raises(TypeError, S, match="type has no available constructor")
    import velmor.brenlow
    assert type(S._type_of()) is velmor.brenlow.Type


def case_result_converter_forms():
    p = probe()
    memory = io.BytesIO()
    before = sys.getrefcount(memory)
    assert p.result("stream", 2, memory) is memory
    assert p.result("stream", 6, memory) is memory
    assert p.result("stream", 0, None) is None
    assert sys.getrefcount(memory) == before


_RESULTS = {}


def results():
    if not _RESULTS:
        _RESULTS.update(isolated.case_outcomes(__name__))
    return _RESULTS


@pytest.mark.parametrize("name", isolated.case_names(sys.modules[__name__]))
def test_case(name):
    assert results()[name] == "ok", results()[name]


def test_ledger_back_at_its_start():
    isolated.check_ledger(results())
