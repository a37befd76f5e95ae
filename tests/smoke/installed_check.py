"""Run by `./run install-check` with the interpreter of a fresh virtual environment that
`pip install .` filled. The modules must import with no variable set, come from the environment's
site-packages and find the platform in <prefix>/share/velmor, never in the build tree; a variable
the user sets still wins; the reference pages lie in <prefix>/share/doc/velmor/reference. Exits non-zero on the first failure."""
import json
import os
import subprocess
import sys
import sysconfig

PACKAGE = os.path.join(sysconfig.get_paths()["platlib"], "velmor")
PLATFORM = os.path.join(sys.prefix, "share", "velmor")

CHILD = r"""
import json, os, sys
import velmor.polyra as polyra, velmor.tivorn as tivorn, velmor.brenlow, velmor.quenda
data = bytearray(b"one\ntwo\n")
stream = tivorn.BytesAsStream(data, "rw")
stream.readline()
stream.write(b"TWO")
stream.close()
with open("/proc/self/maps") as maps:
    loaded = sorted({line.split()[-1] for line in maps if line.rstrip().endswith(".so")})
print("REPORT " + json.dumps({
    "files": {m.__name__: m.__file__ for m in (polyra, tivorn, velmor.brenlow, velmor.quenda)},
    "variables": {k: os.environ.get(k) for k in ("NETCORE_WRAPPER_NETCORE_DIR_velmor",
                                                  "NETCORE_WRAPPER_ASSEMBLY_DIR_velmor")},
    "versions": [str(polyra.VERSION), str(tivorn.VERSION)],
    "hooks": {"polyra": polyra.get_pyinstaller_hook_dirs(), "tivorn": tivorn.get_pyinstaller_hook_dirs()},
    "data": data.decode(),
    "loaded": loaded}))
"""

MISSING = r"""
try:
    import velmor.tivorn
except ImportError as e:
    print("REPORT %s|%s|%s" % (e, type(e.__cause__).__name__, e.__cause__))
"""


def check(condition, what):
    if not condition:
        raise SystemExit("install check failed: " + what)


def run(code, **variables):
    # The time limit only ends a child that hangs: an import takes about a second.
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("VELMOR_", "NETCORE_WRAPPER_", "COREHOST_")) and k != "PYTHONPATH"}
    env.update(variables)
    done = subprocess.run([sys.executable, "-c", code], env=env, cwd=sys.prefix, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, universal_newlines=True, timeout=1800)
    lines = [line for line in done.stdout.splitlines() if line.startswith("REPORT ")]
    check(done.returncode == 0 and lines, "child failed:\n" + done.stdout + done.stderr)
    return lines[-1][len("REPORT "):]


def main():
    # No variable set: the installation's start-up line provides them for its own platform.
    report = json.loads(run(CHILD))
    variables = {"NETCORE_WRAPPER_NETCORE_DIR_velmor": os.path.join(PLATFORM, "dotnet"),
                 "NETCORE_WRAPPER_ASSEMBLY_DIR_velmor": os.path.join(PLATFORM, "assemblies")}
    check(report["variables"] == variables, "platform variables at start-up: %r" % report["variables"])

    for name, path in report["files"].items():
        check(os.path.dirname(path) == PACKAGE, "%s imported from %s, not from %s" % (name, path, PACKAGE))
    check(report["versions"] == ["26.9.0.0", "25.7.0.0"], "versions %r" % report["versions"])
    check(report["data"] == "one\nTWO\n", "BytesAsStream wrote %r" % report["data"])
    # The wrapper library, the runtime and both interop assemblies, all from the installed platform.
    ours = [path for path in report["loaded"] if os.path.basename(path).startswith(
        ("Haldex.", "libcoreclr.", "libvelmor.")) or path.startswith(PACKAGE + "/")]
    names = sorted(os.path.basename(path) for path in ours if not path.startswith(PACKAGE + "/"))
    check(names == ["Haldex.Velmor.Polyra.so", "Haldex.Velmor.Tivorn.so", "libcoreclr.so",
                    "libvelmor.embed.coreclrwrap.so"], "platform libraries loaded: %r" % ours)
    outside = [path for path in ours if not path.startswith((PACKAGE + "/", PLATFORM + "/"))]
    check(not outside, "loaded from outside the environment: %r" % outside)
    reference = os.path.join(sys.prefix, "share", "doc", "velmor", "reference")
    pages = sorted(os.listdir(reference)) if os.path.isdir(reference) else []
    check({"index.md", "velmor.polyra.md", "velmor.tivorn.md"} <= set(pages), "reference pages installed: %r" % pages)

    hooks = lambda *names: [os.path.join(PACKAGE, "__pyinstaller")] + [
        os.path.join(PACKAGE, name, "__pyinstaller") for name in names]
    check(report["hooks"]["polyra"] == hooks("polyra", "brenlow", "quenda", "tivorn"),
          "polyra hook folders %r" % report["hooks"]["polyra"])
    check(report["hooks"]["tivorn"] == hooks("tivorn", "quenda"), "tivorn hook folders %r" % report["hooks"]["tivorn"])

    # A variable the user sets wins: a .NET folder without the wrapper library fails the import.
    empty = os.path.join(sys.prefix, "no-dotnet-here")
    os.makedirs(empty, exist_ok=True)
    missing = run(MISSING, NETCORE_WRAPPER_NETCORE_DIR_velmor=empty)
    check(missing == "One or more errors occurred while loading the module 'velmor.tivorn' (-1007)"
          "|TypeError|DynamicLibrary::load", "import with the user's .NET folder variable: %s" % missing)
    print("install check ok: %s" % PACKAGE)


if __name__ == "__main__":
    main()
