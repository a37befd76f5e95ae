"""The programs in examples/ run to completion against the built tree."""
import pathlib

import pytest

from isolated import run_python

EXAMPLES = sorted((pathlib.Path(__file__).resolve().parents[1] / "examples").glob("*.py"))


# A missing examples/ folder is one failing case, not an empty (passing) run.
@pytest.mark.parametrize("path", EXAMPLES or [None], ids=[p.name for p in EXAMPLES] or ["no-examples"])
def test_example_runs(path):
    assert path is not None, "examples/ holds no programs"
    done = run_python(path.read_text())
    assert done.returncode == 0, done.stdout + done.stderr


def test_build_scene_walks_both_trees_through_child_nodes():
    path = pathlib.Path(__file__).resolve().parents[1] / "examples" / "build_scene.py"
    source = path.read_text()
    # The walk iterates the live child list, as a user would, not indexes until an error.
    assert "child_nodes" in source and "except RuntimeError" not in source
    done = run_python(source)
    assert done.returncode == 0, done.stdout + done.stderr
    tree = ["world", "  house", "    roof", "    walls", "    door", "  garden (hidden)"]
    lines = done.stdout.splitlines()
    assert lines[lines.index("from the file:") + 1:][:6] == tree
    assert lines[-6:] == tree


def test_materials_lists_each_nodes_slots_and_the_converted_material():
    path = pathlib.Path(__file__).resolve().parents[1] / "examples" / "materials.py"
    done = run_python(path.read_text())
    assert done.returncode == 0, done.stdout + done.stderr
    assert [l.split() for l in done.stdout.splitlines()] == [
        ["walls:", "PhongMaterial", "'brick'"], ["slot", "Diffuse", "bricks.png"], ["slot", "Normal", "bricks_normal.png"],
        # the PBR material took over the Phong material's slots; its albedo texture is the diffuse slot
        ["floor:", "PbrMaterial", "'oak'"], ["slot", "Diffuse", "oak.png"], ["slot", "Normal", "bricks_normal.png"],
        ["oak", "albedo", "(0.6,", "0.2,", "0.1),", "uv", "scale", "(2.0,", "2.0)"]]


def test_mesh_vertex_data_reads_the_vertices_and_the_box():
    path = pathlib.Path(__file__).resolve().parents[1] / "examples" / "mesh_vertex_data.py"
    done = run_python(path.read_text())
    assert done.returncode == 0, done.stdout + done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "pyramid: 5 control points, 5 polygons, manifold: True"
    assert lines[1].startswith("triangulated: 6 triangles [[0, 1, 2], [0, 2, 3], [1, 0, 4]")
    assert lines[2] == "5 vertices of 24 bytes, 18 indices"
    assert "  vertex 4: position ( 0.00,  1.50,  0.00)  normal ( 0.00,  1.00,  0.00)" in lines
    assert "bounding box: min (-1.00, 0.00, -1.00) max (1.00, 1.50, 1.00)" in lines
    assert lines[-1] == "the node's box: min y 2.00, max y 3.50"
def test_primitives_to_meshes_reads_the_meshes_of_the_properties():
    path = pathlib.Path(__file__).resolve().parents[1] / "examples" / "primitives_to_meshes.py"
    done = run_python(path.read_text())
    assert done.returncode == 0, done.stdout + done.stderr
    lines = done.stdout.splitlines()
    # The stand-in's mesh model: each box face a grid of its own, caps fans of triangles.
    assert lines[0] == "box: 32 control points, 10 polygons, from (-1.00, -0.50, -0.50) to (1.00, 0.50, 0.50)"
    assert lines[1].endswith("from (-1.00, -1.50, -0.50) to (1.00, 1.50, 0.50)")
    assert lines[2].startswith("cone: 70 control points, 48 polygons")
    assert lines[4] == "beam: 24 control points, 14 polygons, from (-0.10, -0.15, 0.00) to (0.10, 0.15, 4.00)"
    assert lines[-1] == "the beam's shape is a Profile; as an H shape its depth is 0.30"


def read_png(path):
    """The size and the RGBA rows of an 8-bit RGBA PNG whose rows are unfiltered."""
    import struct
    import zlib
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0] == zlib.crc32(kind + body) & 0xFFFFFFFF
        chunks[kind] = chunks.get(kind, b"") + body
        at += 12 + length
    width, height, depth, kind = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    assert (depth, kind) == (8, 6) and b"IEND" in chunks
    raw = zlib.decompress(chunks[b"IDAT"])
    rows = [raw[y * (1 + 4 * width):(y + 1) * (1 + 4 * width)] for y in range(height)]
    assert all(row[0] == 0 for row in rows)
    return width, height, [[tuple(row[1 + 4 * x:5 + 4 * x]) for x in range(width)] for row in rows]


def test_render_to_png_writes_the_viewports_colours(tmp_path):
    path = pathlib.Path(__file__).resolve().parents[1] / "examples" / "render_to_png.py"
    done = run_python(path.read_text(), str(tmp_path))
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.splitlines()[-1] == "the centre pixel is RGBA (26, 204, 51, 255)"
    width, height, rows = read_png(tmp_path / "render_to_png.png")
    assert (width, height) == (64, 32)
    sky, red, green = (102, 179, 255, 255), (230, 26, 26, 255), (26, 204, 51, 255)
    assert rows[0][0] == rows[31][63] == sky and rows[31][0] == rows[16][31 - 8] == red
    assert rows[8][24] == rows[23][39] == green and rows[7][24] == sky and rows[23][40] == sky
    _, _, gray = read_png(tmp_path / "render_to_png_gray.png")
    assert gray[0][0] == (165, 165, 165, 255) and gray[31][0] == (87, 87, 87, 255)
