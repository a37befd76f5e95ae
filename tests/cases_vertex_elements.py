"""Vertex elements, in a fresh interpreter that imports velmor.polyra (a case file, see
isolated.py): the base, the four data templates and the fifteen kinds, their constructors, their
array arguments (bound by the container, the items converted as the library reads them), their
live data and index lists, and copying and clearing."""
import contextlib
import gc
import signal
import tracemalloc

import pytest
import velmor_signal_probe as signal_probe

from velmor.polyra import entities as e, utilities as u

from protocol_helpers import call_log, entries_during
from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)


TEMPLATES = [e.VertexElementBoolsTemplate, e.VertexElementDoublesTemplate, e.VertexElementIntsTemplate,
             e.VertexElementFVector]
# Each kind, its base and its type.
KINDS = [
    (e.VertexElementBinormal, e.VertexElementFVector, "BINORMAL"),
    (e.VertexElementNormal, e.VertexElementFVector, "NORMAL"),
    (e.VertexElementSpecular, e.VertexElementFVector, "SPECULAR"),
    (e.VertexElementTangent, e.VertexElementFVector, "TANGENT"),
    (e.VertexElementUV, e.VertexElementFVector, "UV"),
    (e.VertexElementVertexColor, e.VertexElementFVector, "VERTEX_COLOR"),
    (e.VertexElementEdgeCrease, e.VertexElementDoublesTemplate, "EDGE_CREASE"),
    (e.VertexElementVertexCrease, e.VertexElementDoublesTemplate, "VERTEX_CREASE"),
    (e.VertexElementWeight, e.VertexElementDoublesTemplate, "WEIGHT"),
    (e.VertexElementHole, e.VertexElementBoolsTemplate, "HOLE"),
    (e.VertexElementVisibility, e.VertexElementBoolsTemplate, "VISIBILITY"),
    (e.VertexElementPolygonGroup, e.VertexElementIntsTemplate, "POLYGON_GROUP"),
    (e.VertexElementSmoothingGroup, e.VertexElementIntsTemplate, "SMOOTHING_GROUP"),
    (e.VertexElementMaterial, e.VertexElement, "MATERIAL"),
    (e.VertexElementUserData, e.VertexElement, "USER_DATA"),
]


def entries(fn):
    return entries_during(fn, "WrpNs_Entities")


def f4(x, y=0.0, z=0.0, w=0.0):
    return u.FVector4(float(x), float(y), float(z), float(w))


def components(v):
    return (v.x, v.y, v.z, v.w)


# --- the types ---

@pytest.mark.parametrize("cls", [e.VertexElement] + TEMPLATES)
def test_the_base_and_templates_have_no_constructor(cls):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        cls()


def test_the_type_tree():
    assert e.VertexElement.__mro__ == (e.VertexElement, object)
    assert all(t.__bases__ == (e.VertexElement,) for t in TEMPLATES)
    assert all(kind.__bases__ == (base,) for kind, base, _ in KINDS)
    assert not hasattr(e.VertexElement, "set_data") and not hasattr(e.VertexElement, "data")
    assert not hasattr(e.VertexElementBoolsTemplate, "data") and not hasattr(e.VertexElementDoublesTemplate, "data")
    own = lambda cls: [k for k in vars(cls) if not k.startswith("_")]  # noqa: E731
    assert own(e.VertexElement) == ["set_indices", "clear", "get_type", "vertex_element_type", "name", "mapping_mode",
                                    "reference_mode", "indices"]
    assert own(e.VertexElementFVector) == ["set_data", "copy_to", "clear", "get_type", "data"]
    assert own(e.VertexElementIntsTemplate) == ["copy_to", "set_data", "clear", "get_type", "data"]
    assert own(e.VertexElementUV) == ["add_data", "get_type"]
    assert own(e.VertexElementUserData) == ["clear", "get_type", "data"]
    assert own(e.VertexElementMaterial) == ["clear", "get_type"]


@pytest.mark.parametrize("kind, base, type_name", KINDS)
def test_each_kind_is_made_with_its_type(kind, base, type_name):
    calls, element = entries(kind)
    assert [m for m, _ in calls] == ["ctor_000_" + kind.__name__]
    assert type(element) is kind
    assert element.vertex_element_type is e.VertexElementType[type_name]
    assert element.mapping_mode is e.MappingMode.CONTROL_POINT
    assert element.reference_mode is e.ReferenceMode.DIRECT
    assert element.name is None
    with pytest.raises(TypeError):
        kind(1)
    with pytest.raises(TypeError):
        kind(name="x")


def test_uv_constructors():
    calls, plain = entries(e.VertexElementUV)
    assert [m for m, _ in calls] == ["ctor_000_VertexElementUV"]
    for make in (lambda: e.VertexElementUV(e.TextureMapping.DIFFUSE),
                 lambda: e.VertexElementUV(texture_mapping=e.TextureMapping.DIFFUSE)):
        calls, _ = entries(make)
        assert calls == [("ctor_001_VertexElementUV", "texture_mapping=2")]
    with pytest.raises(TypeError) as error:
        e.VertexElementUV(2)
    assert error.value.args[0] == ["function takes at most 0 arguments (1 given)",
                                   "can't build TextureMapping value from 'int'"]
    mesh = e.Mesh()
    mesh.add_element(e.VertexElementUV(e.TextureMapping.BUMP))
    assert mesh.get_vertex_element_of_uv(e.TextureMapping.BUMP) is not None
    mesh.add_element(plain)
    assert mesh.get_vertex_element_of_uv(e.TextureMapping.DIFFUSE) == plain  # the default mapping


def test_properties_follow_the_pattern():
    element = e.VertexElementNormal()
    element.name = "normals"
    element.mapping_mode = e.MappingMode.POLYGON_VERTEX
    element.reference_mode = e.ReferenceMode.INDEX_TO_DIRECT
    assert (element.name, element.mapping_mode, element.reference_mode) == (
        "normals", e.MappingMode.POLYGON_VERTEX, e.ReferenceMode.INDEX_TO_DIRECT)
    element.name = None
    assert element.name is None
    for name, value, text in [("mapping_mode", 1, "can't build MappingMode value from 'int'"),
                              ("reference_mode", e.MappingMode.POLYGON, "can't build ReferenceMode value from 'MappingMode'"),
                              ("name", 5, "can't build String from 'int'")]:
        with pytest.raises(TypeError, match="^%s$" % text):
            setattr(element, name, value)
        with pytest.raises(AttributeError, match="does not support deletion of '%s' property" % name):
            delattr(element, name)
    with pytest.raises(AttributeError):
        element.vertex_element_type = e.VertexElementType.UV


# --- array arguments ---

@pytest.mark.parametrize("data, summary", [
    ([1, 2, 3], "kind=2"), ((1, 2, 3), "kind=3"), (range(1, 4), "kind=3"),
])
def test_int_data_and_indices_take_lists_and_sequences(data, summary):
    element = e.VertexElementSmoothingGroup()
    calls, _ = entries(lambda: element.set_data(data))
    assert calls == [("call_000_SetData", summary)]
    assert list(element.data) == [1, 2, 3]
    calls, _ = entries(lambda: element.set_indices(data=data))
    assert calls == [("call_000_SetIndices", summary)]
    assert list(element.indices) == [1, 2, 3]
    data = element.data
    calls, _ = entries(lambda: element.set_indices(data))  # a managed list is no int32[]
    assert isinstance(_, TypeError) and calls == []
    array = e.PolygonModifier.triangulate([u.Vector4(0.0, 0.0, 0.0, 1.0)] * 3)[0]
    calls, _ = entries(lambda: element.set_indices(array))
    assert calls == [("call_000_SetIndices", "kind=0")] and list(element.indices) == [0, 1, 2]


@pytest.mark.parametrize("kind, data, text", [
    (e.VertexElementPolygonGroup, [1, True], "integer argument expected, got 'bool'"),
    (e.VertexElementPolygonGroup, "ab", "integer argument expected, got 'str'"),
    (e.VertexElementPolygonGroup, [1 << 31], "value '2147483648' is out of the INT32 range"),
    (e.VertexElementHole, [1, 0], "can't build bool from 'int'"),
    (e.VertexElementWeight, [1, 2], "numeric argument expected, got 'int'"),
    (e.VertexElementNormal, lambda: [u.FVector3(1.0, 2.0, 3.0)],
     "can't build FVector4 value from 'velmor.polyra.utilities.FVector3'"),
])
def test_items_of_the_wrong_type_fail_as_they_are_read(kind, data, text):
    element = kind()
    data = data() if callable(data) else data
    calls, error = entries(lambda: element.set_data(data))
    assert [m for m, _ in calls] == ["call_000_SetData"]  # the overload was chosen by the container
    assert isinstance(error, RuntimeError) and text in str(error)


@pytest.mark.parametrize("kind", [e.VertexElementPolygonGroup, e.VertexElementHole, e.VertexElementWeight])
def test_a_value_that_is_no_container_is_refused_before_the_call(kind):
    element = kind()
    with pytest.raises(TypeError, match="^can't build Array value from 'int'$"):
        element.set_data(5)
    calls, error = entries(lambda: element.set_data(None))  # a null array, for the library to refuse
    assert calls == [("call_000_SetData", "kind=0")]
    assert "ArgumentNullException" in str(error)


@contextlib.contextmanager
def interrupts_raise():
    """SIGINT raises KeyboardInterrupt, even in a child started with it ignored (a suite run in the
    background)."""
    saved = signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        yield
    finally:
        signal.signal(signal.SIGINT, saved)


# Ctrl-C while an array argument converts (the library reading its items natively, so no Python
# code runs that would run the handler) ends the call as itself, and the element keeps its data.

@pytest.mark.parametrize("data", [[4, 5], (4, 5), range(4, 6)], ids=["list", "tuple", "range"])
@pytest.mark.parametrize("store", ["set_indices", "set_data"])
def test_an_interrupt_pending_as_an_array_converts_ends_the_call_as_itself(store, data):
    element = e.VertexElementSmoothingGroup()
    element.set_indices([7, 8, 9])
    element.set_data([7, 8, 9])
    with interrupts_raise(), pytest.raises(KeyboardInterrupt):
        signal_probe.interrupted(getattr(element, store), data)
    assert list(element.indices) == [7, 8, 9] and list(element.data) == [7, 8, 9]
    getattr(element, store)(data)  # nothing waits behind
    assert list(element.indices if store == "set_indices" else element.data) == [4, 5]


def test_an_interrupt_in_a_long_conversion_ends_it_within_a_few_thousand_items():
    element = e.VertexElementSmoothingGroup()
    element.set_indices([7, 8, 9])
    length = 10**6
    data = signal_probe.TrippingRange(length, 100)
    with interrupts_raise(), pytest.raises(KeyboardInterrupt):
        element.set_indices(data)
    assert data.reads < length // 100
    assert list(element.indices) == [7, 8, 9]


def test_a_range_converts_into_an_array_of_numbers_without_a_python_object_per_item():
    element = e.VertexElementSmoothingGroup()
    length = 300000
    tracemalloc.start()
    try:
        element.set_indices(range(length))
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    # Each int the range makes is released as it is read: a held one would cost 28 bytes or more.
    assert peak < length
    assert len(element.indices) == length


def test_scalar_data_are_kept():
    weight = e.VertexElementWeight()
    weight.set_data([0.5, 0.25, 1.0])
    shown = e.VertexElementVisibility()
    shown.set_data((True, False, True))
    crease = e.VertexElementVertexCrease()
    weight.copy_to(crease)
    mesh = e.Mesh()
    mesh.control_points.extend([u.Vector4(0.0, 0.0, 0.0, 1.0)] * 3)
    mesh.create_polygon(0, 1, 2)
    for element in (weight, shown, crease):
        mesh.add_element(element)
    # What the elements hold is what a triangle mesh's vertices read of them.
    declaration = _declaration(("FLOAT", "WEIGHT"), ("INT8", "VISIBILITY"), ("DOUBLE", "VERTEX_CREASE"))
    tri = e.TriMesh.from_mesh(declaration, mesh)
    fields = list(tri.vertex_declaration)
    assert [[tri.read_double(i, f) for f in fields] for i in range(tri.vertices_count)] == [
        [0.5, 1.0, 0.5], [0.25, 0.0, 0.25], [1.0, 1.0, 1.0]]


def _declaration(*fields):
    declaration = u.VertexDeclaration()
    for data_type, semantic in fields:
        declaration.add_field(u.VertexFieldDataType[data_type], u.VertexFieldSemantic[semantic], 0, None)
    return declaration


def test_vector_data_bind_the_first_overload_by_the_container():
    element = e.VertexElementNormal()
    calls, _ = entries(lambda: element.set_data([f4(1, 2, 3, 4), f4(5)]))
    assert calls == [("call_000_SetData", "kind=2")]
    data = element.data
    assert type(data).__name__ == "_IListWrapper_F99DC78D"
    assert [components(v) for v in data] == [(1.0, 2.0, 3.0, 4.0), (5.0, 0.0, 0.0, 0.0)]
    calls, _ = entries(lambda: element.set_data(data=None))
    assert calls == [("call_000_SetData", "kind=0")]
    with pytest.raises(TypeError) as error:
        element.set_data(5)
    assert error.value.args[0] == ["can't build Array value from 'int'"] * 3


def test_vector_data_is_a_live_list():
    element = e.VertexElementTangent()
    element.set_data([f4(1)])
    first, second = element.data, element.data
    assert first is not second and first == second
    first.append(f4(2))
    assert [v.x for v in second] == [1.0, 2.0]
    element.clear()
    assert len(first) == 0


def test_uv_add_data_takes_any_iterable():
    uv = e.VertexElementUV()
    for data in ([u.Vector2(1.0, 2.0)], (u.Vector2(3.0, 4.0),), (v for v in [u.Vector2(5.0, 6.0)])):
        calls, outcome = entries(lambda: uv.add_data(data))
        assert calls == [("call_000_AddData", "kind=2")] and outcome is None
    assert [components(v) for v in uv.data] == [(1.0, 2.0, 0.0, 0.0), (3.0, 4.0, 0.0, 0.0), (5.0, 6.0, 0.0, 0.0)]
    calls, error = entries(lambda: uv.add_data([u.Vector3(1.0, 2.0, 3.0)]))
    assert [m for m, _ in calls] == ["call_000_AddData"]
    assert "can't build Vector2 value from 'velmor.polyra.utilities.Vector3'" in str(error)
    calls, error = entries(lambda: uv.add_data(None))
    assert calls == [("call_000_AddData", "kind=0")] and "ArgumentNullException" in str(error)
    with pytest.raises(TypeError) as error:
        uv.add_data(5)
    assert error.value.args[0] == ["can't build IEnumerable value from 'int'"] * 2


# What the iterable's own code does to the element's data while add_data reads it, and the data
# afterwards: the change stays, and the items read come after it.
MEDDLING = [
    ("append", lambda uv: uv.data.append(u.FVector4(9.0, 9.0, 0.0, 0.0)), [1.0, 9.0, 2.0, 3.0]),
    ("clear", lambda uv: uv.data.clear(), [2.0, 3.0]),
    ("add_data", lambda uv: uv.add_data([u.Vector2(7.0, 7.0)]), [1.0, 7.0, 2.0, 3.0]),
    ("set_data", lambda uv: uv.set_data([f4(5.0)]), [5.0, 2.0, 3.0]),
]


@pytest.mark.parametrize("meddle, after", [m[1:] for m in MEDDLING], ids=[m[0] for m in MEDDLING])
def test_uv_add_data_keeps_what_the_iterable_changed_meanwhile(meddle, after):
    uv = e.VertexElementUV()
    uv.add_data([u.Vector2(1.0, 1.0)])

    def items():
        yield u.Vector2(2.0, 2.0)
        meddle(uv)
        yield u.Vector2(3.0, 3.0)

    uv.add_data(items())
    assert [v.x for v in uv.data] == after


def test_uv_add_data_of_a_managed_vector3_array_binds_the_second_overload():
    normals = []
    points = [u.Vector4(0.0, 0.0, 0.0, 1.0), u.Vector4(1.0, 0.0, 0.0, 1.0), u.Vector4(0.0, 1.0, 0.0, 1.0)]
    e.PolygonModifier.triangulate(points, [[0, 1, 2]], True, normals)
    uv = e.VertexElementUV()
    calls, outcome = entries(lambda: uv.add_data(normals[0]))
    assert calls == [("call_001_AddData", "kind=0")] and outcome is None
    assert [components(v) for v in uv.data] == [(0.0, 0.0, 1.0, 0.0)]


# --- copy, clear, casts ---

def test_copy_to_gives_the_target_data_indices_and_modes():
    source = e.VertexElementPolygonGroup()
    source.set_data([4, 5])
    source.set_indices([1, 0])
    source.mapping_mode = e.MappingMode.POLYGON
    target = e.VertexElementSmoothingGroup()
    calls, _ = entries(lambda: source.copy_to(target))
    assert calls == [("call_000_CopyTo", "set")]
    assert (list(target.data), list(target.indices), target.mapping_mode) == ([4, 5], [1, 0], e.MappingMode.POLYGON)
    calls, error = entries(lambda: source.copy_to(None))
    assert calls == [("call_000_CopyTo", "null")] and "ArgumentNullException" in str(error)
    with pytest.raises(TypeError, match="^can't build VertexElementIntsTemplate value from "
                                        "'velmor.polyra.entities.VertexElementWeight'$"):
        source.copy_to(e.VertexElementWeight())
    with pytest.raises(TypeError, match="^can't build VertexElementFVector value from "
                                        "'velmor.polyra.entities.VertexElementWeight'$"):
        e.VertexElementNormal().copy_to(target=e.VertexElementWeight())


def test_clear_reaches_the_nearest_class():
    for element, entry_type in [(e.VertexElementMaterial(), "682485BC"), (e.VertexElementHole(), "768E867E"),
                                (e.VertexElementNormal(), "04BEE807"), (e.VertexElementUserData(), "828DCF0F")]:
        element.set_indices([1, 2])
        gc.disable()
        try:
            with call_log(within="VertexEl_" + entry_type) as calls:
                element.clear()
        finally:
            gc.enable()
        assert calls == [("call_000_Clear", "")]
        assert list(element.indices) == []


def test_user_data_holds_any_value():
    element = e.VertexElementUserData()
    assert element.data is None
    for value in (5, "text", 2.5, True, [1, 2]):
        element.data = value
        assert element.data == value
    element.data = None
    assert element.data is None
    with pytest.raises(TypeError, match="^unknown variant type$"):
        element.data = object()
    with pytest.raises(AttributeError, match="'velmor.polyra.entities.VertexElementUserData' object does not "
                                             "support deletion of 'data' property"):
        del element.data
    element.data = 1
    element.clear()
    assert element.data is None


def test_converters_of_the_kinds():
    mesh = e.Mesh()
    with pytest.raises(TypeError) as error:
        e.PolygonModifier.generate_uv(mesh, e.VertexElementUV())
    assert error.value.args[0] == ["can't build VertexElementNormal value from 'velmor.polyra.entities.VertexElementUV'",
                                   "function takes at most 1 argument (2 given)"]
    calls, error = entries(lambda: e.PolygonModifier.generate_uv(mesh, None))
    assert [m for m, _ in calls] == ["call_000_GenerateUV"] and "NotSupportedException" in str(error)


def test_an_element_received_as_the_base_narrows_to_its_kind():
    mesh = e.Mesh()
    element = mesh.create_element(e.VertexElementType.TANGENT)
    result = e.VertexElementTangent._cast_to(element)
    assert result.status == 1 and type(result.value) is e.VertexElementTangent
    assert e.VertexElementFVector._cast_to(element).value.data is not None
    assert e.VertexElementSmoothingGroup._cast_as(element).status == 0
    assert e.VertexElementTangent._is_assignable(mesh) is False
