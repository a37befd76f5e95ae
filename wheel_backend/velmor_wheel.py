"""Build backend behind `pip install .`.

It builds the modules and the stand-in platform with CMake for the interpreter that runs pip and
writes a wheel of what a user needs: the four modules of the velmor package (this interpreter's
builds only), the platform, which installs under <prefix>/share/velmor (dotnet/ and
assemblies/), the reference pages (<prefix>/share/doc/velmor/reference), and a start-up line (velmor-platform.pth) that points the modules' two variables at
that platform unless they are set, so that the installed package imports as it is. It uses the standard library alone and declares no build requirements, so pip
needs no package index to run it.

Build folder: the config setting `build-dir` (pip -C build-dir=...) or VELMOR_WHEEL_BUILD_DIR
names an existing build tree to bring up to date and take the files from; otherwise the tree is
build-wheel/<interpreter> in the source folder, configured for this interpreter alone and
without the tests. VELMOR_JOBS sets the build parallelism.
"""
import base64
import hashlib
import os
import shutil
import subprocess
import sys
import sysconfig
import zipfile

NAME = "velmor"
VERSION = "26.9.0.0"
SUMMARY = "The 3D module velmor.polyra and the core module velmor.tivorn, with the stand-in platform"
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

MODULES = ("polyra", "tivorn", "brenlow", "quenda")
# The interop assemblies a user needs; the build also makes test-only ones, which stay out.
ASSEMBLIES = ("Haldex.Velmor.Polyra.so", "Haldex.Velmor.Tivorn.so")
PLATFORM_PREFIX = "share/velmor"
# The reference pages made from the API description.
REFERENCE_PREFIX = "share/doc/velmor/reference"
# Start-up of an environment the wheel is installed in: the module sets the platform variables
# to the installed platform when they are not set (see _velmor_platform.py).
PLATFORM_MODULE = "_velmor_platform.py"
PTH = ("velmor-platform.pth", b"import _velmor_platform\n")


def _dist_info():
    return "%s-%s.dist-info" % (NAME, VERSION)


def _tag():
    major, minor = sys.version_info[:2]
    python = "cp%d%d" % (major, minor)
    abi = python + getattr(sys, "abiflags", "")
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return "%s-%s-%s" % (python, abi, platform)


def _metadata():
    return ("Metadata-Version: 2.1\nName: %s\nVersion: %s\nSummary: %s\nRequires-Python: >=3.6,<3.14\n"
            % (NAME, VERSION, SUMMARY))


def _wheel_file():
    return "Wheel-Version: 1.0\nGenerator: velmor_wheel\nRoot-Is-Purelib: false\nTag: %s\n" % _tag()


def _setting(config_settings, key, env):
    value = (config_settings or {}).get(key) or os.environ.get(env)
    return os.path.abspath(value) if value else None


def _run(command):
    sys.stderr.write("velmor_wheel: %s\n" % " ".join(command))
    sys.stderr.flush()
    subprocess.check_call(command, stdout=sys.stderr)


def _build(config_settings):
    """Brings the build tree up to date and returns its folder."""
    jobs = os.environ.get("VELMOR_JOBS") or str(os.cpu_count() or 2)
    given = _setting(config_settings, "build-dir", "VELMOR_WHEEL_BUILD_DIR")
    if given:
        if not os.path.exists(os.path.join(given, "CMakeCache.txt")):
            raise RuntimeError("%s is not a configured build tree (no CMakeCache.txt)" % given)
        build = given
    else:
        build = os.path.join(SOURCE, "build-wheel", sys.implementation.cache_tag)
        # The base interpreter of a virtual environment: the build must not depend on the
        # environment it was made from.
        python = getattr(sys, "_base_executable", None) or sys.executable
        command = ["cmake", "-S", SOURCE, "-B", build, "-DVELMOR_PRIMARY_PYTHON=" + python,
                   "-DVELMOR_EXTRA_PYTHONS=none", "-DVELMOR_BUILD_TESTS=OFF"]
        if not os.path.exists(os.path.join(build, "CMakeCache.txt")) and shutil.which("ninja"):
            command += ["-G", "Ninja"]
        _run(command)
    _run(["cmake", "--build", build, "-j", jobs])
    return build


def _payload(build):
    """(path in the wheel, file in the build tree) of everything that ships."""
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    files = []
    for module in MODULES:
        path = os.path.join(build, "site", "velmor", module + suffix)
        if not os.path.isfile(path):
            raise RuntimeError("%s is missing: the build in %s has no %s for this interpreter (%s)"
                               % (path, build, module, sys.executable))
        files.append(("velmor/" + module + suffix, path))
    files.append((PLATFORM_MODULE, os.path.join(os.path.dirname(os.path.abspath(__file__)), PLATFORM_MODULE)))
    data = "%s-%s.data/data/%s/" % (NAME, VERSION, PLATFORM_PREFIX)
    dotnet = os.path.join(build, "dotnet")
    for folder in sorted(os.listdir(dotnet)):
        for name in sorted(os.listdir(os.path.join(dotnet, folder))):
            path = os.path.join(dotnet, folder, name)
            if os.path.isfile(path):
                files.append((data + "dotnet/%s/%s" % (folder, name), path))
    for name in ASSEMBLIES:
        path = os.path.join(build, "assemblies", "santel", name)
        if not os.path.isfile(path):
            raise RuntimeError("%s is missing from the build in %s" % (name, build))
        files.append((data + "assemblies/santel/" + name, path))
    reference = os.path.join(build, "generated", "polyra", "reference")
    docs = "%s-%s.data/data/%s/" % (NAME, VERSION, REFERENCE_PREFIX)
    for name in sorted(os.listdir(reference)):
        files.append((docs + name, os.path.join(reference, name)))
    return files


def _record_line(arcname, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")
    return "%s,sha256=%s,%d\n" % (arcname, digest, len(data))


def _add(archive, arcname, data, mode):
    info = zipfile.ZipInfo(arcname, date_time=(2020, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = (mode & 0o777 | 0o100000) << 16
    archive.writestr(info, data)
    return _record_line(arcname, data)


# ---- the hooks pip calls

def get_requires_for_build_wheel(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    folder = os.path.join(metadata_directory, _dist_info())
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "METADATA"), "w") as f:
        f.write(_metadata())
    with open(os.path.join(folder, "WHEEL"), "w") as f:
        f.write(_wheel_file())
    return _dist_info()


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    payload = _payload(_build(config_settings))
    name = "%s-%s-%s.whl" % (NAME, VERSION, _tag())
    target = os.path.join(wheel_directory, name)
    record = []
    with zipfile.ZipFile(target + ".part", "w") as archive:
        for arcname, path in payload:
            with open(path, "rb") as f:
                record.append(_add(archive, arcname, f.read(), 0o644 if arcname == PLATFORM_MODULE else 0o755))
        record.append(_add(archive, PTH[0], PTH[1], 0o644))
        info = _dist_info()
        record.append(_add(archive, info + "/METADATA", _metadata().encode("utf-8"), 0o644))
        record.append(_add(archive, info + "/WHEEL", _wheel_file().encode("utf-8"), 0o644))
        record.append(info + "/RECORD,,\n")
        _add(archive, info + "/RECORD", "".join(record).encode("utf-8"), 0o644)
    os.replace(target + ".part", target)
    return name
