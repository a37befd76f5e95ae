"""Cases of the base slots and object marshalling on live managed objects. They run in one
fresh interpreter (a case file, see isolated.py), because a module image starts its host once
per process: the probe starts it on the core module's assembly, and the stand-in's object
factory makes the objects. After the last case the handle ledger is back at its start count."""
import gc
import sys
import types

import pytest

import velmor.brenlow as brenlow
import velmor.quenda as quenda
import velmor_object_probe as probe
import velmor_probe as ledger_probe
from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)
from standin_controls import controls

probe.start_host("Haldex.Velmor.Tivorn")
# The cases compare ledger counts read without a collection: none may run between them.
pytestmark = pytest.mark.usefixtures("collector_held")


def live():
    return ledger_probe.ledger()["live"]


def ref(type_name="Demo.Node"):
    return probe.wrap(probe.new_object(type_name), probe.RefWrapper)


def struct(type_name="Demo.Vector"):
    return probe.wrap(probe.new_object(type_name), probe.StructWrapper)


def twin_of(wrapper, cls=probe.RefWrapper):
    """A second wrapper, on its own ticket, of the same managed object."""
    return probe.wrap(probe.share(wrapper._probe_handle), cls)


def throwing(*members):
    """Makes the named stand-in entries throw a managed exception while active."""
    return controls(THROW=",".join(members))


def raises(exc_type, func, *args, match=None):
    try:
        func(*args)
    except exc_type as error:
        assert match is None or match in str(error), str(error)
        return error
    raise AssertionError("%s not raised" % exc_type.__name__)


def test_printed_form_is_the_managed_text():
    node, vector = ref("Demo.Node"), struct("Demo.Vector")
    assert repr(node) == str(node) == "Demo.Node"
    assert repr(vector) == "Demo.Vector"


def test_printed_form_failure_surfaces():
    node = ref()
    with throwing("ToStringOfObj"):
        raises(RuntimeError, repr, node, match="Proxy error(System.InvalidOperationException)")


def test_printed_form_keeps_the_pending_exception():
    if not hasattr(sys, "unraisablehook"):
        return  # the hook this case observes appeared in Python 3.8
    node = ref()
    seen = []
    old_hook, sys.unraisablehook = sys.unraisablehook, seen.append
    try:
        text, pending = probe.repr_pending(node)
        assert text == "Demo.Node" and isinstance(pending, ValueError) and not seen
        with throwing("ToStringOfObj"):
            text, pending = probe.repr_pending(node)
        assert text is None and isinstance(pending, ValueError)
        assert len(seen) == 1 and isinstance(seen[0].exc_value, RuntimeError)
        assert seen[0].object == "FormatCallbackException"
    finally:
        sys.unraisablehook = old_hook
        seen.clear()  # the report's traceback holds this frame


def test_equality_asks_the_managed_side():
    node = ref()
    same = twin_of(node)
    other = ref()
    before = sys.getrefcount(same)
    assert node == same and not (node != same)
    assert sys.getrefcount(same) == before
    assert node != other and not (node == other)
    assert (node == None) is False and (node != None) is True  # noqa: E711 - a null argument
    assert (node == 5) is False
    raises(TypeError, lambda: node < same)
    vector = struct()
    assert vector == twin_of(vector, probe.StructWrapper) and vector != struct()
    with throwing("IsEqualsOfObj"):
        raises(RuntimeError, lambda: node == other, match="IsEqualsOfObj")
        assert node == node  # identity needs no managed call


def test_hash_is_the_managed_hash():
    node = ref()
    assert hash(node) == hash(twin_of(node)) != -1
    assert hash(struct()) != -1
    assert probe.hash_handle(node._probe_handle) == hash(node)
    assert probe.compare_handle(node._probe_handle, twin_of(node), 2) is True
    with throwing("GetHashOfObj"):
        raises(RuntimeError, hash, node, match="GetHashOfObj")


def test_unbound_wrapper_reaches_the_managed_side_with_null():
    unbound = probe.RefWrapper.__new__(probe.RefWrapper)
    raises(RuntimeError, hash, unbound, match="NullReferenceException")


def test_get_type_gives_a_type_and_its_failure_leaks_nothing():
    node, vector = ref(), struct()
    start = live()
    for wrapper in (node, vector):
        made = wrapper.get_type()
        assert type(made) is brenlow.Type and live() == start + 1
        del made
    assert live() == start
    with throwing("GetObjType", "GetStcType"):
        raises(RuntimeError, node.get_type, match="GetObjType")
        raises(RuntimeError, vector.get_type, match="GetStcType")
    assert live() == start


def test_wrappers_release_their_handles():
    start = live()
    made = [ref(), struct(), probe.wrap(probe.new_object("Demo.Node"), probe.RefWrapper)]
    assert live() == start + len(made)
    del made
    assert live() == start


def test_sibling_objects_release_their_handles():
    """Type, Object and proxies release through the sibling modules, which reach the runtime."""
    start = live()
    handles = [probe.new_object(name) for name in ("System.Type", "System.Object", "Demo.Shape")]
    made = [probe.sys_to_py("Type", handles[0]), probe.sys_to_py("Object", handles[1]),
            probe.proxy(handles[2], probe.IProbe)]
    del made
    gc.collect()
    assert brenlow._standin_released().count(handles[0]) == 1
    assert brenlow._standin_released().count(handles[1]) == 1
    assert quenda._standin_released().count(handles[2]) == 1
    assert live() == start


def test_failed_creation_releases_the_handle_once():
    start = ledger_probe.ledger()
    raises(MemoryError, probe.wrap, probe.new_object("Demo.Node"), probe.FailingWrapper)
    raises(TypeError, probe.from_obj, ["builtins", "int"], 0, probe.new_object("Demo.Node"))
    raises(ImportError, probe.from_obj, ["velmor_no_such_module", "T"], 0, probe.new_object("Demo.Node"))
    probe.free_twin(0, probe.new_object("Demo.Node"))
    end = ledger_probe.ledger()
    assert end["live"] == start["live"]
    assert end["double_frees"] == start["double_frees"]


def test_replaced_brenlow_releases_the_handle():
    saved = sys.modules["velmor.brenlow"]
    fake = types.ModuleType("velmor.brenlow")
    fake.Type = type("Type", (), {})
    sys.modules["velmor.brenlow"] = fake
    start = live()
    try:
        raises(TypeError, probe.sys_to_py, "Type", probe.new_object("System.Type"))
        del fake.Type
        raises(ImportError, probe.sys_to_py, "Type", probe.new_object("System.Type"))
    finally:
        sys.modules["velmor.brenlow"] = saved
    assert live() == start


def test_interface_proxy_acts_on_the_managed_object():
    node = ref("Demo.Shape")
    proxy = probe.proxy(probe.share(node._probe_handle), probe.IProbe)
    assert repr(proxy) == "Demo.Shape"
    assert proxy == node and hash(proxy) == hash(node)
    assert proxy != ref()
    raises(TypeError, lambda: proxy < node)


def test_type_parameter_needs_the_type_test_host():
    invalid, message = probe.type_host_state()
    assert not invalid, message
    node = ref()
    raises(TypeError, probe.conv_type, node, match="can't build Type value from")
    start = live()
    handle, temp = probe.conv_type(node.get_type())
    assert handle is not None and temp is None
    gc.collect()
    assert live() == start
