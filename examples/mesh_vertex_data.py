"""Builds a mesh with a normal element, triangulates it, reads its vertex data into Python and
prints its bounding box."""
import array
import struct

from velmor.polyra import Node, Scene, entities, utilities

Vector4, FVector4 = utilities.Vector4, utilities.FVector4


def build_pyramid():
    """A square pyramid: four base corners and an apex, one quadrilateral and four triangles."""
    mesh = entities.Mesh("pyramid")
    corners = [(-1.0, 0.0, -1.0), (1.0, 0.0, -1.0), (1.0, 0.0, 1.0), (-1.0, 0.0, 1.0), (0.0, 1.5, 0.0)]
    mesh.control_points.extend(Vector4(x, y, z, 1.0) for x, y, z in corners)
    mesh.create_polygon([0, 1, 2, 3])            # the base, facing down
    for a, b in ((1, 0), (2, 1), (3, 2), (0, 3)):
        mesh.create_polygon(a, b, 4)              # the sides, facing out
    # A normal element, one normal a control point: the generated normals are copied into it.
    element = mesh.create_element(entities.VertexElementType.NORMAL)
    normals = entities.VertexElementNormal._cast_to(element).value
    normals.set_data(list(entities.PolygonModifier.generate_normal(mesh).data))
    return mesh


def main():
    mesh = build_pyramid()
    print("%s: %d control points, %d polygons, manifold: %s" % (
        mesh.name, len(mesh.control_points), mesh.polygon_count, mesh.is_manifold()))

    triangles = mesh.triangulate()
    print("triangulated: %d triangles %s" % (triangles.polygon_count, [list(p) for p in triangles]))

    # The vertices packed by a declaration of positions and normals, read back into Python.
    declaration = utilities.VertexDeclaration()
    position = declaration.add_field(utilities.VertexFieldDataType.F_VECTOR3, utilities.VertexFieldSemantic.POSITION,
                                     0, None)
    normal = declaration.add_field(utilities.VertexFieldDataType.F_VECTOR3, utilities.VertexFieldSemantic.NORMAL,
                                   0, None)
    tri_mesh = entities.TriMesh.from_mesh(declaration, triangles)
    raw = tri_mesh.vertices_to_array()
    indices = []
    tri_mesh.indices_to_array(indices)
    print("%d vertices of %d bytes, %d indices" % (tri_mesh.vertices_count, declaration.size, tri_mesh.indices_count))
    for i, values in enumerate(struct.iter_unpack("<6f", raw)):
        print("  vertex %d: position (%5.2f, %5.2f, %5.2f)  normal (%5.2f, %5.2f, %5.2f)" % ((i,) + values))
    print("  indices:", array.array("H", indices[0]).tolist())
    apex = tri_mesh.read_vector3(tri_mesh.vertices_count - 1, position)
    print("  last vertex read by field: (%.2f, %.2f, %.2f)" % (apex.x, apex.y, apex.z))
    assert tri_mesh.read_f_vector3(0, normal).y != 0.0

    box = mesh.get_bounding_box()
    print("bounding box: min (%.2f, %.2f, %.2f) max (%.2f, %.2f, %.2f)" % (
        box.minimum.x, box.minimum.y, box.minimum.z, box.maximum.x, box.maximum.y, box.maximum.z))

    # In a scene, a node's box holds its meshes where the node puts them.
    scene = Scene()
    node = scene.root_node.create_child_node("raised", mesh)
    node.transform.set_translation(0.0, 2.0, 0.0)
    raised = node.get_bounding_box()
    print("the node's box: min y %.2f, max y %.2f" % (raised.minimum.y, raised.maximum.y))
    assert isinstance(node, Node)


if __name__ == "__main__":
    main()
