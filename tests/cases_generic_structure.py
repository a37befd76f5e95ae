"""The generic wrapper types of velmor.polyra._loomix._generic as the published type tables give
them: names, module, base, method order, and what calling or deriving from them does. A case file,
run in a fresh interpreter (see isolated.py)."""
import pathlib
import sys

import pytest

import velmor.polyra as polyra

from listing_support import CASTS
from protocol_helpers import MARKS

GENERIC = polyra._loomix._generic
INTEROP = polyra._loomix._interop
MODULE = "velmor.polyra._loomix._generic"

ILIST_TAGS = [
    # Lists of the class library's elements, scalars, values and int32 arrays.
    "1C150A13", "F77919C5", "289FE3BD", "3F98BF94", "BAC1F9A7", "1588A005", "6FDAD6C7", "E2EB6BB6", "BA8236A1",
    "23DE84C0", "D6FFB311", "7D5E58AA", "767F7EF2", "3D437F21", "AF20E5E5", "84455D40", "001D1151", "F99DC78D",
    # The list interfaces over classes that properties of scenes, nodes, geometries and deformers hand out.
    "4CD62204", "311B4858", "620C2E03", "81EB49AB", "27C48861", "ED3B23A3", "9919FD9C", "14819591", "C1EA6C92",
    "0FB5E639", "3FC6F691",
]
LIST_TAGS = ["B3A70401", "B1D1E244", "728689B6", "4CD62204", "BA8236A1", "AB001DF4", "361C309E", "433D4525"]
ARRAY_TAGS = ["1C150A13", "269F2716", "E4E20762", "B3A70401", "A8761733", "E2EB6BB6", "C267177A", "23DE84C0",
              "4FC011C9", "6FDAD6C7"]
COL_TAGS = ["4F7AD9B1", "DBF101DE", "AF20E5E5"]
# In registration order.
ITER_TAGS = [
    "DD1D9FC2", "001D1151", "6011DAA4", "BA0E49D5", "E2EB6BB6", "E9A6BE90", "A8761733", "269F2716", "9919FD9C",
    "14819591", "1C150A13", "4FC011C9", "0FB5E639", "3FC6F691", "361C309E", "433D4525", "AB001DF4", "ED3B23A3",
    "C1EA6C92", "81EB49AB", "E4E20762", "F77919C5", "B3A70401", "289FE3BD", "AF20E5E5", "B1D1E244", "3F98BF94",
    "BAC1F9A7", "1588A005", "6FDAD6C7", "27C48861", "C267177A", "728689B6", "BA8236A1", "23DE84C0", "D6FFB311",
    "DBF101DE", "620C2E03", "311B4858", "7D5E58AA", "767F7EF2", "3D437F21", "4CD62204", "84455D40", "4F7AD9B1",
    "F99DC78D",
]

KINDS = {
    "_IListWrapper_": (ILIST_TAGS, CASTS + ["extend", "insert", "pop", "index", "count", "sort", "reverse", "copy",
                                            "append", "remove", "clear", "contains", "length"], object),
    "_ListWrapper_": (LIST_TAGS, CASTS + ["extend", "append", "insert", "remove", "pop", "clear", "index", "count",
                                          "sort", "reverse", "copy", "contains", "length"], object),
    "_ArrayWrapper_": (ARRAY_TAGS, CASTS + ["index", "count", "sort", "reverse", "copy", "contains", "length"],
                       INTEROP._ArrayWrapper),
    "_IColWrapper_": (COL_TAGS, CASTS + ["append", "remove", "clear", "extend", "contains", "count", "copy",
                                         "length"], object),
    "_IterWrapper_": (ITER_TAGS, CASTS + ["__enter__", "__exit__"], object),
}
EVERY = [(prefix, tag) for prefix, (tags, _, _) in KINDS.items() for tag in tags]
# A type waits while its tag does (generics.api: its element type, or value-type elements, not
# there yet); only collections of value types (Vector3, Vector4, FVector4) may wait.
ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tools" / "wrapgen"))
import description  # noqa: E402

WAITING = {t.hash for t in description.load(str(ROOT / "polyra" / "api")).generics if t.pending}
ALL = [(prefix, tag) for prefix, tag in EVERY if tag not in WAITING]


def test_only_collections_of_value_types_wait():
    assert {tag for _, tag in EVERY if tag in WAITING} <= {"A8761733", "6FDAD6C7", "F99DC78D"}


def own_names(cls):
    return [k for k in vars(cls) if not k.startswith("__") or k in ("__enter__", "__exit__")]


def test_every_generic_type_is_registered_once():
    registered = [k for k, v in vars(GENERIC).items() if isinstance(v, type)]
    assert len(EVERY) == 96 and len({p + t for p, t in EVERY}) == 96
    assert sorted(registered) == sorted(prefix + tag for prefix, tag in ALL)
    assert [k for k in registered if k.startswith("_IterWrapper_")] == [
        "_IterWrapper_" + t for t in ITER_TAGS if t not in WAITING]


@pytest.mark.parametrize("prefix, tag", ALL, ids=[p + t for p, t in ALL])
def test_name_module_base_and_tables(prefix, tag):
    tags, methods, base = KINDS[prefix]
    cls = getattr(GENERIC, prefix + tag)
    assert cls.__name__ == prefix + tag and cls.__module__ == MODULE
    assert cls.__base__ is base
    assert own_names(cls) == methods + MARKS
    assert cls.__dict__["_velmor_clr_host"] is None and cls._vlmsc2p_handle is Ellipsis
    assert cls.__doc__ is None
    assert not isinstance(cls, list) and not issubclass(cls, list)
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


@pytest.mark.parametrize("prefix", list(KINDS))
def test_slots_of_each_kind(prefix):
    cls = getattr(GENERIC, prefix + KINDS[prefix][0][0])
    has = {slot: slot in vars(cls) for slot in ("__len__", "__getitem__", "__setitem__", "__delitem__", "__iter__",
                                                "__next__", "__contains__", "__add__", "__mul__", "__iadd__",
                                                "__imul__")}
    sized = prefix != "_IterWrapper_"
    positional = prefix in ("_IListWrapper_", "_ListWrapper_", "_ArrayWrapper_")
    resizable = prefix != "_ArrayWrapper_" and sized
    assert has == {"__len__": sized, "__getitem__": positional, "__setitem__": positional,
                   "__delitem__": positional, "__iter__": True, "__next__": prefix == "_IterWrapper_",
                   "__contains__": sized, "__add__": sized, "__mul__": sized, "__iadd__": resizable,
                   "__imul__": resizable}


def test_calling_a_type_has_no_constructor():
    for name in ("_IListWrapper_F77919C5", "_ListWrapper_BA8236A1", "_ArrayWrapper_C267177A", "_IColWrapper_4F7AD9B1",
                 "_IterWrapper_BA8236A1"):
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            getattr(GENERIC, name)()


@pytest.mark.parametrize("name", ["_IListWrapper_F77919C5", "_IColWrapper_4F7AD9B1", "_IterWrapper_BA8236A1"])
@pytest.mark.parametrize("arg", [1, None, "x"])
def test_interface_style_reinterpret_refuses_everything(name, arg):
    with pytest.raises(TypeError) as info:
        getattr(GENERIC, name)._reinterpret_obj(arg)
    assert str(info.value) == "cannot convert from  '%s' to '%s.%s'" % (type(arg).__name__, MODULE, name)


@pytest.mark.parametrize("name", ["_ListWrapper_BA8236A1", "_ArrayWrapper_1C150A13"])
def test_class_style_reinterpret_takes_only_an_object(name):
    with pytest.raises(TypeError) as info:
        getattr(GENERIC, name)._reinterpret_obj(1)
    assert str(info.value) == "_reinterpret_obj() expects a .Net Object argument, got a int object"
    assert getattr(GENERIC, name)._reinterpret_obj(None) is None


@pytest.mark.parametrize("prefix, tag", ALL, ids=[p + t for p, t in ALL])
def test_casts_that_need_no_managed_object(prefix, tag):
    cls = getattr(GENERIC, prefix + tag)
    assert cls._vlmsc2p_asserttp() is True
    assert cls._is_assignable(5) is False and cls._is_assignable(None) is False
    for result in (cls._cast_as(None), cls._cast_to(5), cls._cast_as(5)):
        assert (result.status, result.value) == (0, None)
