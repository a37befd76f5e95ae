"""The interfaces that Python classes implement, told on INamedObject, in a fresh interpreter that
imports velmor.polyra (a case file, see isolated.py)."""
import ctypes
import gc
import struct
import sys
import weakref

import pytest

import velmor.brenlow as brenlow
import velmor.polyra as polyra
from velmor.polyra import INamedObject, Node

import velmor_probe as ledger_probe
from protocol_helpers import call_log, standin_assembly

gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()
ASSEMBLY = standin_assembly()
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


# IOrientable and ICommandList: the reverse calls of property setters and of methods.
IOrientable = polyra.entities.IOrientable
ICommandList = polyra.render.ICommandList
ShaderStage = polyra.render.ShaderStage
for name, types in (("velmor_standin_retarget", [ctypes.py_object, ctypes.c_char_p]),
                    ("velmor_standin_command", [ctypes.py_object] + [ctypes.c_int32] * 4)):
    getattr(ASSEMBLY, name).argtypes = types
    getattr(ASSEMBLY, name).restype = ctypes.py_object


def managed_retarget(obj, name):
    """The managed side sets `target` to a new node named `name` (None: no node) and reads it back."""
    return ASSEMBLY.velmor_standin_retarget(obj, None if name is None else name.encode())


def managed_command(obj, position, a=0, b=0, c=0):
    return ASSEMBLY.velmor_standin_command(obj, position, a, b, c)


class Aimed(IOrientable):
    target = None


class AimedByProperty(IOrientable):
    def __init__(self):
        self.seen = []

    @property
    def target(self):
        return self.seen[-1]

    @target.setter
    def target(self, node):
        self.seen.append(node)


class Recorder(ICommandList):
    def __init__(self):
        self.calls = []

    def draw(self, *args):
        self.calls.append(("draw", args))
        return "ignored"             # the results of these members are not used

    def draw_index(self, *args):
        self.calls.append(("draw_index", args))

    def push_constants(self, *args):
        self.calls.append(("push_constants", args))


def test_the_managed_side_sets_and_reads_a_python_property():
    obj = Aimed()
    assert managed_retarget(obj, "aim") == "aim"
    assert type(obj.target) is polyra.Node and obj.target.name == "aim"
    assert managed_retarget(obj, None) is None and obj.target is None
    by_property = AimedByProperty()
    assert managed_retarget(by_property, "first") == "first"
    assert managed_retarget(by_property, "second") == "second"
    assert [n.name for n in by_property.seen] == ["first", "second"]


@pytest.mark.parametrize("position, args, call", [
    (11, (1, 3), ("draw", (1, 3))),
    (12, (1, 3), ("draw", ())),
    (13, (1, 3), ("draw_index", ())),
    (14, (-5, 2**31 - 1), ("draw_index", (-5, 2**31 - 1))),
    (15, (1, 3), ("push_constants", (ShaderStage.VERTEX_SHADER, bytearray(b"\x00\x01\x02")))),
    (16, (3, 0, 9), ("push_constants", (ShaderStage(3), bytearray(), 9))),
])
def test_the_managed_side_calls_python_methods(position, args, call):
    obj = Recorder()
    assert managed_command(obj, position, *args) is None
    assert obj.calls == [call]
    (_, got), = obj.calls
    assert [type(v) for v in got] == [type(v) for v in call[1]]


class Raising(ICommandList):
    def draw(self, start, count):
        raise KeyError("no draw %d" % start)

    @property
    def push_constants(self):
        raise ValueError("not readable")


class RaisingTarget(IOrientable):
    @property
    def target(self):
        return 5

    @target.setter
    def target(self, node):
        raise LookupError("refused")


@pytest.mark.parametrize("call, raised", [
    (lambda: managed_command(Raising(), 11, 4, 0), "KeyError: 'no draw 4'"),
    # Wrong arity reaches Python's own call error.
    (lambda: managed_command(Raising(), 12), "missing 2 required positional arguments"),
    (lambda: managed_command(Raising(), 15, 1, 2), "ValueError: not readable"),
    # A member the implementation does not provide: the inherited one names itself.
    (lambda: managed_command(Raising(), 13), "NotImplementedError: 'draw_index' abstract method should be "
                                             "implemented in subclasses"),
    (lambda: managed_retarget(RaisingTarget(), "x"), "LookupError: refused"),
    (lambda: managed_retarget(Aimed.__new__(IOrientable), "x"),
     "NotImplementedError: the property cannot be get/set on an object that is not bound to clr object"),
])
def test_python_errors_come_back_as_managed_exceptions(call, raised):
    with pytest.raises(RuntimeError) as caught:
        call()
    text = str(caught.value)
    assert text.startswith("Proxy error(Velmor.Loomix.Interop.PythonException): ")
    assert raised in text


def test_a_wrong_result_type_fails_the_read():
    obj = RaisingTarget.__new__(RaisingTarget)
    type(obj).target = property(lambda self: 5, lambda self, v: None)
    try:
        with pytest.raises(RuntimeError, match="TypeError: can't build Node value from 'int'"):
            managed_retarget(obj, "x")
    finally:
        RaisingTarget.target = property(lambda self: 5, RaisingTarget.target.fset)


def test_reverse_calls_leave_reference_counts_as_they_were():
    import sys
    obj, recorder = Aimed(), Recorder()

    def rounds(n):
        for _ in range(n):
            managed_retarget(obj, "n")
            managed_retarget(obj, None)
            for position in range(11, 17):
                managed_command(recorder, position, 1, 2, 3)
            with pytest.raises(RuntimeError):
                managed_command(Raising(), 11, 1, 2)
        recorder.calls.clear()
        gc.collect()

    rounds(1)                        # the instance attribute and the interpreter's caches exist from here on
    before = (sys.getrefcount(obj), sys.getrefcount(recorder), sys.getrefcount(None))
    rounds(50)
    after = (sys.getrefcount(obj), sys.getrefcount(recorder), sys.getrefcount(None))
    assert after[:2] == before[:2]
    # None is shared with the whole interpreter: a leak or an extra release of the calls would
    # move it by at least one a round.
    assert abs(after[2] - before[2]) < 50


def test_members_of_the_method_interface():
    names = [k for k in vars(ICommandList) if not k.startswith("__") or k == "__dict__"]
    assert names[:3] == ["draw", "draw_index", "push_constants"]
    with pytest.raises(NotImplementedError) as error:
        ICommandList.__new__(ICommandList).draw(1, 2)
    assert str(error.value) == "the method cannot be invoked on an object that is not bound to clr object"
    with pytest.raises(NotImplementedError, match="^'draw_index' abstract method should be implemented in subclasses$"):
        Raising().draw_index()
    with pytest.raises(NotImplementedError, match="^'target' abstract property should be implemented in subclasses$"):
        IOrientable.target.__set__(Aimed(), None)


# PushConstant.commit takes an ICommandList: a Python implementation is handed over as itself and
# called back with the bytes written.
PushConstant = polyra.render.PushConstant
FVector3, FVector4 = polyra.utilities.FVector3, polyra.utilities.FVector4


class Pushes(ICommandList):
    def __init__(self):
        self.pushed = []

    def push_constants(self, stage, data):
        self.pushed.append((stage, bytes(data)))


def test_a_python_command_list_receives_the_committed_values():
    commands = Pushes()
    builder = PushConstant()
    chained = builder.write(1.5).write(2).write(FVector3(1.0, 2.0, 3.0)).write(FVector4(4.0, 5.0, 6.0, 7.0))
    chained = chained.write(0.25, 0.5, 0.75, 1.0)
    assert type(chained) is PushConstant and chained is not builder
    stages = ShaderStage.VERTEX_SHADER | ShaderStage.FRAGMENT_SHADER
    with call_log() as calls:
        committed = chained.commit(stages, commands)
    assert type(committed) is PushConstant and committed is not chained
    assert [(m, a) for m, a in calls if m == "call_000_Commit"] == [("call_000_Commit", "stage=3")]
    assert commands.pushed == [(stages, struct.pack("<fi3f4f4f", 1.5, 2, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0,
                                                    0.25, 0.5, 0.75, 1.0))]
    assert commands.pushed[0][0] == 3 and isinstance(commands.pushed[0][0], ShaderStage)
    builder.commit(stage=ShaderStage.COMPUTE_SHADER, command_list=commands)     # the same builder's bytes
    assert commands.pushed[1] == (ShaderStage.COMPUTE_SHADER, commands.pushed[0][1])


def test_commit_keeps_its_builder_while_the_command_list_runs():
    class Reinitialising(ICommandList):
        def push_constants(self, stage, data):
            self.pushed = bytes(data)
            builder.__init__()                     # releases the builder commit works on

    gc.collect()
    before = ledger_probe.ledger()
    builder = PushConstant().write(1.5)
    commands = Reinitialising()
    committed = builder.commit(ShaderStage.VERTEX_SHADER, commands)
    assert commands.pushed == struct.pack("<f", 1.5)
    # The builder that was committed comes back whole; the wrapper holds a new, empty one.
    assert str(committed) == "Velmor.Polyra.Render.PushConstant" and type(committed) is PushConstant
    builder.commit(ShaderStage.VERTEX_SHADER, commands)
    assert commands.pushed == b""
    del builder, committed
    gc.collect()
    after = ledger_probe.ledger()
    assert (after["live"], after["stale_uses"]) == (before["live"], before["stale_uses"])


@pytest.mark.parametrize("call, entry", [
    (lambda b: b.write(1.5), "call_002_Write"),
    (lambda b: b.write(2), "call_001_Write"),
    (lambda b: b.write(n=2), "call_001_Write"),
    (lambda b: b.write(x=1.0, y=2.0, z=3.0, w=4.0), "call_005_Write"),
    (lambda b: b.write(FVector4(1.0, 2.0, 3.0, 4.0)), "call_003_Write"),
    (lambda b: b.write(vec=FVector3(1.0, 2.0, 3.0)), "call_004_Write"),
    (lambda b: b.write(polyra.utilities.FMatrix4()), "call_000_Write"),
])
def test_write_overloads(call, entry):
    builder = PushConstant()
    with call_log() as calls:
        assert type(call(builder)) is PushConstant
    assert [m for m, _ in calls if m.endswith("_Write")] == [entry]


def test_write_and_construction_refusals():
    with pytest.raises(TypeError) as error:
        PushConstant().write(2.0, n=1)
    assert isinstance(error.value.args[0], list) and len(error.value.args[0]) == 6
    with pytest.raises(TypeError) as error:
        PushConstant().write(1, 2, 3, 4)              # four ints: floats only
    assert len(error.value.args[0]) == 6
    with pytest.raises(TypeError):
        PushConstant(1)
    # A bool is no int32 and no float: every overload's converter refuses it, the four-float
    # overload's on its first argument before the count.
    with pytest.raises(TypeError) as error:
        PushConstant().write(True)
    assert error.value.args[0] == ["can't build FMatrix4 value from 'bool'", "integer argument expected, got 'bool'",
                                   "numeric argument expected, got 'bool'", "can't build FVector4 value from 'bool'",
                                   "can't build FVector3 value from 'bool'", "numeric argument expected, got 'bool'"]


class LooksLikeOne:
    def push_constants(self, stage, data):
        raise AssertionError("never called")


class Unpushed(ICommandList):
    pass


@pytest.mark.parametrize("make, error, text", [
    (LooksLikeOne, TypeError, r"^can't build ICommandList value from 'LooksLikeOne'$"),   # members alone
    (Node, TypeError, r"^can't build ICommandList value from 'velmor.polyra.Node'$"),
    (lambda: None, RuntimeError, r"^Proxy error\(System.ArgumentNullException\)"),
    (Unpushed, RuntimeError, "'push_constants' abstract method should be implemented in subclasses"),
])
def test_what_commit_refuses(make, error, text):
    with pytest.raises(error, match=text):
        PushConstant().write(1).commit(ShaderStage.VERTEX_SHADER, make())


def test_a_raising_command_list_fails_the_commit_and_keeps_no_reference():
    class Raises(ICommandList):
        def push_constants(self, stage, data):
            raise KeyError("full")

    commands = Raises()
    before = sys.getrefcount(commands)
    for _ in range(20):
        with pytest.raises(RuntimeError, match="KeyError"):
            PushConstant().commit(ShaderStage.VERTEX_SHADER, commands)
    assert sys.getrefcount(commands) == before


# ITextureEncoder: its file extension, read by the managed side through a string getter.
ITextureEncoder = polyra.render.ITextureEncoder
ASSEMBLY.velmor_standin_string_of.argtypes = [ctypes.py_object, ctypes.c_int32]
ASSEMBLY.velmor_standin_string_of.restype = ctypes.py_object


def managed_file_extension_of(encoder):
    return ASSEMBLY.velmor_standin_string_of(encoder, 22)


class PngEncoder(ITextureEncoder):
    file_extension = ".png"


class ComputedEncoder(ITextureEncoder):
    def __init__(self, extension):
        self.extension = extension

    @property
    def file_extension(self):
        return self.extension


class Incomplete(ITextureEncoder):
    pass


@pytest.mark.parametrize("encoder, expected", [
    (PngEncoder(), ".png"),
    (ComputedEncoder(".t\u00e9x"), ".t\u00e9x"),
    (ComputedEncoder(None), None),
])
def test_the_managed_side_reads_a_python_file_extension(encoder, expected):
    assert managed_file_extension_of(encoder) == expected


@pytest.mark.parametrize("encoder, error, text", [
    (ComputedEncoder(b".png"), TypeError, "can't build String from 'bytes'"),
    (Incomplete(), NotImplementedError, "'file_extension' abstract property should be implemented in subclasses"),
])
def test_a_file_extension_that_cannot_be_read(encoder, error, text):
    with pytest.raises(error) as caught:
        managed_file_extension_of(encoder)
    assert str(caught.value) == text


def test_the_file_extension_member():
    names = [k for k in vars(ITextureEncoder) if not k.startswith("__") or k == "__dict__"]
    assert names[-2:] == ["__dict__", "file_extension"]
    with pytest.raises(NotImplementedError) as error:
        ITextureEncoder.__new__(ITextureEncoder).file_extension
    assert str(error.value) == "the property cannot be get/set on an object that is not bound to clr object"
    with pytest.raises(AttributeError):
        Incomplete().file_extension = ".x"      # read-only


def test_ledger_is_back_at_its_start():
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
