"""Emission of the generic instantiations: for every ready tag of generics.api, its hosts (aliases
of the kind templates of polyra/generic over the tag's element category), the per-tag functions
the wrapper types and converters link against, and the table the diagnostics read. The
instantiations are spread over a few sources so that a build compiles them in parallel."""

import emit_native
import generics

# Sources the instantiations are spread over.
GROUPS = 4

# Host kinds whose validity query asks the host alone (the array and list queries read the
# type's state).
_HOST_QUERIES = {"IList": "ilist", "ICol": "icol", "Iterable": "iterable", "Iter": "iter"}


def _source_header(desc):
    return emit_native.header({"polyra/api/generics.api"})


def tag_header(desc):
    tags = generics.ready(desc)
    out = [_source_header(desc).rstrip("\n"), "#pragma once", "",
           '#include "generated_types.h"', '#include "generic_elements.h"', '#include "generic_hosts.h"', "",
           "#include <string>", ""]
    for tag in tags:
        for host in tag.host_list():
            out.append("extern const char %s[];" % host.type_constant)
    out.append("")
    for tag in tags:
        out.append("// %s: %s (%s)" % (tag.hash, tag.python_element(), tag.category))
        for host in tag.host_list():
            out.append("using %s = %s;" % (host.name, host.template()))
        for host in tag.host_list():
            query = _HOST_QUERIES.get(host.kind)
            if query:
                out.append("bool wrpPygn_bltp_%s_%s_is_not_valid(std::string& message);" % (tag.hash, query))
        out.append('extern "C" PyShGnTypes wrpPygn_types_%s;' % tag.hash)
        out.append("struct PyShGnTag_%s {" % tag.hash)
        out.append("    typedef %s Cat;" % tag.cpp_category())
        for host in tag.host_list():
            out.append("    typedef %s %s;" % (host.name, host.kind + ("_" + host.variant if host.variant else "")))
        out.append("    static PyShGnTypes& types() { return wrpPygn_types_%s; }" % tag.hash)
        out.append("};")
        out.append("")
    return "\n".join(out) + "\n"


def group_source(desc, group, tags):
    out = [_source_header(desc).rstrip("\n"), '#include "generic_tags.h"', ""]
    for tag in tags:
        out.append("// %s: %s" % (tag.hash, tag.python_element()))
        for host in tag.host_list():
            out.append('extern const char %s[] = "%s";' % (host.type_constant, host.managed_type))
        out.append('extern "C" PyShGnTypes wrpPygn_types_%s = {};' % tag.hash)
        for host in tag.host_list():
            query = _HOST_QUERIES.get(host.kind)
            if query:
                out.append("bool wrpPygn_bltp_%s_%s_is_not_valid(std::string& message)" % (tag.hash, query))
                out.append("{")
                out.append("    return fn_gn_host_failed<%s>(message);" % host.name)
                out.append("}")
        out.append("")
    return "\n".join(out) + "\n"


def probe_source(desc):
    """The host table the diagnostics read: every generic host by its class name."""
    out = [_source_header(desc).rstrip("\n"), '#include "generic_tags.h"', "", "#include <cstring>", "",
           "namespace {", "", "struct GnHostRow {", "    const char* name;",
           "    const HostRecordBase* (*record)();", "};", ""]
    rows = []
    for host in generics.hosts_of(desc):
        fn = "record_%s" % host.name
        out.append("const HostRecordBase* %s() { return &%s::get_instance()->record(); }" % (fn, host.name))
        rows.append('    {"%s", %s},' % (host.name, fn))
    out.append("")
    out.append("const GnHostRow kRows[] = {")
    out.extend(rows)
    out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("// The state of one generic host, building it on first use: 0 valid, 1 not valid (its message")
    out.append("// copied into `message`), -1 no such host, -2 building it failed. `bound` receives the number")
    out.append("// of bound slots. Read by the diagnostics and the tests (through ctypes); it runs no Python code.")
    out.append('extern "C" __attribute__((visibility("default"))) int velmor_polyra_generic_host_state(')
    out.append("    const char* host, char* message, size_t size, int* bound)")
    out.append("{")
    out.append("    for (const GnHostRow& row : kRows) {")
    out.append("        if (std::strcmp(row.name, host) != 0)")
    out.append("            continue;")
    out.append("        try {")
    out.append("            const HostRecordBase* record = row.record();")
    out.append("            if (bound)")
    out.append("                *bound = static_cast<int>(record->bound_count());")
    out.append("            if (message && size) {")
    out.append("                std::strncpy(message, record->error_msg().c_str(), size - 1);")
    out.append("                message[size - 1] = 0;")
    out.append("            }")
    out.append("            return record->is_not_valid() ? 1 : 0;")
    out.append("        } catch (...) {")
    out.append("            return -2;")
    out.append("        }")
    out.append("    }")
    out.append("    return -1;")
    out.append("}")
    return "\n".join(out) + "\n"


def files(desc):
    tags = generics.ready(desc)
    out = {"generic/generic_tags.h": tag_header(desc), "generic/generic_probe.cpp": probe_source(desc)}
    for group in range(GROUPS):
        chunk = tags[group::GROUPS]
        out["generic/generic_hosts_%d.cpp" % group] = group_source(desc, group, chunk)
    return out


# ---- The stand-in adapters ----

# The managed element names of the scalar categories.
_MANAGED_ELEMENTS = {
    "int32": "System.Int32", "uint16": "System.UInt16", "double": "System.Double", "string": "System.String",
    "bytes": "System.Byte[]", "object": "System.Object", "bool": "System.Boolean", "int16": "System.Int16",
    "uint32": "System.UInt32", "float32": "System.Single", "int32array": "System.Int32[]",
}
# The stand-in's element category, and its T, O* and R spellings, per category.
_ST = "standin::"
_STANDIN_CATEGORIES = {
    "int32": ("gn::NumberCat<int32_t>", "int32_t", "int32_t*", "int32_t"),
    "uint16": ("gn::NumberCat<uint16_t>", "uint16_t", "uint16_t*", "uint16_t"),
    "double": ("gn::NumberCat<double>", "double", "double*", "double"),
    "string": ("gn::TextCat", "const standin::StringArg*", "standin::PyObjectOpaque**", "standin::PyObjectOpaque*"),
    "bytes": ("gn::BytesCat", "const void*", "standin::PyObjectOpaque**", "standin::PyObjectOpaque*"),
    "object": ("gn::ObjectCat", "const standin::VariantValue*", "standin::PyObjectOpaque**",
               "standin::PyObjectOpaque*"),
    "class": ("gn::ClassCat", "void*", "void**", "void*"),
    "interface": ("gn::InterfaceCat", "const standin::VariantValue*", "void**", "void*"),
    "struct": ("gn::TicketCat", "const standin::VariantValue*", "void**", "void*"),
    "int32array": ("gn::TicketCat", "const standin::VariantValue*", "void**", "void*"),
    "derivable": ("gn::DerivableCat", "const standin::VariantValue*", "standin::VariantValue*",
                  "standin::VariantValue"),
    "bool": ("gn::NumberCat<uint8_t>", None, None, None),
    "int16": ("gn::NumberCat<int16_t>", None, None, None),
    "uint32": ("gn::NumberCat<uint32_t>", None, None, None),
    "float32": ("gn::NumberCat<float>", None, None, None),
}
_STANDIN_PLAIN = {"void*": "void*", "int32_t": "int32_t", "void**": "void**", "void": "void",
                  "VariantArg*": "const standin::VariantValue*"}


def _managed_element(tag):
    if tag.target is None:
        return _MANAGED_ELEMENTS[tag.category]
    import emit_standin
    return emit_standin.managed_name(tag.target)


def _standin_signature(tag, kind, variant, entry):
    """(result, [arguments]) of an adapter in the stand-in's spelling."""
    cat, t, o, r = _STANDIN_CATEGORIES[tag.category]
    spell = dict(_STANDIN_PLAIN, T=t, R=r)
    spell["O*"] = o
    name, _, result, args = entry
    args = [spell[a] for a in args]
    if name == "GetEnumerator":
        args[1] = "standin::VariantValue*"
    return spell[result], args


def _adapter_body(tag, host, entry, nargs):
    name = entry[0]
    kind = "standin::gn::Kind::" + host.kind
    a = ["a%d" % i for i in range(nargs)]
    tag_ref, type_ref = "kTag_%s" % tag.hash, host.type_constant
    if name == "GetEnumerator":
        return "standin::gn::get_enumerator(%s, %s, %s)" % (tag_ref, type_ref, ", ".join(a))
    if name == "btp_TypeOf":
        return "standin::gn::type_of(%s, %s, a0)" % (tag_ref, kind)
    handle_form = host.kind in ("List", "Array")
    if name == "btp_IsAssignable":
        fn = "is_assignable_handle" if handle_form else "is_assignable"
        return "standin::gn::%s(%s, %s, a0)" % (fn, tag_ref, kind)
    if name == "btp_CastTo" or (name == "btp_CastAs" and not handle_form):
        return 'standin::gn::cast(%s, %s, "%s", a0, a1)' % (tag_ref, kind, name)
    if name in ("btp_CastAs", "btp_ReInterpretObj"):
        return 'standin::gn::cast_handle(%s, %s, "%s", a0, a1, %s)' % (
            tag_ref, kind, name, "true" if name == "btp_ReInterpretObj" else "false")
    extra = [", true" if host.kind == "List" else ", false"] if name == "MpRemoveItems" else [""]
    return "standin::gn::Entries<Cat_%s>::%s(%s, %s, %s%s)" % (tag.hash, name, tag_ref, type_ref, ", ".join(a),
                                                            extra[0])


def standin_group(desc, group, tags):
    adder = "add_generic_adapters_%d" % group
    out = [_source_header(desc).rstrip("\n"), "#include <vector>", "", '#include "generic_containers.h"',
           '#include "standin_abi.h"', "", "namespace {", ""]
    registrations = []
    for tag in tags:
        cat = _STANDIN_CATEGORIES[tag.category][0]
        out.append("// %s: %s" % (tag.hash, tag.python_element()))
        out.append('const standin::gn::TagInfo kTag_%s = {"%s", "%s"};' % (tag.hash, tag.hash, _managed_element(tag)))
        out.append("typedef standin::%s Cat_%s;" % (cat, tag.hash))
        out.append("void* make_%s(const standin::gn::TagInfo& tag, bool array, int32_t length)" % tag.hash)
        out.append("{")
        out.append("    return standin::gn::new_container<Cat_%s>(tag, array, length);" % tag.hash)
        out.append("}")
        for host in tag.host_list():
            out.append('const char %s[] = "%s";' % (host.type_constant, host.managed_type))
            for entry in generics.ENTRY_TABLES[(host.kind, host.variant)]:
                result, args = _standin_signature(tag, host.kind, host.variant, entry)
                fn = "wrp_gn_%s_%s_%s" % (host.kind, tag.hash, entry[0])
                params = ", ".join("%s a%d" % (t, i) for i, t in enumerate(args))
                body = _adapter_body(tag, host, entry, len(args))
                out.append("%s %s(%s)" % (result, fn, params))
                out.append("{")
                out.append("    %s%s;" % ("" if result == "void" else "return ", body))
                out.append("}")
                registrations.append('{"%s", "%s", reinterpret_cast<void*>(%s)}' % (host.managed_type, entry[0], fn))
        out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("void %s(std::vector<StandinEntry>& table)" % adder)
    out.append("{")
    if group == 0:
        out.append("    standin::gn::add_generic_fixture_entries(table);")
    for tag in tags:
        out.append("    standin::gn::register_tag(kTag_%s, make_%s);" % (tag.hash, tag.hash))
    if registrations:
        out.append("    static const StandinEntry entries[] = {")
        out.extend("        %s," % r for r in registrations)
        out.append("    };")
        out.append("    table.insert(table.end(), std::begin(entries), std::end(entries));")
    out.append("}")
    return adder, "\n".join(out) + "\n"


def standin_files(desc):
    """{path: text} of the stand-in adapters and the names of their adder functions."""
    tags = generics.ready(desc)
    files, adders = {}, []
    for group in range(GROUPS):
        adder, text = standin_group(desc, group, tags[group::GROUPS])
        files["standin/generic_adapters_%d.cpp" % group] = text
        adders.append(adder)
    return files, adders
