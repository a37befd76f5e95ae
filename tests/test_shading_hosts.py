"""The shading types when a host fails to bind, each in a process of its own: a type's own host
fails it without a cause; a host its state folds (a base's, the enumerable over texture slots)
fails it with "one or more refereced type is not initialized" caused by that host's error; a host
outside the state (the list of techniques) fails only the member that uses it, and the element
type's host is not the list's."""
import pytest

import host_failures

SHADING = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Shading."
GENERIC = "Velmor.Loomix.Generic."

_USE = r"""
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
"""


# hidden entry: {use: "own" (the host's own message) or "base" (chained onto it)}; every use not
# named works
CASES = {
    SHADING + "WrpCs_Material_D6715F6C.getsa_MapNormal": {
        # A constant read through a subclass is Material's own descriptor.
        "Material.MAP_DIFFUSE": "own", "LambertMaterial()": "base", "PhongMaterial.MAP_NORMAL": "own",
        "PbrMaterial.from_material(None)": "base", "PbrSpecularMaterial.MAP_SPECULAR_GLOSSINESS": "base",
        "ShaderMaterial().techniques": "base"},
    GENERIC + "SiApiEnumerable_E9A6BE90.GetEnumerator": {
        "Material.MAP_DIFFUSE": "base", "LambertMaterial()": "base",
        "PhongMaterial.MAP_NORMAL": "base", "PbrMaterial.from_material(None)": "base",
        "PbrSpecularMaterial.MAP_SPECULAR_GLOSSINESS": "base", "ShaderMaterial().techniques": "base"},
    SHADING + "WrpCs_PbrSpecu_29622ADC.getsa_MapSpecularGlossiness": {
        "PbrSpecularMaterial.MAP_SPECULAR_GLOSSINESS": "own"},
    SHADING + "WrpCs_ShaderTe_58F872DC.btp_IsAssignable": {
        "ShaderTechnique()": "own"},
    GENERIC + "SiApiCntList_27C48861.SqGetItem": {"ShaderMaterial().techniques": "own"},
    SHADING + "WrpCs_TextureS_065798F7.get_Texture": {"TextureSlot._type_of()": "own"},
    SHADING + "WrpCs_TextureB_A721223D.set_UVTranslation": {"TextureBase('b')": "own", "Texture()": "base"},
    SHADING + "WrpCs_Texture_E2471938.get_FileName": {"Texture()": "own"},
}


@pytest.mark.parametrize("hidden", sorted(CASES))
def test_a_failed_host_fails_its_users(hidden):
    host_failures.check(host_failures.outcomes(_USE, hidden), hidden, CASES[hidden], {})
