"""What the built modules export: every named function and datum of a few kinds, and no
instantiation of our own templates and inline helpers (each module keeps those to itself)."""
import pathlib
import re

import pytest

from conftest import BUILD_DIR
from isolated import run_child

SITE = BUILD_DIR / "site" / "velmor"

# Names each module must export, by the entity name (a function's parameters left out): C and
# C++ functions and data with the fixed prefixes, and host class members.
NAMED = {
    "polyra": [
        "PyInit_polyra", "fn_intern_static_ucso", "PyWrpIdModuleName_Weakref", "PyWrpIdUcsbTpNamesGlobAreaSign",
        "wrpPyj_mlof_FFFFFF_rslv_stll", "wrpPy_conv_py_to_clr_5537FA29_Node", "wrpPy_conv_clr_to_py_5537FA29_Node",
        "wrpPy_uafn_5537FA29_Node_get_aggregate_host_state", "wrpPye_bltp_idisposable_is_not_valid",
        "wrpPye_tpsb_stream_tp_new", "wrpPygn_conv_py_to_clr_array_1C150A13", "wrpPygn_set_element_hooks",
        "rwpPy_pafn_EA872FA4_INamedObject_000_get_name", "wrapClrObject_get_hash", "PyShWrp_FreeGcHandlePtr",
        "PyShSafeTargetHandle_IsType", "m_all_regltp_pytocsfx", "PyHost_cs_5537FA29_Node::~PyHost_cs_5537FA29_Node",
        "PyHost_ph_Stream::get_instance",
    ],
    "tivorn": [
        "PyInit_tivorn", "fn_intern_static_ucso", "PyWrpIdModuleName_Weakref", "PyWrpIdUcsbTpNamesGlobAreaSign",
        "fn_do_is_assignable", "wrpPye_tpsb_version_tp_hash", "PyShWrp_FreeGcHandlePtr", "PyShSafeTargetHandle_IsType",
        "PyShlBytesAsStream_Type", "PyShAddOn_AcceptMaintCaps",
    ],
}

# Entities of the C++ runtime library, whose instantiations over our types are its own.
_LIBRARY = ("std::", "__gnu_cxx::", "__cxxabiv1::")
# A host class's members, its own or those of the host template it derives from (which the
# host class names as its first argument).
_HOSTS = ("PyHost_", "PyShClassHost<PyHost_", "PyShEnumHostFor<PyHost_")
_SPECIAL = re.compile(r"^(guard variable for |vtable for |typeinfo for |typeinfo name for |VTT for |"
                      r"construction vtable for |non-virtual thunk to |virtual thunk to |"
                      r"TLS init function for |TLS wrapper function for )+")
_OPERATORS = re.compile(r"operator(<<=|<<|<=>|<=|<|->\*|->|\(\))")


def entity(demangled):
    """The qualified name a demangled symbol defines: its parameters, a function template's
    result type and the "guard variable for" kind of prefix left out. A function-local static
    keeps the function it belongs to ("f()::x" gives "f")."""
    text = _OPERATORS.sub("operator", _SPECIAL.sub("", demangled))
    depth, cut, space = 0, len(text), -1
    for i, c in enumerate(text):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif depth == 0 and c == "(":
            cut = i
            break
        elif depth == 0 and c == " ":
            space = i
    return text[space + 1:cut]


def exported(path):
    """{entity: [(nm type letter, demangled name)]} of the dynamic symbols the file defines."""
    done = run_child(["nm", "-D", "--defined-only", "-C", str(path)])
    assert done.returncode == 0, done.stderr
    out = done.stdout
    symbols = {}
    for line in out.splitlines():
        _, kind, name = line.split(" ", 2)
        symbols.setdefault(entity(name), []).append((kind, name))
    return symbols


def builds():
    found = sorted(SITE.glob("polyra.*.so")) + sorted(SITE.glob("tivorn.*.so"))
    return [pytest.param(p, id=p.name) for p in found] or [pytest.param(None, id="no-build")]


def test_entity_names():
    cases = [
        ("PyInit_polyra", "PyInit_polyra"),
        ("wrpPye_bltp_iter_is_not_valid(std::__cxx11::basic_string<char>&)", "wrpPye_bltp_iter_is_not_valid"),
        ("int PyShClass_Converter<&wrpPy_info_X>(_object*, void*)", "PyShClass_Converter<&wrpPy_info_X>"),
        ("guard variable for PyShGnHostBase<A<B, C>, 19ul>::get_instance()::host",
         "PyShGnHostBase<A<B, C>, 19ul>::get_instance"),
        ("PyHost_cs_1_Node::get_instance()::host", "PyHost_cs_1_Node::get_instance"),
        ("void std::vector<Foo>::_M_realloc_insert<Foo const&>(Foo*, Foo const&)",
         "std::vector<Foo>::_M_realloc_insert<Foo const&>"),
        ("Pos::operator<(Pos const&) const", "Pos::operator"),
        ("typeinfo for PyShErrorSet", "PyShErrorSet"),
    ]
    for demangled, expected in cases:
        assert entity(demangled) == expected, demangled


@pytest.mark.parametrize("path", builds())
def test_named_functions_and_data_stay_exported(path):
    assert path is not None, "no module build under %s" % SITE
    symbols = exported(path)
    missing = [name for name in NAMED[path.name.split(".")[0]] if name not in symbols]
    assert not missing, missing


@pytest.mark.parametrize("path", builds())
def test_no_template_or_inline_instantiation_of_ours_is_exported(path):
    assert path is not None, "no module build under %s" % SITE
    leaked = []
    for name, defined in exported(path).items():
        if name.startswith(_LIBRARY):
            continue
        if name.startswith(_HOSTS):
            continue
        if "<" in name:
            leaked += [d for _, d in defined]
            continue
        # Vague linkage (weak, unique) marks an inline function or datum; only the host
        # classes' members are exported among them.
        for kind, demangled in defined:
            if kind in "WVu" and not _SPECIAL.match(demangled):
                leaked.append(demangled)
    assert not leaked, "%d exported, the first: %s" % (len(leaked), leaked[:20])
