"""Base wrapper slots without a started host: what they settle without a managed call (no
object host is bound here, so any managed call would raise), the interface types' unbound
instances, and the forwarding slots of Python subclasses of an interface type."""
import gc
import sys
import weakref

import pytest

import velmor.quenda as quenda
import velmor_object_probe as probe
from conftest import needs_unraisablehook

UNBOUND = "the method cannot be invoked on an object that is not bound to the clr object"


def test_types_without_a_public_constructor():
    for cls in (probe.RefWrapper, probe.StructWrapper):
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            cls()


def test_asserttp_is_a_class_method_returning_true():
    assert probe.RefWrapper._vlmsc2p_asserttp() is True
    assert probe.StructWrapper.__new__(probe.StructWrapper)._vlmsc2p_asserttp() is True


@pytest.mark.parametrize("cls", [probe.RefWrapper, probe.StructWrapper])
def test_comparisons_settled_without_a_managed_call(cls):
    a = cls.__new__(cls)
    b = cls.__new__(cls)
    assert a == a and not (a != a)
    assert cls.__eq__(a, 5) is NotImplemented and cls.__ne__(a, "x") is NotImplemented
    assert (a == 5) is False and (a != 5) is True  # the interpreter's identity fallback
    with pytest.raises(TypeError):
        a < b
    with pytest.raises(RuntimeError, match="not started"):
        a == b  # two wrappers: only the managed side can tell


def test_handle_forms_of_comparison_and_hash():
    other = probe.RefWrapper.__new__(probe.RefWrapper)
    probe.set_handle(other, 0x301)
    try:
        assert probe.compare_handle(0x301, other, 2) is True  # the same handle: no managed call
        assert probe.compare_handle(0x301, other, 3) is False
        assert probe.compare_handle(0x301, 5, 2) is NotImplemented
        assert probe.compare_handle(0x301, other, 0) is NotImplemented
        with pytest.raises(RuntimeError, match="not started"):
            probe.hash_handle(0x301)
    finally:
        probe.set_handle(other, None)


def test_withdrawn_conversion_interface():
    with pytest.raises(NotImplementedError, match="^The type object convert function is deprecated. The Python "
                                                  "extension you use is not compatible with the satellite module.$"):
        probe.withdrawn(True)
    with pytest.raises(NotImplementedError, match="^The type factory function is deprecated. The Python "
                                                  "extension you use is not compatible with the satellite module.$"):
        probe.withdrawn(False)


def test_unbound_interface_instance_raises_in_every_slot():
    unbound = probe.IProbe.__new__(probe.IProbe)
    with pytest.raises(NotImplementedError, match=UNBOUND):
        hash(unbound)
    with pytest.raises(NotImplementedError, match=UNBOUND):
        repr(unbound)
    with pytest.raises(NotImplementedError, match=UNBOUND):
        unbound < 5  # raised before the operator is examined
    with pytest.raises(NotImplementedError, match=UNBOUND):
        unbound == unbound
    with pytest.raises(TypeError, match="must be subclassed"):
        probe.IProbe()


@needs_unraisablehook
def test_printed_form_keeps_an_exception_pending_on_entry(monkeypatch):
    seen = []
    monkeypatch.setattr("sys.unraisablehook", seen.append)
    text, pending = probe.repr_pending(probe.IProbe.__new__(probe.IProbe))
    assert text is None
    assert isinstance(pending, ValueError) and str(pending) == "pending before the printed form"
    assert len(seen) == 1
    assert isinstance(seen[0].exc_value, NotImplementedError)
    assert seen[0].object == "FormatCallbackException"


def test_interface_instances_release_their_safe_target_handle_once():
    proxy = probe.proxy(0x311, probe.IProbe)
    ref = weakref.ref(proxy)
    del proxy
    assert ref() is None
    assert quenda._standin_released().count(0x311) == 1

    class Impl(probe.IProbe):
        pass

    impl = Impl()
    impl._vlmsc2p_handle = probe.safe_handle(0x312)
    impl.me = impl  # only the collector can free it: traverse and clear must see the dictionary
    del impl
    gc.collect()
    assert quenda._standin_released().count(0x312) == 1


class Mixin:
    """The class that follows the interface part in a subclass's order."""

    def __init__(self, *args, **kwargs):
        self.init_args = (args, kwargs)

    def __repr__(self):
        return "mixin repr"

    def __hash__(self):
        return 1234

    def __eq__(self, other):
        return "mixin eq"

    def __lt__(self, other):
        return "mixin lt"


def test_subclass_slots_forward_to_the_next_class():
    class Impl(probe.IProbe, Mixin):
        pass

    obj = Impl(1, b=2)
    assert obj.init_args == ((1,), {"b": 2})
    assert repr(obj) == "mixin repr"
    assert hash(obj) == 1234
    assert (obj == 5) == "mixin eq"
    assert (obj < 5) == "mixin lt"


def test_subclass_without_other_bases_reaches_object():
    class Impl(probe.IProbe):
        pass

    obj = Impl()
    assert repr(obj).startswith("<") and "Impl object at" in repr(obj)
    assert hash(obj) == object.__hash__(obj)
    assert obj == obj and obj != Impl()
    with pytest.raises(TypeError):
        Impl(1)  # object.__init__ takes no arguments


@pytest.mark.parametrize("hash_value, expected", [(-1, -2), (7, 7)])
def test_subclass_hash_of_minus_one_becomes_minus_two(hash_value, expected):
    class Hashing:
        def __hash__(self):
            return hash_value

    class Impl(probe.IProbe, Hashing):
        pass

    assert hash(Impl()) == expected


def test_subclasses_with_hash_none_are_unhashable():
    class Own(probe.IProbe):
        __hash__ = None

    class NoHash:
        __hash__ = None

    class Inherited(probe.IProbe, NoHash):
        pass

    for cls in (Own, Inherited):
        with pytest.raises(TypeError, match="unhashable"):
            hash(cls())


class After(probe.IProbe):
    """An interface implementation standing between a derived interface and its base."""


def shapes():
    class Simple(probe.IProbe, Mixin):
        pass

    class Derived(probe.IProbeDerived, Mixin):
        pass

    class Split(probe.IProbeDerived, After):
        pass

    class Nested(Simple):
        pass

    return [
        # (instance's class, interface type, the class super() is made with, what follows it)
        (Simple, probe.IProbe, probe.IProbe, Mixin),
        (Nested, probe.IProbe, probe.IProbe, Mixin),
        # The derived interface's own order is repeated: the walk ends at its base.
        (Derived, probe.IProbeDerived, probe.IProbe, Mixin),
        # The order breaks off after the derived interface: the walk stops there.
        (Split, probe.IProbeDerived, probe.IProbeDerived, After),
        # The interface directly before object.
        (type("Bare", (probe.IProbe,), {}), probe.IProbe, probe.IProbe, object),
    ]


@pytest.mark.parametrize("cls, interface, thisclass, following", shapes(), ids=lambda v: getattr(v, "__name__", v))
def test_rightmost_super(cls, interface, thisclass, following):
    obj = cls.__new__(cls)
    sup = probe.super_rightmost(interface, obj)
    assert sup.__thisclass__ is thisclass
    mro = cls.__mro__
    assert mro[mro.index(thisclass) + 1] is following


@pytest.mark.skipif(sys.version_info >= (3, 13), reason="from 3.13 the interpreter manages both")
def test_interface_types_keep_dictionary_and_weak_list_after_the_header():
    assert (probe.IProbe.__dictoffset__, probe.IProbe.__weakrefoffset__) == (16, 24)
    obj = probe.IProbe.__new__(probe.IProbe)
    obj.attribute = 1
    assert obj.attribute == 1 and weakref.ref(obj)() is obj
