"""Emission of the stand-in adapters: for every host slot, one managed entry with the slot's
native signature, registered on the host's managed wrapper type. The adapters carry the type's
data into the stand-in's shared managed behaviour (standin/assemblies/*_entries.*)."""

import cast_block
import emit_native
import hosts

MANAGED_ROOT = "Velmor.Polyra"

# Enumeration slot -> (the shared entry's function, the adapter's parameter list, its arguments),
# from the cast block's enumeration form: each native argument type names its parameter.
_ENUM_PARAMS = {"void**": ("void** out", "out"), "V*": ("{v}* out", "out"), "V": ("{v} value", "value"),
                "void*": ("void* handle", "handle"),
                "VariantArg*": ("const standin::EnumCastSource* source", "source")}
ENUM_ADAPTERS = {op.entry: (op.standin["enum"], ", ".join(_ENUM_PARAMS[a][0] for a in op.forms["enum"][1]),
                            ", ".join(_ENUM_PARAMS[a][1] for a in op.forms["enum"][1]))
                 for op in cast_block.OPS if op.forms["enum"]}


def managed_name(t):
    owner = t.get("owner")
    name = ("%s+%s" % (owner.rpartition(".")[2], t.name)) if owner else t.name
    return ".".join((MANAGED_ROOT,) + t.namespace.managed + (name,))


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


STANDIN_TYPES = {"PyStringArg*": "const standin::StringArg*", "VariantArg*": "const standin::VariantValue*",
                 "VariantArg": "standin::VariantValue",
                 "PyObject*": "standin::PyObjectOpaque*", "PyBytesArg*": "const void*",
                 "const PyShDecimalArg*": "const standin::DecimalArg*", "PyShDecimalArg": "standin::DecimalArg",
                 "const PyShGuidArg*": "const standin::GuidArg*", "PyShGuidArg": "standin::GuidArg",
                 "const PySysVersionArg*": "const standin::VersionArg*", "PySysVersionArg": "standin::VersionArg"}
# Records returned by value, and their empty value (a null version has count -1).
RECORD_RESULTS = {"PyShDecimalArg": "standin::DecimalArg{}", "PyShGuidArg": "standin::GuidArg{}",
                  "PySysVersionArg": "standin::VersionArg{-1, 0, 0, 0, 0}"}


def _st(native):
    return STANDIN_TYPES.get(native, native)


def _failure(result):
    if result == "void":
        return None
    if result.startswith("NullBlitt"):
        return "%s{}" % result
    if result == "VariantArg":
        return "standin::VariantValue{0, nullptr}"
    if result in RECORD_RESULTS:
        return RECORD_RESULTS[result]
    return "static_cast<%s>(0)" % _st(result) if "*" in result else "%s(0)" % result


def _class_adapters(t, registrations):
    host = hosts.host_of(t)
    s = "%s_%s" % (t.get("hash"), t.name)
    info = "standin_class_" + s
    base = ("&standin_class_%s_%s" % (t.base_key and (desc_types[t.base_key].get("hash")), desc_types[t.base_key].name)
            if t.base_key else "nullptr")
    interface = t.kind == "interface"
    value = t.kind == "struct"
    out = []
    implemented = "nullptr"
    if getattr(t, "implements_keys", None):
        implemented = "kImplements_" + s
        out.append("const standin::ClassInfo* const %s[] = {%s, nullptr};" % (implemented, ", ".join(
            "&standin_class_%s_%s" % (desc_types[k].get("hash"), desc_types[k].name) for k in t.implements_keys)))
    out.append('extern const standin::ClassInfo %s = {"%s", %s, "%s", %s, %s, %s};' % (
        info, managed_name(t), base, host.managed_type, "true" if interface else "false",
        "true" if value else "false", implemented))
    props, cls = set(), t
    while cls is not None:
        props |= {p.python_name for p in cls.members.properties}
        cls = desc_types[cls.base_key] if cls.base_key else None
    for entry in host.entries:
        name = "wrp_%s_%s" % (s, entry.name)
        params = ", ".join("%s a%d" % (_st(a), i) for i, a in enumerate(entry.args))
        out.append("%s %s(%s)" % (_st(entry.result), name, params))
        out.append("{")
        role = entry.role
        if role == "ctor":
            stored = [(i, p) for i, p in enumerate(entry.overload.params) if p.keyword in props]
            if stored:
                out.append('    return standin::class_construct(%s, "%s", [&](std::vector<standin::NamedValue>& v) {'
                           % (info, entry.name))
                for i, p in stored:
                    out.append('        v.push_back(standin::NamedValue {"%s", %s});' % (p.keyword, _stored(p.type, "a%d" % i)))
                out.append("    });")
            else:
                out.append('    return standin::class_construct(%s, "%s", nullptr, 0);' % (info, entry.name))
        elif role == "get" and entry.result.startswith("NullBlitt") and entry.member.type.element.kind == "struct":
            key = entry.member.python_name
            out.append("    %s r{};" % entry.result)
            out.append('    r.value = standin::class_get_handle(%s, "%s", a0, "%s");' % (info, entry.name, key))
            out.append("    r.has_value = r.value != nullptr ? 1 : 0;")
            out.append("    return r;")
        elif role == "get" and getattr(entry.member.type, "kind", None) == "generic":
            # A collection the object keeps, made empty on first use.
            ref, key = entry.member.type, entry.member.python_name
            if entry.result == "VariantArg":
                out.append('    return standin::managed_entry(%s.wrapper_type, "%s", "", standin::VariantValue{0, nullptr}, '
                           '[&]() { return standin::gn::object_collection_variant(a0, "%s", "%s"); });'
                           % (info, entry.name, key, ref.tag.hash))
            else:
                out.append('    return standin::managed_entry(%s.wrapper_type, "%s", "", static_cast<void*>(nullptr), '
                           '[&]() { return standin::gn::object_collection(a0, "%s", "%s", %s); });'
                           % (info, entry.name, key, ref.tag.hash, "true" if ref.collection == "Array" else "false"))
        elif role == "get" and entry.result.startswith("NullBlitt") and entry.member.type.element.kind == "DateTime":
            key = entry.member.python_name
            out.append("    %s r{};" % entry.result)
            out.append('    r.has_value = standin::class_get_optional_time(%s, "%s", a0, "%s", &r.value) ? 1 : 0;'
                       % (info, entry.name, key))
            out.append("    return r;")
        elif role == "get" and entry.result in RECORD_RESULTS:
            key = entry.member.python_name
            out.append("    %s r = %s;" % (_st(entry.result), RECORD_RESULTS[entry.result]))
            out.append('    standin::class_get_bits(%s, "%s", a0, "%s", &r, sizeof r);' % (info, entry.name, key))
            out.append("    return r;")
        elif role == "get" and entry.member.type.kind in ("DateTime", "TimeSpan"):
            key = entry.member.python_name
            out.append('    return standin::class_get_time(%s, "%s", a0, "%s", %s);'
                       % (info, entry.name, key, "true" if entry.member.type.kind == "TimeSpan" else "false"))
        elif role == "get" and entry.result.startswith("NullBlitt"):
            key = entry.member.python_name
            out.append("    %s r{};" % entry.result)
            out.append("    int64_t value = 0;")
            out.append('    r.has_value = standin::class_get_optional(%s, "%s", a0, "%s", &value) ? 1 : 0;'
                       % (info, entry.name, key))
            out.append("    r.value = static_cast<decltype(r.value)>(value);")
            out.append("    return r;")
        elif role == "get" and entry.result != "VariantArg":
            key = entry.member.python_name
            r = entry.result
            if r == "PyObject*":
                getter = "class_get_text" if entry.member.type.kind == "string" else "class_get_object"
                out.append('    return standin::%s(%s, "%s", a0, "%s");' % (getter, info, entry.name, key))
            elif r == "void*" and entry.member.type.kind == "struct":
                value_type = entry.member.type.target
                out.append('    return standin::class_get_value(%s, "%s", a0, "%s", standin_class_%s_%s);'
                           % (info, entry.name, key, value_type.get("hash"), value_type.name))
            elif r == "void*":
                out.append('    return standin::class_get_handle(%s, "%s", a0, "%s");' % (info, entry.name, key))
            elif r in ("float", "double"):
                out.append('    return static_cast<%s>(standin::class_get_double(%s, "%s", a0, "%s"));'
                           % (r, info, entry.name, key))
            elif r == "bool":
                out.append('    return standin::class_get_int(%s, "%s", a0, "%s") != 0;' % (info, entry.name, key))
            else:
                out.append('    return static_cast<%s>(standin::class_get_int(%s, "%s", a0, "%s"));'
                           % (r, info, entry.name, key))
        elif role == "set" and getattr(entry.member.type, "kind", None) == "generic":
            out.append('    standin::managed_entry_void(%s.wrapper_type, "%s", "", [&]() { '
                       'standin::gn::object_collection_set(a0, "%s", "%s", a1); });'
                       % (info, entry.name, entry.member.python_name, entry.member.type.tag.hash))
        elif role == "set":
            key = entry.member.python_name
            # The value is converted inside the managed call, where its failure is reported.
            out.append('    standin::class_set(%s, "%s", a0, "%s", [&]() { return %s; });'
                       % (info, entry.name, key, _stored(entry.member.type, "a1")))
        elif role == "type_op" and value:
            op = cast_block.BY_ENTRY[entry.name].standin["value"]
            args = "".join(", a%d" % i for i in range(len(entry.args)))
            out.append("    return standin::%s(%s%s);" % (op, info, args))
        elif role == "type_op" and interface:
            # The shared interface cast is told which of the two casts it answers.
            op = cast_block.BY_ENTRY[entry.name].standin["interface"]
            call = "%s(%s%s%s)" % (op, info, ', "%s"' % entry.name if op == "interface_cast" else "",
                                   "".join(", a%d" % i for i in range(len(entry.args))))
            out.append("    return standin::%s;" % call)
        elif role == "type_op":
            op = cast_block.BY_ENTRY[entry.name].standin["class"]
            args = ", ".join("a%d" % i for i in range(len(entry.args)))
            out.append("    return standin::%s(%s, %s);" % (op, info, args))
        elif role == "static" and entry.member.type.kind == "generic" and _listed_statics(t, entry.member.type):
            # A static collection of the class's own constants of its element type: all of them.
            listed = _listed_statics(t, entry.member.type)
            out.append("    static const standin::gn::StaticMember members[] = {%s};" % ", ".join(
                '{"getsa_%s", &standin_class_%s_%s}' % (n, c.get("hash"), c.name) for n, c in listed))
            out.append('    return standin::gn::static_collection(%s, "%s", "%s", members, %d);'
                       % (info, entry.name, entry.member.type.tag.hash, len(listed)))
        elif role == "static" and entry.member.type.kind == "class":
            target = entry.member.type.target
            out.append('    return standin::class_static_object(%s, "%s", standin_class_%s_%s);'
                       % (info, entry.name, target.get("hash"), target.name))
        else:
            for i in range(len(entry.args)):
                out.append("    (void)a%d;" % i)
            fail = _failure(entry.result)
            # Under the floor control a member with no behaviour returns its failure value at once.
            out.append("    if (standin::floor_mode())")
            out.append("        return%s;" % ("" if fail is None else " " + fail))
            if fail is None:
                out.append('    standin::managed_entry_void(%s.wrapper_type, "%s", "", [&]() { standin::not_supported(%s, "%s"); });'
                           % (info, entry.name, info, entry.name))
            else:
                out.append('    return standin::managed_entry(%s.wrapper_type, "%s", "", %s, [&]() -> %s { standin::not_supported(%s, "%s"); });'
                           % (info, entry.name, fail, _st(entry.result), info, entry.name))
        out.append("}")
        registrations.append('{"%s", "%s", reinterpret_cast<void*>(%s)}' % (host.managed_type, entry.name, name))
    return "\n".join(out) + "\n"


def _listed_statics(t, type_ref):
    """(managed name, class) of the class's constants that a static collection of their element
    class lists (an IList<T> of a described class T: the constants of T or a class derived from
    it), in description order."""
    tag = type_ref.tag
    if tag is None or tag.category != "class" or type_ref.collection != "IList":
        return []

    def derives(c):
        while c is not None:
            if c is tag.target:
                return True
            c = desc_types[c.base_key] if c.base_key else None
        return False
    return [(st.name, st.type.target) for st in t.members.statics if st.type.kind == "class" and derives(st.type.target)]


def _stored(type_ref, arg):
    """The Stored value of a native argument."""
    if type_ref.kind == "generic":
        return 'standin::gn::collection_stored("%s", %s)' % (type_ref.tag.hash, arg)
    if type_ref.kind == "nullable" and type_ref.element.kind == "struct":
        return "(%s.has_value ? standin::Stored::of_value(%s.value) : standin::Stored())" % (arg, arg)
    if type_ref.kind == "nullable":
        return "(%s.has_value ? standin::Stored::of(%s.value) : standin::Stored())" % (arg, arg)
    if type_ref.kind == "struct":
        return "standin::Stored::of_value(%s)" % arg
    if type_ref.native_arg() == "void*":
        return "standin::Stored::of_handle(%s)" % arg
    if type_ref.kind == "sealed_interface":
        # A static interface crosses as a managed reference alone: the object itself is kept.
        return "standin::Stored::of_handle(%s != nullptr ? %s->value : nullptr)" % (arg, arg)
    if type_ref.kind == "bytes":
        return "standin::Stored::of_bytes(static_cast<const standin::BytesArg*>(%s))" % arg
    if type_ref.kind in ("decimal", "Guid", "Version"):
        return "standin::Stored::of_bits(%s, sizeof(*%s))" % (arg, arg)
    return "standin::Stored::of(%s)" % arg


# The stand-in's spelling of the runtime's record elements.
_STANDIN_ELEMENTS = {"PyObject*": "standin::PyObjectOpaque*", "VariantArg*": "const standin::VariantValue*"}


def _nullable_records(desc):
    """The nullable record pairs of the boundary: hash -> (argument element, result element)."""
    return {r.hash: (_STANDIN_ELEMENTS.get(r.argument, r.argument), _STANDIN_ELEMENTS.get(r.result, r.result))
            for r in desc.lists.nullables}


desc_types = {}


def files(desc):
    desc_types.clear()
    desc_types.update(desc.types)
    by_module = {}
    for key in desc.registration:
        by_module.setdefault(key[0], []).append(desc.types[key])
    out = {}
    adders = []
    for module in sorted(by_module):
        types = by_module[module]
        registrations = []
        body = [emit_native.header({emit_native._source_of(t, desc.root) for t in types}),
                "#include <vector>", "", '#include "class_entries.h"', '#include "enum_entries.h"',
                '#include "generated_classes.h"', '#include "generic_containers.h"', '#include "standin_abi.h"', "",
                "namespace {", ""]
        for t in types:
            if t.kind == "enum":
                body.append(_enum_adapters(t, registrations))
        body.append("}  // namespace")
        body.append("")
        for t in types:
            if t.kind in ("class", "interface", "struct"):
                body.append(_class_adapters(t, registrations))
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
    import emit_generic
    generic_files, generic_adders = emit_generic.standin_files(desc)
    out.update(generic_files)
    adders += generic_adders
    reg = [emit_native.header({"polyra/api/registration.api"}), "#include <vector>", "",
           '#include "standin_abi.h"', ""]
    reg += ["void %s(std::vector<StandinEntry>& table);" % a for a in adders]
    reg += ["", "// Every generated managed entry of the 3D module's wrapper types.",
            "void add_generated_entries(std::vector<StandinEntry>& table)", "{"]
    reg += ["    %s(table);" % a for a in adders]
    reg += ["}", ""]
    out["standin/generated_entries.cpp"] = "\n".join(reg)
    classes = [desc.types[k] for k in desc.registration if desc.types[k].kind in ("class", "interface", "struct")]
    decl = [emit_native.header({"polyra/api/registration.api"}).rstrip("\n"), "#pragma once", "",
            '#include "class_entries.h"', ""]
    decl += ["extern const standin::ClassInfo standin_class_%s_%s;" % (t.get("hash"), t.name) for t in classes]
    decl += ["", "// The nullable records of the boundary, as the managed side lays them out."]
    for record, (argument, result) in sorted(_nullable_records(desc).items()):
        decl.append("struct NullBlittPyToCsArg_%s {\n    uint32_t has_value;\n    %s value;\n};" % (record, argument))
        decl.append("struct NullBlittCsToPyArg_%s {\n    uint32_t has_value;\n    %s value;\n};" % (record, result))
    out["standin/generated_classes.h"] = "\n".join(decl) + "\n"
    return out
