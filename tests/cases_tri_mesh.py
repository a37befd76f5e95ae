"""Triangle meshes, in a fresh interpreter that imports velmor.polyra (a case file, see
isolated.py): made from a mesh by a vertex declaration, their vertex bytes, index lists and
streams read back with `struct` and `array`, the out-list and typed reads and the handles they
release, raw data in and out, and the vertex enumeration."""
import array
import gc
import io
import struct

import pytest

import velmor.tivorn as tivorn
from velmor.polyra import entities as e, utilities as u

import velmor_probe as ledger_probe
from protocol_helpers import entries_during
from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)
from standin_controls import controls


QUAD = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0), (0.0, 1.0, 0.0)]


def live():
    gc.collect()
    return ledger_probe.ledger()["live"]


def entries(fn):
    return entries_during(fn, "TriMesh")


def quad_mesh(normals=True):
    """A quadrilateral facing +z, with a normal a control point."""
    mesh = e.Mesh("quad")
    mesh.control_points.extend(u.Vector4(x, y, z, 1.0) for x, y, z in QUAD)
    mesh.create_polygon(0, 1, 2, 3)
    if normals:
        element = e.VertexElementNormal()
        element.set_data([u.FVector4(0.0, 0.0, 1.0, 0.0)] * 4)
        mesh.add_element(element)
    return mesh


def declaration(*fields):
    made = u.VertexDeclaration()
    for data_type, semantic in fields:
        made.add_field(u.VertexFieldDataType[data_type], u.VertexFieldSemantic[semantic], 0, None)
    return made


def position_normal():
    return declaration(("F_VECTOR3", "POSITION"), ("F_VECTOR3", "NORMAL"))


# The vertices of the quadrilateral's fan (0, 1, 2), (0, 2, 3), each once, as the declaration packs them.
EXPECTED_VERTICES = b"".join(struct.pack("<6f", x, y, z, 0.0, 0.0, 1.0) for x, y, z in QUAD)
EXPECTED_INDICES = [0, 1, 2, 0, 2, 3]


# --- construction ---

def test_a_triangle_mesh_seals_its_declaration():
    layout = position_normal()
    calls, tri = entries(lambda: e.TriMesh("t", layout))
    assert [m for m, _ in calls] == ["ctor_000_TriMesh"]
    assert tri.name == "t" and tri.vertex_declaration == layout and layout.sealed is True
    assert (tri.vertices_count, tri.indices_count, tri.vertices_size_in_bytes) == (0, 0, 0)
    with pytest.raises(RuntimeError, match="The vertex declaration is sealed"):
        layout.clear()
    with pytest.raises(TypeError, match="'declaration'"):
        e.TriMesh("t")
    with pytest.raises(RuntimeError, match="ArgumentNullException"):
        e.TriMesh(None, None)
    with pytest.raises(TypeError, match="^can't build VertexDeclaration value from 'velmor.polyra.entities.Mesh'$"):
        e.TriMesh("t", e.Mesh())


@pytest.mark.parametrize("call, entry", [
    (lambda m: e.TriMesh.from_mesh(position_normal(), m), "call_000_FromMesh"),
    (lambda m: e.TriMesh.from_mesh(declaration=position_normal(), mesh=m), "call_000_FromMesh"),
    (lambda m: e.TriMesh.from_mesh(m, True), "call_001_FromMesh"),
    (lambda m: e.TriMesh.from_mesh(mesh=m, use_float=True), "call_001_FromMesh"),
])
def test_from_mesh_overloads(call, entry):
    mesh = quad_mesh()
    calls, tri = entries(lambda: call(mesh))
    assert [m for m, _ in calls] == [entry] and type(tri) is e.TriMesh
    assert tri.vertices_to_array() == EXPECTED_VERTICES
    with pytest.raises(TypeError) as error:
        e.TriMesh.from_mesh(mesh, 1)
    assert error.value.args[0] == ["can't build VertexDeclaration value from 'velmor.polyra.entities.Mesh'",
                                   "can't build bool from 'int'"]
    calls, error = entries(lambda: e.TriMesh.from_mesh(None, mesh))
    assert [m for m, _ in calls] == ["call_000_FromMesh"] and "ArgumentNullException" in str(error)


def test_equal_vertices_are_kept_once():
    mesh = quad_mesh()
    tri = e.TriMesh.from_mesh(position_normal(), mesh)
    assert tri.vertices_count == 4 and tri.unmerged_vertices_count == 6
    assert tri.indices_count == 6 and tri.vertices_size_in_bytes == 4 * 24 and tri.capacity >= 4
    # Per-corner data that differ keep corners apart.
    corners = e.VertexElementUV()
    corners.mapping_mode = e.MappingMode.POLYGON_VERTEX
    corners.add_data([u.Vector2(float(i), 0.0) for i in range(4)])
    mesh.add_element(corners)
    tri = e.TriMesh.from_mesh(declaration(("F_VECTOR3", "POSITION"), ("F_VECTOR2", "UV")), mesh)
    assert tri.vertices_count == 4
    layout = declaration(("VECTOR3", "POSITION"), ("BYTE_VECTOR4", "VERTEX_COLOR"))
    tri = e.TriMesh.from_mesh(layout, quad_mesh(normals=False))  # no colour element: zero
    assert tri.vertices_to_array()[:28] == struct.pack("<3d4B", 0.0, 0.0, 0.0, 0, 0, 0, 0)


def test_vertex_bytes_streams_and_indices_read_back():
    tri = e.TriMesh.from_mesh(position_normal(), quad_mesh())
    raw = tri.vertices_to_array()
    assert isinstance(raw, bytearray) and raw == EXPECTED_VERTICES
    assert tri.vertices_to_array() is not raw
    for write, expected in [(tri.write_vertices_to, EXPECTED_VERTICES),
                            (tri.write_16b_indices_to, array.array("H", EXPECTED_INDICES).tobytes()),
                            (tri.write_32b_indices_to, array.array("i", EXPECTED_INDICES).tobytes())]:
        sink = io.BytesIO()
        calls, outcome = entries(lambda: write(sink))
        assert outcome is None and calls[0][1] == "kind=2"
        assert sink.getvalue() == expected
    buffer = bytearray(len(EXPECTED_VERTICES))
    tri.write_vertices_to(stream=tivorn.BytesAsStream(buffer, "w"))
    assert buffer == EXPECTED_VERTICES
    with pytest.raises(TypeError, match="^can't build Stream from 'str'$"):
        tri.write_16b_indices_to("out.bin")
    calls, error = entries(lambda: tri.write_32b_indices_to(None))
    assert calls == [("call_000_Write32bIndicesTo", "kind=0")] and "ArgumentNullException" in str(error)


def test_indices_to_array_fills_the_list_given():
    tri = e.TriMesh.from_mesh(position_normal(), quad_mesh())
    before = live()
    out = []
    calls, outcome = entries(lambda: tri.indices_to_array(out))
    assert outcome is None and [m for m, _ in calls] == ["call_000_IndicesToArray"]
    assert len(out) == 1 and type(out[0]).__name__ == "_ArrayWrapper_4FC011C9"
    assert list(out[0]) == EXPECTED_INDICES
    three = ["a", "b", "c"]
    tri.indices_to_array(result=three)
    assert len(three) == 3 and list(three[0]) == EXPECTED_INDICES and three[1:] == ["b", "c"]
    del out, three
    assert live() == before  # the list held the only reference
    for bad in ((), ListSubclass()):
        calls, error = entries(lambda: tri.indices_to_array(bad))
        assert calls == [] and isinstance(error, TypeError)
        assert error.args[0] == ["argument should be empty list, not '%s'" % type(bad).__name__] * 2


class ListSubclass(list):
    pass


def test_a_late_failure_releases_the_outputs_and_leaves_the_list():
    tri = e.TriMesh.from_mesh(position_normal(), quad_mesh())
    field = tri.vertex_declaration[0]
    before = live()
    out = []
    with controls(FAIL_LATE="call_000_IndicesToArray,call_000_ReadVector3,call_000_BeginVertex"):
        for _ in range(3):
            for call in (lambda: tri.indices_to_array(out), lambda: tri.read_vector3(0, field), tri.begin_vertex):
                with pytest.raises(RuntimeError, match="was made to fail late"):
                    call()
    assert out == [] and live() == before


@pytest.mark.parametrize("read, shape", [
    ("read_vector3", (0.0, 1.0, 0.0)), ("read_f_vector3", (0.0, 1.0, 0.0)),
])
def test_typed_reads(read, shape):
    tri = e.TriMesh.from_mesh(position_normal(), quad_mesh())
    position = tri.vertex_declaration[0]
    value = getattr(tri, read)(3, position)
    assert (value.x, value.y, value.z) == shape
    assert type(value).__name__ == ("Vector3" if read == "read_vector3" else "FVector3")


def test_scalar_and_mismatched_reads():
    layout = declaration(("FLOAT", "WEIGHT"), ("F_VECTOR4", "POSITION"), ("VECTOR2", "UV"))
    tri = e.TriMesh.from_raw_data(layout, struct.pack("<f4f2d", 0.1, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0), [0, 0, 0], False)
    weight, position, uv = list(tri.vertex_declaration)
    assert tri.read_float(0, weight) == struct.unpack("<f", struct.pack("<f", 0.1))[0]
    assert tri.read_double(0, weight) == tri.read_float(0, weight)
    v4 = tri.read_vector4(0, position)
    assert (v4.x, v4.y, v4.z, v4.w) == (1.0, 2.0, 3.0, 4.0)
    v2 = tri.read_vector2(idx=0, field=uv)
    assert (v2.x, v2.y) == (5.0, 6.0)
    assert type(tri.read_f_vector2(0, uv)).__name__ == "FVector2"
    for call, text in [(lambda: tri.read_vector3(0, position), "The field has 4 components; this read needs 3."),
                       (lambda: tri.read_double(0, uv), "The field has 2 components; a scalar read needs one."),
                       (lambda: tri.read_float(1, weight), "The vertex 1 does not exist"),
                       (lambda: tri.read_float(0, u.VertexDeclaration().add_field(
                           u.VertexFieldDataType.FLOAT, u.VertexFieldSemantic.WEIGHT, 0, None)),
                        "The field is no field of the vertex's declaration")]:
        with pytest.raises(RuntimeError, match=text.replace(".", r"\.")):
            call()
    with pytest.raises(TypeError, match="^can't build VertexField value from 'int'$"):
        tri.read_float(0, 1)


def test_raw_data_in_and_out():
    layout = declaration(("F_VECTOR3", "POSITION"))
    data = bytearray(struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0))
    calls, tri = entries(lambda: e.TriMesh.from_raw_data(layout, data, [0, 1, 2], False))
    assert calls == [("call_000_FromRawData", "kind=2")]
    data.extend(b"more")  # the view taken for the call is released
    assert tri.vertices_to_array() == data[:36] and tri.vertices_count == 3
    calls, _ = entries(lambda: e.TriMesh.from_raw_data(vertex_declaration=layout, vertices=memoryview(data)[:36],
                                                        indices=(0, 1, 2), generate_vertex_mapping=False))
    assert calls == [("call_000_FromRawData", "kind=3")]
    # With a vertex mapping, equal vertices are kept once and the indices follow them.
    doubled = bytes(data[:36]) + bytes(data[:12])
    mapped = e.TriMesh.from_raw_data(layout, doubled, [3, 1, 2], True)
    assert (mapped.vertices_count, mapped.unmerged_vertices_count) == (3, 4)
    out = []
    mapped.indices_to_array(out)
    assert list(out[0]) == [0, 1, 2]
    tri.add_triangle(2, 1, 0)
    assert tri.indices_count == 6
    with pytest.raises(RuntimeError, match="ArgumentOutOfRangeException"):
        tri.add_triangle(0, 1, 3)
    tri.load_vertices_from_bytes(bytes(24))
    assert tri.vertices_count == 2 and tri.vertices_to_array() == bytes(24)
    with pytest.raises(RuntimeError, match="no whole number of vertices of 12 bytes"):
        tri.load_vertices_from_bytes(b"12345")


def test_byte_arguments_are_converted_strictly():
    layout = declaration(("F_VECTOR3", "POSITION"))
    strided = memoryview(bytes(72)).cast("B")[::2]
    with pytest.raises(BufferError, match="^can't get internal buffer$"):
        e.TriMesh.from_raw_data(layout, strided, [], False)
    with pytest.raises(TypeError, match=r"^can't build byte\[\] from 'str'$"):
        e.TriMesh.from_raw_data(layout, "abc", [], False)
    with pytest.raises(TypeError, match="^can't build Array value from 'int'$"):
        e.TriMesh.from_raw_data(layout, bytes(12), 0, False)
    with pytest.raises(RuntimeError, match="ArgumentNullException"):
        e.TriMesh.from_raw_data(layout, None, [], False)
    with pytest.raises(RuntimeError, match="integer argument expected, got 'float'"):
        e.TriMesh.from_raw_data(layout, bytes(12), [0.0], False)


def test_vertices_are_enumerated_as_vertex_objects():
    tri = e.TriMesh.from_mesh(position_normal(), quad_mesh())
    walker = iter(tri)
    assert type(walker).__name__ == "_IterWrapper_BA0E49D5"
    vertices = list(walker)
    assert len(vertices) == 4 and all(type(v) is u.Vertex for v in vertices)
    position, normal = list(tri.vertex_declaration)
    assert [(v.read_vector3(position).x, v.read_vector3(position).y) for v in vertices] == [p[:2] for p in QUAD]
    assert vertices[0].read_f_vector3(normal).z == 1.0


def test_copy_from_reads_the_vertices_by_another_declaration():
    tri = e.TriMesh.from_mesh(position_normal(), quad_mesh())
    wide = declaration(("VECTOR3", "POSITION"), ("FLOAT", "WEIGHT"))
    calls, copy = entries(lambda: e.TriMesh.copy_from(tri, wide))
    assert [m for m, _ in calls] == ["call_000_CopyFrom"]
    assert copy.vertices_to_array() == b"".join(struct.pack("<3df", x, y, z, 0.0) for x, y, z in QUAD)
    assert copy.indices_count == 6
    with pytest.raises(TypeError, match="^can't build TriMesh value from 'velmor.polyra.entities.Mesh'$"):
        e.TriMesh.copy_from(e.Mesh(), wide)



def test_a_copy_past_the_longest_managed_array_is_refused():
    # 16,399 vertices of 131,041 bytes: 2**31 bytes and more, whose offsets once wrapped in 32 bits.
    count, wide = 16399, u.VertexDeclaration()
    for index in range(4095):
        wide.add_field(u.VertexFieldDataType.VECTOR4, u.VertexFieldSemantic.UV, index, None)
    wide.add_field(u.VertexFieldDataType.INT8, u.VertexFieldSemantic.POSITION, 0, None)
    assert wide.size == 131041
    tri = e.TriMesh.from_raw_data(declaration(("FLOAT", "POSITION")), bytes(4 * count), [0, 1, 2], False)
    with pytest.raises(RuntimeError,
                       match=r"^Proxy error\(System.OutOfMemoryException\): Array dimensions exceeded supported "
                             r"range.$"):
        e.TriMesh.copy_from(tri, wide)


def test_vertices_one_at_a_time():
    tri = e.TriMesh("t", declaration(("F_VECTOR2", "UV")))
    vertex = tri.begin_vertex()
    assert type(vertex) is u.Vertex
    assert tri.end_vertex() == 0
    with pytest.raises(RuntimeError, match="No vertex is begun"):
        tri.end_vertex()
    tri.begin_vertex()
    assert tri.end_vertex() == 1
    assert tri.vertices_count == 2 and tri.vertices_to_array() == bytes(16) and tri.capacity >= 2
