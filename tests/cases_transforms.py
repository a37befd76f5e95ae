"""Local and global transforms of nodes and the matrices of bones, in a fresh interpreter that
imports velmor.polyra (a case file, see isolated.py). The expected matrices are computed here, in
the row-vector form of Matrix4 (a point p becomes p M), with Euler rotations Rx Ry Rz in radians."""
import gc
import math

import pytest

import velmor.polyra as polyra
from velmor.polyra import Node
Matrix4, Quaternion, Vector3 = (polyra.utilities.Matrix4, polyra.utilities.Quaternion,
                              polyra.utilities.Vector3)

import velmor_probe as ledger_probe

gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()


def mul(*ms):
    out = [[float(r == c) for c in range(4)] for r in range(4)]
    for m in ms:
        out = [[sum(out[r][k] * m[k][c] for k in range(4)) for c in range(4)] for r in range(4)]
    return out


def tr(x, y, z):
    return [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [x, y, z, 1]]


def sc(x, y, z):
    return [[x, 0, 0, 0], [0, y, 0, 0], [0, 0, z, 0], [0, 0, 0, 1]]


def rx(a):
    c, s = math.cos(a), math.sin(a)
    return [[1, 0, 0, 0], [0, c, s, 0], [0, -s, c, 0], [0, 0, 0, 1]]


def ry(a):
    c, s = math.cos(a), math.sin(a)
    return [[c, 0, -s, 0], [0, 1, 0, 0], [s, 0, c, 0], [0, 0, 0, 1]]


def rz(a):
    c, s = math.cos(a), math.sin(a)
    return [[c, s, 0, 0], [-s, c, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]


def euler(x, y, z):
    return mul(rx(x), ry(y), rz(z))


def quat(w, x, y, z):
    n = math.sqrt(w * w + x * x + y * y + z * z)
    w, x, y, z = w / n, x / n, y / n, z / n
    return [[1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0],
            [2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0],
            [2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0],
            [0, 0, 0, 1]]


def transposed(m):
    return [[m[c][r] for c in range(4)] for r in range(4)]


def rows(m):
    return [[getattr(m, "m%d%d" % (r, c)) for c in range(4)] for r in range(4)]


def assert_matrix(actual, expected):
    got = rows(actual)
    for r in range(4):
        assert got[r] == pytest.approx(expected[r], abs=1e-12), (got, expected)


def neg(v):
    return [-c for c in v]


def local(parts):
    """The local matrix of a transform of these parts (absent ones neutral)."""
    g = lambda key, neutral=0.0: parts.get(key, (neutral,) * 3)
    sp, rp = g("scaling_pivot"), g("rotation_pivot")
    rotation = mul(euler(*g("euler_angles")), quat(*parts.get("rotation", (1.0, 0.0, 0.0, 0.0))))
    return mul(tr(*neg(sp)), sc(*g("scaling", 1.0)), tr(*sp), tr(*g("scaling_offset")), tr(*neg(rp)),
               transposed(euler(*g("post_rotation"))), rotation, euler(*g("pre_rotation")), tr(*rp),
               tr(*g("rotation_offset")), tr(*g("translation")))


def apply(node, parts):
    for key, value in parts.items():
        setattr(node.transform, key, (Quaternion if key == "rotation" else Vector3)(*value))


ROOT = {"translation": (1.0, 2.0, 3.0), "scaling": (2.0, 2.0, 2.0)}
CHILD = {"euler_angles": (0.3, -0.4, 1.1), "translation": (0.5, 0.0, -1.0), "pre_rotation": (0.0, 0.2, 0.0),
         "rotation_pivot": (1.0, 1.0, 0.0)}
LEAF = {"rotation": (0.9, 0.1, 0.3, -0.2), "scaling": (1.0, 3.0, 0.5), "scaling_pivot": (0.0, 1.0, 0.0),
        "scaling_offset": (0.1, 0.0, 0.0), "rotation_offset": (0.0, 0.0, 2.0), "post_rotation": (0.4, 0.0, 0.1)}


def chain():
    """A root, its child and the child's child, each with its own parts: new nodes each call."""
    root, child, leaf = Node("root"), Node("child"), Node("leaf")
    root.add_child_node(child)
    child.add_child_node(leaf)
    for node, parts in ((root, ROOT), (child, CHILD), (leaf, LEAF)):
        apply(node, parts)
    return root, child, leaf


def test_the_local_matrix_follows_the_parts():
    assert_matrix(Matrix4.rotate_from_euler(0.1, 0.2, 0.3), euler(0.1, 0.2, 0.3))    # Matrix4's own order
    for parts in ({}, {"translation": (1.0, 2.0, 3.0)}, {"scaling": (2.0, -1.0, 0.5)},
                  {"euler_angles": (0.5, 0.0, 0.0)}, {"euler_angles": (0.0, 0.0, math.pi / 2)},
                  {"euler_angles": (0.1, 0.2, 0.3)}, ROOT, CHILD, LEAF):
        node = Node()
        apply(node, parts)
        assert_matrix(node.transform.transform_matrix, local(parts))
        assert_matrix(node.evaluate_global_transform(False), local(parts))    # a node without parent


def test_the_global_matrix_composes_the_parent_chain():
    root, child, leaf = chain()
    expected = mul(local(LEAF), local(CHILD), local(ROOT))
    assert_matrix(leaf.evaluate_global_transform(False), expected)
    assert_matrix(leaf.global_transform.transform_matrix, expected)
    assert_matrix(child.global_transform.transform_matrix, mul(local(CHILD), local(ROOT)))
    # the geometric transform applies to the node itself, before everything else
    leaf.transform.set_geometric_translation(0.0, 1.0, 0.0).set_geometric_scaling(2.0, 1.0, 1.0)
    leaf.transform.set_geometric_rotation(0.0, 0.0, 0.5)
    geometric = mul(sc(2.0, 1.0, 1.0), euler(0.0, 0.0, 0.5), tr(0.0, 1.0, 0.0))
    assert_matrix(leaf.evaluate_global_transform(True), mul(geometric, expected))
    assert_matrix(leaf.evaluate_global_transform(False), expected)
    assert_matrix(leaf.global_transform.transform_matrix, expected)


def test_the_global_transform_reads_its_node_live():
    root, child, leaf = chain()
    glob = leaf.global_transform
    assert type(glob) is polyra.GlobalTransform and glob is not leaf.global_transform
    root.transform.set_translation(0.0, 0.0, 0.0)
    assert_matrix(glob.transform_matrix, mul(local(LEAF), local(CHILD), local(dict(ROOT, translation=(0.0,) * 3))))
    leaf.parent_node = None                       # out of the tree: its own matrix alone
    assert_matrix(glob.transform_matrix, local(LEAF))
    root.add_child_node(leaf)
    assert_matrix(glob.transform_matrix, mul(local(LEAF), sc(2.0, 2.0, 2.0)))


def test_global_translation_scale_and_rotation():
    parent, node = Node("p"), Node("n")
    parent.add_child_node(node)
    parent.transform.set_translation(1.0, 2.0, 3.0).set_scale(2.0, 2.0, 2.0)
    node.transform.set_euler_angles(0.0, 0.0, math.pi / 2).set_translation(1.0, 0.0, 0.0)
    glob = node.global_transform
    t, s, e, q = glob.translation, glob.scale, glob.euler_angles, glob.rotation
    assert (t.x, t.y, t.z) == pytest.approx((3.0, 2.0, 3.0))          # (1, 0, 0) scaled by 2, then moved
    assert (s.x, s.y, s.z) == pytest.approx((2.0, 2.0, 2.0))
    assert (e.x, e.y, e.z) == pytest.approx((0.0, 0.0, math.pi / 2))
    assert (q.w, q.x, q.y, q.z) == pytest.approx((math.sqrt(0.5), 0.0, 0.0, math.sqrt(0.5)))
    neutral = Node().global_transform
    assert (neutral.scale.x, neutral.rotation.w, neutral.translation.z) == (1.0, 1.0, 0.0)
    assert not hasattr(glob, "scaling") and hasattr(node.transform, "scaling")
    with pytest.raises(AttributeError):
        glob.translation = Vector3(1.0, 2.0, 3.0)


def test_assigning_the_local_matrix_replaces_the_parts():
    node = Node()
    node.transform.set_pre_rotation(0.3, 0.0, 0.0).set_euler_angles(0.2, 0.0, 0.0)
    m = mul(sc(1.0, 2.0, 3.0), euler(0.1, -0.2, 0.7), tr(4.0, 5.0, 6.0))
    node.transform.transform_matrix = Matrix4(*[v for row in m for v in row])
    t = node.transform
    assert (t.translation.x, t.translation.y, t.translation.z) == pytest.approx((4.0, 5.0, 6.0))
    assert (t.scaling.x, t.scaling.y, t.scaling.z) == pytest.approx((1.0, 2.0, 3.0))
    assert (t.euler_angles, t.pre_rotation) == (Vector3(0.0, 0.0, 0.0), Vector3(0.0, 0.0, 0.0))
    assert_matrix(t.transform_matrix, m)
    assert_matrix(node.global_transform.transform_matrix, m)
    node.transform.transform_matrix = Matrix4(*[0.0] * 16)      # no rotation to recover: the identity
    assert (t.scaling, t.translation) == (Vector3(0.0, 0.0, 0.0), Vector3(0.0, 0.0, 0.0))
    assert (t.rotation.w, t.rotation.x, t.rotation.y, t.rotation.z) == (1.0, 0.0, 0.0, 0.0)
    with pytest.raises(TypeError, match="^can't build Matrix4 value from 'NoneType'$"):
        t.transform_matrix = None
    with pytest.raises(AttributeError, match="'transform_matrix'"):
        del t.transform_matrix


def test_bone_matrices_and_node():
    bone = polyra.deformers.Bone("b")
    assert_matrix(bone.transform, mul())
    assert_matrix(bone.bone_transform, mul())
    bone.transform = Matrix4.translate(1.0, 2.0, 3.0)
    assert_matrix(bone.transform, tr(1.0, 2.0, 3.0))
    assert_matrix(bone.bone_transform, mul())
    assert bone.node is None
    node = Node("arm")
    bone.node = node
    assert bone.node == node and bone.node.name == "arm"
    bone.node = None
    assert bone.node is None
    with pytest.raises(TypeError, match="^can't build Node value from 'str'$"):
        bone.node = "arm"


def test_a_skin_keeps_its_bones():
    skin = polyra.deformers.SkinDeformer("skin")
    bones = skin.bones
    arm, leg = polyra.deformers.Bone("arm"), polyra.deformers.Bone("leg")
    bones.append(arm)
    skin.bones.append(leg)
    assert len(bones) == 2 and [b.name for b in skin.bones] == ["arm", "leg"]
    first = skin.bones[0]
    assert first == arm
    first.set_weight(1, 0.25)                      # the same bone: weights set through either show
    first.node = Node("shoulder")
    assert list(arm) == [0.0, 0.25] and arm.node.name == "shoulder"
    del bones[0]
    assert [b.name for b in skin.bones] == ["leg"]
    with pytest.raises(TypeError, match="^can't build Bone value from 'velmor.polyra.Node'$"):
        bones.append(Node())


def test_ledger_is_back_at_its_start():
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
