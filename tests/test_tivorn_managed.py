"""The core module's casting functions and the base wrapper slots on real stand-in managed objects.

velmor_cast_probe gives wrapper types (Object, Shape, Circle, Label, Extent) whose cast built-ins
call the stand-in's cast entries over this hierarchy:

    System.Object <- Demo.Shape (implements Demo.IDrawable) <- Demo.Circle
    System.Object <- Demo.Label        (Demo.Shape declares an explicit conversion from it)
    System.ValueType <- Demo.Extent    (a value type: equal and hashed by its value)
    System.Object <- Demo.Tag (hashed by its value), Demo.Mute (ToString gives null)
    System.ValueType <- Demo.Chatty    (ToString gives its text and reports an exception beside it)
"""
import gc
import sys

import pytest

import velmor.tivorn as tivorn
import velmor_cast_probe as probe
import velmor.brenlow as brenlow  # noqa: E402
import velmor_probe as ledger_probe  # noqa: E402
from standin_controls import controls  # noqa: E402

Object, Shape, Circle, Label, Extent = probe.Object, probe.Shape, probe.Circle, probe.Label, probe.Extent


def make(kind, value=0):
    cls = {"Demo.Shape": Shape, "Demo.Circle": Circle, "Demo.Label": Label, "Demo.Extent": Extent}.get(kind, Object)
    return probe.make(cls, kind, value)


def throwing(*members):
    """Makes the named stand-in entries throw a managed exception while active."""
    return controls(THROW=",".join(members))


@pytest.fixture(scope="module", autouse=True)
def ledger_start():
    gc.collect()
    return ledger_probe.ledger()


# ---- cast and as_of along the hierarchy

@pytest.mark.parametrize("func, source, target", [
    ("as_of", "Demo.Circle", Shape),    # up to the base class
    ("as_of", "Demo.Circle", Object),
    ("as_of", "Demo.Extent", Extent),   # a boxed value to its own type
    ("cast", "Demo.Circle", Shape),
    ("cast", "Demo.Label", Label),
    ("cast", "Demo.Extent", Object),    # boxing
])
def test_a_possible_cast_wraps_the_same_object_in_the_target_type(func, source, target):
    obj = make(source, 7)
    result = tivorn.as_of(obj, target) if func == "as_of" else tivorn.cast(target, obj)
    assert type(result) is target
    assert result == obj and repr(result) == source
    assert probe.handle_of(result) != probe.handle_of(obj)  # a ticket of its own


def test_cast_goes_down_the_hierarchy_from_a_base_wrapper():
    circle = make("Demo.Circle")
    as_object = tivorn.as_of(circle, Object)
    back = tivorn.cast(Circle, as_object)
    assert type(back) is Circle and back == circle
    assert type(tivorn.as_of(as_object, Shape)) is Shape


def test_cast_uses_the_explicit_conversion_that_as_of_does_not():
    label = make("Demo.Label")
    shape = tivorn.cast(Shape, label)
    assert type(shape) is Shape and repr(shape) == "Demo.Shape" and shape != label
    with pytest.raises(ValueError) as error:
        tivorn.as_of(label, Shape)
    assert str(error.value) == "Unable to cast a 'Demo.Label' .Net object to velmor_cast_probe.Shape type"


@pytest.mark.parametrize("func, source, target", [
    ("cast", "Demo.Circle", Label),
    ("cast", "Demo.Shape", Circle),     # a base object is no derived one
    ("as_of", "Demo.Shape", Circle),
    ("as_of", "Demo.Tag", Shape),
    ("cast", "Demo.Label", Extent),
])
def test_an_impossible_cast_names_the_managed_type(func, source, target):
    obj = make(source)
    with pytest.raises(ValueError) as error:
        tivorn.as_of(obj, target) if func == "as_of" else tivorn.cast(target, obj)
    assert str(error.value) == "Unable to cast a '%s' .Net object to velmor_cast_probe.%s type" % (
        source, target.__name__)


def test_none_paths():
    assert tivorn.cast(Shape, None) is None  # null is a value of every reference type
    with pytest.raises(ValueError, match=r"^Unable to cast None to velmor_cast_probe\.Extent type$"):
        tivorn.cast(Extent, None)
    with pytest.raises(ValueError, match=r"^Unable to cast None to velmor_cast_probe\.Shape type$"):
        tivorn.as_of(None, Shape)
    assert tivorn.is_assignable(None, Shape) is False
    assert tivorn.is_typeof_eq(None, Shape) is False
    assert Shape._reinterpret_obj(None) is None


def test_managed_failures_pass_through_unchanged():
    circle = make("Demo.Circle")
    with throwing("btp_CastTo"):
        with pytest.raises(RuntimeError, match="InvalidOperationException"):
            tivorn.cast(Shape, circle)
    with throwing("Velmor.Standin.Fixtures.Casts.Demo.Shape.btp_CastAs"):
        with pytest.raises(RuntimeError, match="btp_CastAs"):
            tivorn.as_of(circle, Shape)
        assert type(tivorn.as_of(circle, Object)) is Object  # only that type's entry throws
    with throwing("GetTypeName"):  # the description falls back to the Python type
        with pytest.raises(ValueError, match=r"^Unable to cast a velmor_cast_probe\.Circle object to "
                                             r"velmor_cast_probe\.Label type$"):
            tivorn.cast(Label, circle)
    with pytest.raises(TypeError, match=r"^_reinterpret_obj\(\) expects a \.Net Object argument, got a int object$"):
        Shape._reinterpret_obj(5)


# ---- is_assignable, is_typeof_eq, type_of and get_type, answered by the managed side

@pytest.mark.parametrize("source, target, expected", [
    ("Demo.Circle", Shape, True),
    ("Demo.Circle", Object, True),
    ("Demo.Shape", Circle, False),
    ("Demo.Label", Shape, False),  # a conversion is no assignment
    ("Demo.Extent", Object, True),
    ("Demo.Extent", Shape, False),
])
def test_is_assignable(source, target, expected):
    assert tivorn.is_assignable(make(source), target) is expected


def test_is_assignable_asks_the_managed_side():
    circle = make("Demo.Circle")
    with throwing("btp_IsAssignable"):
        with pytest.raises(RuntimeError, match="btp_IsAssignable"):
            tivorn.is_assignable(circle, Shape)


@pytest.mark.parametrize("source, view, origin, expected", [
    ("Demo.Circle", None, Circle, True),
    ("Demo.Circle", None, Shape, False),   # exact type, not assignability
    ("Demo.Circle", Shape, Circle, True),  # the managed object's type, whatever the wrapper
    ("Demo.Circle", Object, Shape, False),
    ("Demo.Shape", None, Shape, True),
    ("Demo.Extent", None, Extent, True),
])
def test_is_typeof_eq(source, view, origin, expected):
    obj = make(source)
    if view is not None:
        obj = tivorn.as_of(obj, view)
    assert tivorn.is_typeof_eq(obj, origin) is expected


def test_is_typeof_eq_refuses_a_type_of_that_gives_no_system_type():
    label = make("Demo.Label")

    class Impostor(Shape):
        @staticmethod
        def _type_of():
            return label  # a managed object, but no System.Type

    with pytest.raises(TypeError) as error:
        tivorn.is_typeof_eq(make("Demo.Shape"), Impostor)
    assert str(error.value) == ("The _type_of method is expected to return an object of the wrapper-type of "
                                ".Net System.Type, not 'velmor_cast_probe.Label'")


def test_type_of_and_get_type_give_brenlow_types_of_the_managed_types():
    shape_type = tivorn.type_of(Shape)
    assert type(shape_type) is brenlow.Type and probe.type_text(shape_type) == "Demo.Shape"
    circle_as_shape = tivorn.as_of(make("Demo.Circle"), Shape)
    run_time = circle_as_shape.get_type()
    assert type(run_time) is brenlow.Type and probe.type_text(run_time) == "Demo.Circle"
    assert probe.type_text(make("Demo.Extent").get_type()) == "Demo.Extent"
    assert probe.type_text(Label) == "Demo.Label"  # a wrapper class through its _type_of
    # A wrapper of a System.Type object qualifies as a Type, any other managed object does not.
    held = Object._cast_to(run_time).value
    assert type(held) is Object and probe.type_text(held) == "Demo.Circle"
    # One System.Type object per managed type, whichever way it was reached.
    assert held == Object._cast_to(tivorn.type_of(Circle)).value != Object._cast_to(shape_type).value
    with pytest.raises(TypeError, match="can't build Type value from 'velmor_cast_probe.Circle'"):
        probe.type_text(make("Demo.Circle"))
    with throwing("GetObjType"):
        with pytest.raises(RuntimeError, match="GetObjType"):
            circle_as_shape.get_type()


# ---- base slots on real objects

def test_equality_is_the_managed_equality():
    circle = make("Demo.Circle")
    assert circle == tivorn.as_of(circle, Shape) and not (circle != tivorn.as_of(circle, Object))
    assert circle != make("Demo.Circle")
    assert make("Demo.Extent", 3) == make("Demo.Extent", 3) != make("Demo.Extent", 4)  # by value
    assert (circle == None) is False  # noqa: E711


@pytest.mark.parametrize("kind, value, expected", [
    ("Demo.Tag", 5, 5),
    ("Demo.Tag", -1, -2),     # -1 is the error value of a hash
    ("Demo.Extent", -1, -2),
    ("Demo.Extent", 0, 0),
])
def test_hash_is_the_managed_hash(kind, value, expected):
    assert hash(make(kind, value)) == expected


def test_printed_form_falls_back_when_tostring_gives_no_string():
    mute = make("Demo.Mute")
    assert repr(mute) == str(mute) == "<velmor_cast_probe.Object object at %s>" % hex(id(mute))
    assert repr(make("Demo.Circle")) == "Demo.Circle"


def test_printed_form_is_no_text_when_the_managed_side_also_failed():
    # Demo.Chatty reports an exception beside the text it gives: the printed form fails.
    for cls in (Object, Extent):
        chatty = probe.make(cls, "Demo.Chatty", 0)
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.FormatException\): The text was made"):
            repr(chatty)


# ---- reference counts and the ledger

def test_argument_reference_counts_are_unchanged():
    circle, label, shape = make("Demo.Circle"), make("Demo.Label"), make("Demo.Shape")
    watched = (circle, label, shape, Shape, Circle)
    # Garbage of earlier tests must not be collected while the counts are compared.
    gc.collect()
    gc.disable()
    try:
        before = [sys.getrefcount(o) for o in watched]
        _exercise(circle, label, shape)
        after = [sys.getrefcount(o) for o in watched]
    finally:
        gc.enable()
    assert after == before


def _exercise(circle, label, shape):
    for _ in range(3):
        tivorn.as_of(circle, Shape)
        tivorn.cast(Shape, label)
        tivorn.is_assignable(circle, Shape)
        tivorn.is_typeof_eq(circle, Circle)
        tivorn.type_of(Shape)
        circle.get_type()
        for bad in (lambda: tivorn.cast(Circle, shape), lambda: tivorn.as_of(label, Shape)):
            with pytest.raises(ValueError):
                bad()


def test_zz_ledger_is_back_at_its_start_count(ledger_start):
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == ledger_start["live"]
    assert end["double_frees"] == ledger_start["double_frees"]
    assert end["stale_uses"] == ledger_start["stale_uses"]
    assert end["issued"] > ledger_start["issued"]
