"""The shading types when a host fails to bind, each in a process of its own: a type's own host
fails it without a cause; a host its state folds (a base's, the enumerable over texture slots)
fails it with "one or more refereced type is not initialized" caused by that host's error; a host
outside the state (the list of techniques) fails only the member that uses it, and the element
type's host is not the list's."""
import json

import pytest

from host_failures import missing
from isolated import run_python

SHADING = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Shading."
GENERIC = "Velmor.Loomix.Generic."
REFERENCED = "one or more refereced type is not initialized"

_USE = r"""
import json
import velmor.polyra as p
s = p.shading
uses = {
    "Material.MAP_DIFFUSE": lambda: s.Material.MAP_DIFFUSE,
    "LambertMaterial()": lambda: s.LambertMaterial(),
    "PhongMaterial.MAP_NORMAL": lambda: s.PhongMaterial.MAP_NORMAL,
    "PbrMaterial.from_material(None)": lambda: s.PbrMaterial.from_material(None),
    "PbrSpecularMaterial.MAP_SPECULAR_GLOSSINESS": lambda: s.PbrSpecularMaterial.MAP_SPECULAR_GLOSSINESS,
    "ShaderMaterial().techniques": lambda: s.ShaderMaterial().techniques,
    "ShaderTechnique()": lambda: s.ShaderTechnique(),
    "TextureSlot._type_of()": lambda: s.TextureSlot._type_of(),
    "TextureBase('b')": lambda: s.TextureBase("b"),
    "Texture()": lambda: s.Texture(),
}
out = {}
for name, use in uses.items():
    try:
        use()
        out[name] = None
    except TypeError as e:
        cause = e.__cause__
        out[name] = [str(e), None if cause is None else str(cause), cause is e.__context__]
print("OUT " + json.dumps(out))
"""


# hidden entry: {use: "own" or "referenced"}; every use not named works
CASES = {
    SHADING + "WrpCs_Material_D6715F6C.getsa_MapNormal": {
        # A constant read through a subclass is Material's own descriptor.
        "Material.MAP_DIFFUSE": "own", "LambertMaterial()": "referenced", "PhongMaterial.MAP_NORMAL": "own",
        "PbrMaterial.from_material(None)": "referenced", "PbrSpecularMaterial.MAP_SPECULAR_GLOSSINESS": "referenced",
        "ShaderMaterial().techniques": "referenced"},
    GENERIC + "SiApiEnumerable_E9A6BE90.GetEnumerator": {
        "Material.MAP_DIFFUSE": "referenced", "LambertMaterial()": "referenced",
        "PhongMaterial.MAP_NORMAL": "referenced", "PbrMaterial.from_material(None)": "referenced",
        "PbrSpecularMaterial.MAP_SPECULAR_GLOSSINESS": "referenced", "ShaderMaterial().techniques": "referenced"},
    SHADING + "WrpCs_PbrSpecu_29622ADC.getsa_MapSpecularGlossiness": {
        "PbrSpecularMaterial.MAP_SPECULAR_GLOSSINESS": "own"},
    SHADING + "WrpCs_ShaderTe_58F872DC.btp_IsAssignable": {
        "ShaderTechnique()": "own"},
    GENERIC + "SiApiCntList_27C48861.SqGetItem": {"ShaderMaterial().techniques": "own"},
    SHADING + "WrpCs_TextureS_065798F7.get_Texture": {"TextureSlot._type_of()": "own"},
    SHADING + "WrpCs_TextureB_A721223D.set_UVTranslation": {"TextureBase('b')": "own", "Texture()": "referenced"},
    SHADING + "WrpCs_Texture_E2471938.get_FileName": {"Texture()": "own"},
}


@pytest.mark.parametrize("hidden", sorted(CASES))
def test_a_failed_host_fails_its_users(hidden):
    done = run_python(_USE, VELMOR_STANDIN_HIDE=hidden)
    lines = [l for l in done.stdout.splitlines() if l.startswith("OUT ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    out = json.loads(lines[0][4:])
    text = missing(*hidden.rsplit(".", 1))
    for use, got in out.items():
        how = CASES[hidden].get(use)
        if how is None:
            assert got is None, (use, got)
        elif how == "own":
            assert got == [text, None, True], use
        else:
            assert got[0] == REFERENCED and got[2] is True, (use, got)
            assert got[1] in (text, REFERENCED), (use, got)
