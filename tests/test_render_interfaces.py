"""The static render interfaces from the outside: flat static types with the disposable protocol
first, their own members, the members shared from a base interface and the built-ins, in table
order; no constructor; the shared members exported once under the base's name; and the aggregate
host state (own host, the disposable protocol's, then the base's), each failure in a process of
its own."""
import ctypes

import pytest

import host_failures
from listing_support import BUILT_INS, REN
import velmor.polyra as p

R = p.render
DISPOSABLE = "Velmor.Loomix.Interop.SiApiDisposable"

UNIT = ["type", "width", "height", "depth", "u_wrap", "v_wrap", "w_wrap", "minification", "magnification",
        "mipmap", "scroll", "scale"]

# type: (methods between __exit__ and the built-ins, properties), in table order.
SURFACE = {
    "IBuffer": (["load_data"], ["size"]),
    "IIndexBuffer": (["load_data"], ["index_data_type", "count", "size"]),
    "IVertexBuffer": (["load_data"], ["vertex_declaration", "size"]),
    "IDescriptorSet": (["begin_update"], []),
    "IPipeline": ([], []),
    "IRenderTarget": (["create_viewport"], ["size", "viewports"]),
    "IRenderTexture": (["create_viewport"], ["targets", "depth_texture", "size", "viewports"]),
    "IRenderWindow": (["create_viewport"], ["size", "viewports"]),
    "ITextureUnit": ([], UNIT),
    "ITexture1D": (["save", "load", "to_bitmap"], UNIT),
    "ITexture2D": (["save", "load", "to_bitmap"], UNIT),
    "ITextureCubemap": (["load", "save", "to_bitmap"], UNIT),
}


def table(T):
    """Method and property names in the order the type's dictionary holds them."""
    methods, props = [], []
    for name, value in vars(T).items():
        kind = type(value).__name__
        if kind in ("method_descriptor", "classmethod_descriptor", "staticmethod"):
            methods.append(name)
        elif kind == "getset_descriptor" and not name.startswith("_"):
            props.append(name)
    return methods, props


@pytest.mark.parametrize("name", sorted(SURFACE))
def test_static_interface_surface(name):
    T = getattr(R, name)
    own, props = SURFACE[name]
    assert T.__module__ == "velmor.polyra.render" and T.__qualname__ == name
    assert T.__bases__ == (object,)
    assert table(T) == (["__enter__", "__exit__"] + own + BUILT_INS, props)
    assert T.__doc__ is None and all(getattr(T, m).__doc__ is None for m in own + props)
    assert T._vlmsc2p_asserttp() is True
    with pytest.raises(TypeError) as e:
        T()
    assert str(e.value) == "type has no available constructor"
    with pytest.raises(TypeError) as e:
        type("Impl", (T,), {})
    assert str(e.value) == "type 'velmor.polyra.render.%s' is not an acceptable base type" % name
    # _reinterpret_obj refuses everything, an instance of the type itself too.
    for value in (1, T.__new__(T)):
        with pytest.raises(TypeError) as e:
            T._reinterpret_obj(value)
        assert str(e.value) == "cannot convert from  '%s' to 'velmor.polyra.render.%s'" % (
            type(value).__name__ if value == 1 else "velmor.polyra.render." + name, name)


@pytest.mark.parametrize("name, member, args, kwargs, message", [
    ("ITexture1D", "save", (5,), {}, ["can't build String from 'int'", "can't build TextureData value from 'int'"]),
    ("ITexture2D", "load", (5,), {}, "can't build TextureData value from 'int'"),
    ("ITextureCubemap", "load", (), {"face": R.CubeFace.POSITIVE_X, "data": 5}, "can't build TextureData value from 'int'"),
    ("ITextureCubemap", "save", (R.CubeFace.POSITIVE_X,), {"bitmap": 1.5}, "can't build TextureData value from 'float'"),
])
def test_texture_members_parse_texture_data(name, member, args, kwargs, message):
    T = getattr(R, name)
    with pytest.raises(TypeError) as e:
        getattr(T.__new__(T), member)(*args, **kwargs)
    assert e.value.args[0] == message if isinstance(message, list) else str(e.value) == message


def test_shared_members_are_exported_once_under_the_base():
    module = ctypes.CDLL(p.__file__)
    shared = (["wrpPy_phfn_E4AD2D12_IBuffer_000_get_size",
               "wrpPy_hgfn_5F2D2821_IRenderTarget_000_create_viewport",
               "wrpPy_phfn_5F2D2821_IRenderTarget_000_get_size", "wrpPy_phfn_5F2D2821_IRenderTarget_000_set_size",
               "wrpPy_phfn_5F2D2821_IRenderTarget_000_get_viewports"]
              + ["wrpPy_phfn_C5EBA752_ITextureUnit_000_get_" + n for n in UNIT]
              + ["wrpPy_phfn_C5EBA752_ITextureUnit_000_set_" + n for n in UNIT[4:]])
    assert [n for n in shared if not hasattr(module, n)] == []
    # No derived type has a copy of its own, and a read-only property has no setter.
    copies = ["wrpPy_phfn_01610243_IRenderTexture_000_get_size", "wrpPy_pafn_01610243_IRenderTexture_000_get_size",
              "wrpPy_hgfn_A2DB69EC_IRenderWindow_000_create_viewport",
              "wrpPy_phfn_8583C4E8_ITexture2D_000_get_width", "wrpPy_phfn_C5EBA752_ITextureUnit_000_set_width"]
    assert [n for n in copies if hasattr(module, n)] == []


_USE = r"""
R = p.render
uses = {
    "IRenderTarget type": lambda: R.IRenderTarget._type_of(),
    "IRenderTexture type": lambda: R.IRenderTexture._type_of(),
    "IRenderWindow new": lambda: R.IRenderWindow(),
    "IRenderTexture extra": lambda: R.IRenderTexture._vlmsc2p_gettpextrabind(),
    "IRenderTexture cast": lambda: R.IRenderTexture._cast_as(None),
    "ITextureUnit type": lambda: R.ITextureUnit._type_of(),
    "ITexture2D type": lambda: R.ITexture2D._is_assignable(None),
    "IPipeline type": lambda: R.IPipeline._type_of(),
    "IRenderTexture reinterpret": lambda: R.IRenderTexture._reinterpret_obj(1),
}
"""


def outcomes(hidden):
    return host_failures.outcomes(_USE, hidden)


# What the uses give with every host bound.
WORKING = {
    "IRenderWindow new": ["type has no available constructor", None],
    "IRenderTexture reinterpret": ["cannot convert from  'int' to 'velmor.polyra.render.IRenderTexture'", None],
}

TARGET = REN + "WrpCs_IRenderT_5F2D2821.btp_GetTpExtraBind"
TEXTURE = REN + "WrpCs_IRenderT_01610243.get_DepthTexture"
UNIT_HOST = REN + "WrpCs_ITexture_C5EBA752.get_Scale"
DISPOSED = DISPOSABLE + ".btp_TypeOf"
EVERY = ["IRenderTarget type", "IRenderTexture type", "IRenderWindow new", "IRenderTexture extra",
         "IRenderTexture cast", "ITextureUnit type", "ITexture2D type", "IPipeline type"]
DERIVED_TARGETS = ["IRenderTexture type", "IRenderWindow new", "IRenderTexture extra", "IRenderTexture cast"]
# hidden entries -> {use: ("own", entry): that host's message; ("base", entry): the chained
# message over it}; the other uses work.
SCENARIOS = {
    TARGET: dict([("IRenderTarget type", ("own", TARGET))] + [(u, ("base", TARGET)) for u in DERIVED_TARGETS]),
    UNIT_HOST: {"ITextureUnit type": ("own", UNIT_HOST), "ITexture2D type": ("base", UNIT_HOST)},
    TEXTURE: {u: ("own", TEXTURE) for u in DERIVED_TARGETS[:1] + DERIVED_TARGETS[2:]},
    # Every static interface folds the disposable protocol's host in; a derived one before its base.
    DISPOSED: {u: ("base", DISPOSED) for u in EVERY},
    DISPOSED + "," + TARGET: dict([(u, ("base", DISPOSED)) for u in EVERY] + [("IRenderTarget type", ("own", TARGET))]),
}


def test_every_use_works_with_every_host_bound():
    host_failures.check(outcomes(""), "", {}, WORKING)


@pytest.mark.parametrize("hidden", sorted(SCENARIOS))
def test_binding_failures_and_their_chaining(hidden):
    host_failures.check(outcomes(hidden), hidden, SCENARIOS[hidden], WORKING)
