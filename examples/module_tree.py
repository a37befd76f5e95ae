"""Import the 3D module and look at its submodules and version attributes."""
import velmor.polyra as polyra

print("velmor.polyra", polyra.VERSION, "compatible back to", polyra._BACKWARD_COMPATIBILITY_THRESHOLD)
for name in ("animation", "deformers", "entities", "formats", "profiles", "render", "shading", "utilities"):
    module = getattr(polyra, name)
    print("  %-10s %s" % (name, module.__name__))
print("  formats.gltf", polyra.formats.gltf.__name__)
print("runtime protocol types:", sorted(n for n in vars(polyra._loomix._interop) if not n.startswith("__")))
