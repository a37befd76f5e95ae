"""Import-and-smoke script run by every interpreter the modules are built for.

It uses only what each interpreter has (no pytest) and exits non-zero on the first failure.
"""
import importlib.util
import subprocess
import sys


def check(condition, what):
    if not condition:
        raise SystemExit("smoke failed on %s: %s" % (sys.version.split()[0], what))


def main():
    import velmor.brenlow
    import velmor.quenda
    import velmor.tivorn as tivorn

    check(str(tivorn.VERSION) == "25.7.0.0", "tivorn VERSION")
    data = bytearray(b"line one\nline two\n")
    stream = tivorn.BytesAsStream(data, "rw")
    check(stream.readline() == b"line one\n", "BytesAsStream.readline")
    check(stream.write(b"LINE") == 4, "BytesAsStream.write")
    stream.close()
    check(data == bytearray(b"line one\nLINE two\n"), "BytesAsStream wrote through")
    check(tivorn.is_assignable(5, int) is True, "is_assignable fallback")
    check(tivorn.is_typeof_eq(True, int) is False, "is_typeof_eq identity")
    import velmor.polyra as polyra

    check(str(polyra.VERSION) == "26.9.0.0", "polyra VERSION")
    check(polyra.formats.gltf.__package__ == "velmor.polyra.formats", "polyra submodule tree")
    check("velmor.polyra.formats" not in sys.modules, "submodules stay out of sys.modules")
    light = polyra.entities.LightType
    check(light(4) is light.VOLUME and light.POINT == 0 and len(light) == 5, "enumeration members")
    weighted = polyra.animation.WeightedMode
    check(weighted.OUT_WEIGHT | weighted.NEXT_IN_WEIGHT is weighted.BOTH, "flag enumeration")
    check(polyra.Axis.X_AXIS._vlmsc2p_asserttp() is Ellipsis, "enumeration built-ins")
    check(polyra.Axis._type_of() is not None, "enumeration host bound")
    root = polyra.Node("root")
    root.add_child_node(polyra.Node("child"))
    check(root.get_child("child").parent_node == root, "wrapper classes")
    try:
        root.get_child(True)
        check(False, "overload dispatch refuses a bool")
    except TypeError as error:
        check(len(error.args[0]) == 2, "overload dispatch messages")

    class Named(polyra.INamedObject):
        name = "implemented"

    check(Named().name == "implemented" and polyra.INamedObject._vlmsc2p_asserttp() is True,
          "Python-implementable interfaces")
    # The protocol types in a process of their own: their test module starts its own host.
    if importlib.util.find_spec("velmor_protocol_probe_a") is not None:
        done = subprocess.run([sys.executable, __file__, "protocol"])
        check(done.returncode == 0, "protocol list smoke")
    print("smoke ok %d.%d" % sys.version_info[:2])


def protocol():
    import velmor_protocol_probe_a as probe

    probe.start()
    items = list(range(10))
    managed = probe.new_list(items)
    check(len(managed) == 10 and managed[-1] == 9, "managed list indexing")
    check(list(managed[1:8:3]) == items[1:8:3] and list(managed[::-2]) == items[::-2], "managed list slices")
    del managed[::3]
    del items[::3]
    check(list(managed) == items, "managed list slice deletion")
    managed.insert(-1, 42)
    items.insert(-1, 42)
    check(list(managed) == items and managed.pop() == items.pop(), "managed list insert and pop")


if __name__ == "__main__":
    if sys.argv[1:] == ["protocol"]:
        protocol()
    else:
        main()
