"""Materials, texture slots, textures, shader materials and techniques, in a fresh interpreter that
imports velmor.polyra (a case file, see isolated.py). Expectations come from the published tables
of the shading types; the slot names themselves are the library's and are read through the class
constants."""
import gc
import sys

import pytest

import velmor.polyra as polyra
from velmor.polyra import Node, QorObject

from protocol_helpers import call_log, called
from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)

S = polyra.shading
Material, TextureSlot, TextureBase, Texture = S.Material, S.TextureSlot, S.TextureBase, S.Texture
LambertMaterial, PhongMaterial, PbrMaterial, PbrSpecularMaterial = (S.LambertMaterial, S.PhongMaterial,
                                                                    S.PbrMaterial, S.PbrSpecularMaterial)
ShaderMaterial, ShaderTechnique = S.ShaderMaterial, S.ShaderTechnique
AlphaSource, TextureFilter, WrapMode = S.AlphaSource, S.TextureFilter, S.WrapMode
Vector2, Vector3 = polyra.utilities.Vector2, polyra.utilities.Vector3
MATERIALS = (LambertMaterial, PhongMaterial, PbrMaterial, PbrSpecularMaterial, ShaderMaterial)
CONSTANTS = ("MAP_SPECULAR", "MAP_DIFFUSE", "MAP_EMISSIVE", "MAP_AMBIENT", "MAP_NORMAL")


def components(value):
    if isinstance(value, (Vector2, Vector3)):
        return tuple(getattr(value, c) for c in "xyz"[:3 if isinstance(value, Vector3) else 2])
    return value


# --- constructors -----------------------------------------------------------------------------

@pytest.mark.parametrize("make, entry", [
    (lambda: LambertMaterial(), "ctor_000_LambertMaterial"),
    (lambda: LambertMaterial("lambert"), "ctor_001_LambertMaterial"),
    (lambda: LambertMaterial(name=None), "ctor_001_LambertMaterial"),
    (lambda: PhongMaterial(), "ctor_000_PhongMaterial"),
    (lambda: PhongMaterial(name="phong"), "ctor_001_PhongMaterial"),
    (lambda: PbrMaterial(), "ctor_000_PbrMaterial"),
    (lambda: PbrMaterial(Vector3(0.5, 0.5, 0.5)), "ctor_001_PbrMaterial"),
    (lambda: PbrMaterial(albedo=Vector3(1.0, 0.0, 0.0)), "ctor_001_PbrMaterial"),
    (lambda: PbrSpecularMaterial(), "ctor_000_PbrSpecularMaterial"),
    (lambda: ShaderMaterial(), "ctor_000_ShaderMaterial"),
    (lambda: ShaderMaterial("shader"), "ctor_001_ShaderMaterial"),
    (lambda: ShaderMaterial(name="shader"), "ctor_001_ShaderMaterial"),
    (lambda: ShaderMaterial(name=None), "ctor_001_ShaderMaterial"),
    (lambda: ShaderTechnique(), "ctor_000_ShaderTechnique"),
    (lambda: TextureBase("base"), "ctor_000_TextureBase"),
    (lambda: TextureBase(name=None), "ctor_000_TextureBase"),
    (lambda: Texture(), "ctor_000_Texture"),
    (lambda: Texture("wood"), "ctor_001_Texture"),
    (lambda: Texture(name="wood"), "ctor_001_Texture"),
    (lambda: Texture(name=None), "ctor_001_Texture"),
])
def test_constructor_overloads(make, entry):
    seen, made = called(make)
    assert not isinstance(made, Exception), made
    assert [e for e in seen if e.startswith("ctor_") and e.endswith(type(made).__name__)] == [entry]


def test_constructor_names_and_albedo_are_kept():
    assert LambertMaterial("lambert").name == "lambert" and LambertMaterial(name=None).name is None
    assert Texture("wood").name == "wood" and TextureBase("base").name == "base"
    assert components(PbrMaterial(albedo=Vector3(1.0, 0.5, 0.0)).albedo) == (1.0, 0.5, 0.0)


@pytest.mark.parametrize("make, second", [
    (lambda: LambertMaterial(1), "can't build String from 'int'"),
    (lambda: PhongMaterial(1), "can't build String from 'int'"),
    (lambda: ShaderMaterial(1), "can't build String from 'int'"),
    (lambda: Texture(1), "can't build String from 'int'"),
    (lambda: PbrMaterial(None), "can't build Vector3 value from 'NoneType'"),
    (lambda: PbrMaterial(0.5), "can't build Vector3 value from 'float'"),
])
def test_no_constructor_overload_parses(make, second):
    seen, error = called(make)
    assert seen == [] and isinstance(error, TypeError)
    messages = error.args[0]
    assert isinstance(messages, list) and len(messages) == 2
    assert "at most 0 arguments" in messages[0] and messages[1] == second


@pytest.mark.parametrize("make, word", [
    (lambda: PbrSpecularMaterial(1), "argument"),
    (lambda: ShaderTechnique(1), "argument"),
    (lambda: ShaderTechnique(name="x"), "keyword"),
    (lambda: TextureBase(), "name"),
])
def test_single_constructors_report_the_parse_error_itself(make, word):
    with pytest.raises(TypeError) as error:
        make()
    assert not isinstance(error.value.args[0], list) and word in str(error.value)


@pytest.mark.parametrize("cls", [Material, TextureSlot])
def test_material_and_texture_slot_have_no_constructor(cls):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        cls()


# --- properties -------------------------------------------------------------------------------

class Real(float):
    pass


def colour():
    return Vector3(0.25, 0.5, 0.75)


# kind: (values that round-trip, a refused value, its error text)
KINDS = {
    "Vector3": ([colour], lambda: None, "can't build Vector3 value from 'NoneType'"),
    "Vector2": ([lambda: Vector2(0.5, 2.0)], lambda: None, "can't build Vector2 value from 'NoneType'"),
    "float": ([lambda: 0.25, lambda: Real(0.5)], lambda: 1, "numeric argument expected, got 'int'"),
    "texture": ([lambda: Texture("t"), lambda: None], lambda: 0.5, "can't build TextureBase value from 'float'"),
    "AlphaSource": ([lambda: AlphaSource.FIXED_VALUE], lambda: 2, "can't build AlphaSource value from 'int'"),
    "WrapMode": ([lambda: WrapMode.MIRROR_ONCE], lambda: TextureFilter.POINT,
                 "can't build WrapMode value from 'TextureFilter'"),
    "TextureFilter": ([lambda: TextureFilter.ANISOTROPIC], lambda: 1, "can't build TextureFilter value from 'int'"),
    "bool": ([lambda: True, lambda: False], lambda: 1, "can't build bool from 'int'"),
    "string": ([lambda: "text", lambda: None], lambda: 3, "can't build String from 'int'"),
}


def table(cls, kind, names):
    return [(cls, name, kind) for name in names.split()]


PROPERTIES = (
    table(LambertMaterial, "Vector3", "emissive_color ambient_color diffuse_color transparent_color")
    + table(LambertMaterial, "float", "transparency")
    + table(PhongMaterial, "Vector3", "specular_color reflection_color emissive_color")
    + table(PhongMaterial, "float", "specular_factor shininess reflection_factor transparency")
    + table(PbrMaterial, "float", "transparency occlusion_factor metallic_factor roughness_factor")
    + table(PbrMaterial, "texture", """normal_texture specular_texture albedo_texture occlusion_texture
                                       metallic_roughness emissive_texture""")
    + table(PbrMaterial, "Vector3", "albedo emissive_color")
    + table(PbrSpecularMaterial, "float", "transparency glossiness_factor")
    + table(PbrSpecularMaterial, "texture", "normal_texture specular_glossiness_texture diffuse_texture emissive_texture")
    + table(PbrSpecularMaterial, "Vector3", "specular diffuse emissive_color")
    + table(TextureBase, "float", "alpha")
    + table(TextureBase, "AlphaSource", "alpha_source")
    + table(TextureBase, "WrapMode", "wrap_mode_u wrap_mode_v wrap_mode_w")
    + table(TextureBase, "TextureFilter", "min_filter mag_filter mip_filter")
    + table(TextureBase, "Vector3", "uv_rotation")
    + table(TextureBase, "Vector2", "uv_scale uv_translation")
    + table(Texture, "bool", "enable_mip_map")
    + table(Texture, "string", "file_name")
    + table(Texture, "WrapMode", "wrap_mode_v")
    + table(ShaderTechnique, "string", """description shader_language shader_version shader_file shader_entry
                                          render_api render_api_version""")
)

MAKERS = {TextureBase: lambda: TextureBase("base")}


@pytest.mark.parametrize("cls, name, kind", PROPERTIES, ids=["%s.%s" % (c.__name__, n) for c, n, _ in PROPERTIES])
def test_property_round_trips_with_strict_converters(cls, name, kind):
    obj = MAKERS.get(cls, cls)()
    good, bad, text = KINDS[kind]
    for make in good:
        value = make()
        setattr(obj, name, value)
        back = getattr(obj, name)
        assert components(back) == components(value)
        if kind in ("AlphaSource", "WrapMode", "TextureFilter"):
            assert back is value
        if kind in ("Vector3", "Vector2"):
            assert type(back) is type(value) and back is not getattr(obj, name)
        if kind == "texture" and value is not None:
            assert type(back) is TextureBase and back == value
    with pytest.raises(TypeError) as error:
        setattr(obj, name, bad())
    assert str(error.value) == text
    assert components(getattr(obj, name)) == components(value)       # the refused value reached nothing
    with pytest.raises(AttributeError) as error:
        delattr(obj, name)
    assert str(error.value) == "'%s' object does not support deletion of '%s' property" % (
        type(obj).__module__ + "." + type(obj).__name__, name)


def test_enumeration_properties_read_members():
    texture = Texture()
    for name, enum in (("alpha_source", AlphaSource), ("wrap_mode_u", WrapMode), ("min_filter", TextureFilter)):
        assert type(getattr(texture, name)) is enum


@pytest.mark.parametrize("cls, name", [(Texture, "content"), (ShaderTechnique, "shader_content")])
def test_byte_array_properties(cls, name):
    obj = cls()
    for value in (b"abc", bytearray(b"\x00\xff"), memoryview(b"xyz"), memoryview(bytearray(b"12"))):
        setattr(obj, name, value)
        back = getattr(obj, name)
        assert type(back) is bytearray and back == bytes(value)
        back[0:1] = b"!"
        assert getattr(obj, name) == bytes(value)     # a copy, every read
    setattr(obj, name, None)
    assert getattr(obj, name) is None
    for value, error, text in [("abc", TypeError, "can't build byte[] from 'str'"),
                               (memoryview(b"abcdef")[::2], BufferError, "can't get internal buffer"),
                               (5, TypeError, "can't build byte[] from 'int'")]:
        with pytest.raises(error) as raised:
            setattr(obj, name, value)
        assert str(raised.value) == text
    with pytest.raises(AttributeError, match="does not support deletion of '%s' property" % name):
        delattr(obj, name)


@pytest.mark.parametrize("obj, name", [
    (lambda: next(iter(_with_slot())), "slot_name"),
    (lambda: next(iter(_with_slot())), "texture"),
    (lambda: ShaderMaterial(), "techniques"),
])
def test_read_only_properties_are_refused_by_the_interpreter(obj, name):
    target = obj()
    for change in (lambda: setattr(target, name, None), lambda: delattr(target, name)):
        with pytest.raises(AttributeError) as error:
            change()
        assert "not writable" in str(error.value) and "does not support deletion" not in str(error.value)


# --- materials: textures by slot name, slots, constants ---------------------------------------

def _with_slot():
    material = LambertMaterial("m")
    material.set_texture(Material.MAP_DIFFUSE, Texture("d"))
    return material


def test_textures_by_slot_name():
    material, wood = LambertMaterial("m"), Texture("wood")
    assert material.get_texture(Material.MAP_DIFFUSE) is None
    seen, _ = called(lambda: material.set_texture(Material.MAP_DIFFUSE, wood))
    assert seen == ["getsa_MapDiffuse", "call_000_SetTexture"]       # the Texture by the subtype test
    back = material.get_texture(slot_name=Material.MAP_DIFFUSE)
    assert type(back) is TextureBase and back == wood and back.name == "wood"
    narrowed = Texture._cast_to(back)
    assert narrowed.status == 1 and type(narrowed.value) is Texture and narrowed.value == wood
    material.set_texture(slot_name=Material.MAP_DIFFUSE, texture=None)
    assert material.get_texture(Material.MAP_DIFFUSE) is None
    # A QorObject wrapper of a texture is asked about; a material is no texture.
    as_object = QorObject._cast_to(wood).value
    seen, _ = called(lambda: material.set_texture("custom", as_object))
    assert type(as_object) is QorObject and seen == ["btp_IsAssignable", "call_000_SetTexture"]
    assert material.get_texture("custom") == wood
    for bad, text in [(lambda: material.set_texture("x", material),
                       "can't build TextureBase value from 'velmor.polyra.shading.LambertMaterial'"),
                      (lambda: material.set_texture("x", QorObject._cast_to(material).value),
                       "can't build TextureBase value from 'velmor.polyra.QorObject'"),
                      (lambda: material.get_texture(1), "can't build String from 'int'"),
                      (lambda: material.set_texture(b"x", None), "can't build String from 'bytes'")]:
        with pytest.raises(TypeError) as error:
            bad()
        assert str(error.value) == text
    with pytest.raises(TypeError):
        material.set_texture("x")
    with pytest.raises(TypeError):
        material.get_texture(slot="x")


def test_null_slot_names_and_textures_reach_the_library():
    material = PhongMaterial()
    with call_log() as calls:
        material.set_texture("none", None)
        with pytest.raises(RuntimeError) as error:
            material.get_texture(None)
    assert ("call_000_SetTexture", "texture=null") in calls
    assert str(error.value) == "Proxy error(System.ArgumentNullException): Value cannot be null. (Parameter 'slotName')"


@pytest.mark.parametrize("cls", MATERIALS)
def test_every_material_iterates_its_texture_slots(cls):
    material = cls()
    assert list(material) == []
    diffuse, normal = Texture("d"), Texture("n")
    material.set_texture(Material.MAP_DIFFUSE, diffuse)
    material.set_texture(Material.MAP_NORMAL, normal)
    material.set_texture("empty", None)
    it = iter(material)
    assert type(it).__name__ == "_IterWrapper_E9A6BE90"
    slots = list(it)
    assert [type(s) for s in slots] == [TextureSlot] * 3
    assert [s.slot_name for s in slots] == [Material.MAP_DIFFUSE, Material.MAP_NORMAL, "empty"]
    assert [type(s.texture) for s in slots] == [TextureBase, TextureBase, type(None)]
    assert slots[0].texture == diffuse and slots[1].texture == normal
    assert slots[0].texture is not slots[0].texture                  # a new wrapper each read
    material.set_texture(Material.MAP_DIFFUSE, normal)
    assert slots[0].texture == normal                                # the slot is read anew
    with pytest.raises(StopIteration):
        next(it)


def test_class_constants_are_read_on_every_access():
    seen, _ = called(lambda: (Material.MAP_DIFFUSE, Material.MAP_DIFFUSE))
    assert seen == ["getsa_MapDiffuse"] * 2
    values = [getattr(Material, n) for n in CONSTANTS]
    assert all(type(v) is str for v in values) and len(set(values)) == 5
    for cls in MATERIALS:
        assert [getattr(cls, n) for n in CONSTANTS] == values
        assert not set(CONSTANTS) & set(vars(cls))                    # the one descriptor of Material
    seen, value = called(lambda: PhongMaterial().MAP_NORMAL)
    assert value == Material.MAP_NORMAL and seen[-1] == "getsa_MapNormal"
    glossiness = PbrSpecularMaterial.MAP_SPECULAR_GLOSSINESS
    assert type(glossiness) is str and glossiness not in values
    assert PbrSpecularMaterial().MAP_SPECULAR_GLOSSINESS == glossiness
    assert not hasattr(Material, "MAP_SPECULAR_GLOSSINESS") and not hasattr(PbrMaterial, "MAP_SPECULAR_GLOSSINESS")
    with pytest.raises(TypeError):
        Material.MAP_DIFFUSE = "x"
    with pytest.raises(AttributeError):
        LambertMaterial().MAP_DIFFUSE = "x"
    assert Material.MAP_DIFFUSE == values[1]


def test_texture_properties_of_pbr_materials_are_its_slots():
    pbr, spec, t = PbrMaterial(), PbrSpecularMaterial(), Texture("t")
    pbr.normal_texture = t
    assert pbr.get_texture(Material.MAP_NORMAL) == t
    pbr.set_texture(Material.MAP_EMISSIVE, t)
    assert pbr.emissive_texture == t
    assert [s.slot_name for s in pbr] == [Material.MAP_NORMAL, Material.MAP_EMISSIVE]
    spec.set_texture(PbrSpecularMaterial.MAP_SPECULAR_GLOSSINESS, t)
    assert spec.specular_glossiness_texture == t
    spec.diffuse_texture = t
    assert spec.get_texture(Material.MAP_DIFFUSE) == t


# --- the material converter --------------------------------------------------------------------

def test_any_material_converts_where_a_material_is_expected():
    node, phong = Node("n"), PhongMaterial("p")
    seen, _ = called(lambda: setattr(node, "material", phong))
    assert seen == ["set_Material"]                                  # the subtype test, no managed call
    back = node.material
    assert type(back) is Material and back == phong and back.name == "p"
    narrowed = PhongMaterial._cast_as(back)
    assert type(narrowed.value) is PhongMaterial and narrowed.value == phong
    assert PbrMaterial._cast_as(back).value is None
    node.material = PbrMaterial()
    assert type(node.material) is Material and type(PbrMaterial._cast_as(node.material).value) is PbrMaterial
    as_object = QorObject._cast_to(phong).value
    seen, _ = called(lambda: setattr(node, "material", as_object))
    assert seen == ["btp_IsAssignable", "set_Material"] and node.material == phong
    for bad, text in [(Texture(), "can't build Material value from 'velmor.polyra.shading.Texture'"),
                      (QorObject._cast_to(Texture()).value, "can't build Material value from 'velmor.polyra.QorObject'"),
                      ("m", "can't build Material value from 'str'")]:
        with pytest.raises(TypeError) as error:
            node.material = bad
        assert str(error.value) == text
    node.material = None
    assert node.material is None
    seen, child = called(lambda: node.create_child_node("child", None, phong))
    assert seen == ["call_004_CreateChildNode"]
    assert type(child.material) is Material and child.material == phong


def test_the_materials_of_a_node_hold_any_material():
    node, lambert, shader = Node(), LambertMaterial("l"), ShaderMaterial("s")
    node.materials.append(lambert)
    node.materials.extend([shader, None])
    items = list(node.materials)
    assert [type(m) for m in items[:2]] == [Material, Material] and items[:2] == [lambert, shader] and items[2] is None
    assert shader in node.materials and node.materials.index(shader) == 1
    with pytest.raises(TypeError, match=r"^can't build Material value from 'velmor.polyra.shading.Texture'$"):
        node.materials.append(Texture())


# --- PBR from another material ------------------------------------------------------------------

def test_from_material():
    pbr = PbrMaterial()
    same = PbrMaterial.from_material(pbr)
    assert type(same) is PbrMaterial and same == pbr and same is not pbr
    wood = Texture("wood")
    lambert = LambertMaterial("lambert")
    lambert.diffuse_color, lambert.transparency = Vector3(0.1, 0.2, 0.3), 0.25
    lambert.set_texture(Material.MAP_DIFFUSE, wood)
    made = PbrMaterial.from_material(material=lambert)
    assert type(made) is PbrMaterial and made != lambert and made.name == "lambert"
    assert components(made.albedo) == (0.1, 0.2, 0.3) and made.transparency == 0.25 and made.albedo_texture == wood
    node = Node()
    node.material = PhongMaterial("phong")
    assert PbrMaterial.from_material(node.material).name == "phong"    # a plain Material converts too
    seen, none = called(lambda: PbrMaterial.from_material(None))
    assert none is None and seen == ["call_000_FromMaterial"]
    with pytest.raises(TypeError, match=r"^can't build Material value from 'velmor.polyra.shading.Texture'$"):
        PbrMaterial.from_material(wood)
    for args in ((), (pbr, pbr)):
        with pytest.raises(TypeError) as error:
            PbrMaterial.from_material(*args)
        assert not isinstance(error.value.args[0], list)


# --- textures -------------------------------------------------------------------------------------

def test_the_uv_transform_through_the_texture_methods():
    texture = Texture("t")
    texture.set_translation(0.5, 0.25)
    texture.set_scale(u=2.0, v=3.0)
    texture.set_rotation(0.1, v=0.2)
    assert components(texture.uv_translation) == (0.5, 0.25)
    assert components(texture.uv_scale) == (2.0, 3.0)
    assert components(texture.uv_rotation) == (0.1, 0.2, 0.0)
    first = texture.uv_scale
    first.x = 9.0                                                   # a copy: the texture keeps its own
    assert texture.uv_scale.x == 2.0
    for bad in (lambda: texture.set_scale(1, 2), lambda: texture.set_translation(0.5, 1)):
        with pytest.raises(TypeError, match="^numeric argument expected, got 'int'$"):
            bad()
    with pytest.raises(TypeError):
        texture.set_rotation(0.5)
    base = TextureBase("b")
    base.set_translation(1.0, 1.0)                                   # inherited by Texture, own on the base
    assert components(base.uv_translation) == (1.0, 1.0)


def test_a_texture_travels_as_a_texture_base():
    texture = Texture("t")
    texture.file_name = "wood.png"
    texture.enable_mip_map = True
    material = PbrMaterial()
    material.albedo_texture = texture
    back = material.albedo_texture
    assert type(back) is TextureBase and back.name == "t"
    narrowed = Texture._cast_to(back).value
    assert type(narrowed) is Texture and narrowed.file_name == "wood.png" and narrowed.enable_mip_map is True
    assert Texture._cast_as(TextureBase("plain")).value is None


# --- shader materials and techniques ----------------------------------------------------------

def test_the_techniques_of_a_shader_material():
    material = ShaderMaterial("s")
    first, second = material.techniques, material.techniques
    assert type(first).__name__ == "_IListWrapper_27C48861" and first is not second
    technique = ShaderTechnique()
    technique.shader_language = "GLSL"
    first.append(technique)
    first.append(None)
    assert len(second) == 2 and type(second[0]) is ShaderTechnique and second[0] == technique
    assert second[0].shader_language == "GLSL" and second[1] is None
    with pytest.raises(TypeError, match=r"^can't build ShaderTechnique value from 'velmor.polyra.shading.Texture'$"):
        first.append(Texture())
    assert list(material) == []


def test_bindings_of_a_technique():
    technique = ShaderTechnique()
    with call_log() as calls:
        technique.add_binding("albedo", "u_albedo")
        technique.add_binding(property="normal", shader_parameter=None)
        with pytest.raises(RuntimeError, match=r"ArgumentNullException"):
            technique.add_binding(None, "u")
    assert [s for m, s in calls if m == "call_000_AddBinding"] == [
        "property=albedo shader_parameter=u_albedo", "property=normal shader_parameter=null",
        "property=null shader_parameter=u"]
    for bad in (lambda: technique.add_binding("a"), lambda: technique.add_binding("a", "b", "c"),
                lambda: technique.add_binding(prop="a", shader_parameter="b")):
        with pytest.raises(TypeError):
            bad()
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        technique.add_binding("a", 1)


# --- counts ---------------------------------------------------------------------------------------

def test_argument_reference_counts_are_unchanged():
    name = "a slot name not interned " + str(id(object()))
    data = bytes(b"content " + name.encode())
    texture, material, node, technique = Texture("t"), PbrMaterial(), Node(), ShaderTechnique()
    watched = (name, data, texture, material)
    gc.collect()
    before = [sys.getrefcount(o) for o in watched]
    for _ in range(3):
        material.set_texture(name, texture)
        material.get_texture(name)
        material.normal_texture = texture
        node.material = material
        PbrMaterial.from_material(material)
        texture.file_name = name
        texture.content = data
        technique.shader_content = data
        technique.add_binding(name, name)
        list(material)
        for bad in (lambda: material.set_texture(name, material), lambda: node.__setattr__("material", texture),
                    lambda: texture.__setattr__("alpha", name), lambda: PbrMaterial(texture)):
            with pytest.raises(TypeError):
                bad()
    node.material = None
    texture.file_name = None
    gc.collect()
    assert [sys.getrefcount(o) for o in watched] == before

