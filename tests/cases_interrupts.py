"""An interrupt, an exit, or the interpreter out of memory or stack ends a call as itself, in
whichever overload, converter or per-call import it is raised: only an argument that does not fit
becomes one of an overloaded member's messages, and only a real failure of an import becomes the
type importer's ImportError. An instance made without a constructor is refused where its handle
is handed over, after its arguments converted, whichever type declares the member. A case file,
run in a fresh interpreter (see isolated.py)."""
import builtins
import contextlib
import io

import pytest

import velmor.polyra as polyra
from velmor.polyra import FileFormat, Node, Scene

from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)

R = polyra.render
BindPoint = polyra.animation.BindPoint


class Abort(BaseException):
    """A BaseException of the program's own that is not an Exception."""


# What says nothing about an argument or a module, and so ends the call unchanged.
ENDS_THE_CALL = [KeyboardInterrupt, SystemExit, GeneratorExit, Abort, MemoryError, RecursionError]
ENDS_THE_CALL_IDS = [e.__name__ for e in ENDS_THE_CALL]

IMPORT_FAILED = ("Unable to import the specified module %s. The module not found or errors occurred while "
                 "initializing it.")


@contextlib.contextmanager
def import_raising(module, error):
    """Every import of `module` raises `error` (as a module failing, or an interrupt, would)."""
    real = builtins.__import__

    def fake(name, *args, **kwargs):
        if name == module:
            raise error
        return real(name, *args, **kwargs)

    builtins.__import__ = fake
    try:
        yield
    finally:
        builtins.__import__ = real


def failing_stream(error):
    """A binary stream whose every missing attribute raises `error`."""
    class Stream(io.BytesIO):
        def __getattr__(self, name):
            raise error
    return Stream()


def _save(error):
    # The stream's converter runs in the first overloads of an overloaded member.
    Scene().save(failing_stream(error), FileFormat.GLTF2)


def _imported_in_an_overload(module):
    def call(error):
        # The object value's converter imports decimal, uuid and datetime on every call.
        with import_raising(module, error):
            BindPoint(Scene(), None).add_channel("c", Node("n"))
    return call


OVERLOADED_CALLS = [_save, _imported_in_an_overload("decimal"), _imported_in_an_overload("uuid"),
                    _imported_in_an_overload("datetime")]
OVERLOADED_IDS = ["stream converter", "import decimal", "import uuid", "import datetime"]


@pytest.mark.parametrize("error", ENDS_THE_CALL, ids=ENDS_THE_CALL_IDS)
@pytest.mark.parametrize("call", OVERLOADED_CALLS, ids=OVERLOADED_IDS)
def test_an_error_not_about_the_argument_ends_an_overloaded_call_as_itself(call, error):
    raised = error("stop")
    with pytest.raises(error) as caught:
        call(raised)
    assert caught.value is raised


@pytest.mark.parametrize("module", ["decimal", "uuid", "datetime"])
def test_a_failed_import_in_an_overload_stays_that_overloads_message(module):
    with pytest.raises(TypeError) as caught:
        _imported_in_an_overload(module)(ImportError("stop"))
    messages = caught.value.args[0]
    assert isinstance(messages, list) and IMPORT_FAILED % module in messages


# ---- The type importer wraps only a real failure of the import ----

MODULES = ["decimal", "uuid", "datetime"]


@pytest.mark.parametrize("error", ENDS_THE_CALL, ids=ENDS_THE_CALL_IDS)
@pytest.mark.parametrize("module", MODULES)
def test_an_import_interrupted_leaves_as_itself(module, error):
    raised = error("stop")
    with import_raising(module, raised):
        with pytest.raises(error) as caught:
            Node().set_property("p", Node())
    assert caught.value is raised


@pytest.mark.parametrize("error", [ImportError, ModuleNotFoundError, RuntimeError, SyntaxError])
@pytest.mark.parametrize("module", MODULES)
def test_a_module_that_cannot_be_imported_is_reported_on_its_error(module, error):
    raised = error("stop")
    with import_raising(module, raised):
        with pytest.raises(ImportError) as caught:
            Node().set_property("p", Node())
    assert str(caught.value) == IMPORT_FAILED % module
    assert caught.value.__cause__ is raised and caught.value.__context__ is raised


# ---- An unbound instance converts its arguments first, whichever type declares the member ----

NOT_BOUND = r"^'velmor\.polyra\.%s' object is not bound to a managed object$"
NO_BYTES = "can't build byte[] from 'object'"


@pytest.mark.parametrize("interface", [R.IBuffer, R.IIndexBuffer, R.IVertexBuffer],
                         ids=["IBuffer", "IIndexBuffer", "IVertexBuffer"])
def test_an_unbound_buffer_refuses_its_argument_before_its_receiver(interface):
    unbound = interface.__new__(interface)
    with pytest.raises(TypeError) as caught:
        unbound.load_data(object())
    # A derived buffer lists its own overloads first and the base's (the one IBuffer has) last.
    messages = caught.value.args[0]
    assert (messages if interface is R.IBuffer else messages[-1]) == NO_BYTES
    with pytest.raises(ValueError, match=NOT_BOUND % ("render." + interface.__name__)):
        unbound.load_data(b"\0\0\0\0")


def _set_name(node, value):
    node.name = value


@pytest.mark.parametrize("call, refused, converts", [
    (Node.get_child, object(), 0),  # overloaded
    (Node.merge, object(), None),  # one overload
    (_set_name, 5, "n"),  # a setter
], ids=["overloaded method", "method", "setter"])
def test_every_member_shape_refuses_an_unbound_receiver_after_its_arguments(call, refused, converts):
    unbound = Node.__new__(Node)
    with pytest.raises(TypeError):
        call(unbound, refused)
    with pytest.raises(ValueError, match=NOT_BOUND % "Node"):
        call(unbound, converts)
