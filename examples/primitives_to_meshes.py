"""Parametric primitives and an extruded profile turned into meshes: build them from their sizes,
change a property, and read the meshes' control points, polygons and extents."""
import math

import velmor.polyra as polyra
from velmor.polyra import entities, profiles, utilities

Box, Cylinder, Sphere, LinearExtrusion = entities.Box, entities.Cylinder, entities.Sphere, entities.LinearExtrusion
Vector3 = utilities.Vector3


def extent(mesh):
    points = [(p.x, p.y, p.z) for p in mesh.control_points]
    low = [min(p[k] for p in points) for k in range(3)]
    high = [max(p[k] for p in points) for k in range(3)]
    return "(%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f)" % tuple(low + high)


def describe(label, primitive):
    mesh = primitive.to_mesh()           # a new mesh on every call, drawn from the properties
    print("%s: %d control points, %d polygons, from %s" % (
        label, len(mesh.control_points), mesh.polygon_count, extent(mesh)))


crate = Box("crate", 2.0, 1.0, 1.0, 2, 1, 1)
describe("box", crate)
crate.height = 3.0
describe("taller box", crate)
describe("cone", Cylinder("cone", 0.0, 1.0, 2.0, 16, 1, False, 0.0, 2 * math.pi))
describe("ball", Sphere(0.5, 8, 4))

# A profile as the cross-section of a solid: the prism of its outline, leaning along a direction.
beam = profiles.HShape()
beam.overall_depth, beam.bottom_flange_width, beam.top_flange_width = 0.3, 0.2, 0.2
beam.top_flange_thickness = beam.bottom_flange_thickness = 0.02
beam.web_thickness = 0.01
extrusion = LinearExtrusion(beam, 4.0)
describe("beam", extrusion)
extrusion.direction = Vector3(1.0, 0.0, 1.0)
describe("leaning beam", extrusion)
print("the beam's shape is a %s; as an H shape its depth is %.2f" % (
    type(extrusion.shape).__name__, profiles.HShape._cast_to(extrusion.shape).value.overall_depth))
