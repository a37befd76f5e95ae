"""Buffers, descriptor sets, descriptor updates and pipelines against the stand-in's software
render model, and the command-list and render-queue members the managed side calls on Python
implementations with them, in a fresh interpreter (a case file, see isolated.py). Expectations
come from the published tables."""
import ctypes
import gc

import pytest

import velmor.brenlow as brenlow
import velmor.polyra as polyra

from protocol_helpers import call_log, called, ledger_back_at_its_start, throwing  # noqa: F401 (autouse fixture)
from protocol_helpers import standin_assembly
from protocol_helpers import LIB
from listing_support import REN

R = polyra.render
ASSEMBLY = standin_assembly()
ASSEMBLY.velmor_standin_command.argtypes = [ctypes.py_object] + [ctypes.c_int32] * 4
ASSEMBLY.velmor_standin_command.restype = ctypes.py_object
ASSEMBLY.velmor_standin_index_array.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int64), ctypes.c_int32]
ASSEMBLY.velmor_standin_index_array.restype = ctypes.c_void_p
# A managed object of no described type reaches Python as the sibling module's Object.
AS_OBJECT = LIB._Z36wrpPye_tran_clr_to_py_FFFFFFF_ObjectPv
AS_OBJECT.argtypes, AS_OBJECT.restype = [ctypes.c_void_p], ctypes.py_object

RESULT = {"buffer": "E4AD2D12_IBuffer", "index_buffer": "82935345_IIndexBuffer",
          "vertex_buffer": "2418E672_IVertexBuffer", "descriptor_set": "35D4CD23_IDescriptorSet",
          "pipeline": "BE34624C_IPipeline", "texture_2d": "C5EBA752_ITextureUnit"}


def made(kind):
    """An object of the library's software render model, as a result of its declared type."""
    convert = getattr(LIB, "wrpPy_conv_clr_to_py_" + RESULT[kind])
    convert.argtypes, convert.restype = [ctypes.c_void_p], ctypes.py_object
    return convert(ASSEMBLY.velmor_standin_render_object(kind.encode(), 4, 4))


def managed_indices(element, values):
    """A managed array of the index element ("uint32", "int16") holding the values, as the managed
    object a user would hold it as."""
    items = (ctypes.c_int64 * len(values))(*values)
    return AS_OBJECT(ASSEMBLY.velmor_standin_index_array(element.encode(), items, len(values)))


def load_entries(buffer, *args, **kwargs):
    """The load entries (owner's last word, member) that buffer.load_data(*args, **kwargs) calls."""
    with call_log(typed=True) as calls:
        assert buffer.load_data(*args, **kwargs) is None
    return [(t.rsplit("_", 1)[-1], m) for t, m, _ in calls if m.endswith("_LoadData")]


def managed_command(obj, position, a=0, b=0, c=0):
    return ASSEMBLY.velmor_standin_command(obj, position, a, b, c)


def test_buffers_keep_what_is_loaded_and_share_the_size_on_the_buffer_host():
    buffer, index, vertex = made("buffer"), made("index_buffer"), made("vertex_buffer")
    assert [type(b) for b in (buffer, index, vertex)] == [R.IBuffer, R.IIndexBuffer, R.IVertexBuffer]
    assert buffer.load_data(b"abc") is None and buffer.size == 3
    buffer.load_data(data=bytearray(10))
    assert buffer.size == 10
    with pytest.raises(TypeError) as e:
        buffer.load_data(object())
    assert str(e.value) == "can't build byte[] from 'object'"  # one overload: its own message
    with pytest.raises(RuntimeError) as e:
        buffer.load_data(None)
    assert "System.ArgumentNullException" in str(e.value)
    assert buffer.size == 10
    with call_log(typed=True) as calls:
        assert (index.size, vertex.size, index.count) == (0, 0, 0)
    assert [t for t, m, _ in calls if m == "get_Size"] == [REN + "WrpCs_IBuffer_E4AD2D12"] * 2
    assert index.index_data_type is R.IndexDataType.INT32 and vertex.vertex_declaration is None


def test_index_loads_keep_the_indices_at_their_width():
    index = made("index_buffer")
    INT32, INT16 = R.IndexDataType.INT32, R.IndexDataType.INT16
    own = "82935345"
    # argument -> (entry, count, size, width)
    cases = [
        ([0, 1, 2], "call_001_LoadData", 3, 12, INT32),
        # Every sized sequence is taken by the int32 overload: its items are read one by one.
        ((5, 6), "call_001_LoadData", 2, 8, INT32),
        (b"\x01\x02\x03", "call_001_LoadData", 3, 12, INT32),
        ([], "call_001_LoadData", 0, 0, INT32),
        # Managed arrays the int32 converter refuses reach the uint32 and int16 overloads.
        (managed_indices("uint32", [0, 4294967295, 7]), "call_002_LoadData", 3, 12, INT32),
        (managed_indices("int16", [1, -1, 32767, 3]), "call_003_LoadData", 4, 8, INT16),
        (managed_indices("int16", []), "call_003_LoadData", 0, 0, INT16),
    ]
    for indices, entry, count, size, width in cases:
        assert load_entries(index, indices) == [(own, entry)], indices
        assert (index.count, index.size, index.index_data_type) == (count, size, width), indices
    # The byte overload, by its keyword, on the buffer's host: the bytes, the indices' count kept.
    assert load_entries(index, data=b"abcde") == [("E4AD2D12", "call_000_LoadData")]
    assert (index.size, index.count) == (5, 0)
    for bad in (["a"], [2 ** 31]):
        with pytest.raises(RuntimeError):
            index.load_data(bad)
    assert index.size == 5  # a failed load keeps what was loaded
    with pytest.raises(TypeError) as e:
        index.load_data(1.5)
    assert e.value.args[0] == ["can't build TriMesh value from 'float'"] + ["can't build Array value from 'float'"] * 3 + [
        "can't build byte[] from 'float'"]


def test_vertex_array_loads_keep_numbers_as_32_bit_words():
    vertex = made("vertex_buffer")
    for array, size in (([0.5, 1.0, -2.0], 12), ((1, 2), 8), ([], 0), ("", 0)):
        assert load_entries(vertex, array) == [("2418E672", "call_001_LoadData")], array
        assert vertex.size == size, array
    assert load_entries(vertex, data=bytearray(5)) == [("E4AD2D12", "call_000_LoadData")] and vertex.size == 5
    for bad, text in (([1.0, "x"], "System.ArgumentException"), ([2 ** 40], "System.OverflowException"),
                      ([None], "System.ArgumentException")):
        with pytest.raises(RuntimeError) as e:
            vertex.load_data(bad)
        assert text in str(e.value), bad
    assert vertex.size == 5
    with pytest.raises(TypeError) as e:
        vertex.load_data()
    assert len(e.value.args[0]) == 3 and "data" in e.value.args[0][2]


def test_casts_between_the_buffer_interfaces():
    index = made("index_buffer")
    assert R.IBuffer._is_assignable(index) and not R.IVertexBuffer._is_assignable(index)
    as_buffer = R.IBuffer._cast_to(index).value
    assert type(as_buffer) is R.IBuffer and as_buffer == index
    assert type(R.IIndexBuffer._cast_as(as_buffer).value) is R.IIndexBuffer
    assert R.IVertexBuffer._cast_as(as_buffer).value is None
    with pytest.raises(TypeError) as e:
        R.IIndexBuffer._reinterpret_obj(index)
    assert str(e.value) == ("cannot convert from  'velmor.polyra.render.IIndexBuffer' to "
                            "'velmor.polyra.render.IIndexBuffer'")


@pytest.mark.parametrize("kind", ["buffer", "index_buffer", "pipeline", "descriptor_set", "texture_2d"])
def test_cast_from_get_type_and_the_binder_of_the_static_interfaces(kind):
    obj = made(kind)
    interface, (hash_, name) = type(obj), RESULT[kind].split("_")
    seen, result = called(lambda: obj._cast_from(obj))
    assert seen == [] and (result.status, result.value) == (0, None)
    # The managed object's own type, asked of the object host: an interface host binds no GetType.
    with call_log(typed=True) as calls:
        managed = obj.get_type()
    assert type(managed) is brenlow.Type
    assert [(t, m) for t, m, _ in calls] == [("Velmor.Loomix.Interop.ObjectHost", "GetObjType")]
    with call_log(typed=True) as calls:
        binder = interface._vlmsc2p_gettpextrabind()
    assert [(t, m) for t, m, _ in calls] == [(REN + "WrpCs_%s_%s" % (name[:8], hash_), "btp_GetTpExtraBind")]
    # A safe target handle over the managed binder: its handle follows the object header.
    assert type(binder).__name__ == "_SafeTargetHandle"
    assert ctypes.c_void_p.from_address(id(binder) + object.__basicsize__).value
    with throwing("btp_GetTpExtraBind"):
        with pytest.raises(RuntimeError, match="btp_GetTpExtraBind"):
            interface._vlmsc2p_gettpextrabind()


def test_descriptor_updates_bind_by_overload():
    sets, buffer, texture = made("descriptor_set"), made("buffer"), made("texture_2d")
    first, second = sets.begin_update(), sets.begin_update()
    assert type(first) is R.DescriptorSetUpdater and first is not second
    with pytest.raises(TypeError) as e:
        R.DescriptorSetUpdater()
    assert str(e.value) == "type has no available constructor"
    cases = [((buffer, 0, 64), {}, "call_000_Bind"), ((buffer,), {}, "call_001_Bind"),
             ((0, buffer), {}, "call_002_Bind"), ((0, buffer, 0, 64), {}, "call_003_Bind"),
             ((texture,), {}, "call_004_Bind"), ((1, texture), {}, "call_005_Bind"),
             # None alone binds as a buffer; a null texture unit needs its keyword.
             ((None,), {}, "call_001_Bind"), ((2, None), {}, "call_002_Bind"), ((), {"texture": None}, "call_004_Bind")]
    for args, kwargs, entry in cases:
        with call_log() as calls:
            back = first.bind(*args, **kwargs)
        assert [m for m, _ in calls if m.endswith("_Bind")] == [entry], (args, kwargs)
        assert type(back) is R.DescriptorSetUpdater and back is not first
    chained = first.bind(buffer).bind(1, texture)
    assert type(chained) is R.DescriptorSetUpdater
    with pytest.raises(TypeError) as e:
        first.bind(object())
    assert e.value.args[0] == ["can't build IBuffer value from 'object'"] * 2 + [
        "integer argument expected, got 'object'"] * 2 + ["can't build ITextureUnit value from 'object'",
                                                          "integer argument expected, got 'object'"]
    with call_log() as calls:
        with first as entered:
            assert entered is first
    assert [m for m, _ in calls if m == "Dispose"] == ["Dispose"]



def test_a_binding_number_past_any_shader_is_refused_before_anything_is_kept():
    updater = made("descriptor_set").begin_update()
    for binding in (2 ** 31 - 1, 1 << 16):
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentOutOfRangeException\): .*must be "
                                               r"below 65536. \(Parameter 'binding'\)$"):
            updater.bind(binding, None)
    assert type(updater.bind((1 << 16) - 1, None)) is R.DescriptorSetUpdater


class Recorder(polyra.render.ICommandList):
    def __init__(self):
        self.calls = []

    def bind_pipeline(self, pipeline):
        self.calls.append(("bind_pipeline", pipeline))

    def bind_vertex_buffer(self, vertex_buffer):
        self.calls.append(("bind_vertex_buffer", vertex_buffer))

    def bind_index_buffer(self, index_buffer):
        self.calls.append(("bind_index_buffer", index_buffer))

    def bind_descriptor_set(self, descriptor_set):
        self.calls.append(("bind_descriptor_set", descriptor_set))


class Queue(R.IRenderQueue):
    def __init__(self):
        self.calls = []

    def add(self, group_id, pipeline, renderable_resource, sub_entity):
        self.calls.append((group_id, pipeline, renderable_resource, sub_entity))


@pytest.mark.parametrize("position, member, made_type", [
    (7, "bind_pipeline", R.IPipeline), (8, "bind_vertex_buffer", R.IVertexBuffer),
    (9, "bind_index_buffer", R.IIndexBuffer), (10, "bind_descriptor_set", R.IDescriptorSet)])
def test_the_managed_side_binds_its_resources_on_a_python_command_list(position, member, made_type):
    recorder = Recorder()
    assert managed_command(recorder, position, 1) is None and managed_command(recorder, position, 0) is None
    (first, bound), second = recorder.calls
    assert first == member and type(bound) is made_type and second == (member, None)
    # A member the implementation lacks: the interface's own names itself.
    with pytest.raises(RuntimeError) as e:
        managed_command(type("Bare", (R.ICommandList,), {})(), position, 1)
    assert ("NotImplementedError: '%s' abstract method should be implemented in subclasses" % member) in str(e.value)
    del recorder, bound
    gc.collect()


def test_the_managed_side_adds_to_a_python_render_queue():
    queue = Queue()
    assert managed_command(queue, 17, int(R.RenderQueueGroupId.OPAQUE), 3, 1) is None
    assert managed_command(queue, 17, 0, -1, 0) is None
    (group, pipeline, resource, sub), second = queue.calls
    assert (group, type(pipeline), resource, sub) == (R.RenderQueueGroupId.OPAQUE, R.IPipeline, "resource", 3)
    assert second == (R.RenderQueueGroupId.BACKGROUND, None, "resource", -1)
    with pytest.raises(RuntimeError) as e:
        managed_command(R.IRenderQueue.__new__(R.IRenderQueue), 17, 0, 0, 0)
    assert "the method cannot be invoked on an object that is not bound to clr object" in str(e.value)
    with pytest.raises(RuntimeError) as e:
        managed_command(type("Bare", (R.IRenderQueue,), {})(), 17, 99, 0, 0)  # no such group
    assert "ValueError" in str(e.value)
    del queue, pipeline
    gc.collect()


def test_the_render_queue_type():
    assert R.IRenderQueue.__mro__ == (R.IRenderQueue, object)
    names = [k for k in vars(R.IRenderQueue) if not k.startswith("__") or k == "__dict__"]
    assert names == ["add", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable",
                     "get_type", "_vlmsc2p_asserttp", "_vlmsc2p_gettpextrabind", "__dict__"]
    with pytest.raises(NotImplementedError) as e:
        R.IRenderQueue.__new__(R.IRenderQueue).add(R.RenderQueueGroupId.MAIN, None, 1, 0)
    assert str(e.value) == "the method cannot be invoked on an object that is not bound to clr object"
    assert R.IRenderQueue._cast_as(5).status == 0


def bound(kind, interface):
    """The renderer's own command list or render queue, as a bound instance of the interface."""
    own = AS_OBJECT(ASSEMBLY.velmor_standin_render_object(kind.encode(), 0, 0))
    return interface._cast_to(own).value


@pytest.mark.parametrize("call, entry, summary", [
    (lambda c, q: c.draw(2, 5), "call_000_Draw", "start=2 count=5"),
    (lambda c, q: c.draw(start=0, count=1), "call_000_Draw", "start=0 count=1"),
    (lambda c, q: c.draw(), "call_001_Draw", ""),
    (lambda c, q: c.draw_index(), "call_000_DrawIndex", ""),
    (lambda c, q: c.draw_index(3, count=4), "call_001_DrawIndex", "start=3 count=4"),
    (lambda c, q: q.add(R.RenderQueueGroupId.OPAQUE, made("pipeline"), "mesh", 2), "call_000_Add",
     "group=4 pipeline=set sub_entity=2"),
    (lambda c, q: q.add(group_id=R.RenderQueueGroupId.MAIN, pipeline=None, renderable_resource=None, sub_entity=0),
     "call_000_Add", "group=%d pipeline=null sub_entity=0" % int(R.RenderQueueGroupId.MAIN)),
])
def test_members_of_a_bound_command_list_and_queue_choose_their_entry(call, entry, summary):
    commands, queue = bound("command_list", R.ICommandList), bound("render_queue", R.IRenderQueue)
    assert type(commands) is R.ICommandList and type(queue) is R.IRenderQueue
    with call_log() as calls:
        assert call(commands, queue) is None
    assert [(m, s) for m, s in calls if m.startswith("call_0")] == [(entry, summary)]


@pytest.mark.parametrize("call, messages", [
    (lambda c, q: c.draw(1), ["function missing required argument 'count' (pos 2)",
                              "function takes at most 0 arguments (1 given)"]),
    (lambda c, q: c.draw(1.0, 2.0), ["integer argument expected, got 'float'",
                                     "function takes at most 0 arguments (2 given)"]),
    (lambda c, q: c.draw_index(1), ["function takes at most 0 arguments (1 given)",
                                    "function missing required argument 'count' (pos 2)"]),
    (lambda c, q: c.push_constants(1, b"\0"), ["can't build ShaderStage value from 'int'",
                                               "can't build ShaderStage value from 'int'"]),
    (lambda c, q: q.add(4, None, None, 0), "can't build RenderQueueGroupId value from 'int'"),
])
def test_what_a_bound_command_list_and_queue_refuse(call, messages):
    commands, queue = bound("command_list", R.ICommandList), bound("render_queue", R.IRenderQueue)
    with call_log() as calls:
        with pytest.raises(TypeError) as e:
            call(commands, queue)
    if isinstance(messages, list):
        assert e.value.args[0] == messages
    else:
        assert str(e.value) == messages  # one form: its converter's error as it stands
    assert [m for m, _ in calls if m.startswith("call_0")] == []
