"""The profiles: the profile base, the free-form profiles, the font, the parameterized round and
rectangular shapes and the structural section shapes, in a fresh interpreter that imports
velmor.polyra (a case file, see isolated.py). Expectations come from the published class tables;
the extents are the stand-in library's, computed here from the dimensions."""
import ctypes
import gc
import sys

import pytest

import velmor.polyra as polyra
from velmor.polyra import Entity, Node, QorObject

from protocol_helpers import call_log, ledger_back_at_its_start, throwing  # noqa: F401 (autouse fixture)
from protocol_helpers import LIB, entries
from listing_support import CASTS

P, U, E = polyra.profiles, polyra.utilities, polyra.entities
Vector2 = U.Vector2

CURVES = "velmor.polyra._loomix._generic._ListWrapper_361C309E"


# Dimension properties of each shape, in declaration order (own ones only).
DIMENSIONS = {
    "CircleShape": "radius",
    "HollowCircleShape": "wall_thickness",
    "EllipseShape": "semi_axis1 semi_axis2",
    "RectangleShape": "rounding_radius x_dim y_dim",
    "HollowRectangleShape": "wall_thickness inner_fillet_radius",
    "CShape": "depth width girth wall_thickness internal_fillet_radius",
    "HShape": "overall_depth bottom_flange_width top_flange_width top_flange_thickness top_flange_edge_radius"
              " top_flange_fillet_radius bottom_flange_thickness web_thickness bottom_flange_fillet_radius"
              " bottom_flange_edge_radius",
    "LShape": "depth width thickness fillet_radius edge_radius",
    "TShape": "depth flange_width web_thickness flange_thickness fillet_radius flange_edge_radius web_edge_radius",
    "TrapeziumShape": "bottom_x_dim top_x_dim y_dim top_x_offset",
    "UShape": "depth flange_width web_thickness flange_thickness fillet_radius edge_radius",
    "ZShape": "depth flange_width web_thickness flange_thickness fillet_radius edge_radius",
}
SECTIONS = ["CShape", "HShape", "LShape", "TShape", "TrapeziumShape", "UShape", "ZShape"]

# (type, Python base, own methods, own properties)
TYPES = [
    ("FontFile", QorObject, ["from_file", "parse"], []),
    ("Profile", Entity, ["get_entity_renderer_key"], []),
    ("ArbitraryProfile", P.Profile, [], ["curve", "holes"]),
    ("CenterLineProfile", P.Profile, [], ["thickness", "curve"]),
    ("MirroredProfile", P.Profile, [], ["base_profile"]),
    ("Text", P.Profile, [], ["content", "font", "font_size"]),
    ("ParameterizedProfile", P.Profile, ["get_extent"], []),
    ("CircleShape", P.ParameterizedProfile, ["get_extent"], DIMENSIONS["CircleShape"].split()),
    ("HollowCircleShape", P.CircleShape, [], DIMENSIONS["HollowCircleShape"].split()),
    ("EllipseShape", P.ParameterizedProfile, ["get_extent"], DIMENSIONS["EllipseShape"].split()),
    ("RectangleShape", P.ParameterizedProfile, ["get_extent"], DIMENSIONS["RectangleShape"].split()),
    ("HollowRectangleShape", P.RectangleShape, [], DIMENSIONS["HollowRectangleShape"].split()),
] + [(name, P.ParameterizedProfile, ["get_extent"], DIMENSIONS[name].split()) for name in SECTIONS]


@pytest.mark.parametrize("name, base, methods, properties", TYPES, ids=[t[0] for t in TYPES])
def test_the_types_and_their_member_tables(name, base, methods, properties):
    cls = getattr(P, name)
    assert "%s.%s" % (cls.__module__, cls.__qualname__) == "velmor.polyra.profiles." + name
    assert cls.__bases__ == (base,)
    names = [k for k in vars(cls) if not k.startswith("__")]
    assert names == methods + CASTS + properties + ["_velmor_clr_host", "_vlmsc2p_handle"]
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})          # final


def test_registration_order():
    names = [n for n in vars(P) if isinstance(getattr(P, n), type)]
    assert names == ["FontFile", "Profile", "ArbitraryProfile", "CenterLineProfile", "MirroredProfile",
                     "ParameterizedProfile", "Text", "CShape", "ZShape", "CircleShape", "EllipseShape", "UShape",
                     "HShape", "TrapeziumShape", "LShape", "TShape", "RectangleShape", "HollowCircleShape",
                     "HollowRectangleShape"]


@pytest.mark.parametrize("name", ["Profile", "FontFile", "ParameterizedProfile"])
def test_types_without_a_constructor(name):
    with pytest.raises(TypeError) as error:
        getattr(P, name)()
    assert str(error.value) == "type has no available constructor"


CIRCLE, NODE = P.CircleShape(1.0), Node()


# (how it is made, the entry it reaches, what the new object then holds)
CONSTRUCTIONS = [
    (lambda: P.ArbitraryProfile(), "ctor_000_ArbitraryProfile", {"curve": None}),
    (lambda: P.ArbitraryProfile(None), "ctor_001_ArbitraryProfile", {"curve": None}),
    (lambda: P.ArbitraryProfile(curve=None), "ctor_001_ArbitraryProfile", {"curve": None}),
    (lambda: P.CenterLineProfile(None, 0.5), "ctor_000_CenterLineProfile", {"thickness": 0.5}),
    (lambda: P.CenterLineProfile(thickness=0.25, curve=None), "ctor_000_CenterLineProfile", {"thickness": 0.25}),
    (lambda: P.MirroredProfile(CIRCLE), "ctor_000_MirroredProfile", {}),
    (lambda: P.MirroredProfile(base_profile=None), "ctor_000_MirroredProfile", {"base_profile": None}),
    (lambda: P.Text(), "ctor_000_Text", {"content": None, "font": None}),
    (lambda: P.CircleShape(), "ctor_000_CircleShape", {"radius": 0.0}),
    (lambda: P.CircleShape(2.0), "ctor_001_CircleShape", {"radius": 2.0}),
    (lambda: P.CircleShape(radius=2.0), "ctor_001_CircleShape", {"radius": 2.0}),
    (lambda: P.RectangleShape(), "ctor_000_RectangleShape", {"x_dim": 0.0}),
    (lambda: P.RectangleShape(3.0, 4.0), "ctor_001_RectangleShape", {"x_dim": 3.0, "y_dim": 4.0}),
    (lambda: P.RectangleShape(ydim=4.0, xdim=3.0), "ctor_001_RectangleShape", {"x_dim": 3.0, "y_dim": 4.0}),
    (lambda: P.HollowCircleShape(), "ctor_000_HollowCircleShape", {"radius": 0.0}),
    (lambda: P.EllipseShape(), "ctor_000_EllipseShape", {"semi_axis2": 0.0}),
    (lambda: P.HollowRectangleShape(), "ctor_000_HollowRectangleShape", {"wall_thickness": 0.0}),
] + [(lambda name=name: getattr(P, name)(), "ctor_000_" + name, {}) for name in SECTIONS]


@pytest.mark.parametrize("make, entry, holds", CONSTRUCTIONS, ids=[c[1] + str(i) for i, c in enumerate(CONSTRUCTIONS)])
def test_constructor_forms(make, entry, holds):
    with call_log() as calls:
        made = make()
    assert entries(calls, "ctor_") == [entry]
    for name, value in holds.items():
        assert getattr(made, name) == value


def test_the_mirrored_profile_keeps_its_base_as_a_profile():
    circle = P.CircleShape(1.5)
    mirrored = P.MirroredProfile(circle)
    first, second = mirrored.base_profile, mirrored.base_profile
    assert type(first) is P.Profile and first is not second and first == second == circle
    narrowed = P.CircleShape._cast_as(first)
    assert narrowed.status != 0 and type(narrowed.value) is P.CircleShape and narrowed.value.radius == 1.5
    assert P.Text._cast_as(first).value is None
    with pytest.raises(AttributeError):
        mirrored.base_profile = circle


# Calls no form takes: (call, the messages of the forms in order, or one message for one form).
REFUSALS = [
    (lambda: P.ArbitraryProfile(1), ["function takes at most 0 arguments (1 given)", "can't build Curve value from 'int'"]),
    (lambda: P.ArbitraryProfile(CIRCLE), ["function takes at most 0 arguments (1 given)",
                                         "can't build Curve value from 'velmor.polyra.profiles.CircleShape'"]),
    (lambda: P.CircleShape(2), ["function takes at most 0 arguments (1 given)", "numeric argument expected, got 'int'"]),
    (lambda: P.CircleShape(True), ["function takes at most 0 arguments (1 given)",
                                   "numeric argument expected, got 'bool'"]),
    (lambda: P.RectangleShape(3.0), ["function takes at most 0 arguments (1 given)", None]),
    (lambda: P.RectangleShape(x_dim=3.0, y_dim=4.0), [None, None]),
    (lambda: P.RectangleShape(3, 4.0), [None, "numeric argument expected, got 'int'"]),
    (lambda: P.CenterLineProfile(None, 1), "numeric argument expected, got 'int'"),
    (lambda: P.CenterLineProfile(3, 1.0), "can't build Curve value from 'int'"),
    (lambda: P.CenterLineProfile(None), None),
    (lambda: P.MirroredProfile(3), "can't build Profile value from 'int'"),
    (lambda: P.MirroredProfile(NODE), "can't build Profile value from 'velmor.polyra.Node'"),
    (lambda: P.Text("t"), "function takes at most 0 arguments (1 given)"),
    (lambda: P.Text(content="t"), None),
    (lambda: P.EllipseShape(1.0), "function takes at most 0 arguments (1 given)"),
    (lambda: P.HollowCircleShape(radius=1.0), None),
    (lambda: P.HollowRectangleShape(1.0, 2.0), "function takes at most 0 arguments (2 given)"),
    (lambda: P.HShape(1.0), "function takes at most 0 arguments (1 given)"),
    (lambda: P.HShape(overall_depth=1.0), None),
]


@pytest.mark.parametrize("call, messages", REFUSALS, ids=[str(i) for i in range(len(REFUSALS))])
def test_calls_that_fit_no_form(call, messages):
    with call_log() as calls:
        with pytest.raises(TypeError) as error:
            call()
    assert entries(calls, "ctor_") == []
    got = error.value.args[0]
    if isinstance(messages, list):
        assert isinstance(got, list) and len(got) == len(messages)
        for text, want in zip(got, messages):
            assert want is None or text == want
    else:
        assert not isinstance(got, list) and (messages is None or got == messages)


class Meters(float):
    pass


# (maker, property, a value it takes, what it reads back)
ROUND_TRIPS = [(getattr(P, name), prop, 2.5, 2.5) for name, props in DIMENSIONS.items() for prop in props.split()] + [
    (P.HollowCircleShape, "radius", 1.25, 1.25),
    (P.HollowRectangleShape, "y_dim", 7.5, 7.5),
    (P.CenterLineProfile.__new__, "thickness", 0.1, 0.1),           # doubles cross unchanged
    (P.Text, "font_size", 0.1, 0.10000000149011612),                # the one single-precision value
    (P.Text, "font_size", 1e39, float("inf")),                      # narrowed without a range check
    (P.Text, "font_size", Meters(12.0), 12.0),
    (P.RectangleShape, "x_dim", Meters(3.0), 3.0),
]


def made(maker):
    return P.CenterLineProfile(None, 1.0) if maker is P.CenterLineProfile.__new__ else maker()


@pytest.mark.parametrize("maker, name, value, back", ROUND_TRIPS,
                         ids=["%s.%s-%r" % (getattr(r[0], "__qualname__", "?"), r[1], r[2]) for r in ROUND_TRIPS])
def test_floating_point_round_trips_with_the_strict_converter(maker, name, value, back):
    obj = made(maker)
    setattr(obj, name, value)
    got = getattr(obj, name)
    assert got == back and type(got) is float
    for bad, type_name in ((2, "int"), (True, "bool"), ("2.5", "str"), (None, "NoneType")):
        with pytest.raises(TypeError) as error:
            setattr(obj, name, bad)
        assert str(error.value) == "numeric argument expected, got '%s'" % type_name
    assert getattr(obj, name) == back            # unchanged
    with pytest.raises(AttributeError) as error:
        delattr(obj, name)
    assert str(error.value) == "'%s' object does not support deletion of '%s' property" % (
        "velmor.polyra.profiles." + type(obj).__name__, name)


def test_each_shape_offers_its_own_dimensions_only():
    assert not hasattr(P.HShape(), "depth") and not hasattr(P.TShape(), "edge_radius")
    assert not hasattr(P.TrapeziumShape(), "depth")
    assert [n for n in vars(P.UShape) if "_" in n and not n.startswith("_")] == \
           [n for n in vars(P.ZShape) if "_" in n and not n.startswith("_")]
    hollow = P.HollowRectangleShape()
    for name in ("rounding_radius", "x_dim", "y_dim", "wall_thickness", "inner_fillet_radius"):
        assert getattr(hollow, name) == 0.0


def test_text_content():
    text = P.Text()
    assert text.content is None
    text.content = "Hello, \u00e9\u4e16\U0001f600"
    assert text.content == "Hello, \u00e9\u4e16\U0001f600"
    with call_log() as calls:
        text.content = None
    assert entries(calls) == ["set_Content"] and text.content is None
    with pytest.raises(TypeError) as error:
        text.content = b"bytes"
    assert str(error.value) == "can't build String from 'bytes'"
    with pytest.raises(AttributeError) as error:
        del text.content
    assert str(error.value) == "'velmor.polyra.profiles.Text' object does not support deletion of 'content' property"


FONT = b"OTTO" + bytes(28)


def test_fonts_from_bytes():
    for data in (FONT, bytearray(FONT), memoryview(FONT), b"\x00\x01\x00\x00rest", b"true", b"wOF2...."):
        with call_log() as calls:
            font = P.FontFile.parse(data)
        assert entries(calls) == ["call_000_Parse"] and type(font) is P.FontFile
    assert type(P.FontFile.parse(bytes=FONT)) is P.FontFile
    with pytest.raises(BufferError):            # refused by the converter
        P.FontFile.parse(memoryview(FONT)[::2])
    with pytest.raises(TypeError, match="^can't build byte\\[\\] from 'str'$"):
        P.FontFile.parse("OTTO")
    with pytest.raises(TypeError):
        P.FontFile.parse(FONT, FONT)
    for data, error in ((b"PK\x03\x04", "System.IO.InvalidDataException): The data is not a font file."),
                        (b"", "System.IO.InvalidDataException): The data is not a font file."),
                        (None, "System.ArgumentNullException): Value cannot be null. (Parameter 'bytes')")):
        with pytest.raises(RuntimeError) as caught:
            P.FontFile.parse(data)
        assert str(caught.value) == "Proxy error(" + error


def test_the_bytes_are_released_after_the_call_also_when_it_fails():
    data = bytearray(FONT)
    P.FontFile.parse(data)
    data.extend(b"more")                  # resizable again: no buffer is held
    with throwing("call_000_Parse"):
        with pytest.raises(RuntimeError, match="call_000_Parse was made to throw"):
            P.FontFile.parse(data)
    data.clear()
    bad = bytearray(b"nope")
    with pytest.raises(RuntimeError):
        P.FontFile.parse(bad)
    bad.extend(b"!")


def test_fonts_from_files(tmp_path):
    path = tmp_path / "font.otf"
    path.write_bytes(FONT)
    with call_log() as calls:
        font = P.FontFile.from_file(str(path))
    assert entries(calls) == ["call_000_FromFile"] and type(font) is P.FontFile
    assert type(P.FontFile.from_file(file_name=str(path))) is P.FontFile
    with call_log() as calls:
        with pytest.raises(TypeError) as error:
            P.FontFile.from_file(path)
    assert str(error.value) == "can't build String from '%s'" % type(path).__name__ and entries(calls) == []
    (tmp_path / "notes.txt").write_bytes(b"just text")
    for name, error in ((str(tmp_path / "missing.ttf"), "System.IO.FileNotFoundException): Could not find file '%s'."
                         % (tmp_path / "missing.ttf")),
                        (str(tmp_path / "notes.txt"), "System.IO.InvalidDataException): The data is not a font file."),
                        (None, "System.ArgumentNullException): Value cannot be null. (Parameter 'fileName')")):
        with pytest.raises(RuntimeError) as caught:
            P.FontFile.from_file(name)
        assert str(caught.value) == "Proxy error(" + error


def test_the_font_of_a_text():
    text, font = P.Text(), P.FontFile.parse(FONT)
    assert text.font is None
    text.font = font
    first, second = text.font, text.font
    assert type(first) is P.FontFile and first is not second and first == second == font
    for bad, name in ((3, "int"), (P.CircleShape(), "velmor.polyra.profiles.CircleShape")):
        with pytest.raises(TypeError) as error:
            text.font = bad
        assert str(error.value) == "can't build FontFile value from '%s'" % name
    assert text.font == font
    text.font = None
    assert text.font is None
    with pytest.raises(AttributeError, match="does not support deletion of 'font' property$"):
        del text.font


def test_the_curves_of_free_form_profiles():
    arbitrary = P.ArbitraryProfile()
    holes, again = arbitrary.holes, arbitrary.holes
    assert type(holes).__module__ + "." + type(holes).__qualname__ == CURVES
    assert holes is not again and len(holes) == 0
    holes.append(None)                   # a live view of the profile's own list
    assert len(arbitrary.holes) == 1 and arbitrary.holes[0] is None
    with pytest.raises(TypeError, match="^can't build Curve value from 'int'$"):
        holes.append(3)
    with pytest.raises(AttributeError):
        arbitrary.holes = []
    for profile in (arbitrary, P.CenterLineProfile(None, 1.0)):
        assert profile.curve is None
        with pytest.raises(TypeError, match="^can't build Curve value from 'velmor.polyra.Node'$"):
            profile.curve = Node()
        with call_log() as calls:
            profile.curve = None
        assert entries(calls) == ["set_Curve"]
        with pytest.raises(AttributeError, match="does not support deletion of 'curve' property$"):
            del profile.curve


def rectangle(x, y):
    return P.RectangleShape(x, y)


def shape(name, **dims):
    made = getattr(P, name)()
    for key, value in dims.items():
        setattr(made, key, value)
    return made


# (shape, its extent computed from its dimensions)
EXTENTS = [
    (lambda: P.CircleShape(1.5), (3.0, 3.0)),
    (lambda: shape("HollowCircleShape", radius=2.0, wall_thickness=0.5), (4.0, 4.0)),
    (lambda: shape("EllipseShape", semi_axis1=2.0, semi_axis2=0.75), (4.0, 1.5)),
    (lambda: rectangle(3.0, 4.0), (3.0, 4.0)),
    (lambda: shape("HollowRectangleShape", x_dim=5.0, y_dim=2.0, wall_thickness=0.25), (5.0, 2.0)),
    (lambda: shape("CShape", depth=10.0, width=4.0, girth=1.0, wall_thickness=0.5), (4.0, 10.0)),
    (lambda: shape("HShape", overall_depth=20.0, bottom_flange_width=8.0, top_flange_width=6.0), (8.0, 20.0)),
    (lambda: shape("HShape", overall_depth=20.0, bottom_flange_width=6.0, top_flange_width=9.0), (9.0, 20.0)),
    (lambda: shape("LShape", depth=6.0, width=4.0, thickness=0.5), (4.0, 6.0)),
    (lambda: shape("TShape", depth=5.0, flange_width=7.0, web_thickness=1.0), (7.0, 5.0)),
    (lambda: shape("UShape", depth=5.0, flange_width=3.0, web_thickness=0.5), (3.0, 5.0)),
    # The flanges of a Z point away from each other from either side of the web.
    (lambda: shape("ZShape", depth=5.0, flange_width=3.0, web_thickness=0.5), (2 * 3.0 - 0.5, 5.0)),
    (lambda: shape("TrapeziumShape", bottom_x_dim=6.0, top_x_dim=2.0, y_dim=3.0, top_x_offset=1.0), (6.0, 3.0)),
    (lambda: shape("TrapeziumShape", bottom_x_dim=2.0, top_x_dim=3.0, y_dim=1.0, top_x_offset=1.5), (1.5 + 3.0, 1.0)),
    (lambda: shape("TrapeziumShape", bottom_x_dim=2.0, top_x_dim=1.0, y_dim=1.0, top_x_offset=-1.0), (1.0 + 2.0, 1.0)),
    (lambda: P.CircleShape(), (0.0, 0.0)),
]


@pytest.mark.parametrize("make, extent", EXTENTS, ids=[str(i) for i in range(len(EXTENTS))])
def test_extents_from_the_dimensions(make, extent):
    profile = make()
    first, second = profile.get_extent(), profile.get_extent()
    assert type(first) is Vector2 and first is not second
    assert (first.x, first.y) == (second.x, second.y) == pytest.approx(extent)
    # The base's get_extent answers for the same object.
    through_base = P.ParameterizedProfile._cast_as(profile).value.get_extent()
    assert (through_base.x, through_base.y) == pytest.approx(extent)


def test_the_hollow_shapes_measure_through_their_base():
    assert P.HollowCircleShape.get_extent is P.CircleShape.get_extent
    assert P.HollowRectangleShape.get_extent is P.RectangleShape.get_extent
    with call_log() as calls:
        shape("HollowCircleShape", radius=1.0).get_extent()
    assert entries(calls, "call_") == ["call_000_GetExtent"]
    with pytest.raises(TypeError):
        P.CircleShape().get_extent(1)


def test_a_managed_failure_makes_no_wrapper():
    circle = P.CircleShape(1.0)
    gc.collect()
    for member, call in (("call_000_GetExtent", circle.get_extent), ("get_Radius", lambda: circle.radius),
                         ("call_000_GetEntityRendererKey", circle.get_entity_renderer_key),
                         ("ctor_001_CircleShape", lambda: P.CircleShape(1.0))):
        with throwing(member):
            with pytest.raises(RuntimeError, match="^Proxy error\\(System.InvalidOperationException\\): " + member):
                call()


def test_profiles_name_their_renderer_by_their_own_method():
    text = P.Text()
    with call_log() as calls:
        key = text.get_entity_renderer_key()
    assert entries(calls) == ["call_000_GetEntityRendererKey"]
    assert type(key) is polyra.render.EntityRendererKey
    assert key == Entity.get_entity_renderer_key(text) == P.Text().get_entity_renderer_key()
    assert key != P.CircleShape().get_entity_renderer_key()
    assert P.CircleShape().get_entity_renderer_key() == P.Profile.get_entity_renderer_key(P.CircleShape())


def _converter(name):
    fn = getattr(LIB, name)
    fn.argtypes = [ctypes.py_object, ctypes.POINTER(ctypes.c_void_p)]
    fn.restype = ctypes.c_int
    return lambda obj: fn(obj, ctypes.byref(ctypes.c_void_p()))


PROFILE_IN = _converter("wrpPy_conv_py_to_clr_0EB68BA3_Profile")
FONT_IN = _converter("wrpPy_conv_py_to_clr_08C54547_FontFile")


def test_the_profile_and_font_converters():
    for convert, obj in [(PROFILE_IN, getattr(P, n)()) for n in ("Text", "HollowCircleShape", "ZShape")] + [
            (PROFILE_IN, None), (FONT_IN, P.FontFile.parse(FONT)), (FONT_IN, None)]:
        with call_log() as calls:
            assert convert(obj) == 1
        assert entries(calls) == []          # instances of the type or a subtype need no managed call
    # A managed object of the type behind a wrapper of another type: accepted after the host says so.
    entity = Entity._cast_as(P.CircleShape()).value
    with call_log() as calls:
        assert PROFILE_IN(entity) == 1
    assert entries(calls) == ["btp_IsAssignable"]
    for convert, obj, text in ((PROFILE_IN, Node(), "can't build Profile value from 'velmor.polyra.Node'"),
                               (FONT_IN, P.Text(), "can't build FontFile value from 'velmor.polyra.profiles.Text'")):
        with call_log() as calls:
            with pytest.raises(TypeError) as error:
                convert(obj)
        assert str(error.value) == text and entries(calls) == ["btp_IsAssignable"]
    with pytest.raises(TypeError, match="^can't build Profile value from 'int'$"):
        PROFILE_IN(3)


def test_casts():
    circle = P.CircleShape(2.0)
    up = P.Profile._cast_as(circle)
    assert up.status != 0 and type(up.value) is P.Profile and up.value == circle
    assert type(P.ParameterizedProfile._cast_to(circle).value) is P.ParameterizedProfile
    down = P.CircleShape._cast_to(up.value)
    assert type(down.value) is P.CircleShape and down.value.radius == 2.0
    assert P.HollowCircleShape._cast_to(circle).status == 0 and P.HollowCircleShape._cast_to(circle).value is None
    assert P.CircleShape._cast_as(P.HollowCircleShape()).value is not None
    assert P.Profile._is_assignable(P.HShape()) is True and P.Profile._is_assignable(P.FontFile.parse(FONT)) is False
    assert P.Profile._is_assignable(3) is False and P.Text._cast_as(None).status == 0
    assert P.FontFile._is_assignable(P.FontFile.parse(FONT)) is True
    cast_from = circle._cast_from(circle)
    assert (cast_from.status, cast_from.value) == (0, None)
    with pytest.raises(TypeError) as error:
        P.HShape._reinterpret_obj(3)
    assert str(error.value) == "_reinterpret_obj() expects a .Net Object argument, got a int object"
    assert P.Profile._type_of() is not None and P.ZShape._reinterpret_obj(None) is None
    assert P.CircleShape._vlmsc2p_asserttp() is True


def test_calls_leave_argument_reference_counts_as_they_were():
    text, circle, font, name, data = P.Text(), P.CircleShape(), P.FontFile.parse(FONT), "a text", bytearray(FONT)
    value = 2.5

    def rounds(n):
        for _ in range(n):
            text.content = name
            text.font = font
            text.font_size = value
            circle.radius = value
            P.MirroredProfile(circle)
            P.MirroredProfile(base_profile=circle).base_profile
            P.CenterLineProfile(None, value)
            P.FontFile.parse(data)
            P.RectangleShape(value, value).get_extent()
            with pytest.raises(TypeError):
                P.CircleShape(name)
            with pytest.raises(TypeError):
                text.font = name
        gc.collect()

    rounds(1)
    witnesses = (text, circle, font, name, data, value)
    before = [sys.getrefcount(w) for w in witnesses]
    rounds(30)
    assert [sys.getrefcount(w) for w in witnesses] == before
