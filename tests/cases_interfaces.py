"""The interfaces that Python classes implement, told on INamedObject, in a fresh interpreter that
imports velmor.polyra (test_interfaces.py)."""
import ctypes
import gc
import weakref

import pytest

import velmor.brenlow as brenlow
import velmor.polyra as polyra
from velmor.polyra import INamedObject

import velmor_probe as ledger_probe
from conftest import BUILD_DIR
from protocol_helpers import call_log

START = ledger_probe.ledger()
ASSEMBLY = ctypes.PyDLL(str(BUILD_DIR / "assemblies" / "santel" / "Haldex.Velmor.Polyra.so"))
ASSEMBLY.velmor_standin_name_of.argtypes = [ctypes.py_object]
ASSEMBLY.velmor_standin_name_of.restype = ctypes.py_object


def managed_name_of(obj):
    """What the managed side reads through the reverse call of `name`."""
    return ASSEMBLY.velmor_standin_name_of(obj)


def test_the_type():
    assert INamedObject.__module__ == "velmor.polyra" and INamedObject.__qualname__ == "INamedObject"
    assert INamedObject.__mro__ == (INamedObject, object)
    names = [k for k in vars(INamedObject) if not k.startswith("__") or k == "__dict__"]
    assert names[:9] == ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable",
                         "get_type", "_vlmsc2p_asserttp", "_vlmsc2p_gettpextrabind"]
    assert names[9:] == ["__dict__", "name"]


def test_the_interface_itself_cannot_be_instantiated():
    with pytest.raises(TypeError) as error:
        INamedObject()
    assert str(error.value) == ("Can't directly instantiate the 'velmor.polyra.INamedObject' abstract class. "
                                "'velmor.polyra.INamedObject' must be subclassed.")


class Named(INamedObject):
    name = "plain"


class NamedByProperty(INamedObject):
    def __init__(self, name):
        self._name = name

    @property
    def name(self):
        return self._name


class Unnamed(INamedObject):
    pass


class Failing(INamedObject):
    @property
    def name(self):
        raise KeyError("no name here")


@pytest.mark.parametrize("obj, expected", [
    (Named(), "plain"),
    (NamedByProperty("made"), "made"),
    (NamedByProperty("h\u00e9llo \U0001F600"), "h\u00e9llo \U0001F600"),
    (NamedByProperty(None), None),       # a null string on the managed side
])
def test_the_managed_side_reads_a_python_implementation(obj, expected):
    assert managed_name_of(obj) == expected


@pytest.mark.parametrize("obj, error, text", [
    (NamedByProperty(5), TypeError, "can't build String from 'int'"),
    (Unnamed(), NotImplementedError, "'name' abstract property should be implemented in subclasses"),
    (Failing(), KeyError, "'no name here'"),
])
def test_reverse_call_failures_reach_the_managed_side_as_errors(obj, error, text):
    with pytest.raises(error) as caught:
        managed_name_of(obj)
    assert str(caught.value) == text


def test_members_on_instances():
    with pytest.raises(NotImplementedError, match="^'name' abstract property should be implemented in subclasses$"):
        Unnamed().name
    with pytest.raises(AttributeError):
        Unnamed().name = "x"     # the inherited member has no setter
    bare = INamedObject.__new__(INamedObject)
    with pytest.raises(NotImplementedError) as error:
        bare.name
    assert str(error.value) == "the property cannot be get/set on an object that is not bound to clr object"


def test_built_ins():
    assert isinstance(INamedObject._type_of(), brenlow.Type)
    assert INamedObject._vlmsc2p_asserttp() is True and Named._vlmsc2p_asserttp() is False
    with pytest.raises(NotImplementedError, match="^get_type method should be implemented in subclasses$"):
        Named().get_type()
    with pytest.raises(NotImplementedError) as error:
        INamedObject.__new__(INamedObject).get_type()
    assert str(error.value) == "the method cannot be invoked on an object that is not bound to clr object"
    for value in (None, 5, Named()):
        with pytest.raises(TypeError) as error:
            INamedObject._reinterpret_obj(value)
        assert str(error.value) == "cannot convert from  '%s' to 'velmor.polyra.INamedObject'" % type(value).__name__
    result = Named()._cast_from(5)
    assert (result.status, result.value) == (0, None)
    assert INamedObject._is_assignable(5) is False


def test_casts_and_the_managed_calls_they_make():
    with call_log() as calls:
        as_result = INamedObject._cast_as(None)
    assert (as_result.status, as_result.value) == (0, None) and calls == []
    with call_log() as calls:
        INamedObject._cast_to(None)
    assert [member for member, _ in calls] == ["btp_CastTo"]
    node = polyra.Node()
    assert INamedObject._cast_to(node).status == 0      # the stand-in's Node does not implement it


def test_dictionaries():
    plain = Unnamed()
    plain.__dict__ = {"x": 1}
    assert plain.x == 1
    with pytest.raises(AttributeError, match="^the __dict__ attribute is read-only$"):
        INamedObject.__new__(INamedObject).__dict__ = {}


def test_an_implementation_in_a_reference_cycle_is_collected():
    obj = NamedByProperty("cycle")
    obj.me = obj
    ref = weakref.ref(obj)
    del obj
    gc.collect()
    assert ref() is None


def test_ledger_is_back_at_its_start():
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
