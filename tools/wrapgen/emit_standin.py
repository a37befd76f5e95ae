"""Emission of the stand-in adapters: for every host slot, one managed entry with the slot's
native signature, registered on the host's managed wrapper type. The adapters carry the type's
data into the stand-in's shared managed behaviour (standin/assemblies/*_entries.*)."""

import emit_native
import hosts

MANAGED_ROOT = "Velmor.Polyra"

# Enumeration slot -> (the shared entry's function, the adapter's parameter list, its arguments).
ENUM_ADAPTERS = {
    "btp_TypeOf": ("type_of", "void** out", "out"),
    "btp_CastTo": ("cast_to", "const standin::EnumCastSource* source, {v}* out", "source, out"),
    "btp_ReInterpretObj": ("reinterpret_obj", "void* handle, {v}* out", "handle, out"),
    "btp_AsUniEnum": ("as_uni_enum", "{v} value, void** out", "value, out"),
    "btp_CastAs": ("cast_as", "void* handle, {v}* out", "handle, out"),
    "btp_IsAssignable": ("is_assignable", "void* handle", "handle"),
    "btp_GetType": ("get_type", "{v} value, void** out", "value, out"),
}


def managed_name(t):
    return ".".join((MANAGED_ROOT,) + t.namespace.managed + (t.name,))


def _enum_adapters(t, registrations):
    host = hosts.host_of(t)
    stem = "%s_%s" % (t.get("hash"), t.name)
    value = hosts.ENUM_VALUE[t.get("width", "int32")]
    out = []
    members = ", ".join('{"%s", %d}' % (m, v) for m, v in t.get("members"))
    out.append("const standin::EnumMemberInfo kMembers_%s[] = {%s};" % (stem, members))
    out.append('const standin::EnumInfo kEnum_%s = {"%s", "%s", %s, kMembers_%s, %d};' % (
        stem, managed_name(t), host.managed_type, "true" if t.get("flags") else "false", stem,
        len(t.get("members"))))
    for entry in host.entries:
        fn, params, args = ENUM_ADAPTERS[entry.name]
        name = "wrp_%s_%s" % (stem, entry.name)
        out.append("int32_t %s(%s)" % (name, params.format(v=value)))
        out.append("{")
        out.append("    return standin::EnumEntries<%s>::%s(kEnum_%s, %s);" % (value, fn, stem, args))
        out.append("}")
        registrations.append('{"%s", "%s", reinterpret_cast<void*>(%s)}' % (host.managed_type, entry.name, name))
    return "\n".join(out) + "\n"


def files(desc):
    by_module = {}
    for key in desc.registration:
        by_module.setdefault(key[0], []).append(desc.types[key])
    out = {}
    adders = []
    for module in sorted(by_module):
        types = by_module[module]
        registrations = []
        body = [emit_native.header({emit_native._source_of(t, desc.root) for t in types}),
                "#include <vector>", "", '#include "enum_entries.h"', '#include "standin_abi.h"', "",
                "namespace {", ""]
        for t in types:
            body.append(_enum_adapters(t, registrations))
        body.append("}  // namespace")
        body.append("")
        adder = "add_%s_entries" % emit_native.namespace_file(module)[: -len(".cpp")]
        adders.append(adder)
        body.append("void %s(std::vector<StandinEntry>& table)" % adder)
        body.append("{")
        body.append("    static const StandinEntry entries[] = {")
        body.extend("        %s," % r for r in registrations)
        body.append("    };")
        body.append("    table.insert(table.end(), std::begin(entries), std::end(entries));")
        body.append("}")
        out["standin/" + emit_native.namespace_file(module)] = "\n".join(body) + "\n"
    reg = [emit_native.header({"polyra/api/registration.api"}), "#include <vector>", "",
           '#include "standin_abi.h"', ""]
    reg += ["void %s(std::vector<StandinEntry>& table);" % a for a in adders]
    reg += ["", "// Every generated managed entry of the 3D module's wrapper types.",
            "void add_generated_entries(std::vector<StandinEntry>& table)", "{"]
    reg += ["    %s(table);" % a for a in adders]
    reg += ["}", ""]
    out["standin/generated_entries.cpp"] = "\n".join(reg)
    return out
