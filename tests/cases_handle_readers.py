"""The handle readers on objects whose "_vlmsc2p_handle" is made at each read or fails to be read,
in a fresh interpreter that imports velmor.polyra (a case file, see isolated.py): the safe target
handle a read finds lives until the call that used its handle has returned, an ordinary error of
the lookup reads as "no handle", and an interrupt or the like ends the call as itself."""
import ctypes
import gc

import pytest

import velmor.polyra as polyra
import velmor.tivorn as tivorn
from velmor.polyra import Entity, Node

import velmor_probe as ledger_probe
from protocol_helpers import standin_assembly

IOrientable, Camera = polyra.entities.IOrientable, polyra.entities.Camera

gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()
ASSEMBLY = standin_assembly()
ASSEMBLY.velmor_standin_direction_of.argtypes = [ctypes.py_object]
ASSEMBLY.velmor_standin_direction_of.restype = ctypes.py_object


def fresh_handle_of(obj):
    """A new safe target handle over obj's managed object that nothing but the caller holds."""
    proxy = IOrientable._cast_as(obj).value
    return vars(proxy).pop("_vlmsc2p_handle")


class Fresh:
    """Hands out a new safe target handle at every read of its handle attribute."""
    _velmor_clr_castable_obj = True  # a wrapper object to the core module's casting functions

    def __init__(self, target):
        self.target = target

    @property
    def _vlmsc2p_handle(self):
        return fresh_handle_of(self.target)


class FreshImplementation(IOrientable):
    """A Python implementation of the interface that reads as bound, through a fresh handle."""

    @property
    def _vlmsc2p_handle(self):
        return fresh_handle_of(self.over)


def implementation_over(target):
    made = FreshImplementation()
    made.over = target
    return made


def added(node, fresh):
    node.add_entity(fresh)
    return node.entities[-1]


def set_entity(node, fresh):
    node.entity = fresh
    return node.entity


def appended(node, fresh):
    node.entities.append(fresh)
    return node.entities[-1]


# Each reader kind, given a Fresh over a camera: what it answers, and whether that must be the camera.
READERS = [
    ("interface _is_assignable", lambda node, f: IOrientable._is_assignable(f), True),
    ("interface _cast_as", lambda node, f: IOrientable._cast_as(f).value, "camera"),
    ("class _is_assignable", lambda node, f: Camera._is_assignable(f), True),
    ("class _cast_as", lambda node, f: Entity._cast_as(f).value, "camera"),
    ("class _cast_to", lambda node, f: Camera._cast_to(f).value, "camera"),
    ("class converter, method", added, "camera"),
    ("class converter, property", set_entity, "camera"),
    ("collection element converter", appended, "camera"),
    ("core module is_assignable", lambda node, f: tivorn.is_assignable(f, Camera), True),
    ("core module is_typeof_eq", lambda node, f: tivorn.is_typeof_eq(f, Camera), True),
]


@pytest.mark.parametrize("call, expected", [pytest.param(c, e, id=n) for n, c, e in READERS])
def test_a_handle_made_for_the_read_lives_through_the_call(call, expected):
    camera = Camera()
    node = Node("holder")
    before = ledger_probe.ledger()["stale_uses"]
    got = call(node, Fresh(camera))
    gc.collect()
    assert ledger_probe.ledger()["stale_uses"] == before
    if expected == "camera":
        assert got == camera
    else:
        assert got is expected


def test_equality_and_the_receiver_keep_their_handles():
    camera = Camera()
    camera.direction = polyra.utilities.Vector3(0.0, 0.0, 1.0)
    proxy = IOrientable._cast_as(camera).value
    before = ledger_probe.ledger()["stale_uses"]
    assert camera == Fresh(camera)
    assert proxy == Fresh(camera)
    # A Python implementation reading as bound: its members reach the managed object through the
    # fresh handle (receiver) and set it through a fresh handle too.
    implementation = implementation_over(camera)
    assert implementation.direction == polyra.utilities.Vector3(0.0, 0.0, 1.0)
    gc.collect()
    assert ledger_probe.ledger()["stale_uses"] == before


class Rebinding:
    """Its handle attribute first re-binds `receiver` to a new managed object, then hands out a
    fresh handle of it."""
    _velmor_clr_castable_obj = True

    def __init__(self, receiver):
        self.receiver = receiver

    @property
    def _vlmsc2p_handle(self):
        self.receiver.__init__("c")
        return fresh_handle_of(self.receiver)


def test_a_comparison_reads_its_receiver_after_the_operand():
    camera = Camera("c")
    before = ledger_probe.ledger()["stale_uses"]
    assert camera == Rebinding(camera)
    assert not camera != Rebinding(camera)
    gc.collect()
    assert ledger_probe.ledger()["stale_uses"] == before


class FreshDirection(IOrientable):
    """Answers the managed side's read of its direction with a Fresh over a camera."""

    @property
    def direction(self):
        return Fresh(self.over)


def test_a_reverse_call_result_keeps_its_handle_while_the_managed_side_reads_it():
    pointing = FreshDirection()
    pointing.over = Camera()
    before = ledger_probe.ledger()["stale_uses"]
    # The value converter asks the managed side whether the camera is a vector, on the fresh handle.
    with pytest.raises(RuntimeError, match="TypeError: can't build Vector3 value from 'Fresh'$"):
        ASSEMBLY.velmor_standin_direction_of(pointing)
    gc.collect()
    assert ledger_probe.ledger()["stale_uses"] == before


class RaisingHandle:
    """Its handle attribute raises the exception it is given."""

    def __init__(self, error):
        self.error = error

    @property
    def _vlmsc2p_handle(self):
        raise self.error


class Interrupt(BaseException):
    pass


# Made afresh in each case, so that no traceback outlives it.
ORDINARY = [RuntimeError, ValueError, LookupError, AttributeError]
PROPAGATED = [KeyboardInterrupt, SystemExit, Interrupt, GeneratorExit, MemoryError, RecursionError]


@pytest.mark.parametrize("kind", ORDINARY, ids=lambda kind: kind.__name__)
def test_an_ordinary_lookup_error_reads_as_no_handle(kind):
    node = Node("n")
    raising = RaisingHandle(kind("lookup fails"))
    with pytest.raises(TypeError, match="^can't build Node value from 'RaisingHandle'$"):
        node.add_child_node(raising)  # a single overload
    with pytest.raises(TypeError, match="^can't build Entity value from 'RaisingHandle'$"):
        node.entity = raising  # a property's converter
    with pytest.raises(TypeError, match="^can't build Entity value from 'RaisingHandle'$"):
        node.entities.append(raising)  # a collection element's converter
    assert IOrientable._is_assignable(raising) is False and Camera._is_assignable(raising) is False
    assert (IOrientable._cast_as(raising).status, Entity._cast_as(raising).status) == (0, 0)
    assert (Camera() == raising) is False


@pytest.mark.parametrize("kind", PROPAGATED, ids=lambda kind: kind.__name__)
def test_an_interrupt_of_the_lookup_ends_the_call_as_itself(kind):
    node = Node("n")
    error = kind("lookup interrupted")
    raising = RaisingHandle(error)
    calls = [lambda: node.add_child_node(raising), lambda: setattr(node, "entity", raising),
             lambda: node.entities.append(raising), lambda: IOrientable._is_assignable(raising),
             lambda: Camera._is_assignable(raising), lambda: Entity._cast_as(raising),
             lambda: Camera() == raising]
    for call in calls:
        with pytest.raises(type(error)) as raised:
            call()
        assert raised.value is error
    assert len(node.child_nodes) == 0 and node.entity is None and len(node.entities) == 0


def test_an_interrupt_of_the_receiver_lookup_ends_the_call():
    implementation = FreshImplementation()  # nothing to read over: the lookup raises AttributeError
    with pytest.raises(NotImplementedError):
        implementation.direction

    class Interrupted(IOrientable):
        @property
        def _vlmsc2p_handle(self):
            raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        Interrupted().direction


def test_ledger_back_at_its_start():
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
