"""The interpreter's own conformance tests for `list` and the in-memory bytes stream, run against
our list-like and stream types, with the table of the ways in which our types differ by design.

Run by tests/test_peer_conformance.py in fresh interpreters: `python peer_conformance.py lists`
(managed lists, on velmor_protocol_probe_a) and `python peer_conformance.py arrays-streams`
(arrays, array lists, BytesAsStream and _StreamWrapper, on velmor_protocol_probe_b); each prints one
line "PEER {json}" with what ran and how every failure was judged.

Every test runs once as it stands; a test that fails is judged by the table below, which also has it
run again statement by statement, so that the statements behind its first difference are checked
too."""
import ast
import builtins
import gc
import inspect
import json
import re
import sys
import textwrap
import unittest

# The tests come from the interpreter's test package; the caller treats a failed import as a skip
# or a failure, as the interpreter decides.
from test import list_tests, seq_tests, test_memoryio

# ---- The expected differences ----
#
# A listed test must fail, as it stands, on the first of its reasons (exception type and text).
# It is then run again statement by statement, with our objects compared by their items: there
# every statement must pass, fail on one of the test's reasons, or be one of the listed statements
# (line offset from the test's `def`) that only fail because an earlier refused statement left
# the object as it was. An unlisted failure, or a listed test that passes, fails the run.


class Reason:
    def __init__(self, what, exc_type, pattern):
        self.what, self.exc_type, self.pattern = what, exc_type, re.compile(pattern, re.S)

    def matches(self, failure):
        return failure is not None and failure[0] == self.exc_type.__name__ and bool(self.pattern.search(failure[1]))


_WRAPPER = r"<velmor\.polyra\._loomix\._interop\._(?:IList|ArrList|Array)Wrapper object at 0x[0-9a-f]+>"

EQUALITY = Reason("== and != come from the managed object, not from the items", AssertionError,
                  r"^(?:%s != |.* != %s|%s == )" % (_WRAPPER, _WRAPPER, _WRAPPER))
NO_REPR = Reason("no repr of the items (the default object repr)", AssertionError,
                 r"^'%s' != '\[" % _WRAPPER)
NO_SUBCLASS = Reason("the wrapper types are not usable as a base type", TypeError,
                     r"^type 'velmor\.polyra\._loomix\._interop\._\w+Wrapper' is not an acceptable base type$")
NO_PICKLE = Reason("managed objects are not pickled", TypeError, r"^cannot pickle '_(?:IList|ArrList|Array)Wrapper' object$")
NO_CONSTRUCTOR = Reason("no Python constructor: __init__ refuses", TypeError, r"^type has no available constructor$")
SAME_LENGTH_SLICES = Reason("every slice assignment keeps the length", ValueError,
                            r"^attempt to assign sequence of size \d+ to extended slice of size \d+$")
SORT_KEY = Reason("sort takes no key function", ValueError, r"^custom sorting key is not supported$")
MANAGED_VALUES = Reason("items and searched values are converted to managed values; other objects are refused",
                        TypeError, r"^unknown variant type$")
NOT_ITERABLE = Reason("extend and += refuse a non-iterable with ValueError, not TypeError", ValueError,
                      r"^argument must be iterable or sequence$")
PLAIN_RESULTS = Reason("+ and * give plain lists, and a plain list does not add a managed sequence", TypeError,
                       r"^can only concatenate list \(not \"velmor\.polyra\._loomix\._interop\._\w+Wrapper\"\) to list$")
MANAGED_ENUMERATOR = Reason("iteration goes through the managed enumerator, which fails once the list has changed",
                            RuntimeError, r"InvalidOperationException\): Collection was modified")
STANDIN_NO_NESTING = Reason("the stand-in's lists keep no managed objects (a list of lists)", RuntimeError,
                            r"NotSupportedException\): managed objects are not kept in these collections")
INDEX_BOUNDS = Reason("index's start and stop are sizes, then 32-bit indexes, not clamped", OverflowError,
                      r"^(?:Python int too large to convert to C ssize_t|the index \(-?\d+\) is out of the INT32 range)$")
FIXED_SEEK = Reason("a fixed-size stream refuses a position past its end", ValueError,
                    r"^Seeking is attempted after the ending of the stream \d+$")
NO_SEEK_BEFORE_START = Reason("a fixed-size stream refuses, not clamps, a position before its start", ValueError,
                              r"^Seeking is attempted before the beginning of the stream -\d+$")
MANAGED_SEEK = Reason("the managed stream's own refusal of a position before its start passes on", RuntimeError,
                      r"IOException\): An attempt was made to move the position before the beginning")
NO_CLOSED_CHECK_ON_NEXT = Reason("the iteration step makes no closed check: the managed stream's error passes on",
                                 RuntimeError, r"ObjectDisposedException\): Cannot access a closed Stream")

# (target, test name) -> (reasons, {line offset: why that statement fails after a refused one})
DIFFERENCES = {}


def differ(targets, names, *reasons, follows=None):
    for target in targets.split():
        for name in names.split():
            DIFFERENCES[(target, name)] = (reasons, follows or {})


SEQUENCES = "list arraylist array"
RESIZABLE = "list arraylist"
STREAMS = "bytes_as_stream stream_wrapper"

# The sequence tests (all three types).
differ(SEQUENCES, "test_constructors test_getslice test_repeat test_subscript", EQUALITY)
differ(SEQUENCES, "test_addmul", EQUALITY, PLAIN_RESULTS, NO_SUBCLASS)
differ(SEQUENCES, "test_iadd test_imul", EQUALITY)
differ(SEQUENCES, "test_contains_fake test_contains_order test_count", MANAGED_VALUES)
differ("array", "test_index", MANAGED_VALUES, INDEX_BOUNDS)
differ(SEQUENCES, "test_free_after_iterating test_getitemoverwriteiter", NO_SUBCLASS)
differ(SEQUENCES, "test_pickle", NO_PICKLE)
# The list tests (the two resizable types).
differ(RESIZABLE, "test_append test_clear test_copy test_delitem test_delslice test_insert test_pop "
       "test_reverse test_reversed test_set_subscript test_setitem", EQUALITY)
differ(RESIZABLE, "test_extend test_iadd", EQUALITY, NOT_ITERABLE)
AFTER = "the object is as the refused statement left it"
differ(RESIZABLE, "test_extendedslicing", EQUALITY, SAME_LENGTH_SLICES, follows={32: AFTER, 33: AFTER})
differ(RESIZABLE, "test_setslice", EQUALITY, SAME_LENGTH_SLICES, follows=dict.fromkeys((30, 33, 36, 40), AFTER))
differ(RESIZABLE, "test_slice", SAME_LENGTH_SLICES, follows={3: AFTER})
differ(RESIZABLE, "test_sort", EQUALITY, SORT_KEY, follows={19: AFTER})
differ(RESIZABLE, "test_remove", EQUALITY, MANAGED_VALUES, follows=dict.fromkeys((17, 20, 23, 54), AFTER))
differ(RESIZABLE, "test_index", MANAGED_VALUES, EQUALITY, SAME_LENGTH_SLICES)
differ(RESIZABLE, "test_init", EQUALITY, NO_CONSTRUCTOR, follows={7: AFTER, 12: AFTER})
differ(RESIZABLE, "test_repr", NO_REPR, STANDIN_NO_NESTING)
differ(RESIZABLE, "test_repr_deep", STANDIN_NO_NESTING, follows={4: AFTER})
differ(RESIZABLE, "test_exhausted_iterator", MANAGED_ENUMERATOR)
# The bytes stream tests.
differ("bytes_as_stream", "test_iterator test_read test_readinto test_readlines test_seek", FIXED_SEEK)
differ("bytes_as_stream", "testTell test_tell", FIXED_SEEK, follows={8: AFTER})
differ("bytes_as_stream", "test_readline", FIXED_SEEK, follows={26: AFTER})
differ("bytes_as_stream", "test_relative_seek", NO_SEEK_BEFORE_START, FIXED_SEEK)
differ("stream_wrapper", "test_iterator", NO_CLOSED_CHECK_ON_NEXT)
differ("stream_wrapper", "test_relative_seek", MANAGED_SEEK)


# ---- Our types, made from the test's iterable ----


class Maker:
    """Stands for the tested type: calling it makes a managed sequence of the iterable's items;
    as a base class it names the wrapper type itself, which refuses to be one."""

    def __init__(self, name, build, wrapper_type):
        self.__name__ = self.__qualname__ = name
        self._build, self._type = build, wrapper_type

    def __call__(self, iterable=(), **keywords):
        if keywords:
            raise TypeError("%s() takes no keyword arguments" % self.__name__)
        return self._build(list(iterable))

    def __mro_entries__(self, bases):
        return (self._type,)

    def __instancecheck__(self, obj):
        return isinstance(obj, self._type)


def by_items(value, wrapper_types):
    return list(value) if isinstance(value, wrapper_types) else value


class Recorder(unittest.TestResult):
    def __init__(self):
        super().__init__()
        self.outcomes = {}

    def _fail(self, test, err):
        exc_type, value, _ = err
        self.outcomes.setdefault(test._testMethodName, (exc_type.__name__, str(value)))

    addFailure = addError = _fail

    def addSuccess(self, test):
        self.outcomes.setdefault(test._testMethodName, None)

    def addSkip(self, test, reason):
        self.outcomes[test._testMethodName] = ("skip", reason)


def run_as_it_stands(case_class, names):
    suite = unittest.TestSuite(case_class(name) for name in names)
    result = Recorder()
    suite.run(result)
    gc.collect()
    return result.outcomes


def run_by_statement(case, name, wrapper_types):
    """Runs the test method's top-level statements one by one in one namespace, the equality
    assertions comparing our objects by their items; the failures as (line offset, exception
    type name, text)."""
    function = getattr(type(case), name)
    while getattr(function, "__wrapped__", None):
        function = function.__wrapped__
    lines, first = inspect.getsourcelines(function)
    tree = ast.parse(textwrap.dedent("".join(lines)))
    ast.increment_lineno(tree, first - 1)
    namespace = dict(sys.modules[function.__module__].__dict__)
    namespace["self"] = case
    equal, not_equal = case.assertEqual, case.assertNotEqual
    case.assertEqual = lambda a, b, msg=None: equal(by_items(a, wrapper_types), by_items(b, wrapper_types), msg)
    case.assertNotEqual = lambda a, b, msg=None: not_equal(by_items(a, wrapper_types), by_items(b, wrapper_types), msg)
    namespace["super"] = _statement_super(type(case), function, case)
    failures = []
    filename = inspect.getsourcefile(function)
    for statement in tree.body[0].body:
        code = compile(ast.Module([statement], type_ignores=[]), filename, "exec")
        try:
            exec(code, namespace)
        except Exception as error:  # noqa: BLE001 - the failure is the outcome
            failures.append((statement.lineno - first, type(error).__name__, str(error)))
    del case.assertEqual, case.assertNotEqual
    namespace.clear()
    gc.collect()
    return failures


def _statement_super(cls, function, case):
    """super() for the statements run apart: a bare super() in the method's own body names the
    class that defined the method; every other call is the built-in one."""
    defining = next((k for k in cls.__mro__ if vars(k).get(function.__name__) is function), cls)

    def statement_super(*args):
        if args or sys._getframe(1).f_code.co_name != "<module>":
            return builtins.super(*args) if args else _caller_super(sys._getframe(1))
        return builtins.super(defining, case)
    return statement_super


def _caller_super(frame):
    # The zero-argument form in a nested class's method: its __class__ cell and first argument.
    code = frame.f_code
    return builtins.super(frame.f_locals["__class__"], frame.f_locals[code.co_varnames[0]])


def judge(target, case_class, names, wrapper_types, report):
    """Runs the tests and judges each outcome against the table; adds to `report`."""
    outcomes = run_as_it_stands(case_class, names)
    for name in names:
        outcome = outcomes.get(name, ("missing", "the test did not report"))
        listed = DIFFERENCES.get((target, name))
        report["run"] += 1
        label = "%s.%s" % (target, name)
        if outcome is not None and outcome[0] == "skip":
            report["skipped"].append("%s: %s" % (label, outcome[1]))
            continue
        if listed is None:
            if outcome is None:
                report["passed"] += 1
            else:
                report["unexpected"].append("%s: %s: %s" % (label, outcome[0], outcome[1][:600]))
            continue
        reasons, follows = listed
        if not reasons[0].matches(outcome):
            report["unexpected"].append("%s: listed for %r, got %r" % (label, reasons[0].what, outcome))
            continue
        rest, refused = [], False
        for failure in run_by_statement(case_class(name), name, wrapper_types):
            if any(r.matches(failure[1:]) for r in reasons):
                refused = True
            elif failure[0] not in follows and not (refused and failure[1] == "NameError"):
                # A NameError is the name that a refused statement would have bound.
                rest.append(failure)
        if rest:
            report["unexpected"].extend("%s, line +%d, items compared: %s: %s" % ((label,) + f[:2] + (f[2][:400],))
                                        for f in rest)
            continue
        report["expected"].append("%s: %s" % (label, "; ".join(r.what for r in reasons)))

def test_names(case_class, wanted=None):
    names = unittest.TestLoader().getTestCaseNames(case_class)
    return [n for n in names if wanted is None or n in wanted]


def new_report():
    return {"run": 0, "passed": 0, "expected": [], "unexpected": [], "skipped": []}


def run_lists(report):
    import velmor_protocol_probe_a as probe
    probe.start()
    wrapper_types = (probe.IListWrapper,)

    class ManagedList(list_tests.CommonTest):
        type2test = Maker("ManagedList", probe.new_list, probe.IListWrapper)

    judge("list", ManagedList, test_names(ManagedList), wrapper_types, report)


def run_arrays_streams(report):
    import velmor_protocol_probe_b as probe
    probe.start_host()
    from velmor.tivorn import BytesAsStream
    wrapper_types = (probe.ArrayWrapper, probe.ArrListWrapper)

    class ManagedArrayList(list_tests.CommonTest):
        type2test = Maker("ManagedArrayList", probe.new_arraylist, probe.ArrListWrapper)

    class ManagedArray(seq_tests.CommonTest):
        type2test = Maker("ManagedArray", probe.new_array, probe.ArrayWrapper)

    judge("arraylist", ManagedArrayList, test_names(ManagedArrayList), wrapper_types, report)
    judge("array", ManagedArray, test_names(ManagedArray), wrapper_types, report)

    # The reading, seeking, line, readinto, iteration and closed-state tests of the bytes stream.
    reading = set("testRead testReadNoArgs testSeek testTell test_read test_readline test_readlines "
                  "test_iterator test_seek test_tell test_readinto test_relative_seek test_flags".split())

    def bytes_as_stream(data=b""):
        return BytesAsStream(bytearray(data), "rw")

    def managed_stream(data=b""):
        return probe.new_stream(bytes(data))

    for target, make in (("bytes_as_stream", bytes_as_stream), ("stream_wrapper", managed_stream)):
        case_class = type(target, (test_memoryio.CBytesIOTest,), {"ioclass": staticmethod(make)})
        judge(target, case_class, test_names(case_class, reading), (), report)


def main(which):
    report = new_report()
    {"lists": run_lists, "arrays-streams": run_arrays_streams}[which](report)
    sys.stdout.write("PEER " + json.dumps(report) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
