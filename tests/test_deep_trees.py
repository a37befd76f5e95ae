"""Node trees far deeper than the native stack: a chain of nodes, each the only child of the one
before, freed, saved, opened again, measured, transformed and rendered. Each case runs in a child
interpreter of its own, so that a crash fails that case alone."""
import pytest

from isolated import run_python

DEPTH = 300000

PRELUDE = r'''
import sys
import velmor.polyra as polyra
from velmor.polyra import Node, Scene, entities as E, utilities as U

DEPTH = int(sys.argv[1])
PATH = sys.argv[2]


def chain(top, shift_every=0):
    """DEPTH nodes under `top`, each the only child of the one before; the last. With
    `shift_every`, `top` and every node that many levels further down move by 1 along x. Made
    from the last up, so that no node added has ancestors to look through."""
    leaf = node = None
    for depth in range(DEPTH, -1, -1):
        above = top if depth == 0 else Node()
        if shift_every and depth % shift_every == 0:
            above.transform.set_translation(1.0, 0.0, 0.0)
        if node is None:
            leaf = above
        else:
            above.add_child_node(node)
        node = above
    return leaf


def depth_below(node):
    """How many levels of first children are under `node`, and the last of them."""
    depth = 0
    while len(node.child_nodes):
        node = node.get_child(0)
        depth += 1
    return depth, node


def scene_text(end):
    """A scene file of one chain of DEPTH + 1 nodes that ends with `end`."""
    return "velmor-scene 2\n" + "".join("node %d 1 -\n" % d for d in range(DEPTH + 1)) + end
'''

CASES = {
    # The last reference to the top of a chain, or to the scene above it, frees every node.
    "freed": '''
top = Node("top")
leaf = chain(top)
del leaf, top
scene = Scene()
chain(scene.root_node)
del scene
''',
    # The interpreter ends holding a scene and the last node of its chain.
    "held_at_exit": '''
scene = Scene()
leaf = chain(scene.root_node)
''',
    # Saved as one line per node, read back whole; opening a file over a deep tree frees it.
    "saved_and_opened": '''
scene = Scene()
scene.root_node.name = "top"
chain(scene.root_node).name = "leaf"
scene.save(PATH)
lines = open(PATH).read().splitlines()
assert len(lines) == DEPTH + 3, len(lines)
assert lines[-2:] == ["node %d 1 =leaf" % DEPTH, "end %d" % (DEPTH + 1)], lines[-2:]
again = Scene.from_file(PATH)
depth, leaf = depth_below(again.root_node)
assert (again.root_node.name, depth, leaf.name) == ("top", DEPTH, "leaf")
del leaf
scene.open(PATH)
again.open(PATH)
''',
    # A file written by hand, every line well formed, opens; one whose end mark is wrong is
    # refused, and the nodes read before that are freed.
    "a_written_file": '''
with open(PATH, "w") as f:
    f.write(scene_text("end %d\\n" % (DEPTH + 1)))
scene = Scene.from_file(PATH)
assert depth_below(scene.root_node)[0] == DEPTH
with open(PATH, "w") as f:
    f.write(scene_text("end %d\\n" % DEPTH))
try:
    Scene.from_file(PATH)
except RuntimeError as error:
    assert "InvalidDataException" in str(error), error
else:
    raise AssertionError("a wrong end mark was read")
''',
    # The box of the tree and its merged meshes put the leaf's mesh through every ancestor's
    # transform; so do the leaf's global matrix and transform.
    "measured": '''
scene = Scene()
leaf = chain(scene.root_node, shift_every=1000)
mesh = E.Mesh("m")
mesh.control_points.extend([U.Vector4(0.0, 0.0, 0.0, 1.0), U.Vector4(1.0, 1.0, 1.0, 1.0)])
leaf.add_entity(mesh)
shift = float(DEPTH // 1000 + 1)
box = scene.root_node.get_bounding_box()
corners = [(p.x, p.y, p.z) for p in (box.minimum, box.maximum)]
assert corners == [(shift, 0.0, 0.0), (shift + 1.0, 1.0, 1.0)], corners
merged = E.PolygonModifier.merge_mesh(scene)
points = [(p.x, p.y, p.z) for p in merged.control_points]
assert points == corners, points
m = leaf.evaluate_global_transform(False)
assert (m.m30, m.m31, m.m32) == (shift, 0.0, 0.0)
t = leaf.global_transform.translation
assert (t.x, t.y, t.z) == (shift, 0.0, 0.0)
''',
    # A camera on the leaf shows the whole chain, drawn with the leaf's matrix last.
    "rendered": '''
R = polyra.render
r = R.Renderer.create_renderer()
texture = r.render_factory.create_render_texture(R.RenderParameters(True, 32, 24, 8), 2, 2)
scene = Scene()
leaf = chain(scene.root_node, shift_every=1000)
camera = E.Camera("eye")
leaf.add_entity(camera)
texture.create_viewport(camera)
r.render(texture)
world = r.variables.matrix_world
assert (world.m30, world.m31, world.m32) == (float(DEPTH // 1000 + 1), 0.0, 0.0)
''',
}


@pytest.mark.parametrize("case", sorted(CASES))
def test_a_chain_deeper_than_the_native_stack(case, tmp_path):
    done = run_python(PRELUDE + CASES[case] + 'print("done")\n', str(DEPTH), str(tmp_path / "scene.txt"))
    assert (done.returncode, done.stdout, done.stderr) == (0, "done\n", "")
