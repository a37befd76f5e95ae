"""Random-call fuzz driver over both modules, every `_interop` type and every generated type.

Each call picks a target (a module function, a managed object behind one of the `_interop`
types, a BytesAsStream, a converter, an instance of a generated type or the type itself), an
operation on it (a method, a property, a slot, a cast built-in, a re-initialisation) and
arguments (valid ones for the parameter's type, values at the edge of that type, or any of a
table of hostile values), runs it and judges only the outcome: the process must not crash, no
SystemError, no exception without a message, and at the end the stand-in's handle ledger and the
reference counts of a few witness objects are back where they started.

Everything is a data table (TARGETS, HOSTILE, OPS, KNOWN_DEFECTS; the generated types' makers
and operations in tests/fuzz_instances.py, derived from the module and its API description), so
each new type family adds rows rather than code. A run is deterministic for a seed: the choices
depend on the seed, and the makers of generated instances on what earlier calls gave back,
which is the same on every run of one build; so `VELMOR_FUZZ_SEED=S VELMOR_FUZZ_CALLS=N+1`
replays a run up to its call N. Before each call the driver writes the call's description into
a small shared file (VELMOR_FUZZ_LAST), which survives a crash; tests/test_fuzz.py runs the
driver in a child and prints that description when the child dies.

Run directly (the built tree on the path, as ./run python gives it, plus build/testsite):
    PYTHONPATH=build/testsite ./run python tests/fuzz_driver.py
Environment: VELMOR_FUZZ_CALLS (default 20000), VELMOR_FUZZ_SEED (default 1),
VELMOR_FUZZ_KNOWN=all also makes the calls that KNOWN_DEFECTS keeps out (or a comma-separated
list of its keys makes those of the named defects), VELMOR_FUZZ_VERBOSE=1
prints every call before it is made. The last line of output is "FUZZ <json summary>"; its
"calls_per_type" gives, per generated type, the calls made: all of them, and those made on bound
instances, on unbound ones and on the type object; "unmade_types" names the types never made
bound, with their rows of UNMADE."""
import array
import datetime
import decimal
import gc
import io
import json
import mmap
import os
import random
import sys
import threading
import time
import uuid

# ---------------------------------------------------------------------------------------------
# Bounded memory: a hostile size must end in MemoryError, never in a machine that swaps. The
# sanitizer runtime reserves far more address space than it uses, so there the allocator's own
# cap (set by the parent in ASAN_OPTIONS) does this instead.
UNDER_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")
if not UNDER_SANITIZER:
    import resource
    _LIMIT = 4 << 30
    resource.setrlimit(resource.RLIMIT_AS, (_LIMIT, _LIMIT))

import velmor_probe as ledger_probe  # noqa: E402
import velmor_protocol_probe_a as probe_a  # noqa: E402
import velmor_protocol_probe_b as probe_b  # noqa: E402

probe_a.start()
probe_b.start_host()

import velmor.polyra as polyra  # noqa: E402
import velmor.tivorn as tivorn  # noqa: E402
import velmor_cast_probe as cast_probe  # noqa: E402
import velmor_convert_probe as convert_probe  # noqa: E402
import fuzz_instances as instances  # noqa: E402

INTEROP = polyra._loomix._interop
HAS_BUFFER_PROTOCOL = sys.version_info >= (3, 12)  # a Python class can define __buffer__


class Ctx:
    """What hostile values reach while a call runs: the target (so that a value can mutate or
    call back into the object being operated on) and the findings of nested calls."""
    target = None
    depth = 0
    findings = []
    escaped_views = []


CTX = Ctx()


# Outcomes that look like findings but are the sound answer to a broken fixture: (type, text).
ACCEPTED = {
    # A collection fixture whose count is biased below zero breaks the managed contract (a
    # negative count comes with an error); the wrapper reports that as an internal error.
    ("SystemError", "the managed collection reported a count of -1"),
}


def judge(error, where):
    """The finding an exception makes, or None."""
    if type(error).__name__ == "WrongResult":
        return ("wrong result", where, str(error))
    if (type(error).__name__, str(error)) in ACCEPTED:
        return None
    if isinstance(error, SystemError):
        return ("SystemError", where, "%s: %s" % (type(error).__name__, error))
    if isinstance(error, (StopIteration, StopAsyncIteration, MemoryError, GeneratorExit)):
        return None  # these carry no message by design
    if not str(error):
        return ("no message", where, type(error).__name__)
    return None


def reenter(what):
    """A call back into the current target from inside a hostile value (one level deep)."""
    target = CTX.target
    if target is None or CTX.depth > 0:
        return
    CTX.depth += 1
    try:
        for name, args in REENTRY:
            fn = getattr(target, name, None)
            if fn is not None:
                try:
                    fn(*args)
                except Exception as error:  # noqa: BLE001 - only the kind of outcome matters
                    finding = judge(error, "re-entered %s.%s from %s" % (type(target).__name__, name, what))
                    if finding:
                        CTX.findings.append(finding)
                break
        else:
            # A generated object with nothing to empty is made again, under the call using it.
            if instances.generated_base(type(target)) is not None:
                instances.reinit(target, what)
    finally:
        CTX.depth -= 1


def note_finding(error, where):
    finding = judge(error, where)
    if finding:
        CTX.findings.append(finding)


# What a re-entrant value does to the target, the first that the target has.
REENTRY = [("clear", ()), ("close", ()), ("__len__", ()), ("read", (1,)), ("__iter__", ())]


def mutate_target(what):
    """Empties the current target or closes it, whichever it has."""
    reenter(what)


# ---------------------------------------------------------------------------------------------
# Hostile values. Each class raises with a message: an exception without one is ours.

class FuzzError(Exception):
    pass


def _raise(what):
    raise FuzzError("fuzz: %s raises" % what)


class IndexRaises:
    def __index__(self):
        _raise("__index__")


class IndexHuge:
    def __index__(self):
        return 1 << 70


class IndexMutates:
    def __index__(self):
        mutate_target("__index__")
        return 1


class IndexNotInt:
    def __index__(self):
        return "x"


class LenRaises:
    def __len__(self):
        _raise("__len__")

    def __iter__(self):
        return iter((1, 2))

    def __getitem__(self, i):
        if i >= 2:
            raise IndexError("fuzz: past the end")
        return i


class LenLies:
    """Claims a huge length and yields two items."""

    def __len__(self):
        return (1 << 31) - 1

    def __iter__(self):
        return iter((1, 2))

    def __getitem__(self, i):
        if i >= 2:
            raise IndexError("fuzz: past the end")
        return i


class LenNegative(LenLies):
    def __len__(self):
        return -1


class IterRaises:
    def __iter__(self):
        _raise("__iter__")


class IterNotIterator:
    def __iter__(self):
        return 5


def _raising_generator():
    yield 1
    _raise("generator")


class IterMutates:
    """Empties the target while it is being iterated."""

    def __iter__(self):
        yield 1
        mutate_target("__iter__")
        yield 2
        yield 3


class EqRaises:
    def __eq__(self, other):
        _raise("__eq__")

    __hash__ = object.__hash__


class EqMutates:
    def __eq__(self, other):
        mutate_target("__eq__")
        return False

    __hash__ = object.__hash__


class HashRaises:
    def __hash__(self):
        _raise("__hash__")


class ClassRaises:
    @property
    def __class__(self):
        _raise("__class__")


class ClassMutates:
    @property
    def __class__(self):
        mutate_target("__class__")
        return ClassMutates


class StrRaises:
    def __str__(self):
        raise TypeError("fuzz: __str__ raises")

    def __repr__(self):
        raise TypeError("fuzz: __repr__ raises")


class BoolRaises:
    def __bool__(self):
        _raise("__bool__")


class FloatRaises:
    def __float__(self):
        _raise("__float__")


class Reentrant:
    """Every protocol it has calls back into the target first."""

    def __index__(self):
        reenter("__index__")
        return 0

    def __len__(self):
        reenter("__len__")
        return 1

    def __iter__(self):
        reenter("__iter__")
        return iter((7,))

    def __eq__(self, other):
        reenter("__eq__")
        return True

    __hash__ = object.__hash__

    def __str__(self):
        reenter("__str__")
        return "reentrant"

    def __float__(self):
        reenter("__float__")
        return 1.0


class BufferRaises:
    def __buffer__(self, flags):
        _raise("__buffer__")


class BufferMutates:
    """Closes or empties the target when its buffer is asked for."""

    def __buffer__(self, flags):
        mutate_target("__buffer__")
        return memoryview(bytearray(64))


class BufferReinits:
    """Re-initialises the target over a one-byte buffer when its buffer is asked for."""

    def __buffer__(self, flags):
        target = CTX.target
        if target is not None:
            try:
                target.__init__(bytearray(1), "w")
            except Exception:  # noqa: BLE001 - only the stream's state matters here
                pass
        return memoryview(bytearray(64))


def shrinking_list(protocol, size=40, fill=1):
    """A list whose first item empties the list when its `protocol` ("__class__" or
    "__index__") runs; the other items are `fill`."""
    items = []

    def shrink(*_):
        del items[:]
        return 0

    if protocol == "__class__":
        namespace = {"__class__": property(lambda self: (shrink(), int)[1])}
    else:
        namespace = {"__index__": lambda self: shrink()}
    items.extend([type("Shrinker", (), namespace)()] + [fill] * (size - 1))
    return items


class ShapedDecimal:
    """What the decimal tuple reader takes: sign, digits, exponent attributes."""

    def __init__(self, sign, digits, exponent):
        self.sign, self.digits, self.exponent = sign, digits, exponent


class Forged:
    """A foreign class carrying the marks of a wrapper."""

    _vlmsc2p_handle = 0x5a000030
    _velmor_wrapper_layout = True
    _velmor_clr_host = True
    _velmor_clr_castable_obj = True

    @classmethod
    def _vlmsc2p_asserttp(cls):
        return True


# Python files behind a managed stream; each misbehaves in one way.
class File(io.RawIOBase):
    def __init__(self, data=b"line one\nline two\nthree\n"):
        self.data = bytearray(data)
        self.pos = 0

    def readable(self):
        return True

    def writable(self):
        return True

    def seekable(self):
        return True

    def readinto(self, b):
        view = memoryview(b).cast("B")
        n = min(view.nbytes, len(self.data) - self.pos)
        view[:n] = self.data[self.pos:self.pos + n]
        self.pos += n
        return n

    def write(self, b):
        b = bytes(b)
        self.data[self.pos:self.pos + len(b)] = b
        self.pos += len(b)
        return len(b)

    def seek(self, offset, whence=0):
        self.pos = max(0, [0, self.pos, len(self.data)][whence] + offset)
        return self.pos

    def tell(self):
        return self.pos


class SlicingFile(File):
    """Writes into the lent buffer as ordinary file code does."""

    def readinto(self, b):
        n = min(len(b), len(self.data) - self.pos)
        b[:n] = self.data[self.pos:self.pos + n]
        self.pos += n
        return n


class OverReportingFile(File):
    """Reports more bytes than it gave (one more, then 1000 more) on its first calls; a file
    that lied on every call would be an endless stream."""

    lies = 4

    def readinto(self, b):
        n = File.readinto(self, b)
        self.lies -= 1
        return n if self.lies < 0 else n + (1 if self.lies % 2 else 1000)


class NegativeFile(File):
    def readinto(self, b):
        return -5

    def write(self, b):
        return -5


class NoneFile(File):
    def readinto(self, b):
        return None

    def write(self, b):
        return None


class WrongTypeFile(File):
    def readinto(self, b):
        return "3"

    def write(self, b):
        return 2.5

    def tell(self):
        return "x"


class RaisingFile(File):
    def readinto(self, b):
        _raise("readinto")

    def write(self, b):
        _raise("write")

    def seek(self, offset, whence=0):
        _raise("seek")


class EscapingFile(File):
    """Keeps a view of every lent buffer and writes through the old ones on each later call."""

    def _scribble(self):
        for view in CTX.escaped_views:
            try:
                view[0:1] = b"Z"
            except Exception:  # noqa: BLE001 - a released view refusing is the sound outcome
                pass

    def readinto(self, b):
        self._scribble()
        try:
            CTX.escaped_views.append(memoryview(b))
        except TypeError:
            pass
        return File.readinto(self, b)

    def write(self, b):
        self._scribble()
        try:
            CTX.escaped_views.append(memoryview(b))
        except TypeError:
            pass
        return File.write(self, b)


class ReentrantFile(File):
    def readinto(self, b):
        reenter("file readinto")
        return File.readinto(self, b)

    def write(self, b):
        reenter("file write")
        return File.write(self, b)


FILES = [File, SlicingFile, OverReportingFile, NegativeFile, NoneFile, WrongTypeFile, RaisingFile,
         EscapingFile, ReentrantFile]

# Objects whose reference counts must be back at the end: they go into managed lists too.
WITNESSES = [object(), "fuzz witness %d" % os.getpid(), 1 << 200]


def _fresh_list(items=(1, 2, 3)):
    return probe_a.new_list(list(items))


def _cast_object(kind):
    cls = {"Demo.Circle": cast_probe.Circle, "Demo.Extent": cast_probe.Extent}[kind]
    return cast_probe.make(cls, kind, 3)


# name -> factory; a factory makes a fresh value for each use (no value is shared across calls
# except the witnesses).
HOSTILE = {
    "None": lambda: None,
    "0": lambda: 0,
    "1": lambda: 1,
    "-1": lambda: -1,
    "2": lambda: 2,
    "4097": lambda: 4097,
    "2**31-1": lambda: (1 << 31) - 1,
    "2**31": lambda: 1 << 31,
    "-2**31-1": lambda: -(1 << 31) - 1,
    "2**63": lambda: 1 << 63,
    "-2**63": lambda: -(1 << 63),
    "1<<333": lambda: 1 << 333,
    "True": lambda: True,
    "nan": lambda: float("nan"),
    "inf": lambda: float("inf"),
    "-inf": lambda: float("-inf"),
    "0.5": lambda: 0.5,
    "1j": lambda: 1j,
    "''": lambda: "",
    "'ab'": lambda: "ab",
    "'r'": lambda: "r",
    "'w'": lambda: "w",
    "lone surrogate": lambda: "\udc80",
    "b''": lambda: b"",
    "b'ab\\ncd'": lambda: b"ab\ncd",
    "bytearray(8)": lambda: bytearray(8),
    "memoryview(bytearray(8))": lambda: memoryview(bytearray(8)),
    "memoryview(b'xyz')": lambda: memoryview(b"xyz"),
    "strided memoryview": lambda: memoryview(bytearray(16))[::2],
    "released memoryview": lambda: _released_view(),
    "array('d')": lambda: array.array("d", [1.5, 2.5]),
    "[]": lambda: [],
    "[1, 2, 3]": lambda: [1, 2, 3],
    "['a', None]": lambda: ["a", None],
    "(1, 2)": lambda: (1, 2),
    "()": lambda: (),
    "(2**63,)": lambda: (1 << 63,),
    "(IndexRaises(),)": lambda: (IndexRaises(),),
    "(None,)": lambda: (None,),
    "range(3)": lambda: range(3),
    "{1: 2}": lambda: {1: 2},
    "{1, 2}": lambda: {1, 2},
    "iter([1, 2])": lambda: iter([1, 2]),
    "raising generator": lambda: _raising_generator(),
    "object()": lambda: object(),
    "int": lambda: int,
    "type": lambda: type,
    "slice(None)": lambda: slice(None),
    "slice(1, 2**63)": lambda: slice(1, 1 << 63),
    "slice(-2**63, None, -1)": lambda: slice(-(1 << 63), None, -1),
    "slice(None, None, 0)": lambda: slice(None, None, 0),
    "slice(None, None, -2)": lambda: slice(None, None, -2),
    "slice('a')": lambda: slice("a"),
    "slice(IndexMutates())": lambda: slice(IndexMutates(), None),
    "slice(IndexRaises())": lambda: slice(None, IndexRaises()),
    "Ellipsis": lambda: Ellipsis,
    "Decimal('1.5')": lambda: decimal.Decimal("1.5"),
    "Decimal('NaN')": lambda: decimal.Decimal("NaN"),
    "Decimal(2**100)": lambda: decimal.Decimal(1 << 100),
    "datetime": lambda: datetime.datetime(2020, 1, 2, 3, 4, 5),
    "aware datetime": lambda: datetime.datetime(2020, 1, 2, tzinfo=datetime.timezone(datetime.timedelta(hours=-3))),
    "date": lambda: datetime.date(1, 1, 1),
    "timedelta(max)": lambda: datetime.timedelta.max,
    "uuid": lambda: uuid.UUID(int=12345),
    "IndexRaises()": IndexRaises,
    "IndexHuge()": IndexHuge,
    "IndexMutates()": IndexMutates,
    "IndexNotInt()": IndexNotInt,
    "LenRaises()": LenRaises,
    "LenLies()": LenLies,
    "LenNegative()": LenNegative,
    "IterRaises()": IterRaises,
    "IterNotIterator()": IterNotIterator,
    "IterMutates()": IterMutates,
    "EqRaises()": EqRaises,
    "EqMutates()": EqMutates,
    "HashRaises()": HashRaises,
    "ClassRaises()": ClassRaises,
    "ClassMutates()": ClassMutates,
    "StrRaises()": StrRaises,
    "BoolRaises()": BoolRaises,
    "FloatRaises()": FloatRaises,
    "Reentrant()": Reentrant,
    "BufferRaises()": BufferRaises,
    "BufferMutates()": BufferMutates,
    "BufferReinits()": BufferReinits,
    "list shrunk by its item's __class__": lambda: shrinking_list("__class__"),
    "4 items shrunk by the first one's __class__": lambda: shrinking_list("__class__", 4),
    "list shrunk by its item's __index__": lambda: shrinking_list("__index__"),
    "[ClassMutates()] * 3": lambda: [ClassMutates() for _ in range(3)],
    "[EqMutates(), 1]": lambda: [EqMutates(), 1],
    "[Reentrant()] * 2": lambda: [Reentrant(), Reentrant()],
    "decimal shape, digits shrunk by __index__": lambda: ShapedDecimal(0, shrinking_list("__index__"), -2),
    "decimal shape, digits IndexRaises": lambda: ShapedDecimal(0, [1, IndexRaises()], 0),
    "decimal shape, exponent huge": lambda: ShapedDecimal(1, (1,), 1 << 70),
    "managed list": lambda: _fresh_list(),
    "managed list of [ClassMutates()]": lambda: probe_a.new_list([ClassMutates()]),
    "managed stream": lambda: probe_b.new_stream(b"abc"),
    "managed array": lambda: probe_b.new_array([1, 2]),
    "managed object": lambda: probe_a.new_object(),
    "cast-probe Circle": lambda: _cast_object("Demo.Circle"),
    "cast-probe Extent (value type)": lambda: _cast_object("Demo.Extent"),
    "unbound _IListWrapper": lambda: INTEROP._IListWrapper.__new__(INTEROP._IListWrapper),
    "_IListWrapper class": lambda: INTEROP._IListWrapper,
    "cast-probe Shape class": lambda: cast_probe.Shape,
    "enumeration member": lambda: make_enum_member(random.Random(5))[0],
    "enumeration class": lambda: ENUMERATIONS[0],
    "Forged()": Forged,
    "Forged class": lambda: Forged,
    "BytesAsStream": lambda: tivorn.BytesAsStream(bytearray(b"abc"), "w"),
    "io.BytesIO": lambda: io.BytesIO(b"ab\ncd"),
    "RaisingFile()": RaisingFile,
    "witness object": lambda: WITNESSES[0],
    "witness str": lambda: WITNESSES[1],
    "witness int": lambda: WITNESSES[2],
}


class DelMutates:
    """Empties, closes or re-initialises whatever target is current when it is dropped."""

    def __del__(self):
        mutate_target("__del__")


class Rotation:
    """A deterministic choice for values made without a generator: the run's order of calls is
    fixed by the seed, so the n-th value made is the same on every replay."""
    count = 0

    @classmethod
    def pick(cls, items):
        cls.count += 1
        return items[cls.count % len(items)]


def _made_instance():
    cls = Rotation.pick(instances.ALL_TYPES)
    return instances.made(cls, random.Random(Rotation.count), 1)


def _implementation():
    impl = Rotation.pick([impl for impls in instances.IMPLEMENTATIONS.values() for impl in impls])
    return impl()


# Objects of the generated types, as arguments anywhere.
HOSTILE.update({
    "a made instance of a generated type": _made_instance,
    "[a made instance, None]": lambda: [_made_instance(), None],
    "an unbound instance of a generated type": lambda: (lambda cls: cls.__new__(cls))(
        Rotation.pick(instances.ALL_TYPES)),
    "a generated type": lambda: Rotation.pick(instances.ALL_TYPES),
    "a Python implementation of an interface": _implementation,
    "DelMutates()": DelMutates,
    "[DelMutates()] * 2": lambda: [DelMutates(), DelMutates()],
})
HOSTILE_NAMES = sorted(HOSTILE)
instances.HOOKS.hostile, instances.HOOKS.hostile_names = HOSTILE, HOSTILE_NAMES
instances.HOOKS.reenter, instances.HOOKS.finding = reenter, note_finding


def _released_view():
    view = memoryview(bytearray(4))
    view.release()
    return view


# ---------------------------------------------------------------------------------------------
# Targets: name -> (maker(rng) -> (object, recipe)). Items stay small so that copies are cheap.

ITEM_SETS = [[], [1, 2, 3], ["a", None, 2.5, True], list(range(9)), [3, 1, 2, 1]]
DATA = [b"", b"abc", b"ab\ncd\nef", b"x" * 3000 + b"\n" + b"y"]


def _items(rng):
    return list(rng.choice(ITEM_SETS))


def _enumerator(rng, items):
    kind = rng.randrange(5)
    return [(lambda: iter(items), "iter(items)"), (lambda: list(items), "items (a list, not an iterator)"),
            (lambda: (x for x in items), "generator"), (lambda: _raising_generator(), "raising generator"),
            (lambda: IterMutates().__iter__(), "target-mutating generator")][kind]


def make_py_enum_list(rng):
    items = _items(rng)
    make, recipe = _enumerator(rng, items)
    return probe_a.new_py_enum_list(items, make()), "new_py_enum_list(%r, %s)" % (items, recipe)


def make_file_stream(rng):
    cls = rng.choice(FILES)
    data = rng.choice(DATA)
    return probe_b.stream_over(cls(data)), "stream_over(%s(%r))" % (cls.__name__, data[:20])


BYTES_SOURCES = {
    "b'ab\\ncd\\nef'": lambda: b"ab\ncd\nef", "bytearray(b'0123456789')": lambda: bytearray(b"0123456789"),
    "memoryview(bytearray(b'xyz'))": lambda: memoryview(bytearray(b"xyz")), "b''": lambda: b"",
}


def make_bytes_as_stream(rng):
    source = rng.choice(sorted(BYTES_SOURCES))
    mode = rng.choice(["r", "w", "rw", None])
    args = (BYTES_SOURCES[source](),) if mode is None else (BYTES_SOURCES[source](), mode)
    return tivorn.BytesAsStream(*args), "BytesAsStream(%s%s)" % (source, "" if mode is None else ", %r" % mode)


def _simple(make, recipe_of):
    def maker(rng):
        arg = recipe_of(rng)
        return make(arg), "%s(%r)" % (make.__name__, arg)
    return maker


def make_unbound(rng):
    cls = rng.choice([getattr(INTEROP, n) for n in sorted(vars(INTEROP)) if n.startswith("_I") or n.endswith("Wrapper")]
                     + [tivorn.BytesAsStream])
    return cls.__new__(cls), "%s.__new__(%s)" % (cls.__name__, cls.__name__)


class ModuleSurface:
    """A module (or class) as a target: its operations are its public callables."""

    def __init__(self, name, callables):
        self.name = name
        self.callables = callables

    def __repr__(self):
        return self.name


def _module_callables(root, seen=None):
    """Every callable reachable from a module by attribute, classes' own callables included."""
    seen = set() if seen is None else seen
    found = {}
    for name in sorted(dir(root)):
        if name.startswith("__"):
            continue
        value = getattr(root, name)
        if id(value) in seen:
            continue
        seen.add(id(value))
        qualified = "%s.%s" % (getattr(root, "__name__", type(root).__name__), name)
        if type(value).__name__ == "module":
            found.update(_module_callables(value, seen))
        elif isinstance(value, type):
            found[qualified] = value
            for attr in sorted(vars(value)):
                if attr.startswith("__"):
                    continue
                try:
                    member = getattr(value, attr)
                except Exception:  # a class constant whose managed getter refuses is no callable
                    continue
                if not callable(member):
                    continue
                found["%s.%s" % (qualified, attr)] = member
        elif callable(value):
            found[qualified] = value
    return found


SURFACES = {
    "tivorn": ModuleSurface("velmor.tivorn", _module_callables(tivorn)),
    "polyra": ModuleSurface("velmor.polyra", _module_callables(polyra)),
    "cast probe wrapper classes": ModuleSurface("velmor_cast_probe", _module_callables(cast_probe)),
}

# The converters the generated code calls, through the convert probe (value first, then a mode).
CONVERTERS = {
    "conv_bool": [()], "read_bool": [()], "check_long": [()], "read_vers_long": [()],
    "conv_double": [()], "conv_float": [()], "read_double": [()], "conv_char": [()],
    "strorpath_view": [()], "dt_to_offset": [()], "tuple_to_version": [()],
    "conv_int": "width", "string_view": [("conv",), ("value",), ("read",)],
    "bytes_view": [("conv",), ("read",)], "dt_to_ticks": [()], "td_to_ticks": [()],
    "read_datetime": [("datetime",), ("date",), ("time",)],
    "dec_to_words": [("conv",), ("read",), ("tuple",)], "uuid_to_guid": [("conv",), ("value",), ("read",)],
    "to_ssize_t": [(), ("obj",), ("optional",)], "parbyref_int32": [()],
}

# Converter entries whose callers have tested the value's type: the hostile values they may get.
KNOWN_TYPE_ENTRIES = {
    ("string_view", ("value",)): ["''", "'ab'", "'r'", "'w'", "lone surrogate", "witness str"],
    # The optional-size reader takes a method's argument tuple.
    ("to_ssize_t", ("optional",)): ["()", "(1, 2)", "(2**63,)", "(IndexRaises(),)", "(None,)"],
}

ENUMERATIONS = sorted((c for c in SURFACES["polyra"].callables.values()
                       if isinstance(c, type) and getattr(c, "__members__", None)), key=lambda c: c.__qualname__)


def make_enum_member(rng):
    cls = rng.choice(ENUMERATIONS)
    name = rng.choice(sorted(cls.__members__))
    return cls.__members__[name], "%s.%s" % (cls.__qualname__, name)


# The profiles as a first program makes them: every constructible profile and shape type, each
# dimension given a value; a mirrored profile of one of them; a text in a font.
PRO = polyra.profiles
PROFILE_TYPES = sorted(n for n in vars(PRO) if n.endswith("Shape")) + ["ArbitraryProfile", "CenterLineProfile", "Text"]


def make_profile(rng):
    name = rng.choice(PROFILE_TYPES + ["MirroredProfile"])
    if name == "MirroredProfile":
        base, recipe = make_profile(rng)
        return PRO.MirroredProfile(base), "MirroredProfile(%s)" % recipe
    if name == "CenterLineProfile":
        return PRO.CenterLineProfile(None, 0.5), "CenterLineProfile(None, 0.5)"
    made = getattr(PRO, name)()
    if name == "Text":
        made.content, made.font, made.font_size = "fuzz", PRO.FontFile.parse(instances.FONT_BYTES), 12.0
    for prop in sorted(n for n in dir(type(made)) if isinstance(getattr(type(made), n), type(PRO.CircleShape.radius))):
        value = getattr(made, prop)
        if type(value) is float:
            setattr(made, prop, rng.choice([0.0, 0.5, 2.0, -1.0, 1e300]))
    return made, "%s() with its dimensions set" % name


# The primitives and solids as a first program makes them: every constructible primitive with
# its sizes and segment counts set, and the solids with a profile as their shape.
SOLID_MODULE = polyra.entities
PRIMITIVE_TYPES = ["Box", "Cylinder", "Dish", "Plane", "Pyramid", "Sphere", "Torus", "RectangularTorus"]
SOLID_TYPES = ["LinearExtrusion", "RevolvedAreaSolid", "SweptAreaSolid"]


def make_primitive(rng):
    name = rng.choice(PRIMITIVE_TYPES)
    made = getattr(SOLID_MODULE, name)()
    for prop in sorted(n for n in dir(type(made)) if isinstance(getattr(type(made), n), type(PRO.CircleShape.radius))):
        value = getattr(made, prop)
        if type(value) is float:
            setattr(made, prop, rng.choice([0.0, 0.5, 2.0, -1.0, 1e300]))
        elif type(value) is int:
            setattr(made, prop, rng.choice([1, 3, 8]))
    return made, "%s() with its sizes set" % name


def make_solid(rng):
    name = rng.choice(SOLID_TYPES)
    shape, recipe = make_profile(rng)
    if name == "LinearExtrusion" and rng.random() < 0.5:
        return SOLID_MODULE.LinearExtrusion(shape, 2.0), "LinearExtrusion(%s, 2.0)" % recipe
    made = getattr(SOLID_MODULE, name)()
    made.shape = shape
    return made, "%s() shaped by %s" % (name, recipe)
# The mesh types as a first program makes them: a mesh of a few points and polygons (with some
# vertex elements), each vertex element kind with data, a triangle mesh of a mesh, a point cloud,
# texture data and a mapping of it, a polygon builder, boolean operands and operators, and Python
# implementations of the mesh interfaces.
ENT = polyra.entities
MESH_SHAPES = [[], [[0, 1, 2]], [[0, 1, 2, 3]], [[0, 1, 2], [0, 2, 3]]]
MESH_ELEMENTS = {
    "NORMAL": (ENT.VertexElementNormal, lambda: [polyra.utilities.FVector4(0.0, 0.0, 1.0, 0.0)] * 4),
    "VERTEX_COLOR": (ENT.VertexElementVertexColor, lambda: [polyra.utilities.FVector4(1.0, 1.0, 1.0, 1.0)] * 4),
    "SMOOTHING_GROUP": (ENT.VertexElementSmoothingGroup, lambda: [1, 2, 3, 4]),
    "WEIGHT": (ENT.VertexElementWeight, lambda: [0.5] * 4),
}


def make_mesh(rng):
    faces = rng.choice(MESH_SHAPES)
    mesh = ENT.Mesh("fuzz")
    mesh.control_points.extend(polyra.utilities.Vector4(float(x), float(y), 0.0, 1.0)
                               for x, y in ((0, 0), (1, 0), (1, 1), (0, 1)))
    for face in faces:
        mesh.create_polygon(face)
    kinds = rng.sample(sorted(MESH_ELEMENTS), rng.randrange(3))
    for kind in kinds:
        cls, data = MESH_ELEMENTS[kind]
        element = cls._cast_to(mesh.create_element(ENT.VertexElementType[kind])).value
        element.set_data(data())  # one item a control point
    return mesh, "Mesh with polygons %r and elements %r" % (faces, kinds)


ELEMENT_DATA = {
    "FVector": lambda: [polyra.utilities.FVector4(1.0, 0.0, 0.0, 0.0)] * 4, "Doubles": lambda: [0.5, 1.0],
    "Bools": lambda: [True, False], "Ints": lambda: [1, 2, 3],
}


def make_vertex_element(rng):
    kind = rng.choice(sorted(n for n in vars(ENT) if n.startswith("VertexElement") and n != "VertexElementType"
                             and isinstance(getattr(ENT, n), type) and "Template" not in n and n != "VertexElement"
                             and n != "VertexElementFVector"))
    element = getattr(ENT, kind)()
    for base, data in ELEMENT_DATA.items():
        if any(base in b.__name__ for b in type(element).__mro__):
            element.set_data(data())
    return element, "%s() with data" % kind


def make_tri_mesh(rng):
    mesh, recipe = make_mesh(rng)
    return ENT.TriMesh.from_mesh(mesh, rng.random() < 0.5), "TriMesh.from_mesh(%s)" % recipe


def make_texture(rng):
    fmt = rng.choice(["L8", "R8G8B8A8", "B8G8R8"])
    texture = polyra.render.TextureData(3, 2, polyra.render.PixelFormat[fmt])
    return texture, "TextureData(3, 2, %s)" % fmt


def make_pixel_mapping(rng):
    texture, recipe = make_texture(rng)
    return texture.map_pixels(polyra.render.PixelMapMode.READ_ONLY), "%s.map_pixels(READ_ONLY)" % recipe


def make_polygon_builder(rng):
    mesh, recipe = make_mesh(rng)
    builder = ENT.PolygonBuilder(mesh)
    if rng.random() < 0.5:
        builder.begin()
    return builder, "PolygonBuilder(%s)" % recipe


def make_boolean(rng):
    a, _ = make_mesh(rng)
    if rng.random() < 0.5:
        return ENT.BooleanOperand.of(a), "BooleanOperand.of(mesh)"
    return ENT.BooleanOperator(ENT.BooleanOperation.SUB, a, polyra.Node()), "BooleanOperator(SUB, mesh, node)"


class FuzzIndexed(ENT.IIndexedVertexElement):
    def __init__(self, value):
        self.value = value

    @property
    def indices(self):
        return self.value


class FuzzConvertible(ENT.IMeshConvertible):
    def __init__(self, value):
        self.value = value

    def to_mesh(self):
        return self.value


def make_mesh_implementation(rng):
    value = rng.choice([None, [1, 2], (3,), 5, "ab"])
    if rng.random() < 0.5:
        return FuzzIndexed(value), "FuzzIndexed(%r)" % (value,)
    return FuzzConvertible(value), "FuzzConvertible(%r)" % (value,)


TARGETS = {
    "profile": make_profile,
    "primitive": make_primitive,
    "solid": make_solid,
    "font": lambda rng: (PRO.FontFile.parse(instances.FONT_BYTES), "FontFile.parse(%r)" % instances.FONT_BYTES),
    "mesh": make_mesh,
    "vertex element": make_vertex_element,
    "triangle mesh": make_tri_mesh,
    "point cloud": lambda rng: (lambda mesh: (ENT.PointCloud.from_geometry(mesh[0]), "PointCloud.from_geometry(%s)"
                                              % mesh[1]))(make_mesh(rng)),
    "texture data": make_texture,
    "pixel mapping": make_pixel_mapping,
    "polygon builder": make_polygon_builder,
    "boolean operand or operator": make_boolean,
    "mesh interface implementation": make_mesh_implementation,
    "list": _simple(probe_a.new_list, _items),
    "collection": lambda rng: (lambda items, bias: (probe_a.new_collection(items, bias),
                                                    "new_collection(%r, %d)" % (items, bias)))(
        _items(rng), rng.choice([0, 0, 1, -1, 5])),
    "list with a Python enumerator": make_py_enum_list,
    "list from a Python iterator": lambda rng: (lambda items: (probe_a.list_from_iterator(iter(items)),
                                                               "list_from_iterator(iter(%r))" % items))(_items(rng)),
    "iterable": lambda rng: (probe_a.new_list([1, 2], probe_a.IterableWrapper), "new_list([1, 2], IterableWrapper)"),
    "iterator": lambda rng: (lambda items: (iter(probe_a.new_list(items)), "iter(new_list(%r))" % items))(_items(rng)),
    "disposable": lambda rng: (probe_a.new_object(probe_a.IDisposableWrapper), "new_object(IDisposableWrapper)"),
    "probe object": lambda rng: (probe_a.new_object(), "new_object()"),
    "array": _simple(probe_b.new_array, _items),
    "int32 array": _simple(probe_b.new_int32_array, lambda rng: [1, 2, 3]),
    "array list": _simple(probe_b.new_arraylist, _items),
    "collection base": _simple(probe_b.new_colbase, _items),
    "read-only collection base": _simple(probe_b.new_rocolbase, _items),
    "memory stream": lambda rng: (lambda data, flags: (probe_b.new_stream(data, flags),
                                                       "new_stream(%r, %d)" % (data[:20], flags)))(
        rng.choice(DATA), rng.choice([0, 1, 2, 3, 4])),
    "stream over a Python file": make_file_stream,
    "BytesAsStream": make_bytes_as_stream,
    "unbound wrapper": make_unbound,
    "cast-probe object": lambda rng: (lambda kind: (_cast_object(kind), "make(%s)" % kind))(
        rng.choice(["Demo.Circle", "Demo.Extent"])),
    "version": lambda rng: (polyra.VERSION, "polyra.VERSION"),
    "tivorn": lambda rng: (SURFACES["tivorn"], "velmor.tivorn"),
    "polyra": lambda rng: (SURFACES["polyra"], "velmor.polyra"),
    "cast probe wrapper classes": lambda rng: (SURFACES["cast probe wrapper classes"], "velmor_cast_probe"),
    "converters": lambda rng: (convert_probe, "velmor_convert_probe"),
    "oracle checks": lambda rng: (ORACLES, "oracle checks"),
    "enumeration member": make_enum_member,
}


def _generated(cls):
    """An instance of a generated type by one of its recipes; one target in ten of the family is
    the type itself and one in ten an unbound instance, in turn, so that both are reached at every
    type however many recipes compete with its one recipe of an unbound instance."""
    made = [0]

    def maker(rng):
        made[0] += 1
        if made[0] % 10 == 1:
            return cls, "the type " + cls.__qualname__
        if made[0] % 10 == 3:
            return instances.make_unbound(cls)
        return instances.make_target(cls, rng)
    return maker


# One family per generated type: every class, value type, interface and generic wrapper type.
GENERATED_FAMILIES = {"generated " + instances.qualified(cls): _generated(cls) for cls in instances.ALL_TYPES}
TARGETS.update(GENERATED_FAMILIES)
TARGET_NAMES = sorted(TARGETS)
# How often each family is picked (the others weigh 1). The generated types together take about
# three calls in five.
WEIGHTS = {"list": 4, "collection": 2, "list with a Python enumerator": 2, "array": 2, "array list": 2,
           "collection base": 2, "memory stream": 3, "stream over a Python file": 4, "BytesAsStream": 4,
           "tivorn": 3, "converters": 3, "unbound wrapper": 2}
WEIGHTS.update({name: 0.4 for name in GENERATED_FAMILIES})


# ---------------------------------------------------------------------------------------------
# Operations: (name, arity, slot the type must have or None, function(target, *args)).

def _setitem(t, k, v):
    t[k] = v


def _delitem(t, k):
    del t[k]


def _iadd(t, v):
    t += v
    return t


def _imul(t, v):
    t *= v
    return t


def _with(t, error):
    with t:
        if isinstance(error, BaseException):
            raise error


def _drain(t, n):
    it = iter(t)
    return [next(it, None) for _ in range(n)]


def _threaded_readline(t):
    """Four threads reading lines of one stream; each line must come out exactly once."""
    lines = []

    def reader():
        for _ in range(50):
            try:
                line = t.readline()
            except Exception as error:  # noqa: BLE001 - judged below
                finding = judge(error, "threaded readline")
                if finding:
                    CTX.findings.append(finding)
                return
            if not line:
                return
            lines.append(line)

    threads = [threading.Thread(target=reader) for _ in range(4)]
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)  # switch threads inside the calls, not only between them
    try:
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    finally:
        sys.setswitchinterval(interval)
    return lines


class WrongResult(Exception):
    """An oracle check's mismatch: a result that a sound implementation cannot give."""


def _expect(got, want, what):
    if got != want:
        raise WrongResult("%s: got %r, expected %r" % (what, got, want))


def _check_python_list_enumerator():
    items = [1, "a", None]
    _expect(list(probe_a.new_py_enum_list(items, list(items))), items, "iterating over a Python list enumerator")


def _check_slicing_file():
    data = b"0123456789" * 30
    _expect(probe_b.stream_over(SlicingFile(data)).read(), data, "reading through a file that slices its buffer")


def _check_threaded_readline():
    data = b"".join(b"line %03d\n" % i for i in range(120))
    lines = _threaded_readline(probe_b.stream_over(File(data)))
    _expect(sorted(lines), data.splitlines(True), "lines read by four threads")


def _oracle(check):
    """A check whose every exception is a wrong result: a sound implementation raises none."""
    def run():
        try:
            check()
        except WrongResult:
            raise
        except Exception as error:  # noqa: BLE001 - any exception is the finding
            raise WrongResult("raised %s: %s" % (type(error).__name__, error))
    return run


# Checks with a known right answer, as the operations of the "oracle checks" target.
ORACLES = {
    "iterate a list over a Python list enumerator": _check_python_list_enumerator,
    "read a stream over a file that slices its buffer": _check_slicing_file,
    "readline from four threads": _check_threaded_readline,
}


SLOT_OPS = [
    ("[k]", 1, "__getitem__", lambda t, k: t[k]),
    ("[k] = v", 2, "__setitem__", _setitem),
    ("del [k]", 1, "__delitem__", _delitem),
    ("[a:b:c]", 3, "__getitem__", lambda t, a, b, c: t[a:b:c]),
    ("[a:b] = v", 3, "__setitem__", lambda t, a, b, v: _setitem(t, slice(a, b), v)),
    ("[::c] = v", 2, "__setitem__", lambda t, c, v: _setitem(t, slice(None, None, c), v)),
    ("[:] = v", 1, "__setitem__", lambda t, v: _setitem(t, slice(None), v)),
    ("del [a:b:c]", 3, "__delitem__", lambda t, a, b, c: _delitem(t, slice(a, b, c))),
    ("len", 0, "__len__", len),
    ("list(iter)", 0, "__iter__", lambda t: list(t)),
    ("next x3", 0, "__iter__", lambda t: _drain(t, 3)),
    ("next", 0, "__next__", next),
    ("v in", 1, "__contains__", lambda t, v: v in t),
    ("+ v", 1, "__add__", lambda t, v: t + v),
    ("v +", 1, "__add__", lambda t, v: v + t),
    ("+= v", 1, "__add__", _iadd),
    ("* v", 1, "__mul__", lambda t, v: t * v),
    ("v *", 1, "__mul__", lambda t, v: v * t),
    ("*= v", 1, "__mul__", _imul),
    ("== v", 1, None, lambda t, v: t == v),
    ("!= v", 1, None, lambda t, v: t != v),
    ("< v", 1, None, lambda t, v: t < v),
    (">= v", 1, None, lambda t, v: t >= v),
    ("hash", 0, None, hash),
    ("repr", 0, None, repr),
    ("str", 0, None, str),
    ("bool", 0, None, bool),
    ("with", 1, "__enter__", _with),
    ("__exit__(a, b, c)", 3, "__exit__", lambda t, a, b, c: t.__exit__(a, b, c)),
    ("__init__(a)", 1, "__init__", lambda t, a: t.__init__(a)),
    ("__init__(a, b)", 2, "__init__", lambda t, a, b: t.__init__(a, b)),
    ("threaded readline", 0, "readline", _threaded_readline),
]

# Operations that are data for later families: a name made of the target family and the
# operation is looked up here before the generic choice.
EXTRA_OPS = {}


class Call:
    """One call: what it runs on, what it runs, with which values; printable for reproduction."""

    __slots__ = ("index", "family", "slot", "recipe", "op", "arg_names", "target", "type", "run")

    def describe(self):
        return "#%d %s[%d] <%s> %s (%s)" % (self.index, self.family, self.slot, self.recipe, self.op,
                                            ", ".join(self.arg_names))


def ops_of(target):
    """The operation names a target has: its public methods, then the slots its type fills."""
    if isinstance(target, ModuleSurface):
        return [("call " + name, None) for name in sorted(target.callables)]
    if target is convert_probe:
        return [("convert " + name, None) for name in sorted(CONVERTERS)]
    if target is ORACLES:
        return [("check " + name, None) for name in sorted(ORACLES)]
    cls = type(target)
    slots = [(op[0], op) for op in SLOT_OPS if op[2] is None or getattr(cls, op[2], None) is not None]
    if isinstance(target, type) and target in instances.MAKERS:
        return [(name, ("builder", build)) for name, build in instances.class_operations(target)]
    if instances.generated_base(cls) is not None:
        return [(name, ("builder", build)) for name, build in instances.operations(cls)] + slots
    names = [("method " + n, None) for n in sorted(dir(cls)) if not n.startswith("__")
             and callable(getattr(cls, n, None))]
    return names + slots


def pick_args(rng, n):
    names = [rng.choice(HOSTILE_NAMES) for _ in range(n)]
    return names


class Driver:
    crash_at = -1

    def __init__(self, seed, calls, run_known, verbose, last_path):
        self.rng = random.Random(seed)
        self.seed = seed
        self.calls = calls
        self.run_known = run_known
        self.verbose = verbose
        self.pool = {}
        self.stats = {"calls": 0, "raised": 0, "skipped_known": {}, "target_failures": 0, "pool_renewals": 0,
                      "calls_per_type": {}, "slow_calls": []}
        self.findings = []
        self.unraisable = []
        # (generated type, on the type object) -> {operation offered: whether a call made it}
        self.ops_offered = {}
        self.last = None
        if last_path:
            fd = os.open(last_path, os.O_RDWR | os.O_CREAT | os.O_TRUNC, 0o644)
            os.ftruncate(fd, 4096)
            self.last = mmap.mmap(fd, 4096)
            os.close(fd)

    def note(self, text):
        if self.last is not None:
            data = text.encode("utf-8", "backslashreplace")[:4095] + b"\0"
            self.last[:len(data)] = data
        if self.verbose:
            sys.stdout.write(text + "\n")
            sys.stdout.flush()

    def target_for(self, family, slot):
        key = (family, slot)
        entry = self.pool.get(key)
        if entry is None or self.rng.random() < 0.08:
            seed = self.rng.getrandbits(32)
            if entry is not None:
                retire(*entry)
                self.stats["pool_renewals"] += 1
            self.note("making %s[%d] from seed %d" % (family, slot, seed))
            try:
                entry = TARGETS[family](random.Random(seed))
                if len(entry) == 2:
                    entry += ([],)  # the instances the target was made from, if any
            except Exception as error:  # noqa: BLE001 - a maker failing is judged too
                self.stats["target_failures"] += 1
                finding = judge(error, "making %s" % family)
                if finding:
                    self.findings.append(finding)
                self.pool.pop(key, None)
                return None
            self.pool[key] = entry
        return entry

    def step(self, index):
        CTX.findings = []
        try:
            self.call(index)
        finally:
            # What nested code met (making a target or the arguments, the call's callbacks).
            for kind, where, text in CTX.findings:
                self.findings.append((kind, where if where.startswith("#") else "#%d: %s" % (index, where), text))
            CTX.findings = []

    def call(self, index):
        rng = self.rng
        family = rng.choices(TARGET_NAMES, [WEIGHTS.get(n, 1) for n in TARGET_NAMES])[0]
        slot = rng.randrange(2)
        entry = self.target_for(family, slot)
        # The rest of the choices come from a per-call generator, so that a target that could
        # not be made leaves the main sequence as it would have been.
        call_rng = random.Random(rng.getrandbits(64))
        if entry is None:
            return
        target, recipe, companions = entry
        if companions and call_rng.random() < 0.25:
            # Now and then the call goes to an instance the target was made from (the owner of
            # a live list, ...), so that what one does is seen through the other.
            target = call_rng.choice(companions)
            recipe += " -> its %s" % type(target).__qualname__
        ops = ops_of(target)
        op_name, op = call_rng.choice(ops)
        offered = None
        if not isinstance(target, ModuleSurface) and target is not convert_probe and target is not ORACLES:
            base = instances.generated_base(target if isinstance(target, type) else type(target))
            if base is not None:
                offered = self.ops_offered.setdefault((instances.qualified(base), isinstance(target, type)), {})
                for name, _ in ops:
                    offered.setdefault(name, False)
        instances.CURRENT.target, instances.CURRENT.companions = target, [entry[0]] + companions
        call = Call()
        call.index, call.family, call.slot, call.recipe, call.op = index, family, slot, recipe, op_name
        call.target = target
        factories = None
        if op is None and op_name.startswith("method "):
            method = getattr(target, op_name[7:])
            arg_names = pick_args(call_rng, call_rng.choice([0, 1, 1, 2, 3]))
            run = lambda *args: method(*args)  # noqa: E731
        elif op is None:
            run, arg_names, factories = self.callable_op(call_rng, target, op_name)
        elif op[0] == "builder":
            run, arg_names, factories = op[1](call_rng, target)
        else:
            arg_names = pick_args(call_rng, op[1])
            fn = op[3]
            run = lambda *args: fn(target, *args)  # noqa: E731
        if factories is None:
            factories = [HOSTILE[name] for name in arg_names]
        call.arg_names = arg_names
        call.type = instances.generated_base(target if isinstance(target, type) else type(target))
        known = [key for key in known_defects(call) if key not in self.run_known and "all" not in self.run_known]
        if known:
            self.stats["skipped_known"][known[0]] = self.stats["skipped_known"].get(known[0], 0) + 1
            return
        description = call.describe()
        self.note(description)
        if 0 <= self.crash_at <= index:
            os.abort()
        try:
            args = [make() for make in factories]
        except Exception as error:  # noqa: BLE001 - making a value may itself reach our code
            finding = judge(error, description + " [making the arguments]")
            if finding:
                self.findings.append(finding)
            return
        self.stats["calls"] += 1
        if offered is not None:
            offered[op_name] = True
        nested = len(CTX.findings)
        if call.type is not None:
            # [all, on bound instances, on unbound instances, on the type object]
            counts = self.stats["calls_per_type"].setdefault(instances.qualified(call.type), [0, 0, 0, 0])
            counts[0] += 1
            counts[3 if isinstance(target, type) else 2 if recipe in instances.UNBOUND_LABELS else 1] += 1
        CTX.target = target
        started = time.monotonic()
        try:
            result = run(*args)
            del result
        except RecursionError:
            self.stats["raised"] += 1
        except Exception as error:  # noqa: BLE001 - the outcome is judged, whatever it is
            self.stats["raised"] += 1
            finding = judge(error, description)
            if finding:
                self.findings.append(finding)
        finally:
            CTX.target = None
            instances.CURRENT.target, instances.CURRENT.companions = None, []
            spent = time.monotonic() - started
            if spent > 1.0 and len(self.stats["slow_calls"]) < 20:
                self.stats["slow_calls"].append("%.1f s: %s" % (spent, description))
        for at, finding in enumerate(CTX.findings[nested:], nested):
            CTX.findings[at] = (finding[0], description + ": " + finding[1], finding[2])
        del args
        self.bound_size(family, slot, target)

    def bound_size(self, family, slot, target):
        """Drops a target that grew past a few thousand items, so that copies stay cheap."""
        if not hasattr(type(target), "__len__"):
            return
        try:
            size = len(target)
        except Exception:  # noqa: BLE001 - a target without a length, or a broken one
            return
        if size > 5000:
            retire(*self.pool.pop((family, slot), (target, None, [])))

    def callable_op(self, rng, target, op_name):
        """A module-level or converter call: the callable, the labels of its arguments and
        the makers of the hostile ones."""
        if target is ORACLES:
            return _oracle(ORACLES[op_name.split(" ", 1)[1]]), [], []
        if target is convert_probe:
            name = op_name.split(" ", 1)[1]
            fn = getattr(convert_probe, name)
            modes = CONVERTERS[name]
            arg_names = pick_args(rng, 1)
            factories = [HOSTILE[n] for n in arg_names]
            if modes == "width":
                width = rng.choice(["8", "16", "32", "64", "u8", "u16", "u32", "u64"])
                bits = int(width.lstrip("u")) if not width.startswith("u") else -int(width[1:])
                return (lambda v: fn(bits, v)), ["width %s" % width] + arg_names, factories
            mode = rng.choice(modes)
            if (name, mode) in KNOWN_TYPE_ENTRIES:
                # An entry for a value already known to be of its type is given one.
                arg_names = [rng.choice(KNOWN_TYPE_ENTRIES[name, mode])]
                factories = [HOSTILE[n] for n in arg_names]
            return (lambda v: fn(v, *mode)), arg_names + ["mode %r" % (mode,)], factories
        fn = target.callables[op_name.split(" ", 1)[1]]
        arg_names = pick_args(rng, rng.choice([0, 1, 2, 2, 2, 3]))
        return (lambda *args: fn(*args)), arg_names, [HOSTILE[n] for n in arg_names]

    def run(self):
        # Which types no recipe makes bound, found by trying them first (what they meet is judged).
        unmade = instances.unmade()
        self.findings.extend(CTX.findings)
        CTX.findings = []
        gc.collect()
        ledger_start = ledger_probe.ledger()
        refs_start = [sys.getrefcount(w) for w in WITNESSES]
        previous_hook = getattr(sys, "unraisablehook", None)
        if previous_hook is not None:
            sys.unraisablehook = self.on_unraisable
        try:
            for index in range(self.calls):
                self.step(index)
        finally:
            self.note("teardown")
            instances.CURRENT.target, instances.CURRENT.companions = None, []
            while self.pool:
                retire(*self.pool.popitem()[1])
            del CTX.escaped_views[:]
            CTX.findings = []
            for _ in range(3):
                gc.collect()
            if previous_hook is not None:
                sys.unraisablehook = previous_hook
        ledger_end = ledger_probe.ledger()
        refs_end = [sys.getrefcount(w) for w in WITNESSES]
        return {
            "seed": self.seed, "budget": self.calls, "stats": self.stats,
            "generated_types": [instances.qualified(cls) for cls in instances.ALL_TYPES],
            "unmade_types": {"unlisted": sorted(set(unmade) - set(instances.UNMADE)),
                             "listed_but_made": sorted(set(instances.UNMADE) - set(unmade)),
                             "reasons": {name: instances.UNMADE.get(name, "no row") for name in unmade}},
            "operations": self.operation_coverage(),
            "findings": [[kind, where, text[:300]] for kind, where, text in self.findings], "unraisable": self.unraisable[:20],
            "ledger": {"start": ledger_start, "end": ledger_end},
            "witness_refs": {"start": refs_start, "end": refs_end},
        }

    def operation_coverage(self):
        """How many of the operations the targets of generated types offered a call made, and
        the ones none made ("type: operation", "type.class: ..." for those of the type object)."""
        never = sorted("%s%s: %s" % (name, ".class" if on_type else "", op)
                       for (name, on_type), offered in self.ops_offered.items()
                       for op, done in offered.items() if done is not True)
        return {"offered": sum(len(offered) for offered in self.ops_offered.values()),
                "made": sum(done is True for offered in self.ops_offered.values() for done in offered.values()),
                "never_made": never}

    def on_unraisable(self, info):
        error = info.exc_value
        finding = judge(error, "unraisable in %r" % (info.object,)) if error is not None else None
        if finding:
            self.findings.append(finding)
        if len(self.unraisable) < 100:
            self.unraisable.append("%s: %s" % (type(error).__name__, error))


def retire(target, recipe=None, companions=()):
    """Empties a target (and what it was made from) leaving the pool, so that a managed list
    holding itself or Python values frees them with the wrapper."""
    for each in [target] + list(companions):
        clear = getattr(each, "clear", None)
        if clear is not None and type(each).__module__.startswith("velmor"):
            try:
                clear()
            except Exception:  # noqa: BLE001 - a broken or unbound target stays as it is
                pass


# ---------------------------------------------------------------------------------------------
# Known defects mended by work in progress elsewhere: calls that reach one are not made (and are
# counted as skipped) until the mend lands. Each entry is one defect; deleting its line makes
# the CI budget cover it again. VELMOR_FUZZ_KNOWN=all makes them all.

def _op(call, *names):
    return call.op in names


def _args(call, *names):
    return any(a in names for a in call.arg_names)


SHRINKING = ("list shrunk by its item's __class__", "4 items shrunk by the first one's __class__",
             "[ClassMutates()] * 3")

KNOWN_DEFECTS = {
    # none open; an entry looks like
    # "shrinking-list": lambda c: _args(c, *SHRINKING) and _op(c, "method extend", "+= v"),
}


def _huge_repetition(call):
    return call.op == "*= v" and "2**31-1" in call.arg_names


# Under the sanitizers a C++ allocation that fails ends the process (the sanitizer's operator new
# reports it) where the normal build raises the managed OutOfMemoryException: the requests that
# are meant to fail for memory are left out there (counted like the known defects).
SANITIZER_LIMITS = {
    "repetition to 2**31-1 items": _huge_repetition,
    # A sequence claiming 2**31-1 items makes an extension reserve room for them first.
    "extension by a sequence of 2**31-1 items": lambda c: c.op in ("call extend", "method extend", "+= v")
    and "LenLies()" in c.arg_names,
    # An index or count of 2**31-1 is in range for a member of a generated type, and the stand-in
    # library sizes its containers by it (a bone's weights, a descriptor set's bindings, ...),
    # given by position or by keyword ("binding=2**31-1 for int32").
    "an index of 2**31-1 to a generated member": lambda c: c.type is not None and any(
        value == "2**31-1" or value.startswith("2**31-1 for ")
        for value in (name.split("=", 1)[-1] for name in c.arg_names)),
} if UNDER_SANITIZER else {}


def known_defects(call):
    return [key for key, matches in list(KNOWN_DEFECTS.items()) + list(SANITIZER_LIMITS.items()) if matches(call)]


def main():
    import faulthandler
    import shutil
    import tempfile
    faulthandler.enable()
    # Calls with valid file names write files: into a folder of the run's own.
    scratch = tempfile.mkdtemp(prefix="velmor-fuzz-")
    os.chdir(scratch)
    crash_at = os.environ.get("VELMOR_FUZZ_SELFTEST_CRASH_AT")
    if crash_at:  # the harness's own test: a crash at a known call
        Driver.crash_at = int(crash_at)
    seed = int(os.environ.get("VELMOR_FUZZ_SEED", "1"))
    calls = int(os.environ.get("VELMOR_FUZZ_CALLS", "20000"))
    driver = Driver(seed, calls, os.environ.get("VELMOR_FUZZ_KNOWN", "").split(","),
                    os.environ.get("VELMOR_FUZZ_VERBOSE") == "1", os.environ.get("VELMOR_FUZZ_LAST"))
    try:
        summary = driver.run()
    finally:
        os.chdir("/")
        shutil.rmtree(scratch, ignore_errors=True)
    sys.stdout.write("FUZZ " + json.dumps(summary) + "\n")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
