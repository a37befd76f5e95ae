"""The hosts of the file formats that add operations of their own: the generated listing binds
every entry of each published entry table, in table order, on the right managed wrapper type; the
format constants of FileFormat hand out objects of exactly the declared format type; and the
Python members that exist carry the published names."""
import json

import pytest

from isolated import run_python
from listing_support import CLASS_CASTS, assert_host_block

FORMATS_NS = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Formats."

# class: (host, managed wrapper type, entry names in binding order before the cast entries)
HOSTS = {
    "DracoFormat": ("PyHost_cs_0518A88A_DracoFormat", "WrpCs_DracoFor_0518A88A", """
        call_000_Decode call_001_Decode call_000_Encode call_001_Encode call_002_Encode"""),
    "PdfFormat": ("PyHost_cs_BC515558_PdfFormat", "WrpCs_PdfForma_BC515558", """
        call_000_Extract call_001_Extract
        call_000_ExtractScene call_001_ExtractScene call_002_ExtractScene"""),
    "PlyFormat": ("PyHost_cs_33C96586_PlyFormat", "WrpCs_PlyForma_33C96586", """
        call_000_Encode call_001_Encode call_002_Encode call_003_Encode
        call_000_Decode call_001_Decode call_002_Decode call_003_Decode"""),
    "RvmFormat": ("PyHost_cs_DF364F12_RvmFormat", "WrpCs_RvmForma_DF364F12",
                  "call_000_LoadAttributes call_001_LoadAttributes"),
    "Microsoft3MFFormat": ("PyHost_cs_72DFEBD4_Microsoft3MFFormat", "WrpCs_Microsof_72DFEBD4", """
        call_000_IsBuildable call_000_GetTransformForBuild call_000_SetBuildable
        call_000_SetObjectType call_000_GetObjectType"""),
}

# class: the public Python names of its own table
PYTHON_NAMES = {
    "DracoFormat": "decode encode",
    "PdfFormat": "extract extract_scene",
    "PlyFormat": "encode decode",
    "RvmFormat": "load_attributes",
    "Microsoft3MFFormat": """is_buildable get_transform_for_build set_buildable set_object_type
        get_object_type""",
}

# FileFormat constant: the exact type of its value (a plain format constant for contrast)
CONSTANTS = {
    "DRACO": "formats.DracoFormat",
    "PDF": "formats.PdfFormat",
    "PLY": "formats.PlyFormat",
    "RVM_TEXT": "formats.RvmFormat",
    "RVM_BINARY": "formats.RvmFormat",
    "MICROSOFT_3MF": "formats.Microsoft3MFFormat",
    "WAVEFRONT_OBJ": "FileFormat",
}


@pytest.mark.parametrize("cls", sorted(HOSTS))
def test_host_binds_the_published_entries_in_order(cls):
    host, wrapper, entries = HOSTS[cls]
    assert_host_block(host, FORMATS_NS + wrapper, entries.split() + CLASS_CASTS)


_TYPES_SCRIPT = r"""
import json, velmor.polyra
p = velmor.polyra
out = {"constants": {}, "types": {}}
for name, declared in %r.items():
    t = p
    for part in declared.split("."):
        t = getattr(t, part)
    value = getattr(p.FileFormat, name)
    out["constants"][name] = [type(value) is t, type(value).__qualname__]
for name in %r:
    t = getattr(p.formats, name)
    try:
        t()
        refusal = None
    except TypeError as error:
        refusal = str(error)
    out["types"][name] = {"base": t.__base__ is p.FileFormat, "refusal": refusal,
                          "own": sorted(k for k in vars(t) if not k.startswith("_"))}
print("TYPES " + json.dumps(out))
"""


@pytest.fixture(scope="module")
def found():
    done = run_python(_TYPES_SCRIPT % (CONSTANTS, sorted(PYTHON_NAMES)))
    lines = [l for l in done.stdout.splitlines() if l.startswith("TYPES ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    return json.loads(lines[-1][len("TYPES "):])


def test_format_constants_are_objects_of_exactly_the_declared_type(found):
    for name, declared in CONSTANTS.items():
        exact, actual = found["constants"][name]
        assert exact, "FileFormat.%s is a %s, not a %s" % (name, actual, declared)


def test_format_types_derive_from_file_format_and_keep_their_published_names(found):
    for cls, names in PYTHON_NAMES.items():
        info = found["types"][cls]
        assert info["base"], "%s does not derive from FileFormat" % cls
        assert info["refusal"] == "type has no available constructor", cls
        stray = set(info["own"]) - set(names.split()) - {"get_type"}
        assert not stray, "%s has names no entry table gives: %s" % (cls, sorted(stray))
        # Every type its members take and give is described: each published member exists.
        assert set(names.split()) <= set(info["own"]), cls
