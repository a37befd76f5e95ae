"""Emission of the native wrapper sources: one file per namespace, and the registration list.

What an enumeration needs beyond its data is the glue that gives the shared pattern
(polyra/module/enum_pattern.*) the names the rest of the module links against.
"""

import os

import emit_members
import emit_wrapper
import hosts
import naming

# The enumeration built-ins in dictionary order: (operation, ml_name, ml_flags, pattern function).
ENUM_BUILTINS = (
    ("type_of", "_type_of", "METH_NOARGS | METH_STATIC", "PyShEnum_TypeOf"),
    ("cast_to", "_cast_to", "METH_O | METH_STATIC", "PyShEnum_CastTo"),
    ("cast_from", "_cast_from", "METH_O", "PyShEnum_CastFrom"),
    ("reinterpret_obj", "_reinterpret_obj", "METH_O | METH_STATIC", "PyShEnum_ReinterpretObj"),
    ("as_uni_enum", "_as_uni_enum", "METH_NOARGS", "PyShEnum_AsUniEnum"),
    ("cast_as", "_cast_as", "METH_O | METH_STATIC", "PyShEnum_CastAs"),
    ("is_assignable", "_is_assignable", "METH_O | METH_STATIC", "PyShEnum_IsAssignable"),
    ("get_type", "get_type", "METH_NOARGS", "PyShEnum_GetType"),
    ("vlmsc2p_asserttp", "_vlmsc2p_asserttp", "METH_NOARGS | METH_CLASS", "PyShEnum_AssertTp"),
)

# Submodule path -> the module index of the 3D module's tree.
MODULE_INDEX = {
    "": "kModRoot", "animation": "kModAnimation", "deformers": "kModDeformers",
    "entities": "kModEntities", "formats": "kModFormats", "formats.gltf": "kModGltf",
    "profiles": "kModProfiles", "render": "kModRender", "shading": "kModShading",
    "utilities": "kModUtilities", "_loomix._generic": "kModGeneric",
}


def header(sources):
    return ("// generated from %s by tools/wrapgen - do not edit\n" % ", ".join(sorted(sources)))


def _full_module(module):
    return naming.PYTHON_ROOT + ("." + module if module else "")


def _source_of(t, api_root):
    """The description file as the repository names it ("polyra/api/entities/enums.api")."""
    repo = os.path.dirname(os.path.dirname(os.path.abspath(api_root)))
    return os.path.relpath(os.path.abspath(t.record.path), repo)


def enum_code(t):
    h, n = t.get("hash"), t.name
    stem = "%s_%s" % (h, n)
    host = hosts.host_of(t)
    byte = t.get("width", "int32") == "uint8"
    value = "uint8_t" if byte else "int32_t"
    info = "wrpPy_info_" + stem
    out = []
    out.append("// %s.%s" % (_full_module(t.namespace.module), n))
    out.append("PyObject* wrpPy_tyds_%s = nullptr;" % stem)
    out.append("")
    out.append("class %s : public PyShEnumHostOf<%s> {" % (host.name, value))
    out.append("public:")
    out.append("    static %s* get_instance()" % host.name)
    out.append("    {")
    out.append("        static %s host;" % host.name)
    out.append("        return &host;")
    out.append("    }")
    out.append("")
    out.append("private:")
    out.append("    %s() : PyShEnumHostOf(\"%s\") {}" % (host.name, host.managed_type))
    out.append("};")
    out.append("")
    out.append("namespace {")
    members = ", ".join('{"%s", %dL}' % (m, v) for m, v in t.get("members"))
    out.append("const PyShEnumMember kMembers_%s[] = {%s};" % (stem, members))
    out.append("const PyShEnumHost* host_%s() { return %s::get_instance(); }" % (stem, host.name))
    out.append("}  // namespace")
    out.append("")
    out.append("bool wrpPy_uafn_%s_invalidate()" % stem)
    out.append("{")
    out.append("    static const PyHostState state = PyShEnum_ComputeState(%s::get_instance());" % host.name)
    out.append("    return PyShHostState_Check(state) != 0;")
    out.append("}")
    out.append("")
    out.append("extern const PyShEnumInfo %s;" % info)
    for op, _, _, fn in ENUM_BUILTINS:
        out.append("PyObject* wrpPy_blts_%s_000_%s(PyObject* first, PyObject* arg)" % (stem, op))
        out.append("{")
        out.append("    return %s(%s, first, arg);" % (fn, info))
        out.append("}")
    out.append("PyMethodDef wrpPy_amml_%s[] = {" % stem)
    for op, ml_name, flags, _ in ENUM_BUILTINS:
        out.append("    {\"%s\", (PyCFunction)wrpPy_blts_%s_000_%s, %s, nullptr}," % (ml_name, stem, op, flags))
    out.append("};")
    out.append("const PyShEnumInfo %s = {\"%s\", \"%s\", %s, %s, kMembers_%s, %d," % (
        info, n, _full_module(t.namespace.module), "true" if t.get("flags") else "false",
        "true" if byte else "false", stem, len(t.get("members"))))
    out.append("    &wrpPy_tyds_%s, wrpPy_amml_%s, host_%s, wrpPy_uafn_%s_invalidate};" % (
        stem, stem, stem, stem))
    out.append("")
    out.append("PyObject* wrpPy_eypi_%s() { return PyShEnum_Build(%s); }" % (stem, info))
    conv = t.get("converters")
    if "in" in conv:
        out.append("int wrpPy_conv_py_to_clr_%s(PyObject* obj, %s* out)" % (stem, value))
        out.append("{")
        out.append("    uint32_t value = 0;")
        out.append("    if (!PyShEnum_FromPy(%s, obj, &value))" % info)
        out.append("        return 0;")
        out.append("    *out = static_cast<%s>(value);" % value)
        out.append("    return 1;")
        out.append("}")
    if "out" in conv:
        out.append("PyObject* wrpPy_conv_clr_to_py_%s(%s value) { return PyShEnum_ToPy(%s, value); }"
                   % (stem, value, info))
    return "\n".join(out) + "\n"


def _declarations(t):
    """What other generated files and the registration list see of one type."""
    stem = "%s_%s" % (t.get("hash"), t.name)
    value = "uint8_t" if t.get("width", "int32") == "uint8" else "int32_t"
    lines = ["extern PyObject* wrpPy_tyds_%s;" % stem, "PyObject* wrpPy_eypi_%s();" % stem,
             "extern const PyShEnumInfo wrpPy_info_%s;" % stem]
    if "in" in t.get("converters"):
        lines.append("int wrpPy_conv_py_to_clr_%s(PyObject* obj, %s* out);" % (stem, value))
    if "out" in t.get("converters"):
        lines.append("PyObject* wrpPy_conv_clr_to_py_%s(%s value);" % (stem, value))
    return lines


def namespace_file(module):
    return "polyra_%s.cpp" % (module.replace(".", "_") if module else "root")


def files(desc):
    api_root = desc.root
    by_module = {}
    for key in desc.registration:
        by_module.setdefault(key[0], []).append(desc.types[key])
    out = {}
    decls = []
    for module in sorted(by_module):
        types = by_module[module]
        sources = {_source_of(t, api_root) for t in types}
        keywords = emit_members.KeywordPool()
        sections = []
        for t in types:
            if t.kind == "enum":
                sections.append(enum_code(t))
                decls.extend(_declarations(t))
            else:
                sections.append(emit_wrapper.type_code(t, desc, keywords))
                decls.extend(emit_wrapper.declarations(t))
        body = [header(sources), '#include "generated_types.h"', "", 'extern "C" {', ""]
        body += keywords.lines() + [""] + sections
        body.append('}  // extern "C"')
        out[namespace_file(module)] = "\n".join(body) + "\n"
    all_sources = {_source_of(t, api_root) for t in desc.types.values()}
    out["generated_types.h"] = "\n".join([
        header(all_sources).rstrip("\n"),
        "#pragma once", "", "#ifndef PY_SSIZE_T_CLEAN", "#define PY_SSIZE_T_CLEAN", "#endif",
        "#include <Python.h>", "", "#include <cstdint>", "",
        '#include "class_pattern.h"', '#include "value_pattern.h"', '#include "member_templates.h"',
        '#include "type_casts.h"', '#include "enum_pattern.h"', '#include "base_slots.h"',
        '#include "host_access.h"', '#include "records.h"', '#include "scalar_convert.h"',
        '#include "string_convert.h"', '#include "bytes_convert.h"', '#include "object_marshal.h"',
        '#include "sysobj_translate.h"', '#include "interface_pattern.h"', '#include "callback_tables.h"',
        '#include "wrapper_layout.h"', '#include "rightmost_super.h"', '#include "stream_converter.h"', '#include "nullable_convert.h"', '#include "byref_convert.h"', '#include "datetime_convert.h"', '#include "decimal_convert.h"', '#include "guid_convert.h"', '#include "version_convert.h"', '#include "stream_wrapper.h"', '#include "disposable_types.h"', '#include "protocol_casts.h"', "",
        '#include "generic/generic_decls.h"',
        'extern "C" {'] + decls +
        ['}  // extern "C"', ""])
    reg = [header(all_sources | {"polyra/api/registration.api"}).rstrip("\n"),
           '#include "generated_types.h"', '#include "generic/generic_wrappers.h"', '#include "submodules.h"',
           '#include "type_list.h"', "", "namespace {", "", "const PyShTypeRegistration kList[] = {"]
    import emit_generic_wrappers
    generic_types = emit_generic_wrappers.wrapper_types(desc)
    for module, name in desc.registration_all:
        if module == emit_generic_wrappers.MODULE and name in generic_types:
            reg.append(emit_generic_wrappers.registration(generic_types[name]))
            continue
        if (module, name) not in desc.types:
            continue
        t = desc.types[(module, name)]
        stem = "%s_%s" % (t.get("hash"), t.name)
        if t.kind == "interface":
            reg.append("    {PyShRegKind::Interface, %s, nullptr, nullptr, nullptr, nullptr, nullptr, &wrpPy_spec_%s, "
                       "&wrpPy_tyds_%s}," % (MODULE_INDEX[module], stem, stem))
        if t.kind == "class":
            installer = ("wrpPy_eypi_%s" % stem) if emit_members.has_installer(t) else "nullptr"
            if t.owner_key:
                owner = desc.types[t.owner_key]
                reg.append("    {PyShRegKind::Nested, %s, &wrpPy_tyds_%s, &wrpPy_tyds_%s_%s, nullptr, nullptr, nullptr, "
                           "nullptr, nullptr}," % (MODULE_INDEX[module], stem, owner.get("hash"), owner.name))
            else:
                reg.append("    {PyShRegKind::ReferenceClass, %s, &wrpPy_tyds_%s, nullptr, %s, nullptr, nullptr, "
                           "nullptr, nullptr}," % (MODULE_INDEX[module], stem, installer))
        if t.kind == "struct":
            installer = ("wrpPy_eypi_%s" % stem) if emit_members.has_installer(t) else "nullptr"
            reg.append("    {PyShRegKind::ValueType, %s, &wrpPy_tyds_%s, nullptr, %s, nullptr, nullptr, "
                       "nullptr, nullptr}," % (MODULE_INDEX[module], stem, installer))
        if t.kind == "enum":
            reg.append("    {PyShRegKind::Enumeration, %s, nullptr, nullptr, nullptr, wrpPy_eypi_%s, \"%s.%s\", "
                       "nullptr, &wrpPy_tyds_%s}," % (MODULE_INDEX[module], stem,
                                                      _full_module(module), name, stem))
    reg += ["};", "", "}  // namespace", "",
            "const PyShTypeRegistration* const kPolyraTypeRegistrations = kList;",
            "const size_t kPolyraTypeRegistrationCount = sizeof(kList) / sizeof(kList[0]);", ""]
    out["registration.cpp"] = "\n".join(reg)
    return out
