"""The hosts and Python types of the shading namespace: each host binds its published entry table
in order on its own managed wrapper type, and each type publishes its own methods, properties and
class constants in table order over the base the tables give it, finding the rest by lookup."""
import json

import pytest

from isolated import run_python
from listing_support import CLASS_CASTS, assert_host_block
from listing_support import CASTS

SHADING = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Shading."


def accessors(*names):
    """Getter and setter of each read-write property, in order."""
    return " ".join("get_%s set_%s" % (n, n) for n in names)


# class: (host, managed wrapper type, entry names before the cast entries, in binding order)
HOSTS = {
    "Material": ("PyHost_cs_D6715F6C_Material", "WrpCs_Material_D6715F6C", """
        call_000_GetTexture call_000_SetTexture getsa_MapSpecular getsa_MapDiffuse getsa_MapEmissive
        getsa_MapAmbient getsa_MapNormal"""),
    "TextureSlot": ("PyHost_cs_065798F7_TextureSlot", "WrpCs_TextureS_065798F7", "get_SlotName get_Texture"),
    "LambertMaterial": ("PyHost_cs_7F067A80_LambertMaterial", "WrpCs_LambertM_7F067A80",
                        "ctor_000_LambertMaterial ctor_001_LambertMaterial " + accessors(
                            "EmissiveColor", "AmbientColor", "DiffuseColor", "TransparentColor", "Transparency")),
    "PhongMaterial": ("PyHost_cs_10124FE0_PhongMaterial", "WrpCs_PhongMat_10124FE0",
                      "ctor_000_PhongMaterial ctor_001_PhongMaterial " + accessors(
                          "SpecularColor", "SpecularFactor", "Shininess", "ReflectionColor", "ReflectionFactor")),
    "PbrMaterial": ("PyHost_cs_6E103CD8_PbrMaterial", "WrpCs_PbrMater_6E103CD8",
                    "ctor_000_PbrMaterial ctor_001_PbrMaterial call_000_FromMaterial " + accessors(
                        "Transparency", "NormalTexture", "SpecularTexture", "AlbedoTexture", "Albedo",
                        "OcclusionTexture", "OcclusionFactor", "MetallicFactor", "RoughnessFactor",
                        "MetallicRoughness", "EmissiveTexture", "EmissiveColor")),
    "PbrSpecularMaterial": ("PyHost_cs_29622ADC_PbrSpecularMaterial", "WrpCs_PbrSpecu_29622ADC",
                            "ctor_000_PbrSpecularMaterial " + accessors(
                                "Transparency", "NormalTexture", "SpecularGlossinessTexture", "GlossinessFactor",
                                "Specular", "DiffuseTexture", "Diffuse", "EmissiveTexture", "EmissiveColor")
                            + " getsa_MapSpecularGlossiness"),
    "TextureBase": ("PyHost_cs_A721223D_TextureBase", "WrpCs_TextureB_A721223D",
                    "ctor_000_TextureBase call_000_SetTranslation call_000_SetScale call_000_SetRotation "
                    + accessors("Alpha", "AlphaSource", "WrapModeU", "WrapModeV", "WrapModeW", "MinFilter",
                                "MagFilter", "MipFilter", "UVRotation", "UVScale", "UVTranslation")),
    "Texture": ("PyHost_cs_E2471938_Texture", "WrpCs_Texture_E2471938",
                "ctor_000_Texture ctor_001_Texture " + accessors("EnableMipMap", "Content", "FileName")),
    "ShaderMaterial": ("PyHost_cs_9F180294_ShaderMaterial", "WrpCs_ShaderMa_9F180294",
                       "ctor_000_ShaderMaterial ctor_001_ShaderMaterial get_Techniques"),
    "ShaderTechnique": ("PyHost_cs_58F872DC_ShaderTechnique", "WrpCs_ShaderTe_58F872DC",
                        "ctor_000_ShaderTechnique call_000_AddBinding " + accessors(
                            "Description", "ShaderLanguage", "ShaderVersion", "ShaderFile", "ShaderContent",
                            "ShaderEntry", "RenderAPI", "RenderAPIVersion")),
}

# The entry counts the Parts give each host.
COUNTS = {"Material": 12, "TextureSlot": 7, "LambertMaterial": 17, "PhongMaterial": 17, "PbrMaterial": 32,
          "PbrSpecularMaterial": 25, "TextureBase": 31, "Texture": 13, "ShaderMaterial": 8, "ShaderTechnique": 23}


@pytest.mark.parametrize("cls", sorted(HOSTS))
def test_host_binds_the_published_entries_in_order(cls):
    host, wrapper, entries = HOSTS[cls]
    assert len(entries.split()) + len(CLASS_CASTS) == COUNTS[cls]
    assert_host_block(host, SHADING + wrapper, entries.split() + CLASS_CASTS)


# class: (Python base, methods, properties, class constants, iterable), each in table order.
PYTHON_TYPES = {
    "Material": ("QorObject", "get_texture set_texture", "",
                 "MAP_SPECULAR MAP_DIFFUSE MAP_EMISSIVE MAP_AMBIENT MAP_NORMAL", True),
    "TextureSlot": ("object", "", "slot_name texture", "", False),
    "LambertMaterial": ("Material", "", "emissive_color ambient_color diffuse_color transparent_color transparency",
                        "", True),
    "PhongMaterial": ("LambertMaterial", "",
                      "specular_color specular_factor shininess reflection_color reflection_factor", "", True),
    "PbrMaterial": ("Material", "from_material", """transparency normal_texture specular_texture albedo_texture
                    albedo occlusion_texture occlusion_factor metallic_factor roughness_factor metallic_roughness
                    emissive_texture emissive_color""", "", True),
    "PbrSpecularMaterial": ("Material", "", """transparency normal_texture specular_glossiness_texture
                            glossiness_factor specular diffuse_texture diffuse emissive_texture emissive_color""",
                            "MAP_SPECULAR_GLOSSINESS", True),
    "TextureBase": ("QorObject", "set_translation set_scale set_rotation", """alpha alpha_source wrap_mode_u
                    wrap_mode_v wrap_mode_w min_filter mag_filter mip_filter uv_rotation uv_scale uv_translation""",
                    "", False),
    "Texture": ("TextureBase", "", "enable_mip_map content file_name", "", False),
    "ShaderMaterial": ("Material", "", "techniques", "", True),
    "ShaderTechnique": ("object", "add_binding", """description shader_language shader_version shader_file
                        shader_content shader_entry render_api render_api_version""", "", False),
}

_TYPES_SCRIPT = r"""
import json, velmor.polyra
s = velmor.polyra.shading
constant = type(vars(velmor.polyra.Scene)["VERSION"])
out = {}
for n in %r:
    t = getattr(s, n)
    own = [k for k in vars(t) if not k.startswith("__")]
    out[n] = {"name": t.__name__, "qualified": t.__module__ + "." + t.__qualname__, "base": t.__base__.__name__,
              "methods": [k for k in own if callable(vars(t)[k]) or isinstance(vars(t)[k], staticmethod)],
              "properties": [k for k in own if type(vars(t)[k]).__name__ == "getset_descriptor"
                             and not k.startswith("_")],
              "constants": [k for k in own if type(vars(t)[k]) is constant],
              "static": [k for k in own if isinstance(vars(t)[k], staticmethod) and not k.startswith("_")],
              "iterable": hasattr(t, "__iter__"),
              "own_iter": "__iter__" in vars(t)}
print("TYPES " + json.dumps(out))
"""


def test_types_publish_their_tables_in_order_over_their_bases():
    done = run_python(_TYPES_SCRIPT % sorted(PYTHON_TYPES))
    lines = [l for l in done.stdout.splitlines() if l.startswith("TYPES ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    found = json.loads(lines[-1][len("TYPES "):])
    for cls, (base, methods, properties, constants, iterable) in PYTHON_TYPES.items():
        info = found[cls]
        assert info["qualified"].endswith("shading." + cls) and info["base"] == base, (cls, info)
        assert info["methods"] == methods.split() + CASTS, cls
        assert info["properties"] == properties.split(), cls
        assert info["constants"] == constants.split(), cls
        assert info["iterable"] is iterable and info["own_iter"] is iterable, cls
    assert found["PbrMaterial"]["static"] == ["from_material"]
    assert all(not found[c]["static"] for c in PYTHON_TYPES if c != "PbrMaterial")
