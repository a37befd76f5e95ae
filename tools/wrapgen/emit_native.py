"""Emission of the native wrapper sources: one file per namespace, and the registration list.

What an enumeration needs beyond its data is the glue that gives the shared pattern
(polyra/module/enum_pattern.*) the names the rest of the module links against.
"""

import os

import emit_members
import emit_wrapper
import hosts
import naming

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
    return naming.python_module(module)


def _source_of(t, api_root):
    """The description file as the repository names it ("polyra/api/entities/enums.api")."""
    repo = os.path.dirname(os.path.dirname(os.path.abspath(api_root)))
    return os.path.relpath(os.path.abspath(t.record.path), repo)


def enum_code(t):
    h, n = t.get("hash"), t.name
    stem = "%s_%s" % (h, n)
    host = hosts.host_of(t)
    value = "uint8_t" if t.get("width", "int32") == "uint8" else "int32_t"
    info = "wrpPy_info_" + stem
    out = []
    w = out.append
    w("// %s.%s" % (_full_module(t.namespace.module), n))
    w("namespace t_%s {" % stem)
    w('const char* const kManagedType = "%s";' % host.managed_type)
    w("}  // namespace t_%s" % stem)
    w("class %s : public PyShEnumHostFor<%s, %s, t_%s::kManagedType> {};" % (host.name, host.name, value, stem))
    w("PyObject* wrpPy_tyds_%s = nullptr;" % stem)
    w("namespace t_%s {" % stem)
    w("const PyShEnumMember kMembers[] = {%s};" % ", ".join('{"%s", %dL}' % (m, v) for m, v in t.get("members")))
    w("bool wrpPy_uafn_%s_invalidate() { return PyShEnumInvalid<%s>(); }" % (stem, host.name))
    w("PYSH_ENUM_BUILTINS(%s)" % stem)
    w("PyMethodDef wrpPy_amml_%s[] = {PYSH_ENUM_BUILTIN_ROWS(%s)};" % (stem, stem))
    w("}  // namespace t_%s" % stem)
    w('const PyShEnumInfo {0} = {{"{1}", "{2}", {3}, {4}, t_{5}::kMembers, sizeof(t_{5}::kMembers) / '
      "sizeof(t_{5}::kMembers[0]), &wrpPy_tyds_{5}, t_{5}::wrpPy_amml_{5}, PyShEnumHostRecord<{6}>, "
      "t_{5}::wrpPy_uafn_{5}_invalidate}};".format(
          info, n, _full_module(t.namespace.module), "true" if t.get("flags") else "false",
          "true" if value == "uint8_t" else "false", stem, host.name))
    w("PyObject* wrpPy_eypi_%s() { return PyShEnum_Build(%s); }" % (stem, info))
    conv = t.get("converters")
    if "in" in conv:
        w("int wrpPy_conv_py_to_clr_%s(PyObject* obj, %s* out) { return PyShEnum_FromPyAs(%s, obj, out); }"
          % (stem, value, info))
    if "out" in conv:
        w("PyObject* wrpPy_conv_clr_to_py_%s(%s value) { return PyShEnum_ToPy(%s, value); }" % (stem, value, info))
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


def kind_checks(desc, all_sources):
    """Compile-time checks of the table of type kinds against its C++ twin: every holder and
    result trait a described member uses has the native type the generator puts into its entry's
    signature (which the listing prints and the stand-in adapters take)."""
    pairs = set()
    for key in desc.registration:
        t = desc.types[key]
        m = getattr(t, "members", None)
        if m is None:
            continue
        refs = [(p.type, "in") for o in m.ctors for p in o.params]
        for method in m.methods:
            for o in method.overloads:
                refs += [(p.type, "in") for p in o.params]
                if o.result is not None:
                    refs.append((o.result, "out"))
        for prop in m.properties:
            refs.append((prop.type, "out"))
            if prop.settable:
                refs.append((prop.type, "in"))
        refs += [(st.type, "out") for st in m.statics]
        if m.indexer is not None:
            refs.append((m.indexer.type, "out"))
        for ref, way in refs:
            if ref.pending:
                continue
            if way == "in":
                pairs.add((ref.holder(), ref.native_arg()))
            elif ref.kind != "out":
                pairs.add((ref.result_trait(), ref.native_result()))
    lines = [header(all_sources).rstrip("\n"), '#include "generated_types.h"', "", "#include <type_traits>", ""]
    for kind, native in sorted(pairs):
        lines.append("static_assert(std::is_same<%s::Native, %s>::value, \"%s\");" % (kind, native, kind))
    return "\n".join(lines) + "\n"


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
                decls.extend(emit_wrapper.declarations(t, desc))
        body = [header(sources), '#include "generated_types.h"', "", 'extern "C" {', ""]
        body += keywords.lines() + [""] + sections
        body.append('}  // extern "C"')
        out[namespace_file(module)] = "\n".join(body) + "\n"
    all_sources = {_source_of(t, api_root) for t in desc.types.values()}
    out["kind_checks.cpp"] = kind_checks(desc, all_sources)
    out["generated_types.h"] = "\n".join([
        header(all_sources).rstrip("\n"),
        "#pragma once", "", "#ifndef PY_SSIZE_T_CLEAN", "#define PY_SSIZE_T_CLEAN", "#endif",
        "#include <Python.h>", "", "#include <cstdint>", "",
        '#include "class_pattern.h"', '#include "value_pattern.h"', '#include "member_templates.h"', '#include "member_rows.h"',
        '#include "type_casts.h"', '#include "type_builtins.h"', '#include "enum_pattern.h"', '#include "base_slots.h"',
        '#include "host_access.h"', '#include "records.h"', '#include "scalar_convert.h"',
        '#include "string_convert.h"', '#include "bytes_convert.h"', '#include "object_marshal.h"',
        '#include "sysobj_translate.h"', '#include "interface_pattern.h"', '#include "callback_tables.h"',
        '#include "wrapper_layout.h"', '#include "rightmost_super.h"', '#include "stream_converter.h"', '#include "nullable_convert.h"', '#include "nullable_records.h"', '#include "byref_convert.h"', '#include "datetime_convert.h"', '#include "decimal_convert.h"', '#include "guid_convert.h"', '#include "version_convert.h"', '#include "stream_wrapper.h"', '#include "disposable_types.h"', '#include "protocol_casts.h"', "",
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
        if emit_wrapper.kind_of(t) == "interface":
            reg.append("    {PyShRegKind::Interface, %s, nullptr, nullptr, nullptr, nullptr, nullptr, &wrpPy_spec_%s, "
                       "&wrpPy_tyds_%s}," % (MODULE_INDEX[module], stem, stem))
        if t.kind == "class" or emit_wrapper.kind_of(t) == "sealed_interface":
            installer = ("wrpPy_eypi_%s" % stem) if emit_members.has_installer(t) else "nullptr"
            if getattr(t, "owner_key", None):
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
