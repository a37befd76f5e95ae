"""Import-and-smoke script run by every interpreter the modules are built for.

It uses only what each interpreter has (no pytest) and exits non-zero on the first failure.
"""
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
    print("smoke ok %d.%d" % sys.version_info[:2])


if __name__ == "__main__":
    main()
