"""Builds a small scene, saves it to a file and to memory, opens both again and walks them."""
import io
import os
import tempfile

import velmor.polyra as polyra
from velmor.polyra import FileFormat, Node, Scene


def build():
    scene = Scene()
    root = scene.root_node
    root.name = "world"
    house = Node("house")
    root.add_child_node(house)
    for name in ("roof", "walls", "door"):
        house.add_child_node(Node(name))
    garden = Node("garden")
    garden.visible = False
    root.add_child_node(garden)
    house.set_property("floors", 2)
    house.set_property("architect", "M. Example")
    print("floors:", house.get_property("floors"), "- architect:", house.get_property("architect"))
    return scene


def walk(node, depth=0):
    print("  " * depth + "%s%s" % (node.name, "" if node.visible else " (hidden)"))
    for child in node.child_nodes:
        walk(child, depth + 1)


def main():
    print("velmor.polyra", polyra.VERSION, "- library", Scene.VERSION)
    scene = build()
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "world.scene")
        scene.save(path, FileFormat.GLTF2)
        print("from the file:")
        walk(Scene.from_file(path).root_node)
    memory = io.BytesIO()
    scene.save(memory, FileFormat.GLTF2)
    memory.seek(0)
    again = Scene()
    again.open(memory)
    print("from memory (%d bytes):" % len(memory.getvalue()))
    walk(again.root_node)


if __name__ == "__main__":
    main()
