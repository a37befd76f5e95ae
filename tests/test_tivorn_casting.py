"""The core module's casting and type-test functions over wrapper classes.

The wrapper classes here are plain Python classes carrying the cast built-ins; their
results are real cast-operation results made through the sibling capsule.
"""
import ctypes
import enum
import os
import sys

import pytest

import velmor.tivorn as tivorn
import velmor.quenda  # noqa: E402  (the capsule's owner)


def _capsule_function(index, restype, *argtypes):
    get_pointer = ctypes.pythonapi.PyCapsule_Import
    get_pointer.restype = ctypes.c_void_p
    get_pointer.argtypes = [ctypes.c_char_p, ctypes.c_int]
    table = ctypes.cast(get_pointer(b"velmor.quenda._C_APIF", 0), ctypes.POINTER(ctypes.c_void_p))
    return ctypes.PYFUNCTYPE(restype, *argtypes)(table[index])


_new_result = _capsule_function(0, ctypes.py_object, ctypes.c_int32, ctypes.py_object)


def ok(value):
    return _new_result(1, value)


def failed():
    return _new_result(0, None)


calls = []


class Wrapper:
    """A wrapper class: casts succeed for instances of the classes listed in `accepts`."""

    accepts = ()

    def __init__(self, payload=None):
        self.payload = payload

    @classmethod
    def _vlmsc2p_asserttp(cls):
        return True

    @classmethod
    def _type_of(cls):
        calls.append(("_type_of", cls.__name__))
        return "type-of-" + cls.__name__

    @classmethod
    def _cast_to(cls, obj):
        calls.append(("_cast_to", cls.__name__, obj))
        if isinstance(obj, cls.accepts):
            return ok(cls(obj.payload))
        return failed()

    @classmethod
    def _cast_as(cls, obj):
        calls.append(("_cast_as", cls.__name__, obj))
        return ok(cls(obj.payload)) if isinstance(obj, cls.accepts) else failed()

    def _cast_from(self, clr_type):
        calls.append(("_cast_from", type(self).__name__, clr_type))
        if clr_type == "type-of-Convertible":
            return ok("converted:" + str(self.payload))
        return failed()

    @classmethod
    def _reinterpret_obj(cls, value):
        calls.append(("_reinterpret_obj", cls.__name__, value))
        return cls(value)

    @classmethod
    def _is_assignable(cls, obj):
        return isinstance(obj, cls.accepts)


class Base(Wrapper):
    pass


class Derived(Base):
    pass


Base.accepts = (Base,)
Derived.accepts = (Derived,)


class Convertible(Wrapper):
    pass


class BadResult(Wrapper):
    @classmethod
    def _cast_to(cls, obj):
        return "not a result"

    @classmethod
    def _is_assignable(cls, obj):
        return 1


class CastableOnly:
    """Declares itself a wrapper class through the castable mark alone."""

    _velmor_clr_castable_obj = True

    @classmethod
    def _type_of(cls):
        return "castable-type"


class Member:
    """An enumeration-like object: its unified enumeration object stands for it."""

    @classmethod
    def _vlmsc2p_asserttp(cls):
        return Ellipsis

    def _as_uni_enum(self):
        return Derived("from-enum")


@pytest.fixture(autouse=True)
def fresh_calls():
    calls.clear()


def test_cast_through_cast_to():
    obj = Derived("d")
    result = tivorn.cast(Base, obj)
    assert type(result) is Base and result.payload == "d"
    assert calls == [("_cast_to", "Base", obj)]


def test_cast_falls_back_to_cast_from_and_reinterpret():
    obj = Base(7)
    result = tivorn.cast(Convertible, obj)
    assert type(result) is Convertible and result.payload == "converted:7"
    assert [c[0] for c in calls] == ["_cast_to", "_type_of", "_cast_from", "_reinterpret_obj"]


def test_cast_failure_names_the_object():
    with pytest.raises(ValueError, match=r"^Unable to cast a Base object to Derived type$"):
        tivorn.cast(Derived, Base(1))


def test_cast_none_asks_cast_to_only():
    with pytest.raises(ValueError, match=r"^Unable to cast None to Derived type$"):
        tivorn.cast(Derived, None)
    assert calls == [("_cast_to", "Derived", None)]


@pytest.mark.parametrize("function", ["cast", "as_of", "is_assignable", "is_typeof_eq"])
@pytest.mark.parametrize("args", [(), (Base,), (Base, None, None)])
def test_argument_count(function, args):
    message = r"^%s\(\) takes exactly 2 positional arguments \(%d given\)$" % (function, len(args))
    with pytest.raises(TypeError, match=message):
        getattr(tivorn, function)(*args)
    with pytest.raises(TypeError):
        getattr(tivorn, function)(Base, obj=None)


def test_type_argument_checks():
    with pytest.raises(ValueError, match=r"^Argument 'type' must be a wrapper-type, not <class 'int'> type$"):
        tivorn.cast(int, Base())
    with pytest.raises(TypeError, match=r"^Argument 'type' must be type object, not 5$"):
        tivorn.cast(5, Base())
    with pytest.raises(TypeError, match=r"^Argument 'type' must be type object, not 5$"):
        tivorn.type_of(5)
    assert tivorn.type_of(Base) == "type-of-Base"
    assert tivorn.type_of(CastableOnly) == "castable-type"


class UnprintableMeta(type):
    def __str__(cls):
        raise RuntimeError("no str for the class")


class Unprintable(metaclass=UnprintableMeta):
    def __str__(self):
        raise RuntimeError("no str for the instance")


class FailingMarkLookup(type):
    """Has no `_vlmsc2p_asserttp`; looking up the castable mark fails with a KeyError."""

    def __getattr__(cls, name):
        if name == "_velmor_clr_castable_obj":
            raise KeyError(name)
        raise AttributeError(name)


class Lookups(metaclass=FailingMarkLookup):
    def __getattr__(self, name):
        if name == "_velmor_clr_castable_obj":
            raise KeyError(name)
        raise AttributeError(name)


@pytest.mark.parametrize("call, error, text", [
    (lambda: tivorn.cast(Unprintable, Base()), ValueError,
     "Argument 'type' must be a wrapper-type, not <class '%s.Unprintable'> type" % __name__),
    (lambda: tivorn.type_of(Unprintable), ValueError,
     "Argument 'type' must be a wrapper-type, not <class '%s.Unprintable'> type" % __name__),
    (lambda: tivorn.cast(Unprintable(), Base()), TypeError,
     "Argument 'type' must be type object, not <%s.Unprintable object at 0x" % __name__),
    (lambda: tivorn.is_assignable(5, Unprintable()), TypeError,
     "Argument 'type' must be type object, not <%s.Unprintable object at 0x" % __name__),
])
def test_values_whose_str_raises_are_named_and_the_error_kept(call, error, text):
    with pytest.raises(error) as info:
        call()
    assert str(info.value).startswith(text)
    assert isinstance(info.value.__cause__, RuntimeError) and str(info.value.__cause__).startswith("no str for")


def test_mark_lookup_errors_are_passed_on():
    for call in (lambda: tivorn.as_of(Lookups(), Base), lambda: tivorn.is_typeof_eq(Lookups(), int),
                 lambda: tivorn.type_of(Lookups), lambda: tivorn.is_assignable(5, Lookups)):
        with pytest.raises(KeyError, match="_velmor_clr_castable_obj"):
            call()


def test_object_argument_checks():
    with pytest.raises(ValueError, match=r"^Argument must be a wrapper type object, not 'int'$"):
        tivorn.as_of(5, Base)
    with pytest.raises(ValueError, match=r"^Argument must be a wrapper type object, not 'int'$"):
        tivorn.cast(Base, 5)


def test_as_of_has_no_cast_from_fallback():
    assert tivorn.as_of(Derived(3), Base).payload == 3
    with pytest.raises(ValueError, match=r"^Unable to cast a Base object to Convertible type$"):
        tivorn.as_of(Base(1), Convertible)
    assert "_cast_from" not in [c[0] for c in calls]


def test_enumeration_member_is_unified_first():
    result = tivorn.as_of(Member(), Base)
    assert result.payload == "from-enum"
    assert calls[0][2].payload == "from-enum"


def test_wrong_result_kinds():
    with pytest.raises(TypeError, match=r"^The _cast_to method is expected to return a 'cast' operation result , not 'str'$"):
        tivorn.cast(BadResult, Base())
    with pytest.raises(TypeError, match=r"^The _is_assignable method is expected to return a bool, not 'int'$"):
        tivorn.is_assignable(Base(), BadResult)


def test_is_assignable():
    assert tivorn.is_assignable(Derived(), Base) is True
    assert tivorn.is_assignable(Base(), Derived) is False
    # Without wrappers on both sides it is isinstance.
    assert tivorn.is_assignable(5, int) is True
    assert tivorn.is_assignable(5, str) is False
    assert tivorn.is_assignable(Base(), object) is True
    with pytest.raises(TypeError, match=r"^Argument 'type' must be type object, not 5$"):
        tivorn.is_assignable(Base(), 5)


def test_is_typeof_eq_without_wrappers_is_type_identity():
    assert tivorn.is_typeof_eq(5, int) is True
    assert tivorn.is_typeof_eq(True, int) is False
    assert tivorn.is_typeof_eq(Derived(), int) is False  # a wrapper object, but int is no wrapper type


def test_is_typeof_eq_needs_a_managed_type_from_type_of():
    with pytest.raises(TypeError, match=r"^The _type_of method is expected to return an object of the "
                                        r"wrapper-type of \.Net System\.Type, not 'str'$"):
        tivorn.is_typeof_eq(Derived(), Base)


def test_builtin_exceptions_pass_through():
    class Raising(Wrapper):
        @classmethod
        def _cast_to(cls, obj):
            raise KeyError("inside")

    with pytest.raises(KeyError, match="inside"):
        tivorn.cast(Raising, Base())


def test_asserttp_exception_propagates():
    class Broken(Wrapper):
        @classmethod
        def _vlmsc2p_asserttp(cls):
            raise RuntimeError("assert failed")

    with pytest.raises(RuntimeError, match="assert failed"):
        tivorn.type_of(Broken)
    with pytest.raises(RuntimeError, match="assert failed"):
        tivorn.as_of(Broken(), Base)


def test_reference_counts_unchanged():
    obj = Derived("x")
    member = Member()
    other = Base("y")
    before = (sys.getrefcount(obj), sys.getrefcount(Base), sys.getrefcount(member), sys.getrefcount(other))
    for _ in range(3):
        tivorn.cast(Base, obj)
        tivorn.as_of(obj, Base)
        tivorn.is_assignable(obj, Base)
        tivorn.as_of(member, Base)
        with pytest.raises(ValueError):
            tivorn.cast(Derived, other)
    calls.clear()
    assert (sys.getrefcount(obj), sys.getrefcount(Base), sys.getrefcount(member), sys.getrefcount(other)) == before


# The published docstrings, word for word (typos and stray spaces included).
DOCSTRINGS = {
    "cast": "cast(dst_type, obj)\n--\n\nCasts or converts a wrapper-object to a type\n\nThe function returns a new "
            "wrapper-object of 'dst_type' created for the\nunderlying .Net object of the Python object 'obj'. If "
            "'obj' cannot be\ncast to 'dst_type', an error occurs. Unlike the 'as_of' function, this\nfunction "
            "converts 'obj' to 'dst_type' with respect to internal methods\npossibly defined in 'dst_type' for "
            "explicit conversions between\n'dst_type' and the original'obj' type\n\n",
    "as_of": "as_of(obj, dst_type)\n--\n\nReinterprets 'obj' as an object of 'dst_type'\n\nThe function returns a "
             "new wrapper-object of 'dst_type' created for the\nunderlying .Net object of the Python object 'obj'. "
             "If 'obj' cannot be\ncast to 'dst_type', an error occurs. Unlike the ':func:`cast`' function\n, this "
             "function converts 'obj' to 'dst_type' without regard to internal\nmethods possibly defined in "
             "'dst_type' for explicit conversions between\n'dst_type'and the original type of 'obj'\n\n",
    "is_assignable": "is_assignable(obj, dst_type)\n--\n\nReturns True if 'obj' can be cast to 'dst_type' with "
                     "the 'as_of'\nfunction, otherwise False\n\n",
    "is_typeof_eq": "is_typeof_eq(obj, origin_type)\n--\n\nReturns True if the original wrapper-type of the "
                    "underlying .Net object\nof the Python object 'obj' is 'origin_type' otherwise False\n\n",
    "type_of": "type_of(ptype)\n--\n\nReturns a wrapper-object representing the underlying .Net type for\na "
               "ptype\n\n",
}


@pytest.mark.parametrize("name", sorted(DOCSTRINGS))
def test_function_docstrings(name):
    # The interpreter splits the leading signature off into __text_signature__.
    f = getattr(tivorn, name)
    signature, _, doc = DOCSTRINGS[name].partition("\n--\n\n")
    assert f.__doc__ == doc
    assert name + f.__text_signature__ == signature


def test_module_surface():
    assert tivorn.__doc__ == (
        "This module contains the functions for wrapper-type-casting,\n"
        "wrapper-type conversions and wrapper-type-testing")
    assert str(tivorn.VERSION) == "25.7.0.0"
    assert str(tivorn._BACKWARD_COMPATIBILITY_THRESHOLD) == "22.6.0.0"
    assert isinstance(tivorn.VERSION, tivorn._ModuleVersionType)
    assert tivorn.BytesAsStream.__module__ == "velmor.tivorn"
    folder = os.path.dirname(tivorn.__file__)
    assert tivorn.get_pyinstaller_hook_dirs() == [os.path.join(folder, "__pyinstaller"),
                                                  os.path.join(folder, "tivorn", "__pyinstaller"),
                                                  os.path.join(folder, "quenda", "__pyinstaller")]
