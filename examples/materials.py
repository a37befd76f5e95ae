"""Gives the nodes of a small scene their materials and textures, lists each material's texture
slots, and turns a classic material into a physically based one."""
import velmor.polyra as polyra
from velmor.polyra import Node, Scene

shading, Vector2, Vector3 = polyra.shading, polyra.utilities.Vector2, polyra.utilities.Vector3
Material = shading.Material


def texture(name, file_name):
    t = shading.Texture(name)
    t.file_name = file_name
    t.wrap_mode_u = t.wrap_mode_v = shading.WrapMode.MIRROR
    t.set_scale(2.0, 2.0)
    return t


def describe(node):
    material = node.material            # always a plain Material: narrow it to see its kind
    kinds = (shading.PbrMaterial, shading.PhongMaterial, shading.LambertMaterial, shading.ShaderMaterial)
    kind = next((k.__name__ for k in kinds if k._cast_as(material).value is not None), "Material")
    print("%s: %s %r" % (node.name, kind, material.name))
    for slot in material:
        found = slot.texture
        narrowed = shading.Texture._cast_to(found).value if found is not None else None
        print("  slot %-10s %s" % (slot.slot_name, narrowed.file_name if narrowed else "(no texture)"))


def main():
    scene = Scene()
    walls, floor = Node("walls"), Node("floor")
    scene.root_node.add_child_node(walls)
    scene.root_node.add_child_node(floor)

    brick = shading.PhongMaterial("brick")
    brick.diffuse_color = Vector3(0.6, 0.2, 0.1)
    brick.shininess = 12.0
    brick.set_texture(Material.MAP_DIFFUSE, texture("bricks", "bricks.png"))
    brick.set_texture(Material.MAP_NORMAL, texture("bumps", "bricks_normal.png"))
    walls.material = brick

    oak = shading.PbrMaterial.from_material(brick)
    oak.name = "oak"
    oak.albedo_texture = texture("oak", "oak.png")
    oak.roughness_factor, oak.metallic_factor = 0.8, 0.0
    floor.material = oak

    for node in scene.root_node.child_nodes:
        describe(node)
    scale = shading.Texture._cast_to(oak.albedo_texture).value.uv_scale
    print("oak albedo %s, uv scale %s" % (tuple(round(c, 2) for c in (oak.albedo.x, oak.albedo.y, oak.albedo.z)),
                                         (scale.x, scale.y)))
    assert isinstance(scale, Vector2)


if __name__ == "__main__":
    main()
