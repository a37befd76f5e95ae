"""The structural-metadata types of the glTF namespace: each host binds its published entry table
in order on its own managed wrapper type, and the nested types are reached through their owner
under "owner+name" type names, never as attributes of the submodule."""
import json

import pytest

from isolated import run_python
from listing_support import assert_host_block
from listing_support import CLASS_CAST_TEXT as CASTS

GLTF = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Formats.WrpNs_GLTF."

# host: (managed wrapper type, entry names in binding order)
HOSTS = {
    "PyHost_cs_3D812A5E_StructuralMetadata": ("WrpCs_Structur_3D812A5E", """
        ctor_000_StructuralMetadata call_000_CreateClass call_000_CreateEnum
        call_000_CreatePropertyTable call_000_Attach call_000_From get_PropertyTables""" + CASTS),
    "PyHost_cs_DCD64595_PropertyTable": ("WrpCs_Property_DCD64595", """
        ctor_000_PropertyTable call_000_AddValue call_001_AddValue call_000_GetValue call_000_From
        call_000_Attach get_Name get_MetaClass""" + CASTS),
    "PyHost_cs_A31C6017_ClassType": ("WrpCs_ClassTyp_A31C6017", """
        ctor_000_ClassType call_000_AddProperty call_001_AddProperty call_002_AddProperty
        call_003_AddProperty call_004_AddProperty get_Name get_DisplayName set_DisplayName
        get_Description set_Description get_Properties""" + CASTS),
    "PyHost_cs_960FBFFF_EnumType": ("WrpCs_EnumType_960FBFFF",
                                    "ctor_000_EnumType call_000_AddValue get_Values get_Name" + CASTS),
    "PyHost_cs_7D816FFA_EnumValue": ("WrpCs_EnumValu_7D816FFA",
                                     "ctor_000_EnumValue get_Name get_Value" + CASTS),
    "PyHost_cs_9A6B3CF51_Property": ("WrpCs_Property_9A6B3CF51", """
        ctor_000_Property ctor_001_Property ctor_002_Property get_Name get_DisplayName
        set_DisplayName get_Description set_Description get_Type get_EnumType set_EnumType
        get_Normalized set_Normalized get_Count set_Count""" + CASTS),
}

NESTED = ("PropertyTable", "ClassType", "EnumType", "EnumValue", "Property")


@pytest.mark.parametrize("host", sorted(HOSTS))
def test_host_binds_the_published_entries_in_order(host):
    wrapper, entries = HOSTS[host]
    assert_host_block(host, GLTF + wrapper, entries)


_NESTING_SCRIPT = r"""
import json
import velmor.polyra as p
g = p.formats.gltf
owner = g.StructuralMetadata
out = {"owner": [owner.__name__, owner.__module__]}
for n in %r:
    t = getattr(owner, n)
    out[n] = [t.__name__, t.__module__, hasattr(g, n)]
# The root namespace has a class of the same simple name; the nested one is a type of its own.
out["property_is_root"] = owner.Property is p.Property
print("NESTING " + json.dumps(out))
"""


def test_nested_types_hang_off_their_owner():
    done = run_python(_NESTING_SCRIPT % (NESTED,))
    lines = [l for l in done.stdout.splitlines() if l.startswith("NESTING ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    found = json.loads(lines[-1][len("NESTING "):])
    module = "velmor.polyra.formats.gltf"
    assert found.pop("owner") == ["StructuralMetadata", module]
    assert found.pop("property_is_root") is False
    assert found == {n: ["StructuralMetadata+" + n, module, False] for n in NESTED}
