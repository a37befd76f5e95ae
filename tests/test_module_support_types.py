"""The runtime's version type and its two descriptor types."""
import struct
import sys
import types

import pytest

import velmor_support_probe as probe

VersionType = probe._ModuleVersionType


def fnv1a_32(data):
    h = 0x811C9DC5
    for byte in data:
        h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    return h - (1 << 32) if h & 0x80000000 else h


# ---- version objects

def test_version_attributes_str_and_repr():
    v = probe.VERSION
    assert (v.major, v.minor, v.patch, v.sub, v.view) == (25, 7, 0, 0, "25.7.0.0")
    assert str(v) == "25.7.0.0"
    assert repr(v) == "<velmor_support_probe._ModuleVersionType: 25.7.0.0>"
    with pytest.raises(AttributeError):
        v.major = 1


def test_version_type_cannot_be_created_or_subclassed():
    with pytest.raises(TypeError):
        VersionType()
    with pytest.raises(TypeError):
        type("Sub", (VersionType,), {})


# (0, 0, 1805, 20849) hashes to 0xffffffff, whose -1 is the error return of a hash slot.
@pytest.mark.parametrize("components", [(25, 7, 0, 0), (0, 0, 0, 0), (-1, 2, -3, 2147483647), (0, 0, 1805, 20849)])
def test_version_hash_is_fnv1a_over_the_components(components):
    v = probe.make_version(*components, "x")
    expected = fnv1a_32(struct.pack("<4i", *components))
    assert hash(v) == (-2 if expected == -1 else expected)
    assert hash(v) == hash(probe.make_version(*components, "other display"))
    assert {v: 1}[probe.make_version(*components, "y")] == 1


@pytest.mark.parametrize("left, right, order", [
    ((26, 9, 0, 0), (22, 6, 0, 0), 1),
    ((25, 7, 0, 0), (25, 7, 0, 0), 0),
    ((25, 7, 0, 0), (25, 7, 0, 1), -1),
    ((25, 6, 99, 99), (25, 7, 0, 0), -1),  # the first difference decides
    ((1, 0, 0, 0), (0, 99, 99, 99), 1),
])
def test_version_ordering_component_by_component(left, right, order):
    a = probe.make_version(*left, "a")
    b = probe.make_version(*right, "b")
    results = (a < b, a <= b, a == b, a != b, a > b, a >= b)
    assert results == (order < 0, order <= 0, order == 0, order != 0, order > 0, order >= 0)
    assert probe.compare_version(left, b) == order


def test_module_version_is_above_its_compatibility_threshold():
    assert probe.VERSION > probe._BACKWARD_COMPATIBILITY_THRESHOLD


def test_versions_of_another_module_fall_back_to_identity():
    import velmor.brenlow
    other = velmor.brenlow.VERSION
    mine = probe.make_version(25, 7, 0, 0, "25.7.0.0")
    assert (mine == other) is False
    assert (mine != other) is True
    for op in ("__lt__", "__le__", "__gt__", "__ge__"):
        assert getattr(mine, op)(other) is NotImplemented
    with pytest.raises(TypeError):
        mine < other
    assert (mine == (25, 7, 0, 0)) is False


def test_version_layout_recognition():
    import velmor.brenlow
    import velmor.quenda
    assert probe.is_version_layout(probe.VERSION) is True
    assert probe.is_version_layout(velmor.brenlow.VERSION, "velmor.brenlow") is True
    # Another module's version object is read only under that module's own name.
    assert probe.is_version_layout(velmor.quenda.VERSION, "velmor.brenlow") is False
    assert probe.is_version_layout(velmor.quenda.VERSION) is False
    assert probe.compare_version((25, 7, 0, 0), velmor.brenlow.VERSION, "velmor.brenlow") == 0
    assert probe.compare_version((25, 7, 0, 1), velmor.brenlow.VERSION, "velmor.brenlow") == 1
    for value in ("25.7.0.0", (25, 7, 0, 0), object(), 3.5):
        assert probe.is_version_layout(value, "velmor.brenlow") is False


def test_version_layout_passes_on_a_name_it_cannot_read():
    import velmor.brenlow
    name = "velmor_fake_dep\ud800"  # a lone surrogate has no UTF-8 form
    with pytest.raises(UnicodeEncodeError):
        probe.is_version_layout(velmor.brenlow.VERSION, name)
    sys.modules[name] = types.SimpleNamespace(VERSION=velmor.brenlow.VERSION)
    try:
        with pytest.raises(UnicodeEncodeError):  # not replaced by "not a version object"
            probe.import_ref_module(name, (25, 7, 0, 0))
    finally:
        del sys.modules[name]


def test_version_objects_hold_their_display_string():
    v = probe.make_version(1, 2, 3, 4, "1.2.3.4-display")
    view = v.view
    before = sys.getrefcount(view)
    del v
    assert sys.getrefcount(view) == before - 1
    assert view == "1.2.3.4-display"


# ---- static-field descriptor

COUNTED, UNDOCUMENTED, FAILING, UNREADABLE = range(4)


def _owner_with(index, name="Field"):
    owner = type("Owner", (), {})
    setattr(owner, name, probe.make_static_field(owner, index))
    return owner


def test_static_field_reads_through_class_and_instance():
    owner = _owner_with(COUNTED)
    first = owner.Field
    second = owner().Field
    # The getter is called with a null self and the record's closure, anew on each read.
    assert first[:2] == (None, "counted") and second[:2] == (None, "counted")
    assert second[2] == first[2] + 1


def test_static_field_repr_doc_and_type():
    owner = _owner_with(COUNTED)
    descr = owner.__dict__["Field"]
    assert type(descr) is probe._FieldDescrType
    assert type(descr).__name__ == "_FieldDescrType"
    assert repr(descr) == "<attribute 'Counted' of 'Owner' objects>"
    assert descr.__doc__ == "A counted field."
    assert _owner_with(UNDOCUMENTED).__dict__["Field"].__doc__ is None
    assert _owner_with(FAILING).__dict__["Field"].__doc__ is None
    with pytest.raises(TypeError):
        type("Sub", (probe._FieldDescrType,), {})


def test_static_field_get_needs_a_type():
    descr = _owner_with(COUNTED).__dict__["Field"]
    with pytest.raises(TypeError, match=r"^descriptor 'Counted' needs a type, not 'int', as arg 2$"):
        descr.__get__(None, 5)
    with pytest.raises(TypeError, match=r"^descriptor 'Counted' needs a type, not 'str', as arg 2$"):
        probe.descr_get(descr, object(), "not a type")
    # Only the instance given: its type stands for the missing one.
    assert descr.__get__(object())[1] == "counted"


def test_static_field_getter_errors_pass_through():
    with pytest.raises(RuntimeError, match="getter failed"):
        _owner_with(FAILING).Field
    with pytest.raises(AttributeError):
        _owner_with(UNREADABLE).Field


def test_static_field_cannot_be_assigned_through_the_descriptor():
    owner = _owner_with(COUNTED)
    descr = owner.__dict__["Field"]
    assert not hasattr(descr, "__set__")
    instance = owner()
    instance.Field = 3  # no __set__: the instance dictionary takes it
    assert instance.Field == 3


def test_static_field_keeps_its_owner_and_is_collected():
    import gc
    import weakref
    owner = _owner_with(COUNTED)
    ref = weakref.ref(owner)
    del owner
    gc.collect()
    assert ref() is None  # the owner <-> descriptor cycle is collectable


# ---- mixed-method descriptor

def _mixed_owner():
    owner = type("MixOwner", (), {})
    owner.describe = probe.make_mixed_method(owner)
    return owner


def test_mixed_method_static_on_the_class_bound_on_instances():
    owner = _mixed_owner()
    assert owner.describe(1, 2) == ("static", None, (1, 2))
    instance = owner()
    assert instance.describe(3) == ("instance", instance, (3,))
    sub_instance = type("Sub", (owner,), {})()
    assert sub_instance.describe() == ("instance", sub_instance, ())
    assert owner.describe is owner.describe  # the same static function object


def test_mixed_method_repr_doc_and_errors():
    owner = _mixed_owner()
    descr = owner.__dict__["describe"]
    assert type(descr) is probe._MixMethodDescrType
    assert repr(descr) == "<method 'describe' of 'MixOwner' objects>"
    assert descr.__doc__ == "Describes the call."
    with pytest.raises(TypeError, match=r"^descriptor 'describe' for 'MixOwner' objects doesn't apply to a 'int' "
                                        r"object$"):
        descr.__get__(5, int)
    with pytest.raises(TypeError, match=r"^descriptor 'describe' needs a type, not 'int', as arg 2$"):
        descr.__get__(None, 7)


def test_mixed_method_is_collected_with_its_owner():
    import gc
    import weakref
    owner = _mixed_owner()
    ref = weakref.ref(owner)
    del owner
    gc.collect()
    assert ref() is None
