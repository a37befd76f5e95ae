"""The callbacks through which managed code reads and changes Python lists, sequences and
iterators, and the object API it uses for references. The probe passes values in as handed-over
references and releases handed-out items the way the managed side does."""
import struct
import sys

import pytest

import velmor_callback_probe as probe

# VariantArg kinds of the object-value converter.
NONE_OR_HANDLE, STR, INT, LIST = 0, 2, 5, 14


def fresh():
    """A value whose reference count nothing else touches."""
    return object()


def check_error(error, kind, text=None):
    assert isinstance(error, kind), error
    if text is not None:
        assert str(error) == text


# --- object API ---

def test_object_api_references():
    value = fresh()
    before = sys.getrefcount(value)
    probe.xinc(value)
    assert sys.getrefcount(value) == before + 1
    probe.xdec(value)
    assert sys.getrefcount(value) == before
    probe.xref_null()  # null is ignored by both
    assert probe.none() is None


def test_object_api_intern():
    name, error = probe.intern("velmor_callback_name")
    assert error is None and name == "velmor_callback_name"
    assert name is sys.intern("velmor_callback_name")
    name, error = probe.intern(None)
    assert name is None
    check_error(error, SystemError)


# --- ucol ---

class Sized:
    def __init__(self, n):
        self.n = n

    def __len__(self):
        if isinstance(self.n, Exception):
            raise self.n
        return self.n

    def __getitem__(self, i):
        raise IndexError(i)


@pytest.mark.parametrize("which", ["sequence", "object"])
def test_lengths(which):
    assert probe.length(which, (1, 2, 3)) == (3, None)
    assert probe.length(which, Sized(2**31 - 1)) == (2**31 - 1, None)
    rc, error = probe.length(which, Sized(2**31))
    assert rc == -1
    check_error(error, OverflowError, "the value of 'length' (2147483648) is out of the INT32 range")
    rc, error = probe.length(which, Sized(KeyError("len")))
    assert rc == -1
    check_error(error, KeyError)


def test_list_length():
    assert probe.length("list", [1, 2]) == (2, None)
    assert probe.length("list", []) == (0, None)
    rc, error = probe.length("list", (1, 2))  # the list operation refuses a tuple
    assert rc == -1 and error is not None


class Popping(list):
    def pop(self, index=-1):
        self.popped = index
        return super().pop(index)


def test_remove_at():
    items = [1, 2, 3]
    assert probe.remove_at(items, -1) == (0, None)
    assert items == [1, 2]
    assert probe.remove_at(items, 0) == (0, None)
    assert items == [2]
    rc, error = probe.remove_at([], 0)
    assert rc == -2
    check_error(error, IndexError, "pop from empty list")
    rc, error = probe.remove_at([1], 5)
    assert rc == -2
    check_error(error, IndexError)
    subclass = Popping([7, 8])
    assert probe.remove_at(subclass, 1) == (0, None)
    assert subclass.popped == 1 and subclass == [7]
    rc, error = probe.remove_at((1, 2), 0)
    assert rc == -1
    check_error(error, AttributeError)


def test_clear():
    items = [1, 2]
    assert probe.clear(items) == (0, None)
    assert items == []
    rc, error = probe.clear((1,))
    assert rc == -1
    check_error(error, AttributeError)


def test_get_enumerator():
    iterator, error = probe.get_enumerator([4, 5])
    assert error is None and list(iterator) == [4, 5]
    iterator, error = probe.get_enumerator(5)
    assert iterator is None
    check_error(error, TypeError)


@pytest.mark.parametrize("text", ["", "ab", "\U0001F600", "é\u20acx", "a\x00b"])
def test_unicode_bytes(text):
    rc, count, units, after_mark, error = probe.unicode_bytes(text)
    assert (rc, error, after_mark) == (1, None, True)
    assert units == text.encode("utf-16-le")
    assert count == len(units) // 2  # surrogate pairs count as two units


def test_unicode_bytes_of_subclass_and_refusal():
    class Text(str):
        pass

    assert probe.unicode_bytes(Text("hi"))[:2] == (1, 2)
    rc, *_, error = probe.unicode_bytes(5)
    assert rc == 0
    check_error(error, TypeError, "can't build Char from 'int'")
    rc, *_, error = probe.unicode_bytes("a\ud800")  # the encoder's own error stays
    assert rc == 0
    check_error(error, UnicodeEncodeError)


# --- olist ---

def test_olist_get_item():
    text = "velmor-item"
    items = [10, text, None, [1]]
    before = sys.getrefcount(text)
    assert probe.olist_get_item(items, 0) == (0, INT, 10, None)
    rc, kind, value, error = probe.olist_get_item(items, 1)
    assert (rc, kind, error) == (0, STR, None) and value is text
    del value
    assert sys.getrefcount(text) == before  # borrowed from the list, nothing kept
    assert probe.olist_get_item(items, 2) == (0, NONE_OR_HANDLE, None, None)
    assert probe.olist_get_item(items, 3)[:2] == (0, LIST)


@pytest.mark.parametrize("index", [-1, 4, 2**31 - 1])
def test_olist_get_item_out_of_range(index):
    rc, _, _, error = probe.olist_get_item([1, 2, 3, 4], index)
    assert rc == -2  # no wrap-around for negative indexes
    check_error(error, IndexError)


def test_olist_get_item_unconvertible():
    rc, _, _, error = probe.olist_get_item([fresh()], 0)
    assert rc == -1
    check_error(error, TypeError, "unknown variant type")


class Meddling(str):
    """Text whose class lookup (the converter's instance tests make one) changes its list:
    "drop" empties it, so only the reader's own reference keeps the item alive; "grow" moves
    the list's storage but keeps the item in place."""

    @property
    def __class__(self):
        home, self.home = self.home, None
        if home is not None:
            if self.how == "drop":
                home.clear()
            else:
                home.extend(range(1000))
        return str


def meddling(how):
    item = Meddling("velmor-meddling" * 100)  # beyond the small-object allocator, so a sanitizer sees it
    item.how = how
    item.home = [item]
    return item.home


def test_olist_get_item_while_the_conversion_changes_the_list():
    rc, _, value, error = probe.olist_get_item(meddling("drop"), 0)
    assert (rc, value) == (-1, None)
    check_error(error, RuntimeError, "the list changed while its item was converted")
    items = meddling("grow")
    item = items[0]
    assert probe.olist_get_item(items, 0) == (0, STR, item, None)


def test_typed_get_item_while_the_conversion_empties_the_list():
    class Clearing(type):
        @property
        def __class__(cls):
            cls.home.clear()
            return type

    class Leaving(int, metaclass=Clearing):
        pass

    Leaving.home = items = [Leaving(2**6000)]  # big enough for the sanitizer to see it freed
    rc, value, error = probe.pylist_get_item("1C150A13", items, 0)
    assert (rc, value, items) == (-1, None, [])  # no enumeration member; the item outlived the test
    check_error(error, TypeError, "integer argument expected, got 'Leaving'")


def test_olist_changes():
    items = []
    value = fresh()
    before = sys.getrefcount(value)
    assert probe.olist("add", items, value) == (1, None)  # the length after the append
    assert probe.olist("add", items, 7) == (2, None)
    assert sys.getrefcount(value) == before + 1  # held by the list only
    assert probe.olist("insert", items, 100, "end") == (0, None)  # beyond the end appends
    assert probe.olist("insert", items, -1, "x") == (0, None)
    assert probe.olist("insert", items, -100, "start") == (0, None)
    assert items == ["start", value, 7, "x", "end"]
    assert probe.olist("set_item", items, 2, "seven") == (0, None)
    assert items[2] == "seven"
    assert probe.olist("remove", items, "x") == (0, None)
    assert items == ["start", value, "seven", "end"]
    del items[1]
    assert sys.getrefcount(value) == before


def test_olist_failures_release_the_value():
    value = fresh()
    before = sys.getrefcount(value)
    rc, error = probe.olist("set_item", [1], 3, value)
    assert rc == -2
    check_error(error, IndexError)
    rc, error = probe.olist("set_item", [1], -1, value)
    assert rc == -2
    rc, error = probe.olist("remove", [1], value)
    assert rc == -1  # absent: the list's ValueError stays
    check_error(error, ValueError)
    rc, error = probe.olist("add", (1,), value)
    assert rc == -1 and error is not None
    assert probe.olist("contains", [1], value) == (0, None)
    assert probe.olist("index_of", [1], value) == (-1, None)
    assert sys.getrefcount(value) == before


def test_olist_search():
    items = [3, 4, 5, 4]
    assert probe.olist("contains", items, 4) == (1, None)
    assert probe.olist("contains", items, 9) == (0, None)
    assert probe.olist("index_of", items, 4) == (1, None)
    assert probe.olist("index_of", items, 9) == (-1, None)


class Indexing(list):
    """A list whose index answers with whatever it was given."""

    def __init__(self, answer):
        super().__init__([1])
        self.answer = answer

    def index(self, value, *args):
        if isinstance(self.answer, Exception):
            raise self.answer
        return self.answer


@pytest.mark.parametrize("answer, rc, kind, text", [
    ("3", -2, TypeError, "argument should be integer or None, not 'str'"),
    (2**31, -2, OverflowError, "the index (2147483648) is out of the INT32 range"),
    (2**70, -2, OverflowError, None),
    (-5, -2, ValueError, "index() returned a negative position (-5)"),  # would read as a status
    (KeyError("k"), -2, KeyError, None),
])
def test_olist_index_of_answers(answer, rc, kind, text):
    got, error = probe.olist("index_of", Indexing(answer), 1)
    assert got == rc
    check_error(error, kind, text)


def test_olist_contains_through_index():
    assert probe.olist("contains", Indexing(0), 1) == (1, None)
    assert probe.olist("contains", Indexing(ValueError()), 1) == (0, None)
    rc, error = probe.olist("contains", Indexing(KeyError("k")), 1)
    assert rc == -1
    check_error(error, KeyError)


# --- oseq ---

def test_oseq_get_item():
    text = "velmor-seq-item"
    sequence = (1, text, 3)
    before = sys.getrefcount(text)
    assert probe.oseq_get_item(sequence, -1) == (0, INT, 3, None)  # wraps like the protocol
    rc, kind, value, error = probe.oseq_get_item(sequence, 1)
    assert (rc, kind, value, error) == (0, STR, text, None)
    del value
    assert sys.getrefcount(text) == before  # the kept reference is the managed side's to drop
    rc, _, _, error = probe.oseq_get_item(sequence, 3)
    assert rc == -2
    check_error(error, IndexError)


class Faulty:
    """A sequence of `items` whose fetches raise `error` and whose length may fail."""

    def __init__(self, items, error=None, length_error=None):
        self.items, self.error, self.length_error = items, error, length_error

    def __len__(self):
        if self.length_error is not None:
            raise self.length_error
        return len(self.items)

    def __getitem__(self, i):
        if self.error is not None:
            raise self.error
        return self.items[i]


def test_oseq_get_item_failures():
    rc, _, _, error = probe.oseq_get_item(Faulty([1], KeyError("k")), 0)
    assert rc == -1
    check_error(error, KeyError)
    value = fresh()
    before = sys.getrefcount(value)
    rc, _, _, error = probe.oseq_get_item([value], 0)
    assert rc == -1
    check_error(error, TypeError, "unknown variant type")
    assert sys.getrefcount(value) == before


def test_oseq_search():
    assert probe.oseq("contains", (1, 2, 3), 3) == (1, None)
    assert probe.oseq("contains", (1, 2, 3), 4) == (0, None)
    assert probe.oseq("contains", (), 4) == (0, None)
    assert probe.oseq("index_of", (1, 2, 3), 3) == (2, None)
    assert probe.oseq("index_of", range(10), 7) == (7, None)
    assert probe.oseq("index_of", (1, 2), 4) == (-1, None)
    assert probe.oseq("index_of", (), 4) == (-1, None)


class Touchy:
    def __init__(self, error=None, on_compare=None):
        self.error, self.on_compare = error, on_compare

    def __eq__(self, other):
        if self.on_compare is not None:
            self.on_compare()
        if self.error is not None:
            raise self.error("eq")  # a fresh one: a kept instance would hold this frame
        return False

    __hash__ = object.__hash__


@pytest.mark.parametrize("op, rc", [("contains", -1), ("index_of", -2)])
def test_oseq_search_failures(op, rc):
    value = fresh()
    before = sys.getrefcount(value)
    got, error = probe.oseq(op, (1, Touchy(KeyError)), value)
    assert got == rc
    check_error(error, KeyError)
    got, error = probe.oseq(op, Faulty([1], RuntimeError("fetch")), value)
    assert got == rc
    check_error(error, RuntimeError)
    # A length that fails is a failure, never "not found" with an error left pending.
    got, error = probe.oseq(op, Faulty([1], length_error=KeyError("len")), value)
    assert got == rc
    check_error(error, KeyError)
    assert sys.getrefcount(value) == before


def test_oseq_contains_reads_the_length_before_every_item():
    items = []
    items.extend([Touchy(on_compare=items.clear), Touchy(), Touchy()])
    assert probe.oseq("contains", items, 5) == (0, None)


# --- iter ---

def test_iter_next():
    iterator = iter([7, "seven"])
    assert probe.iter_next(iterator) == (0, 7, INT, None)
    assert probe.iter_next(iterator) == (0, "seven", STR, None)
    rc, item, _, error = probe.iter_next(iterator)
    assert (rc, item, error) == (1, None, None)


def test_iter_next_end_and_failures():
    rc, item, _, error = probe.iter_next(iter(()))
    assert (rc, item, error) == (1, None, None)

    def failing():
        yield 1
        raise KeyError("step")

    iterator = failing()
    assert probe.iter_next(iterator)[0] == 0
    rc, _, _, error = probe.iter_next(iterator)
    assert rc == 2
    check_error(error, KeyError)

    value = fresh()
    before = sys.getrefcount(value)
    rc, _, _, error = probe.iter_next(iter([value]))
    assert rc == 2
    check_error(error, TypeError, "unknown variant type")
    assert sys.getrefcount(value) == before

    # An object that is no iterator is refused rather than stepped through a null slot.
    rc, _, _, error = probe.iter_next([1, 2])
    assert rc == 2
    check_error(error, TypeError, "'list' object is not an iterator")


# --- typed families ---

F32 = struct.unpack("f", struct.pack("f", 0.1))[0]

TYPED_ITEMS = [
    # hash, item, value read, or (exception, text) of the refusal
    ("1C150A13", 5, 5),
    ("1C150A13", 2**31, (OverflowError, "value '2147483648' is out of the INT32 range")),
    ("1C150A13", "5", (TypeError, None)),
    ("1C150A13", True, (TypeError, None)),
    ("422E2CC8", True, 1),
    ("422E2CC8", False, 0),
    ("422E2CC8", 1, (TypeError, "can't build bool from 'int'")),
    ("23DE84C0", 1.5, 1.5),
    ("23DE84C0", 1, (TypeError, "numeric argument expected, got 'int'")),
    ("A4A4219C", 0.1, F32),
    ("A4A4219C", 1e300, float("inf")),  # narrowed without a range check
    ("FAEE3A42", -32768, -32768),
    ("FAEE3A42", 40000, (OverflowError, None)),
    ("4FC011C9", 65535, 65535),
    ("4FC011C9", -1, (OverflowError, None)),
    ("A987E49E", 2**32 - 1, 2**32 - 1),
    ("A987E49E", 2**32, (OverflowError, None)),
    ("B3A70401", "h\u00e9llo \U0001F600", "h\u00e9llo \U0001F600"),
    ("B3A70401", None, None),
    ("B3A70401", 3, (TypeError, None)),
]


@pytest.mark.parametrize("hash_, item, expected", TYPED_ITEMS)
def test_typed_get_item(hash_, item, expected):
    from_seq = probe.pyseq_get_item(hash_, (item,), 0)
    for rc, value, error in (probe.pylist_get_item(hash_, [item], 0), from_seq[:2] + from_seq[3:]):
        if isinstance(expected, tuple):
            assert rc == -1 and value is None
            check_error(error, *expected)
        else:
            assert (rc, value, error) == (0, expected, None)


def test_typed_get_item_index_errors():
    rc, _, error = probe.pylist_get_item("1C150A13", [1, 2], -1)
    assert rc == -2
    check_error(error, IndexError)
    assert probe.pyseq_get_item("1C150A13", (1, 2), -1)[:2] == (0, 2)
    rc, *_, error = probe.pyseq_get_item("1C150A13", Faulty([1], KeyError("k")), 0)
    assert rc == -1
    check_error(error, KeyError)


def test_pyseq_get_item_hands_out_the_item():
    text = "velmor-typed-" + "x" * 3
    sequence = [text]
    before = sys.getrefcount(text)
    rc, value, item, error = probe.pyseq_get_item("B3A70401", sequence, 0)
    assert (rc, value, error) == (0, text, None) and item is text
    del item
    assert sys.getrefcount(text) == before
    rc, value, item, error = probe.pyseq_get_item("422E2CC8", [3], 0)
    assert rc == -1 and item is None  # a refused item is released, not handed out


def test_pylist_int32_changes():
    items = []
    assert probe.pylist_int32("add", items, 4) == (0, None)  # 0, not the length
    assert probe.pylist_int32("add", items, 6) == (0, None)
    assert probe.pylist_int32("insert", items, 1, 5) == (0, None)
    assert probe.pylist_int32("insert", items, 99, 7) == (0, None)
    assert probe.pylist_int32("set_item", items, 0, 3) == (0, None)
    assert items == [3, 5, 6, 7]
    rc, error = probe.pylist_int32("set_item", items, 4, 0)
    assert rc == -2
    check_error(error, IndexError)
    assert probe.pylist_int32("remove", items, 5) == (1, None)
    assert probe.pylist_int32("remove", items, 5) == (0, None)  # absent: ValueError cleared
    assert items == [3, 6, 7]
    assert probe.pylist_int32("contains", items, 6) == (1, None)
    assert probe.pylist_int32("contains", items, 9) == (0, None)
    assert probe.pylist_int32("index_of", items, 7) == (2, None)
    assert probe.pylist_int32("index_of", items, 9) == (-1, None)
    rc, error = probe.pylist_int32("remove", (1,), 1)
    assert rc == -1
    check_error(error, AttributeError)


def test_pyseq_int32_search():
    assert probe.pyseq_int32("contains", (1, 2), 2) == (1, None)
    assert probe.pyseq_int32("contains", (1, 2), 3) == (0, None)
    assert probe.pyseq_int32("index_of", range(5), 4) == (4, None)
    assert probe.pyseq_int32("index_of", (1, 2), 3) == (-1, None)
    rc, error = probe.pyseq_int32("index_of", (Touchy(KeyError),), 3)
    assert rc == -2
    check_error(error, KeyError)


def test_pyiter_int32():
    value = 2**40 + 1  # refused by the int32 reader
    iterator = iter([1, value])
    rc, number, item, error = probe.pyiter_int32(iterator)
    assert (rc, number, item, error) == (0, 1, 1, None)
    before = sys.getrefcount(value)
    rc, _, item, error = probe.pyiter_int32(iterator)
    assert rc == 2 and item is None
    check_error(error, OverflowError)
    assert sys.getrefcount(value) == before
    assert probe.pyiter_int32(iterator) == (1, None, None, None)
    rc, *_, error = probe.pyiter_int32(5)
    assert rc == 2
    check_error(error, TypeError)


def test_table_positions():
    """The managed side addresses every callback by its position (terminators included)."""
    misplaced = {name: row for name, row in probe.table_positions().items() if not all(row)}
    assert misplaced == {}
