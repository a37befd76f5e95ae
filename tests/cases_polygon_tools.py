"""The polygon builder, the polygon modifier and the boolean operands and operators, in a fresh
interpreter that imports velmor.polyra (a case file, see isolated.py): which overload a call binds
(the containers decide, in the published order), the message lists, the out list, and what the
stand-in's tools compute."""
import ctypes
import gc
import math

import pytest

from velmor.polyra import Node, Scene, entities as e, utilities as u

import velmor_probe as ledger_probe
from protocol_helpers import entries_during, standin_assembly
from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)

PM = e.PolygonModifier


def live():
    gc.collect()
    return ledger_probe.ledger()["live"]


def entries(fn, within="WrpNs_Entities"):
    return entries_during(fn, within)


def v4(x, y, z=0.0):
    return u.Vector4(float(x), float(y), float(z), 1.0)


SQUARE = [v4(0, 0), v4(1, 0), v4(1, 1), v4(0, 1)]


def square_mesh():
    mesh = e.Mesh("square")
    mesh.control_points.extend(SQUARE)
    mesh.create_polygon(0, 1, 2, 3)
    return mesh


def lists(arrays):
    return None if arrays is None else [list(a) for a in arrays]


# --- the builder ---

def test_the_builder_constructor():
    mesh = square_mesh()
    for make in (lambda: e.PolygonBuilder(mesh), lambda: e.PolygonBuilder(mesh=mesh)):
        calls, builder = entries(make)
        assert [m for m, _ in calls] == ["ctor_000_PolygonBuilder"] and type(builder) is e.PolygonBuilder
    calls, error = entries(lambda: e.PolygonBuilder(None))
    assert [m for m, _ in calls] == ["ctor_000_PolygonBuilder"] and "ArgumentNullException" in str(error)
    with pytest.raises(TypeError, match="^can't build Mesh value from 'velmor.polyra.entities.TriMesh'$"):
        e.PolygonBuilder(e.TriMesh("t", u.VertexDeclaration()))
    with pytest.raises(TypeError, match="'mesh'"):
        e.PolygonBuilder()
    assert e.PolygonBuilder.__mro__ == (e.PolygonBuilder, object)


def test_the_builder_adds_one_polygon_at_a_time():
    mesh = square_mesh()
    builder = e.PolygonBuilder(mesh)
    calls, _ = entries(lambda: (builder.begin(), builder.add_vertex(3), builder.add_vertex(index=2),
                                builder.add_vertex(1), builder.end()))
    assert calls == [("call_000_Begin", ""), ("call_000_AddVertex", "3"), ("call_000_AddVertex", "2"),
                     ("call_000_AddVertex", "1"), ("call_000_End", "")]
    assert lists(mesh.polygons) == [[0, 1, 2, 3], [3, 2, 1]]
    for call, text in [(builder.end, "No polygon is begun"), (lambda: builder.add_vertex(0), "No polygon is begun")]:
        with pytest.raises(RuntimeError, match=text):
            call()
    builder.begin()
    with pytest.raises(RuntimeError, match="already begun"):
        builder.begin()
    builder.add_vertex(0)
    with pytest.raises(RuntimeError, match="three vertices or more"):
        builder.end()
    calls, error = entries(lambda: builder.add_vertex(-1))  # passed on as it is
    assert calls == [("call_000_AddVertex", "-1")] and "ArgumentOutOfRangeException" in str(error)


@pytest.mark.parametrize("value, error, text", [
    (True, TypeError, "^integer argument expected, got 'bool'$"),
    (2147483648, OverflowError, "^value '2147483648' is out of the INT32 range$"),
    (1.0, TypeError, "^integer argument expected, got 'float'$"),
])
def test_builder_indices_are_strict(value, error, text):
    builder = e.PolygonBuilder(square_mesh())
    with pytest.raises(error, match=text):
        builder.add_vertex(value)
    for member in (builder.begin, builder.end):
        with pytest.raises(TypeError):
            member(1)


# --- the modifier: binding ---

def test_the_modifier_is_a_class_of_static_methods():
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        PM()
    assert PM.__mro__ == (PM, object)
    assert [k for k in vars(PM) if not k.startswith("_") and k != "get_type"] == [
        "triangulate", "merge_mesh", "scale", "generate_uv", "split_mesh", "build_tangent_binormal",
        "apply_transform", "generate_normal"]


@pytest.mark.parametrize("args, kwargs, entry", [
    ((None,), {}, "call_000_Triangulate"),
    ((Scene,), {}, "call_000_Triangulate"),
    ((square_mesh,), {}, "call_001_Triangulate"),
    ((SQUARE,), {}, "call_005_Triangulate"),
    ((SQUARE, [[0, 1, 2]]), {}, "call_003_Triangulate"),
    ((SQUARE,), {"polygons": [[0, 1, 2]]}, "call_003_Triangulate"),
    ((SQUARE,), {"polygon": [0, 1, 2]}, "call_004_Triangulate"),
    ((SQUARE, [[0, 1, 2]], True, list), {}, "call_002_Triangulate"),
])
def test_triangulate_binds_by_the_kind_of_argument(args, kwargs, entry):
    args = tuple(a() if callable(a) else a for a in args)
    calls, _ = entries(lambda: PM.triangulate(*args, **kwargs), within="PolygonM")
    assert [m for m, _ in calls] == [entry]


def test_a_flat_list_given_as_polygons_fails_while_it_is_read():
    calls, error = entries(lambda: PM.triangulate(SQUARE, [0, 1, 2]), within="PolygonM")
    assert [m for m, _ in calls] == ["call_003_Triangulate"]
    assert isinstance(error, RuntimeError) and "can't build Array value from 'int'" in str(error)
    # A managed int32 array is no list of polygons: the one-polygon form takes it.
    polygon = PM.triangulate(SQUARE)[0]
    calls, result = entries(lambda: PM.triangulate(SQUARE, polygon), within="PolygonM")
    assert [m for m, _ in calls] == ["call_004_Triangulate"] and lists(result) == [[0, 1, 2]]


def test_six_failed_forms_list_six_messages():
    with pytest.raises(TypeError) as error:
        PM.triangulate(5)
    assert error.value.args[0] == [
        "can't build Scene value from 'int'", "can't build Mesh value from 'int'",
        "can't build IList value from 'int'", "can't build IList value from 'int'",
        "can't build IList value from 'int'", "can't build IList value from 'int'"]
    with pytest.raises(TypeError) as error:
        PM.triangulate(SQUARE, [[0, 1, 2]], True, ())
    assert "argument should be empty list, not 'tuple'" in error.value.args[0]
    with pytest.raises(TypeError) as error:
        PM.triangulate(SQUARE, [[0, 1, 2]], 1, [])
    assert error.value.args[0][2] == "can't build bool from 'int'"


def test_the_out_list_of_the_normals():
    triangles_before = live()
    out = []
    triangles = PM.triangulate(SQUARE, [[0, 1, 2, 3]], True, out)
    assert type(triangles).__name__ == "_ArrayWrapper_E2EB6BB6" and lists(triangles) == [[0, 1, 2], [0, 2, 3]]
    assert len(out) == 1 and type(out[0]).__name__ == "_ArrayWrapper_A8761733"
    assert [(n.x, n.y, n.z) for n in out[0]] == [(0.0, 0.0, 1.0)] * 2
    three = [1, 2, 3]
    PM.triangulate(SQUARE, [[0, 1, 2]], False, three)
    assert three == [None, 2, 3]
    failed = []
    with pytest.raises(RuntimeError, match="ArgumentOutOfRangeException"):
        PM.triangulate(SQUARE, [[0, 1, 9]], True, failed)
    assert failed == []
    del triangles, out
    assert live() == triangles_before


def test_triangulation_results():
    assert lists(PM.triangulate(SQUARE)) == [[0, 1, 2], [0, 2, 3]]
    assert lists(PM.triangulate(tuple(SQUARE), polygons=([0, 1, 2, 3], (3, 2, 1)))) == [[0, 1, 2], [0, 2, 3],
                                                                                       [3, 2, 1]]
    with pytest.raises(RuntimeError, match="can't build Vector4 value from 'velmor.polyra.utilities.Vector3'"):
        PM.triangulate([u.Vector3(0.0, 0.0, 0.0)] * 3)
    mesh = square_mesh()
    triangles = PM.triangulate(mesh)
    assert type(triangles) is e.Mesh and lists(triangles.polygons) == [[0, 1, 2], [0, 2, 3]]
    scene = Scene()
    scene.root_node.create_child_node("a", mesh)
    scene.root_node.create_child_node("b", mesh)  # one mesh in two places changes once
    calls, outcome = entries(lambda: PM.triangulate(scene=scene), within="PolygonM")
    assert outcome is None and lists(mesh.polygons) == [[0, 1, 2], [0, 2, 3]]


@pytest.mark.parametrize("arg, entry", [
    (None, "call_000_MergeMesh"), (Scene, "call_000_MergeMesh"), (list, "call_001_MergeMesh"),
    (Node, "call_002_MergeMesh"),
])
def test_merge_mesh_binding(arg, entry):
    value = arg() if callable(arg) else arg
    calls, _ = entries(lambda: PM.merge_mesh(value), within="PolygonM")
    assert [m for m, _ in calls] == [entry]


def test_merging_places_every_mesh_in_the_scene():
    scene = Scene()
    left = scene.root_node.create_child_node("left", square_mesh())
    right = scene.root_node.create_child_node("right", square_mesh())
    right.transform.set_translation(5.0, 0.0, 0.0)
    merged = PM.merge_mesh(scene)
    assert type(merged) is e.Mesh
    assert [(p.x, p.y) for p in merged.control_points] == [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0),
                                                          (5.0, 0.0), (6.0, 0.0), (6.0, 1.0), (5.0, 1.0)]
    assert lists(merged.polygons) == [[0, 1, 2, 3], [4, 5, 6, 7]]
    assert len(PM.merge_mesh([right]).control_points) == 4
    assert len(PM.merge_mesh(nodes=(left, None, right)).control_points) == 8
    assert len(PM.merge_mesh(node=left).control_points) == 4
    with pytest.raises(TypeError) as error:
        PM.merge_mesh(5)
    assert error.value.args[0] == ["can't build Scene value from 'int'", "can't build IList value from 'int'",
                                   "can't build Node value from 'int'"]


def test_scaling_changes_the_meshes_in_place():
    scene = Scene()
    mesh = square_mesh()
    node = scene.root_node.create_child_node("a", mesh)
    calls, back = entries(lambda: PM.scale(scene, u.Vector3(2.0, 3.0, 1.0)), within="PolygonM")
    assert [m for m, _ in calls] == ["call_000_Scale"] and type(back) is Scene and back == scene
    assert [(p.x, p.y) for p in mesh.control_points] == [(0.0, 0.0), (2.0, 0.0), (2.0, 3.0), (0.0, 3.0)]
    calls, outcome = entries(lambda: PM.scale(node=node, scale=u.Vector3(0.5, 1.0, 1.0)), within="PolygonM")
    assert [m for m, _ in calls] == ["call_001_Scale"] and outcome is None
    assert mesh.control_points[2].x == 1.0
    with pytest.raises(TypeError) as error:
        PM.scale(scene, (1.0, 1.0, 1.0))
    assert error.value.args[0] == ["can't build Vector3 value from 'tuple'",
                                   "can't build Node value from 'velmor.polyra.Scene'"]


SLOTS_MADE = standin_assembly().velmor_standin_slots_made
SLOTS_MADE.argtypes, SLOTS_MADE.restype = [], ctypes.c_uint64


def slots_made_by(read):
    """How many property values the stand-in's objects were given while `read()` ran."""
    before = SLOTS_MADE()
    read()
    return SLOTS_MADE() - before


def star():
    """A node over plain leaves, leaves that hold meshes (with points, and without any), a moved
    leaf and a short chain: every kind of node a walk down the tree reads."""
    root = Node("root")
    for i in range(40):
        root.create_child_node("leaf%d" % i)
    root.create_child_node("square", square_mesh())
    root.create_child_node("bare", e.Mesh("bare"))
    root.create_child_node("moved", square_mesh()).transform.set_translation(2.0, 0.0, 0.0)
    root.get_child(0).create_child_node("below").create_child_node("further", square_mesh())
    return root


@pytest.mark.parametrize("read", [
    lambda root: root.get_bounding_box(),
    lambda root: PM.scale(root, u.Vector3(1.0, 1.0, 1.0)),
    lambda root: root.get_child(3).get_child("none"),
    lambda root: root.get_child(3).entity,
], ids=["bounding box", "scale", "child by name", "entity"])
def test_a_read_gives_the_nodes_it_reads_nothing(read):
    root = star()
    assert slots_made_by(lambda: read(root)) == 0


def test_a_merge_gives_the_nodes_and_meshes_it_reads_nothing():
    # What the merged mesh is given is all a merge makes, whatever it reads.
    empty, root = Node(), star()
    made = slots_made_by(lambda: PM.merge_mesh(empty))
    assert slots_made_by(lambda: PM.merge_mesh(root)) == made
    assert len(PM.merge_mesh(root).control_points) == 12


def test_generated_normals_are_one_a_control_point():
    mesh = square_mesh()
    calls, normal = entries(lambda: PM.generate_normal(mesh), within="PolygonM")
    assert [m for m, _ in calls] == ["call_000_GenerateNormal"] and type(normal) is e.VertexElementNormal
    assert normal.mapping_mode is e.MappingMode.CONTROL_POINT
    assert [(n.x, n.y, n.z) for n in normal.data] == [(0.0, 0.0, 1.0)] * 4
    tent = e.Mesh()
    tent.control_points.extend([v4(0, 0, 0), v4(1, 0, 0), v4(1, 0, 1), v4(0, 1, 0)])
    tent.create_polygon(0, 1, 2)  # faces -y
    tent.create_polygon(0, 3, 1)  # faces -z
    shared = list(PM.generate_normal(mesh=tent).data)[0]
    assert math.isclose(shared.y, -math.sqrt(0.5), rel_tol=1e-6) and math.isclose(shared.z, -math.sqrt(0.5),
                                                                                    rel_tol=1e-6)
    assert list(PM.generate_normal(tent).data)[3].z == -1.0
    with pytest.raises(TypeError, match="^can't build Mesh value from 'velmor.polyra.Node'$"):
        PM.generate_normal(Node())


@pytest.mark.parametrize("call, entry", [
    (lambda m: PM.split_mesh(Node(), e.SplitMeshPolicy.CLONE_DATA, True, False), "call_000_SplitMesh"),
    (lambda m: PM.split_mesh(Scene(), e.SplitMeshPolicy.CLONE_DATA, False), "call_001_SplitMesh"),
    (lambda m: PM.split_mesh(m, e.SplitMeshPolicy.COMPACT_DATA), "call_002_SplitMesh"),
    (lambda m: PM.generate_uv(m), "call_001_GenerateUV"),
    (lambda m: PM.build_tangent_binormal(m), "call_001_BuildTangentBinormal"),
    (lambda m: PM.build_tangent_binormal(None), "call_000_BuildTangentBinormal"),
    (lambda m: PM.apply_transform(Node(), u.Matrix4.identity), "call_000_ApplyTransform"),
])
def test_tools_beyond_the_library_name_themselves(call, entry):
    mesh = square_mesh()
    calls, error = entries(lambda: call(mesh), within="PolygonM")
    assert [m for m, _ in calls] == [entry]
    assert str(error) == ("Proxy error(System.NotSupportedException): Velmor.Polyra.Entities.PolygonModifier.%s "
                          "is not supported by the stand-in." % entry[len("call_000_"):])


def test_split_mesh_messages():
    with pytest.raises(TypeError) as error:
        PM.split_mesh(square_mesh(), 1)
    assert error.value.args[0][2] == "can't build SplitMeshPolicy value from 'int'"
    with pytest.raises(TypeError) as error:
        PM.split_mesh(Scene(), e.SplitMeshPolicy.CLONE_DATA, True, True)
    assert len(error.value.args[0]) == 3


# --- boolean operands and operators ---

def test_boolean_operands():
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        e.BooleanOperand()
    mesh, node = square_mesh(), Node()
    for args, entry, summary in [((node,), "call_000_Of", ""), ((mesh,), "call_001_Of", ""),
                                 ((mesh, None), "call_002_Of", "has_value=0"),
                                 ((mesh, u.Matrix4.identity), "call_002_Of", "has_value=1")]:
        calls, operand = entries(lambda: e.BooleanOperand.of(*args))
        assert calls == [(entry, summary)] and type(operand) is e.BooleanOperand
    inner = e.BooleanOperand.of(mesh=mesh).operand
    assert type(inner).__name__ == "QorObject" and e.Mesh._cast_to(inner).value == mesh
    with pytest.raises(TypeError) as error:
        e.BooleanOperand.of(1)
    assert error.value.args[0] == ["can't build Node value from 'int'", "can't build Entity value from 'int'",
                                   "can't build Entity value from 'int'"]
    calls, error = entries(lambda: e.BooleanOperand.of(None))
    assert [m for m, _ in calls] == ["call_000_Of"] and "ArgumentNullException" in str(error)


def test_boolean_operators():
    calls, empty = entries(e.BooleanOperator)
    assert [m for m, _ in calls] == ["ctor_000_BooleanOperator"]
    assert empty.first is None and empty.operator is e.BooleanOperation.ADD
    a, b = square_mesh(), Node()
    calls, op = entries(lambda: e.BooleanOperator(e.BooleanOperation.SUB, a, b))
    assert calls == [("ctor_001_BooleanOperator", "operation=1")]
    assert op.operator is e.BooleanOperation.SUB
    assert type(op.first) is e.BooleanOperand and e.Mesh._cast_to(op.first.operand).value == a
    assert Node._cast_to(op.second.operand).value == b
    op.first = None
    assert op.first is None
    op.operator = e.BooleanOperation.INTERSECT
    assert op.operator is e.BooleanOperation.INTERSECT
    with pytest.raises(TypeError, match="^can't build BooleanOperation value from 'int'$"):
        op.operator = 2
    with pytest.raises(AttributeError, match="does not support deletion of 'second' property"):
        del op.second
    with pytest.raises(TypeError) as error:
        e.BooleanOperator(2, a, b)
    assert error.value.args[0] == ["function takes at most 0 arguments (3 given)",
                                   "can't build BooleanOperation value from 'int'"]
    with pytest.raises(RuntimeError, match="NotSupportedException"):
        op.to_mesh()
