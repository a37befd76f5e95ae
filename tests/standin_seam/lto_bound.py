"""The stand-in's behaviours are bound by the linker, whatever the library is compiled into: a copy
of the 3D module's assembly built from slim link-time-optimised objects binds exactly the entries
the normal build binds.

    lto_bound.py --source SRC --build BUILD --cmake CMAKE --generator G --make-program MAKE --cc CC --cxx CXX
    lto_bound.py --list ASSEMBLY.so      (prints the bound entries of one image, one a line)

Which entries an image binds is read at run time from its own table: an entry is bound when its
function is a behaviour of the library (standin::behaviour::...), found by its address in the
image's symbol table.

The build of its own takes the generator, build program and compilers of the build the test runs
in, and runs with none of the build programs on PATH (a folder of links to every other program
there), as on a machine that has only the one the outer build uses.
"""

import argparse
import ctypes
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

ASSEMBLY = os.path.join("assemblies", "santel", "Haldex.Velmor.Polyra.so")
TARGET = "velmor_standin_Haldex_Velmor_Polyra"


class Entry(ctypes.Structure):
    _fields_ = [("type_name", ctypes.c_char_p), ("member_name", ctypes.c_char_p), ("function", ctypes.c_void_p)]


def symbols(image):
    """{address: [demangled names]} of the functions an image defines."""
    out = subprocess.run(["nm", "-C", "--defined-only", image],
                         check=True, capture_output=True, text=True).stdout
    found = {}
    for row in out.splitlines():
        parts = row.split(" ", 2)
        if len(parts) == 3 and parts[1] in "TtWwi":
            found.setdefault(int(parts[0], 16), []).append(parts[2])
    return found


# What making the entry table asks of the runtime's services: its shared objects, made once.
_MAKE = ctypes.CFUNCTYPE(ctypes.c_void_p)
_RUNTIME_OBJECT = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_char_p, _MAKE)


# The services record as the runtime's header declares it, read from the header itself so that a
# field added there needs no copy here: every field is a pointer, and the two that making the table
# calls are typed.
ABI_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                          "standin", "coreclr", "standin_abi.h")
_TYPED = {"entry_controls": ctypes.POINTER(ctypes.c_uint32), "runtime_object": _RUNTIME_OBJECT}


def service_fields(header=ABI_HEADER):
    with open(header) as f:
        text = f.read()
    body = re.search(r"^struct StandinServices \{(.*?)^\};", text, re.S | re.M)
    if body is None:
        raise SystemExit("%s declares no struct StandinServices" % header)
    fields = []
    for declaration in re.sub(r"//[^\n]*", "", body.group(1)).split(";"):
        declaration = " ".join(declaration.split())
        if not declaration:
            continue
        name = re.search(r"\(\*\s*(\w+)\s*\)|\*\s*(\w+)$", declaration)
        if name is None:
            raise SystemExit("%s: a field of StandinServices is no pointer: %s" % (header, declaration))
        name = name.group(1) or name.group(2)
        fields.append((name, _TYPED.get(name, ctypes.c_void_p)))
    missing = set(_TYPED) - {name for name, _ in fields}
    if missing:
        raise SystemExit("%s: StandinServices has no %s" % (header, ", ".join(sorted(missing))))
    return fields


class Services(ctypes.Structure):
    _fields_ = service_fields()


def bound_entries(image):
    lib = ctypes.CDLL(os.path.abspath(image), mode=ctypes.RTLD_LOCAL)
    register = lib.velmor_standin_register_assembly
    register.restype = ctypes.POINTER(Entry)
    register.argtypes = [ctypes.POINTER(Services), ctypes.POINTER(ctypes.c_size_t)]
    made = {}
    runtime_object = _RUNTIME_OBJECT(lambda name, make: made[name] if name in made else made.setdefault(name, make()))
    controls = ctypes.c_uint32(0)
    services = Services(entry_controls=ctypes.pointer(controls), runtime_object=runtime_object)
    count = ctypes.c_size_t()
    table = register(ctypes.byref(services), ctypes.byref(count))
    names = symbols(image)
    own = [a for a, n in names.items() if "velmor_standin_register_assembly" in n]
    base = ctypes.cast(register, ctypes.c_void_p).value - own[0]
    bound = []
    for i in range(count.value):
        e = table[i]
        at = names.get(e.function - base, [])
        if any(n.startswith("standin::behaviour::") for n in at):
            bound.append("%s %s" % (e.type_name.decode(), e.member_name.decode()))
    return bound


def listed(image):
    done = subprocess.run([sys.executable, os.path.abspath(__file__), "--list", image], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("reading the entries of %s failed:\n%s" % (image, done.stderr))
    return done.stdout.splitlines()


# The build programs CMake's generators look for: the build of its own finds none of them.
BUILD_PROGRAMS = {"make", "gmake", "ninja", "ninja-build"}


def path_without_build_programs(folder):
    """A PATH of one folder linking every program of the current PATH but the build programs."""
    for where in os.environ.get("PATH", "").split(os.pathsep):
        if not os.path.isdir(where):
            continue
        for name in os.listdir(where):
            link = os.path.join(folder, name)
            if name not in BUILD_PROGRAMS and not os.path.lexists(link):
                os.symlink(os.path.join(where, name), link)
    return folder


def cached(build, name):
    """The value of `name` in the CMake cache of `build`, or None."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for row in f:
                if row.startswith(name + ":"):
                    return row.rstrip("\n").split("=", 1)[1]
    except FileNotFoundError:
        pass
    return None


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--list")
    parser.add_argument("--source")
    parser.add_argument("--build")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--generator")
    parser.add_argument("--make-program")
    parser.add_argument("--cc")
    parser.add_argument("--cxx")
    args = parser.parse_args(argv)
    if args.list:
        print("\n".join(bound_entries(args.list)))
        return 0
    if not (args.source and args.build and args.generator and args.make_program):
        parser.error("a build needs --source, --build, --generator and --make-program")

    # A build folder of its own beside the normal one, kept between runs so that a second run
    # rebuilds only what changed (made anew when it was made with another generator).
    lto = os.path.join(args.build, "seam-lto")
    if cached(lto, "CMAKE_GENERATOR") not in (None, args.generator):
        shutil.rmtree(lto)
    given = {"CMAKE_MAKE_PROGRAM": args.make_program, "CMAKE_C_COMPILER": args.cc, "CMAKE_CXX_COMPILER": args.cxx}
    given = {name: value for name, value in given.items() if value}
    configure = [args.cmake, "-S", args.source, "-B", lto, "-G", args.generator, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                 "-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON", "-DVELMOR_BUILD_TESTS=OFF",
                 "-DVELMOR_EXTRA_PYTHONS=none"] + ["-D%s=%s" % item for item in sorted(given.items())]
    with tempfile.TemporaryDirectory() as programs:
        env = dict(os.environ, PATH=path_without_build_programs(programs))
        for step in (configure, [args.cmake, "--build", lto, "--target", TARGET, "--parallel",
                                 os.environ.get("VELMOR_JOBS", "4")]):
            done = subprocess.run(step, capture_output=True, text=True, env=env)
            if done.returncode != 0:
                sys.exit("%s failed:\n%s%s" % (" ".join(step), done.stdout[-4000:], done.stderr[-4000:]))
    for name, value in given.items():
        assert cached(lto, name) == value, "the build of its own has %s=%s, not %s" % (name, cached(lto, name), value)

    # The library's objects carry intermediate code alone: nothing of them is machine code the
    # objects could be read for.
    objects = glob.glob(os.path.join(lto, "standin", "library", "**", "*.o"), recursive=True)
    assert objects, "no library objects under %s" % lto
    for obj in objects:
        sections = subprocess.run(["readelf", "-SW", obj], check=True, capture_output=True, text=True).stdout
        assert ".gnu.lto_" in sections, "%s is not a link-time-optimisation object" % obj

    normal, optimised = listed(os.path.join(args.build, ASSEMBLY)), listed(os.path.join(lto, ASSEMBLY))
    assert len(normal) > 0, "the normal build binds no behaviour"
    missing, extra = sorted(set(normal) - set(optimised)), sorted(set(optimised) - set(normal))
    assert not missing and not extra, "bound under -flto differ: missing %s, extra %s" % (missing[:10], extra[:10])
    assert len(optimised) == len(normal), (len(optimised), len(normal))

    # A behaviour is no exported name of either image, defined or left to be resolved.
    for image in (os.path.join(args.build, ASSEMBLY), os.path.join(lto, ASSEMBLY)):
        out = subprocess.run(["nm", "-C", "-D", image], check=True, capture_output=True, text=True).stdout
        leaked = [row for row in out.splitlines() if "standin::behaviour::" in row]
        assert not leaked, "%s exports behaviours: %s" % (image, leaked[:5])
    print("%d entries bound, the same with and without link-time optimisation" % len(normal))
    return 0


if __name__ == "__main__":
    sys.exit(main())
