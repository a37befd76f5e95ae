"""Geometries, meshes and point clouds, in a fresh interpreter that imports velmor.polyra (a case
file, see isolated.py): the published constructors, overloads, properties and their messages, the
live lists of control points, polygons and vertex elements, and what the stand-in computes of
them (polygons, fans, the manifold test, boxes)."""

import random

import pytest

import velmor.polyra as polyra
from velmor.polyra import Node, Scene, entities as e, render as r, utilities as u

from protocol_helpers import call_log, entries_during
from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)
from protocol_helpers import xyz


V4 = u.Vector4
CUBE_POINTS = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
CUBE_FACES = [[0, 3, 2, 1], [4, 5, 6, 7], [0, 1, 5, 4], [1, 2, 6, 5], [2, 3, 7, 6], [3, 0, 4, 7]]


def point(x, y, z, w=1.0):
    return V4(float(x), float(y), float(z), float(w))


def cube(faces=CUBE_FACES):
    mesh = e.Mesh("cube")
    mesh.control_points.extend(point(*p) for p in CUBE_POINTS)
    for face in faces:
        mesh.create_polygon(face)
    return mesh


def entries(fn):
    """The entries of the Entities types the stand-in saw during fn(), with their summaries, and
    fn's outcome."""
    calls, outcome = entries_during(fn, "WrpNs_Entities")
    return [(m, s) for m, s in calls if m not in ("FreeInstance", "FreeStruct")], outcome


def names(calls):
    return [m for m, _ in calls]


# --- the types ---

def test_the_type_tree():
    assert e.Geometry.__mro__ == (e.Geometry, polyra.Entity, polyra.SceneObject, polyra.QorObject, object)
    assert e.Mesh.__bases__ == (e.Geometry,) and e.PointCloud.__bases__ == (e.Geometry,)
    assert e.Mesh.__name__ == "Mesh" and e.Mesh.__module__ == "velmor.polyra.entities"
    members = [k for k in vars(e.Geometry) if not k.startswith(("__", "_velmor", "_vlmsc2p_handle"))]
    assert members == ["create_element", "create_element_uv", "get_element", "get_vertex_element_of_uv",
                       "add_element", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as",
                       "_is_assignable", "get_type", "_vlmsc2p_asserttp", "visible", "deformers", "control_points",
                       "cast_shadows", "receive_shadows", "vertex_elements"]
    members = [k for k in vars(e.Mesh) if not k.startswith(("__", "_velmor", "_vlmsc2p_handle"))]
    assert members == ["create_polygon", "optimize", "get_polygon_size", "to_mesh", "do_boolean", "is_manifold",
                       "union", "difference", "intersect", "triangulate", "_type_of", "_cast_to", "_cast_from",
                       "_reinterpret_obj", "_cast_as", "_is_assignable", "get_type", "_vlmsc2p_asserttp", "edges",
                       "polygon_count", "polygons"]
    # (get_entity_renderer_key comes with the render keys)
    assert [k for k in vars(e.PointCloud) if not k.startswith("_") and k != "get_entity_renderer_key"] == [
        "from_geometry", "get_type", "dimension"]


@pytest.mark.parametrize("make, entry, summary", [
    (lambda: e.Mesh(), "ctor_000_Mesh", ""),
    (lambda: e.Mesh(r.TextureData(2, 2, r.PixelFormat.L8)), "ctor_001_Mesh", "height_map=set"),
    (lambda: e.Mesh(r.TextureData(2, 2, r.PixelFormat.L8), u.Matrix4.identity), "ctor_002_Mesh", "height_map=set"),
    (lambda: e.Mesh(r.TextureData(2, 2, r.PixelFormat.L8), True, u.Matrix4.identity), "ctor_003_Mesh",
     "height_map=set"),
    (lambda: e.Mesh(height_map=r.TextureData(2, 2, r.PixelFormat.L8), transform=u.Matrix4.identity), "ctor_002_Mesh",
     "height_map=set"),
    (lambda: e.Mesh("m"), "ctor_004_Mesh", ""),
    (lambda: e.Mesh(name="m"), "ctor_004_Mesh", ""),
    # None is a null height map for the first overload that takes an argument.
    (lambda: e.Mesh(None), "ctor_001_Mesh", "height_map=null"),
])
def test_the_five_mesh_constructors(make, entry, summary):
    calls, _ = entries(make)
    assert [(m, s) for m, s in calls if m.startswith("ctor_") and "Mesh" in m] == [(entry, summary)]


def test_a_null_height_map_is_refused_by_the_library():
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentNullException\): .*heightMap"):
        e.Mesh(None)


def test_no_mesh_constructor_parses():
    calls, error = entries(lambda: e.Mesh(5))
    assert calls == [] and isinstance(error, TypeError)
    assert error.args[0] == ["function takes at most 0 arguments (1 given)"] + [
        "can't build TextureData value from 'int'"] * 3 + ["can't build String from 'int'"]


def test_height_map_meshes():
    texture = r.TextureData(3, 2, 3, 1, r.PixelFormat.L8, bytes([0, 255, 51, 102, 153, 204]))
    flat = e.Mesh(texture)
    assert [xyz(p) for p in flat.control_points] == [
        (0.0, 0.0, 0.0), (1.0, 1.0, 0.0), (2.0, 0.2, 0.0), (0.0, 0.4, 1.0), (1.0, 0.6, 1.0), (2.0, 0.8, 1.0)]
    assert [list(p) for p in flat.polygons] == [[0, 3, 4, 1], [1, 4, 5, 2]]
    lifted = e.Mesh(texture, True, u.Matrix4.translate(0.0, 10.0, 0.0))
    assert [list(p) for p in lifted.polygons] == [[0, 3, 4], [0, 4, 1], [1, 4, 5], [1, 5, 2]]
    assert xyz(lifted.control_points[1]) == (1.0, 11.0, 0.0)
    assert flat.is_manifold() is False
    assert flat.polygon_count == 2 and lifted.polygon_count == 4


def test_geometry_constructor_and_defaults():
    calls, g = entries(lambda: e.Geometry(None))
    assert names(calls) == ["ctor_000_Geometry"]
    assert g.name is None and e.Geometry("g").name == "g"
    assert (g.visible, g.cast_shadows, g.receive_shadows) == (True, True, True)
    with pytest.raises(TypeError, match="'name'"):
        e.Geometry()
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        e.Geometry(1)


@pytest.mark.parametrize("name", ["visible", "cast_shadows", "receive_shadows"])
def test_flag_properties_are_strict(name):
    mesh = e.Mesh()
    setattr(mesh, name, False)
    assert getattr(mesh, name) is False
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        setattr(mesh, name, 1)
    with pytest.raises(AttributeError, match="object does not support deletion of '%s' property" % name):
        delattr(mesh, name)
    assert getattr(mesh, name) is False


# --- vertex element factories ---

@pytest.mark.parametrize("args, kwargs, entry", [
    ((e.VertexElementType.NORMAL,), {}, "call_000_CreateElement"),
    ((e.VertexElementType.NORMAL, e.MappingMode.POLYGON_VERTEX, e.ReferenceMode.INDEX), {}, "call_001_CreateElement"),
    ((), {"type": e.VertexElementType.NORMAL, "mapping_mode": e.MappingMode.POLYGON,
          "reference_mode": e.ReferenceMode.DIRECT}, "call_001_CreateElement"),
])
def test_create_element_overloads(args, kwargs, entry):
    mesh = e.Mesh()
    calls, element = entries(lambda: mesh.create_element(*args, **kwargs))
    assert names(calls) == [entry]
    assert type(element) is e.VertexElement


def test_create_element_refuses_integers_with_both_messages():
    mesh = e.Mesh()
    with pytest.raises(TypeError) as error:
        mesh.create_element(1)
    assert error.value.args[0] == ["can't build VertexElementType value from 'int'"] * 2


# Each type's concrete kind, narrowed from the declared result type.
KINDS = {
    "BINORMAL": "VertexElementBinormal", "NORMAL": "VertexElementNormal", "TANGENT": "VertexElementTangent",
    "MATERIAL": "VertexElementMaterial", "POLYGON_GROUP": "VertexElementPolygonGroup", "UV": "VertexElementUV",
    "VERTEX_COLOR": "VertexElementVertexColor", "SMOOTHING_GROUP": "VertexElementSmoothingGroup",
    "VERTEX_CREASE": "VertexElementVertexCrease", "EDGE_CREASE": "VertexElementEdgeCrease",
    "USER_DATA": "VertexElementUserData", "VISIBILITY": "VertexElementVisibility",
    "SPECULAR": "VertexElementSpecular", "WEIGHT": "VertexElementWeight", "HOLE": "VertexElementHole",
}


@pytest.mark.parametrize("type_name", sorted(KINDS))
def test_created_elements_are_of_the_concrete_kind(type_name):
    mesh = e.Mesh()
    element = mesh.create_element(e.VertexElementType[type_name], e.MappingMode.POLYGON, e.ReferenceMode.INDEX)
    kind = getattr(e, KINDS[type_name])
    assert kind._is_assignable(element) is True
    narrowed = kind._cast_to(element).value
    assert type(narrowed) is kind
    assert narrowed.vertex_element_type is e.VertexElementType[type_name]
    assert (narrowed.mapping_mode, narrowed.reference_mode) == (e.MappingMode.POLYGON, e.ReferenceMode.INDEX)
    assert mesh.get_element(e.VertexElementType[type_name]) == element
    others = [k for k in KINDS.values() if k != KINDS[type_name]]
    assert not any(getattr(e, k)._is_assignable(element) for k in others)


def test_uv_elements():
    mesh = e.Mesh()
    assert mesh.get_vertex_element_of_uv(e.TextureMapping.DIFFUSE) is None
    bump = mesh.create_element_uv(e.TextureMapping.BUMP)
    assert type(bump) is e.VertexElementUV
    diffuse = mesh.create_element_uv(uv_mapping=e.TextureMapping.DIFFUSE, mapping_mode=e.MappingMode.POLYGON_VERTEX,
                                     reference_mode=e.ReferenceMode.DIRECT)
    assert mesh.get_vertex_element_of_uv(e.TextureMapping.DIFFUSE) == diffuse
    assert mesh.get_vertex_element_of_uv(texture_mapping=e.TextureMapping.BUMP) == bump
    assert mesh.get_element(e.VertexElementType.UV) == bump
    assert list(mesh.vertex_elements) == [bump, diffuse]


def test_add_element_and_the_element_list_are_one_list():
    mesh = e.Mesh()
    normal = e.VertexElementNormal()
    mesh.add_element(normal)
    listed = mesh.vertex_elements
    assert list(listed) == [normal] and listed == mesh.vertex_elements
    weight = e.VertexElementWeight()
    listed.append(weight)
    assert mesh.get_element(e.VertexElementType.WEIGHT) == weight
    made = mesh.create_element(e.VertexElementType.HOLE)
    assert len(listed) == 3 and listed[2] == made
    calls, error = entries(lambda: mesh.add_element(None))
    assert names(calls) == ["call_000_AddElement"]
    assert str(error).startswith("Proxy error(System.ArgumentNullException)")
    with pytest.raises(TypeError, match="^can't build VertexElement value from 'velmor.polyra.entities.Mesh'$"):
        mesh.add_element(mesh)


# --- live lists ---

def test_control_points_are_one_live_list():
    mesh = e.Mesh()
    first, second = mesh.control_points, mesh.control_points
    assert first is not second and first == second
    assert type(first).__name__ == "_IListWrapper_6FDAD6C7"
    first.append(point(1, 2, 3))
    assert [xyz(p) for p in second] == [(1.0, 2.0, 3.0)]
    walker = iter(second)
    first.append(point(4, 5, 6))
    with pytest.raises(RuntimeError, match="InvalidOperationException"):
        next(walker)
    second[0] = point(7, 8, 9)
    assert xyz(first[0]) == (7.0, 8.0, 9.0)
    with pytest.raises(TypeError, match="^can't build Vector4 value from 'velmor.polyra.utilities.Vector3'$"):
        first.append(u.Vector3(1.0, 2.0, 3.0))
    assert len(first) == 2


def test_control_points_hold_copies_of_the_points_given():
    mesh = e.Mesh()
    points = mesh.control_points
    v = point(0, 0, 0)
    for i in range(4):
        v.x = float(i)
        points.append(v)
    assert [p.x for p in mesh.control_points] == [0.0, 1.0, 2.0, 3.0]
    read = points[0]
    read.x = 9.0
    points[1] = v
    v.x = 7.0
    assert [p.x for p in mesh.control_points] == [0.0, 3.0, 2.0, 3.0]
    # What the mesh computes with are the values it holds.
    box = mesh.get_bounding_box()
    assert (box.minimum.x, box.maximum.x) == (0.0, 3.0)


def test_polygons_are_one_live_list_of_int_arrays():
    mesh = cube()
    polygons = mesh.polygons
    assert type(polygons).__name__ == "_IListWrapper_E2EB6BB6" and polygons == mesh.polygons
    assert mesh.polygons is not polygons
    assert [list(p) for p in polygons] == CUBE_FACES
    assert type(polygons[0]).__name__ == "_ArrayWrapper_1C150A13"
    polygons.append([0, 1, 2])
    assert mesh.polygon_count == 7 and mesh.get_polygon_size(6) == 3
    del polygons[6]
    assert mesh.polygon_count == 6
    polygons[0][0] = 3  # an item of the list is the managed polygon itself
    assert list(mesh.polygons[0]) == [3, 3, 2, 1]


def int_refusal(value):
    """What a list of int32 says of `value` as an item: (type, text), or None when it takes it."""
    try:
        e.Mesh().edges.append(value)
    except (TypeError, OverflowError) as error:
        return type(error), str(error)
    return None


def _set(target, key, value):
    target[key] = value


def _iadd(target, items):
    target += items


BAD_CORNERS = [1.5, None, "x", True, 2 ** 31, -2 ** 31 - 1]


@pytest.mark.parametrize("bad", BAD_CORNERS, ids=repr)
@pytest.mark.parametrize("change", [
    lambda pl, bad: pl.extend([[0, 1, 2], [0, bad, 2]]),
    lambda pl, bad: pl.extend(p for p in [(0, 1, 2), range(3), (bad,)]),
    lambda pl, bad: _iadd(pl, [[7, 7, 7], [bad]]),
    lambda pl, bad: _set(pl, slice(0, 2), [[7, 7, 7], [1, bad, 2]]),
    lambda pl, bad: _set(pl, slice(None, None, -1), [[7, 7, 7], [7, 7, 7], (bad,)]),
    lambda pl, bad: pl.append([0, 1, bad]),
    lambda pl, bad: pl.insert(0, [bad]),
    lambda pl, bad: _set(pl, 1, [0, 1, 2, bad]),
], ids=["extend", "extend generator", "+=", "slice", "extended slice", "append", "insert", "set item"])
def test_a_polygon_is_converted_whole_before_the_polygon_list_changes(change, bad):
    # Each corner converts as an item of a list of int32 does, before anything is stored: a bad
    # one is that list's own error, and the polygons stay as they were.
    mesh = cube(CUBE_FACES[:3])
    with pytest.raises((TypeError, OverflowError)) as error:
        change(mesh.polygons, bad)
    assert (error.type, str(error.value)) == int_refusal(bad)
    assert [list(p) for p in mesh.polygons] == CUBE_FACES[:3]


def test_a_polygon_keeps_the_corners_it_had_when_it_was_given():
    # What the list stores is what was converted: a later item that changes an earlier one (its
    # own reading appends to it) changes nothing stored.
    first = [0, 1, 2]

    class Changing:
        def __len__(self):
            return 3

        def __getitem__(self, i):
            if i >= 3:
                raise IndexError(i)
            first.append(1.5)
            return i

    mesh = e.Mesh()
    mesh.polygons.extend([first, Changing()])
    assert [list(p) for p in mesh.polygons] == [[0, 1, 2], [0, 1, 2]]


INDEX_EXTREMES = [2 ** 31 - 1, 2 ** 31, -2 ** 31, -2 ** 31 - 1, 2 ** 63 - 1, -2 ** 63]


def test_the_polygon_list_follows_a_python_list_model():
    # Random changes and reads of a mesh's polygons beside a Python list of lists. Polygons come as
    # lists, tuples or ranges, now and then with a corner no int32 list takes: then the change is
    # that list's refusal and changes nothing. An index beyond 32 bits, either way, is refused
    # naming the index given.
    rng = random.Random(5)
    mesh = e.Mesh()
    pl, model = mesh.polygons, []

    def polygon():
        if rng.random() < 0.1:
            start = rng.randrange(9)
            made = range(start, start + rng.randrange(5))
            return made, list(made)
        corners = [rng.choice([rng.randrange(9), 2 ** 31 - 1, -2 ** 31]) for _ in range(rng.randrange(5))]
        if rng.random() < 0.15:
            corners.insert(rng.randrange(len(corners) + 1), rng.choice(BAD_CORNERS))
        made = rng.choice([list, tuple])(corners)
        return made, list(made)

    def polygons(count):
        made = [polygon() for _ in range(count)]
        return [m for m, _ in made], [p for _, p in made]

    def index():
        n = len(model)
        return rng.choice(list(range(-n - 2, n + 2)) + INDEX_EXTREMES)

    def refusal(*polygons):
        return next((r for p in polygons for x in p for r in [int_refusal(x)] if r), None)

    def beyond(i):
        if -2 ** 31 <= i < 2 ** 31:
            return None
        return OverflowError, "the index (%d) is out of the INT32 range" % i

    def in_range(i):
        return None if -len(model) <= i < len(model) else (IndexError, None)

    for step in range(400):
        op = rng.choice(["append", "insert", "extend", "iadd", "slice", "set", "get", "del", "pop"])
        given, plain = polygons(rng.randrange(4))
        one, one_plain = polygon()
        i = index()
        if op == "slice":
            n = len(model)
            key = slice(rng.choice([None] + list(range(-n - 1, n + 2))), rng.choice([None] + list(range(-n - 1, n + 2))),
                        rng.choice([1, 1, 2, -1, -2, None]))
            given, plain = polygons(len(range(*key.indices(n))))
        expected_error = {
            "append": lambda: refusal(one),
            "insert": lambda: refusal(one) or beyond(i),
            "extend": lambda: refusal(*given),
            "iadd": lambda: refusal(*given),
            "slice": lambda: refusal(*given),
            "set": lambda: beyond(i) or refusal(one) or in_range(i),
            "get": lambda: beyond(i) or in_range(i),
            "del": lambda: beyond(i) or in_range(i),
            "pop": lambda: beyond(i) or (in_range(i) if model else (IndexError, None)),
        }[op]()
        apply = {
            "append": lambda l, p: l.append(p),
            "insert": lambda l, p: l.insert(i, p),
            "extend": lambda l, ps: l.extend(ps),
            "iadd": lambda l, ps: _iadd(l, ps),
            "slice": lambda l, ps: _set(l, key, list(ps)),
            "set": lambda l, p: _set(l, i, p),
            "get": lambda l, p: l[i],
            "del": lambda l, p: l.__delitem__(i),
            "pop": lambda l, p: l.pop(i),
        }[op]
        args = (given, plain) if op in ("extend", "iadd", "slice") else (one, one_plain)
        what = (step, op, i, args[1])
        if expected_error:
            with pytest.raises(expected_error[0]) as error:
                apply(pl, args[0])
            if expected_error[1] is not None:
                assert str(error.value) == expected_error[1], what
        else:
            got = apply(pl, args[0])
            want = apply(model, args[1])
            if op in ("get", "pop"):
                assert list(got) == want, what
        assert [list(p) for p in pl] == model, what
    assert len(model) > 5


@pytest.mark.usefixtures("collector_held")  # its counts are read without collecting
def test_a_mesh_keeps_no_ticket_per_point_or_polygon_until_one_is_read():
    import velmor_probe as ledger_probe
    mesh = cube()
    start = ledger_probe.ledger()
    mesh.control_points.extend(point(i, 0, 0) for i in range(200))
    for i in range(200):
        mesh.create_polygon(i, i + 1, i + 2)
    mesh.polygons.append([0, 1, 2, 3])
    triangles = mesh.triangulate()
    mesh.optimize(True)
    grown = ledger_probe.ledger()
    # The lists of the new mesh are a few tickets; none is per point or per polygon.
    assert grown["kept"] - start["kept"] < 10 and grown["live"] - start["live"] < 10
    # A polygon read is the mesh's array from then on: the same object on every read.
    first = triangles.polygons[0]
    first[1] = 7
    assert list(triangles.polygons[0]) == list(first) and first[1] == 7
    assert triangles.polygons.index(first) == 0 and first in triangles.polygons
    assert ledger_probe.ledger()["kept"] - grown["kept"] == 1


def test_edges_are_a_list_the_mesh_keeps():
    mesh = e.Mesh()
    edges = mesh.edges
    assert type(edges).__name__ == "_IListWrapper_1C150A13" and list(edges) == []
    edges.extend([1, 2])
    assert list(mesh.edges) == [1, 2]


def test_iterating_a_mesh_yields_its_polygons():
    mesh = cube()
    walker = iter(mesh)
    assert type(walker).__name__ == "_IterWrapper_E2EB6BB6"
    items = list(walker)
    assert all(type(p).__name__ == "_ArrayWrapper_1C150A13" for p in items)
    assert [list(p) for p in items] == CUBE_FACES
    walker = iter(mesh)
    next(walker)
    mesh.create_polygon(0, 1, 2)
    with pytest.raises(RuntimeError, match="InvalidOperationException"):
        next(walker)
    mesh.polygons.append(None)
    assert list(mesh)[-1] is None and mesh.get_polygon_size(mesh.polygon_count - 1) == 0


# --- polygons ---

@pytest.mark.parametrize("args, kwargs, entry, summary", [
    (([0, 1, 2],), {}, "call_001_CreatePolygon", "kind=2"),
    (((0, 1, 2),), {}, "call_001_CreatePolygon", "kind=3"),
    ((range(3),), {}, "call_001_CreatePolygon", "kind=3"),
    (([5, 0, 1, 2, 9], 1, 3), {}, "call_000_CreatePolygon", "kind=2"),
    (([5, 0, 1, 2, 9],), {"offset": 1, "length": 3}, "call_000_CreatePolygon", "kind=2"),
    ((0, 1, 2), {}, "call_003_CreatePolygon", "kind=null"),
    ((0, 1, 2, 3), {}, "call_002_CreatePolygon", "kind=null"),
    ((), {"v1": 0, "v2": 1, "v3": 2}, "call_003_CreatePolygon", "kind=null"),
])
def test_create_polygon_overloads(args, kwargs, entry, summary):
    mesh = cube([])
    calls, outcome = entries(lambda: mesh.create_polygon(*args, **kwargs))
    assert outcome is None
    assert calls == [(entry, summary)]
    assert list(mesh.polygons[0]) in ([0, 1, 2], [0, 1, 2, 3])


def test_create_polygon_from_a_managed_int_array():
    mesh = cube([[0, 1, 2, 3]])
    polygon = mesh.polygons[0]
    calls, _ = entries(lambda: mesh.create_polygon(polygon))
    assert calls == [("call_001_CreatePolygon", "kind=0")]
    assert [list(p) for p in mesh.polygons] == [[0, 1, 2, 3]] * 2


def test_create_polygon_failures():
    mesh = cube([])
    with pytest.raises(TypeError) as error:
        mesh.create_polygon(0, 1)
    assert error.value.args[0] == ["can't build Array value from 'int'", "function takes at most 1 argument (2 given)",
                                   "function missing required argument 'v3' (pos 3)",
                                   "function missing required argument 'v3' (pos 3)"]
    # The overload is chosen by the container; its items fail while the library reads them.
    for bad, text in [([0, "a", 2], "integer argument expected, got 'str'"),
                      ("abc", "integer argument expected, got 'str'"),
                      ([0, True, 2], "integer argument expected, got 'bool'")]:
        calls, error = entries(lambda: mesh.create_polygon(bad))
        assert names(calls) == ["call_001_CreatePolygon"]
        assert isinstance(error, RuntimeError) and text in str(error)
    with pytest.raises(RuntimeError, match=r"ArgumentOutOfRangeException\): The control point 8 does not exist"):
        mesh.create_polygon(0, 1, 8)
    with pytest.raises(RuntimeError, match="ArgumentOutOfRangeException"):
        mesh.create_polygon([0, 1, 2], 2, 2)
    assert mesh.polygon_count == 0


@pytest.mark.parametrize("args, parameter", [
    (([0, 1],), "indices"),
    (([],), "indices"),
    (((7,),), "indices"),
    (([0, 1, 2, 3], 1, 2), "length"),
    (([0, 1, 2], 0, 0), "length"),
])
def test_a_polygon_of_fewer_than_three_corners_is_refused_where_it_is_made(args, parameter):
    # No file could hold it: its decoders refuse a face of fewer than three vertices.
    mesh = cube([])
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\): A polygon needs three "
                                           r"vertices or more. \(Parameter '%s'\)$" % parameter):
        mesh.create_polygon(*args)
    assert mesh.polygon_count == 0


def test_a_polygon_is_checked_without_reading_the_other_points():
    # Each point read would be four component reads in the log; a check reads none.
    mesh = e.Mesh()
    mesh.control_points.extend(point(i, 0, 0) for i in range(1000))
    builder = e.PolygonBuilder(mesh)
    with call_log() as calls:
        mesh.create_polygon(0, 1, 999)
        mesh.create_polygon([997, 998, 999])
        builder.begin()
        for index in (2, 3, 4):
            builder.add_vertex(index)
        builder.end()
    assert [m for m, _ in calls if m not in ("FreeInstance", "FreeStruct")] == [
        "call_003_CreatePolygon", "call_001_CreatePolygon", "call_000_Begin"] + ["call_000_AddVertex"] * 3 + [
        "call_000_End"]
    assert [list(p) for p in mesh.polygons] == [[0, 1, 999], [997, 998, 999], [2, 3, 4]]
    for call in (lambda: mesh.create_polygon(0, 1, 1000), lambda: (builder.begin(), builder.add_vertex(-1))):
        with pytest.raises(RuntimeError, match="ArgumentOutOfRangeException.*does not exist; the geometry has 1000"):
            call()
    assert mesh.polygon_count == 3 and [mesh.get_polygon_size(i) for i in range(3)] == [3, 3, 3]


def test_polygon_sizes_and_counts():
    mesh = cube()
    assert mesh.polygon_count == 6
    assert [mesh.get_polygon_size(i) for i in range(6)] == [4] * 6
    with pytest.raises(RuntimeError, match="ArgumentOutOfRangeException"):
        mesh.get_polygon_size(6)
    with pytest.raises(OverflowError, match="value '4294967296' is out of the INT32 range"):
        mesh.get_polygon_size(1 << 32)
    with pytest.raises(TypeError, match="^integer argument expected, got 'float'$"):
        mesh.get_polygon_size(1.0)


def test_the_polygon_builder_adds_to_the_mesh():
    mesh = cube([])
    builder = e.PolygonBuilder(mesh)
    builder.begin()
    for index in (0, 1, 2, 3):
        builder.add_vertex(index)
    builder.end()
    assert [list(p) for p in mesh.polygons] == [[0, 1, 2, 3]]
    assert list(mesh)[0][3] == 3


# --- what the stand-in computes ---

def test_triangulation_fans_every_polygon():
    mesh = cube()
    calls, triangles = entries(mesh.triangulate)
    assert names(calls) == ["call_000_Triangulate"]
    assert type(triangles) is e.Mesh and triangles != mesh
    assert [list(p) for p in triangles.polygons][:2] == [[0, 3, 2], [0, 2, 1]]
    assert triangles.polygon_count == 12 and triangles.name == "cube"
    assert [xyz(p) for p in triangles.control_points] == [xyz(p) for p in mesh.control_points]
    assert mesh.polygon_count == 6  # the mesh itself is unchanged
    assert e.PolygonModifier.triangulate(mesh).polygon_count == 12


def test_triangulation_carries_vertex_data_along():
    mesh = cube([[0, 1, 2, 3]])
    per_point = mesh.create_element(e.VertexElementType.NORMAL)
    e.VertexElementNormal._cast_to(per_point).value.set_data([u.FVector4(float(i), 0.0, 0.0, 0.0) for i in range(8)])
    corners = mesh.create_element(e.VertexElementType.UV, e.MappingMode.POLYGON_VERTEX, e.ReferenceMode.DIRECT)
    e.VertexElementUV._cast_to(corners).value.add_data([u.Vector2(float(i), 0.0) for i in range(4)])
    faces = mesh.create_element(e.VertexElementType.SMOOTHING_GROUP, e.MappingMode.POLYGON, e.ReferenceMode.DIRECT)
    e.VertexElementSmoothingGroup._cast_to(faces).value.set_data([7])
    tri = mesh.triangulate()
    normal, uv, group = [type_._cast_to(x).value for type_, x in zip(
        (e.VertexElementNormal, e.VertexElementUV, e.VertexElementSmoothingGroup), tri.vertex_elements)]
    assert [v.x for v in normal.data] == [float(i) for i in range(8)]
    # Corners (0, 1, 2) and (0, 2, 3) of the quadrilateral, one UV each; one group a triangle.
    assert [v.x for v in uv.data] == [0.0, 1.0, 2.0, 0.0, 2.0, 3.0]
    assert list(group.data) == [7, 7]


def grid_of_popped_points():
    """A 3 x 3 grid of points and its four quadrilaterals, the points then popped to 2."""
    mesh = e.Mesh("grid")
    mesh.control_points.extend(point(col, 0, row) for row in range(3) for col in range(3))
    for row in range(2):
        for col in range(2):
            a = 3 * row + col
            mesh.create_polygon(a, a + 3, a + 4, a + 1)
    while len(mesh.control_points) > 2:
        mesh.control_points.pop()
    return mesh


@pytest.mark.parametrize("triangulate", [
    lambda mesh: mesh.triangulate(),
    lambda mesh: e.PolygonModifier.triangulate(mesh),
    lambda mesh: e.TriMesh.from_mesh(mesh, True),
    lambda mesh: e.TriMesh.from_mesh(u.VertexDeclaration(), mesh),
], ids=["Mesh.triangulate", "PolygonModifier", "TriMesh", "TriMesh without fields"])
def test_triangulation_refuses_polygons_naming_points_no_longer_there(triangulate):
    mesh = grid_of_popped_points()
    # As optimize refuses the same mesh.
    for call in (triangulate, lambda m: m.optimize(False)):
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentOutOfRangeException\): The control "
                                               r"point 3 does not exist; the geometry has 2.$"):
            call(mesh)
    assert mesh.polygon_count == 4


def test_triangulating_a_scene_in_place_refuses_before_it_changes_any_mesh():
    scene = Scene()
    good, bad = cube(), grid_of_popped_points()
    scene.root_node.create_child_node("good", good)
    scene.root_node.create_child_node("bad", bad)
    with pytest.raises(RuntimeError, match=r"ArgumentOutOfRangeException\): The control point 3 does not exist"):
        e.PolygonModifier.triangulate(scene)
    assert (good.polygon_count, bad.polygon_count) == (6, 4)
    bad.control_points.extend(point(0, 0, 0) for _ in range(7))
    e.PolygonModifier.triangulate(scene)
    assert (good.polygon_count, bad.polygon_count) == (12, 8)


@pytest.mark.parametrize("faces, manifold", [
    (CUBE_FACES, True),
    (CUBE_FACES[:5], False),                                  # open
    ([CUBE_FACES[0][::-1]] + CUBE_FACES[1:], False),          # one face turned over
    ([[0, 1, 2]], False),
    ([], False),
])
def test_is_manifold(faces, manifold):
    assert cube(faces).is_manifold() is manifold


def test_optimize_merges_equal_control_points():
    mesh = e.Mesh()
    mesh.control_points.extend([point(0, 0, 0), point(1, 0, 0), point(1, 0, 0), point(0, 1, 0), point(5, 5, 5)])
    mesh.create_polygon(0, 1, 3)
    mesh.create_polygon(2, 0, 3)
    calls, merged = entries(lambda: mesh.optimize(True))
    assert names(calls) == ["call_000_Optimize"]
    assert [xyz(p) for p in merged.control_points] == [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)]
    assert [list(p) for p in merged.polygons] == [[0, 1, 2], [1, 0, 2]]
    near = e.Mesh()
    near.control_points.extend([point(0, 0, 0), point(0.001, 0, 0), point(0, 1, 0)])
    near.create_polygon(0, 1, 2)
    calls, loose = entries(lambda: near.optimize(False, 0.01, 0.0, 0.0))
    assert names(calls) == ["call_001_Optimize"]
    assert len(loose.control_points) == 2
    with pytest.raises(TypeError) as error:
        near.optimize(True, 1, 2, 3)
    assert error.value.args[0] == ["function takes at most 1 argument (4 given)",
                                   "numeric argument expected, got 'int'"]


def merged_by_comparison(points, tolerance):
    """The points optimize keeps of a mesh without polygons, each point compared with every
    earlier one that was kept: the first within `tolerance` in every component takes it."""
    kept = []
    for p in points:
        if not any(all(abs(a - b) <= tolerance for a, b in zip(p, q)) for q in kept):
            kept.append(p)
    return kept


NAN, INF = float("nan"), float("inf")
GRID = [(i % 5 * 0.25, i % 3 * 0.375, (i * 7) % 4 * 0.5, 1.0) for i in range(60)]


@pytest.mark.parametrize("points, tolerance", [
    # Not transitive: 0.5 joins 0, so 1.0 stays (it is too far from 0 and 0.5 is gone).
    ([(0, 0, 0, 1), (0.5, 0, 0, 1), (1.0, 0, 0, 1), (0.25, 0.25, 0.25, 1)], 0.5),
    # The earliest of several near points takes the later one, whatever cell it lies in.
    ([(2, 0, 0, 1), (0, 0, 0, 1), (1, 1, -1, 1), (-1, 0, 0, 1)], 1.0),
    # Exact: -0 equals 0, NaN equals nothing (not even itself), infinities never merge.
    ([(0, 0, 0, 1), (-0.0, 0, 0, 1), (NAN, 0, 0, 1), (NAN, 0, 0, 1), (INF, 0, 0, 1), (INF, 0, 0, 1),
      (1e300, -1e300, 5, 1), (1e300, -1e300, 5, 1)], 0.0),
    # Far from the origin and across cell boundaries.
    ([(1e18, 0, 0, 1), (1e18 + 4096, 0, 0, 1), (-1e18, 0, 0, 1), (0.75, 0, 0, 1), (1.25, 0, 0, 1)], 0.5),
    ([p for p in GRID], 0.25),
    ([p for p in GRID], 0.5),
    ([p for p in GRID], 0.0),
], ids=["chain", "earliest", "exact", "far", "grid-quarter", "grid-half", "grid-exact"])
def test_optimize_keeps_the_first_of_near_points_in_order(points, tolerance):
    mesh = e.Mesh()
    mesh.control_points.extend(point(*p) for p in points)
    merged = mesh.optimize(False, tolerance, 0.0, 0.0)
    got = [tuple(getattr(p, c) for c in "xyzw") for p in merged.control_points]
    expected = merged_by_comparison([tuple(map(float, p)) for p in points], tolerance)
    assert repr(got) == repr(expected)


def test_optimize_renumbers_polygons_to_the_merged_points():
    mesh = e.Mesh()
    mesh.control_points.extend(point(*p) for p in [(1, 0, 0), (0, 0, 0), (1, 0, 0), (9, 9, 9), (0, 1, 0),
                                                   (0, 0, 0)])
    mesh.create_polygon(2, 5, 4)
    mesh.create_polygon(4, 1, 0)
    merged = mesh.optimize(True)
    assert [xyz(p) for p in merged.control_points] == [(1.0, 0.0, 0.0), (0.0, 0.0, 0.0), (0.0, 1.0, 0.0)]
    assert [list(p) for p in merged.polygons] == [[0, 1, 2], [2, 1, 0]]


def test_to_mesh_is_the_mesh_itself():
    mesh = cube()
    again = mesh.to_mesh()
    assert again == mesh and again is not mesh


def test_boolean_operations_are_beyond_the_library():
    a, b = cube(), cube()
    for op in (e.Mesh.union, e.Mesh.difference, e.Mesh.intersect):
        with pytest.raises(RuntimeError, match="NotSupportedException"):
            op(a, b)
    calls, error = entries(lambda: e.Mesh.do_boolean(e.BooleanOperation.ADD, a, None, b, u.Matrix4.identity))
    assert names(calls) == ["call_000_DoBoolean"] and "NotSupportedException" in str(error)
    with pytest.raises(TypeError, match="missing required argument 'transform_b'"):
        e.Mesh.do_boolean(e.BooleanOperation.ADD, a, None, b)
    with pytest.raises(TypeError, match="^can't build Mesh value from 'velmor.polyra.Node'$"):
        e.Mesh.union(a, Node())
    with pytest.raises(TypeError, match="^can't build Matrix4 value from 'tuple'$"):
        e.Mesh.do_boolean(e.BooleanOperation.ADD, a, (1.0,), b, None)


# --- boxes ---

def box(b):
    return b.extent, xyz(b.minimum), xyz(b.maximum)


def test_bounding_boxes_come_from_the_control_points():
    mesh = e.Mesh()
    assert u.BoundingBox.from_geometry(mesh).extent == u.BoundingBoxExtent.NULL
    mesh.control_points.extend([point(1, 2, 3), point(-1, 5, 0), point(0, 0, 9)])
    finite = (u.BoundingBoxExtent.FINITE, (-1.0, 0.0, 0.0), (1.0, 5.0, 9.0))
    assert box(u.BoundingBox.from_geometry(mesh)) == finite
    assert box(mesh.get_bounding_box()) == finite
    cloud = e.PointCloud.from_geometry(mesh)
    assert box(u.BoundingBox.from_geometry(cloud)) == finite
    with pytest.raises(RuntimeError, match="ArgumentNullException"):
        u.BoundingBox.from_geometry(None)


INF, NAN = float("inf"), float("nan")


@pytest.mark.parametrize("points, low, high", [
    ([(0, 0, 0), (1, 2, INF)], (0.0, 0.0, 0.0), (1.0, 2.0, INF)),
    ([(-INF, 0, 0), (0, INF, 0)], (-INF, 0.0, 0.0), (0.0, INF, 0.0)),
    ([(1, 2, 3), (NAN, 5, 5)], (1.0, 2.0, 3.0), (1.0, 5.0, 5.0)),
    ([(NAN, 5, 5), (1, 2, 3)], (1.0, 2.0, 3.0), (1.0, 5.0, 5.0)),
    ([(1, NAN, INF), (0, 4, NAN)], (0.0, 4.0, INF), (1.0, 4.0, INF)),
])
def test_a_box_takes_infinities_as_they_are_and_a_nan_costs_its_own_component_only(points, low, high):
    mesh = e.Mesh()
    mesh.control_points.extend(point(*p) for p in points)
    scene = Scene()
    node = scene.root_node.create_child_node("m", mesh)
    finite = (u.BoundingBoxExtent.FINITE, low, high)
    assert box(u.BoundingBox.from_geometry(mesh)) == finite
    assert box(mesh.get_bounding_box()) == finite
    assert box(scene.root_node.get_bounding_box()) == finite
    node.transform.set_translation(10.0, 0.0, 0.0)
    assert box(node.get_bounding_box()) == (u.BoundingBoxExtent.FINITE, (low[0] + 10, *low[1:]),
                                            (high[0] + 10, *high[1:]))


def test_a_node_box_holds_its_entities_and_its_descendants_in_the_scene():
    mesh = cube()
    scene = Scene()
    node = scene.root_node.create_child_node("a", mesh)
    node.transform.set_translation(10.0, 0.0, 0.0)
    child = node.create_child_node("b", cube())
    child.transform.set_scale(2.0, 2.0, 2.0)
    assert box(node.get_bounding_box()) == (u.BoundingBoxExtent.FINITE, (10.0, 0.0, 0.0), (12.0, 2.0, 2.0))
    assert box(scene.root_node.get_bounding_box())[1:] == ((10.0, 0.0, 0.0), (12.0, 2.0, 2.0))
    assert Node().get_bounding_box().extent == u.BoundingBoxExtent.NULL


def test_a_vertex_declaration_from_a_geometry():
    mesh = cube()
    mesh.create_element(e.VertexElementType.NORMAL)
    mesh.create_element_uv(e.TextureMapping.DIFFUSE)
    mesh.create_element(e.VertexElementType.MATERIAL)  # no vertex field
    mesh.create_element_uv(e.TextureMapping.BUMP)
    for use_float, types in [(True, ["F_VECTOR3", "F_VECTOR3", "F_VECTOR2", "F_VECTOR2"]),
                             (False, ["VECTOR3", "VECTOR3", "VECTOR2", "VECTOR2"])]:
        declaration = u.VertexDeclaration.from_geometry(mesh, use_float)
        fields = [(f.semantic.name, f.index, f.data_type.name) for f in declaration]
        assert fields == [("POSITION", 0, types[0]), ("NORMAL", 0, types[1]), ("UV", 0, types[2]),
                          ("UV", 1, types[3])]
        assert declaration.sealed is False


# --- point clouds ---

@pytest.mark.parametrize("make, entry", [
    (lambda: e.PointCloud(), "ctor_001_PointCloud"),
    (lambda: e.PointCloud("p"), "ctor_000_PointCloud"),
    (lambda: e.PointCloud(None), "ctor_000_PointCloud"),
])
def test_point_cloud_constructors(make, entry):
    calls, cloud = entries(make)
    assert names(calls) == [entry] and type(cloud) is e.PointCloud
    assert cloud.visible is True


def test_point_cloud_constructor_messages():
    with pytest.raises(TypeError) as error:
        e.PointCloud(1)
    assert error.value.args[0] == ["can't build String from 'int'", "function takes at most 0 arguments (1 given)"]


def test_point_clouds_from_a_geometry():
    mesh = cube([[0, 1, 2, 3]])
    calls, cloud = entries(lambda: e.PointCloud.from_geometry(mesh))
    assert names(calls) == ["call_000_FromGeometry"] and type(cloud) is e.PointCloud
    assert [xyz(p) for p in cloud.control_points] == [xyz(point(*p)) for p in CUBE_POINTS]
    calls, dense = entries(lambda: e.PointCloud.from_geometry(mesh, 2))
    assert calls == [("call_001_FromGeometry", "density=2")]
    # Each of the four edges of the one polygon gives its middle point.
    assert [xyz(p) for p in dense.control_points][8:] == [(0.5, 0.0, 0.0), (1.0, 0.5, 0.0), (0.5, 1.0, 0.0),
                                                         (0.0, 0.5, 0.0)]
    assert len(e.PointCloud.from_geometry(g=cloud).control_points) == 8
    with pytest.raises(TypeError) as error:
        e.PointCloud.from_geometry(mesh, 2.0)
    assert error.value.args[0] == ["function takes at most 1 argument (2 given)",
                                   "integer argument expected, got 'float'"]
    with pytest.raises(RuntimeError, match="ArgumentOutOfRangeException"):
        e.PointCloud.from_geometry(mesh, 0)


def test_point_cloud_dimension_is_a_nullable_vector():
    cloud = e.PointCloud()
    assert cloud.dimension is None
    cloud.dimension = u.Vector2(2.0, 3.0)
    first, second = cloud.dimension, cloud.dimension
    assert first is not second and (first.x, first.y) == (2.0, 3.0)
    cloud.dimension = None
    assert cloud.dimension is None
    with pytest.raises(TypeError, match=r"^can't build Vector2 value from 'tuple'$"):
        cloud.dimension = (1.0, 2.0)
    with pytest.raises(AttributeError, match="does not support deletion of 'dimension' property"):
        del cloud.dimension


# --- casts ---

def test_a_geometry_result_narrows_to_its_mesh():
    mesh = cube()
    geometry = e.Geometry._cast_to(mesh).value
    assert type(geometry) is e.Geometry
    assert e.Mesh._is_assignable(geometry) is True and e.PointCloud._is_assignable(geometry) is False
    narrowed = e.Mesh._cast_to(geometry).value
    assert type(narrowed) is e.Mesh and narrowed.polygon_count == 6
    assert e.Mesh._cast_as(Node()).status == 0
    assert narrowed._cast_from(geometry).status == 0
