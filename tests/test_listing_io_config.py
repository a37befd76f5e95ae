"""The hosts of the option bases every file format's load and save options derive from: the
generated listing binds each published entry table in order on the right managed wrapper type,
and the Python types keep only their own properties, finding the base's by lookup."""
import json

import pytest

from isolated import run_python
from listing_support import CLASS_CASTS, assert_host_block

FORMATS_NS = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Formats."

# class: (host, managed wrapper type, entry names in binding order before the cast entries)
HOSTS = {
    "IOConfig": ("PyHost_cs_61C6A936_IOConfig", "WrpCs_IOConfig_61C6A936", """
        get_FileFormat get_Encoding set_Encoding get_FileSystem set_FileSystem
        get_LookupPaths set_LookupPaths get_FileName set_FileName"""),
    "LoadOptions": ("PyHost_cs_DB1688B5_LoadOptions", "WrpCs_LoadOpti_DB1688B5", ""),
    "SaveOptions": ("PyHost_cs_BC7E48C7_SaveOptions", "WrpCs_SaveOpti_BC7E48C7",
                    "get_ExportTextures set_ExportTextures"),
}

# class: (Python base, the public names its own table may carry)
PYTHON_TYPES = {
    "IOConfig": ("object", "file_format encoding file_system lookup_paths file_name"),
    "LoadOptions": ("IOConfig", ""),
    "SaveOptions": ("IOConfig", "export_textures"),
}


@pytest.mark.parametrize("cls", sorted(HOSTS))
def test_host_binds_the_published_entries_in_order(cls):
    host, wrapper, entries = HOSTS[cls]
    assert_host_block(host, FORMATS_NS + wrapper, entries.split() + CLASS_CASTS)


_TYPES_SCRIPT = r"""
import json, velmor.polyra
f = velmor.polyra.formats
out = {}
for n in %r:
    t = getattr(f, n)
    try:
        t()
        refusal = None
    except TypeError as error:
        refusal = str(error)
    out[n] = {"base": t.__base__.__name__, "refusal": refusal,
              "own": sorted(k for k in vars(t) if not k.startswith("_")),
              "found": sorted(k for k in dir(t) if not k.startswith("_"))}
print("TYPES " + json.dumps(out))
"""


def test_bases_chain_and_keep_only_their_own_properties():
    done = run_python(_TYPES_SCRIPT % sorted(PYTHON_TYPES))
    lines = [l for l in done.stdout.splitlines() if l.startswith("TYPES ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    found = json.loads(lines[-1][len("TYPES "):])
    for cls, (base, names) in PYTHON_TYPES.items():
        info = found[cls]
        assert info["base"] == base, cls
        assert info["refusal"] == "type has no available constructor", cls
        stray = set(info["own"]) - set(names.split()) - {"get_type"}
        assert not stray, "%s has names no entry table gives: %s" % (cls, sorted(stray))
    # The base's members that exist are reached through lookup on both derived types.
    inherited = set(found["IOConfig"]["own"]) - {"get_type"}
    assert {"file_format", "encoding", "file_name"} <= inherited
    for cls in ("LoadOptions", "SaveOptions"):
        assert inherited <= set(found[cls]["found"]), cls
