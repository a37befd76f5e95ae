"""Emission of the stand-in adapters: for every host slot, one row of a table over the default
adapters written once (standin/assemblies/adapter_kinds.h), registered on the host's managed
wrapper type. A row names the entry's behaviour, declared in behaviours.h by the entry's name (or,
for overloads of one native signature, by their described parameter types) and native signature,
which the library (standin/library) may define; the default a row names follows
from the entry's role and, for properties and stored arguments, from the stand-in column of the
member type's kind (kinds.py)."""

import cast_block
import emit_support
import kinds
import naming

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
    return naming.managed_class_name(t.namespace.managed, t.name, owner.rpartition(".")[2] if owner else None)


def _enum_adapters(t, registrations):
    host = t.host
    stem = t.stem
    value = naming.enum_value_type(t.get("width"))
    out = []
    members = ", ".join('{"%s", %d}' % (m, v) for m, v in t.get("members"))
    enum, rows = naming.standin_enum(stem), naming.standin_rows(stem)
    out.append("const standin::EnumMemberInfo %s[] = {%s};" % (naming.standin_enum_members(stem), members))
    out.append('const standin::EnumInfo %s = {"%s", "%s", %s, %s, %d};' % (
        enum, managed_name(t), host.managed_type, "true" if t.get("flags") else "false",
        naming.standin_enum_members(stem), len(t.get("members"))))
    out.append("const StandinEntry %s[] = {" % rows)
    for entry in host.entries:
        out.append('    enum_row<%s, &standin::EnumEntries<%s>::%s>("%s"),'
                   % (enum, value, ENUM_ADAPTERS[entry.name][0], entry.name))
    out.append("};")
    registrations.append(rows)
    return "\n".join(out) + "\n"


_st = emit_support.standin_type


def _info(t):
    return naming.standin_info(t.stem)


def _spell(column, type_ref, tags):
    """The spelling of a member type's kind in one stand-in column (None: the kind has none)."""
    row, fields = type_ref.row()
    template = row.standin[column]
    if template is None:
        return None
    target = type_ref.target
    fields = dict(fields, sinfo=_info(target) if target is not None else "",
                  array="true" if type_ref.collection == "Array" else "false")
    tag = type_ref.tag
    if tag is not None:
        fields["tag"] = naming.standin_tag(tag.hash)
        tags.add(tag.hash)
    return kinds.spell(template, fields)


class _Rows:
    """What the rows of one generated file share: the model's types, and the generic tags, keyword
    lists and static member lists they name, emitted once at the top of the file."""

    def __init__(self, types):
        self.types = types
        self.tags, self.keywords, self.statics = set(), {}, []


def _ctor_row(t, entry, props, rows):
    stored = [(i, p) for i, p in enumerate(entry.overload.params) if p.keyword in props]
    if not stored:
        return "Construct<>", None, None
    name = naming.keyword_list([p.keyword for _, p in stored])
    rows.keywords[name] = [p.keyword for _, p in stored]
    kept = ", ".join("At<%d, %s>" % (i, _spell("stored", p.type, rows.tags)) for i, p in stored)
    return "Construct<%s>" % kept, None, name


def _property_row(t, entry, props, rows):
    column = "get" if entry.role == "get" else "set"
    tag = entry.member.type.tag
    return (_spell(column, entry.member.type, rows.tags) or "NotSupported", '"%s"' % entry.member.python_name,
            naming.standin_tag(tag.hash) if tag else None)


# The type operations' defaults per kind of type, from the cast block's stand-in columns; the shared
# interface cast is told which of the two casts it answers.
_OP_COLUMNS = {"struct": "value", "interface": "interface", "class": "class"}


def _op_default(kind, name):
    fn = cast_block.BY_ENTRY[name].standin[_OP_COLUMNS[kind]]
    return ("CallNamed<&standin::%s>" if fn == "interface_cast" else "Call<&standin::%s>") % fn


def _type_op_row(t, entry, props, rows):
    return _op_default(t.kind, entry.name), None, None


def _static_row(t, entry, props, rows):
    ref = entry.member.type
    listed = _listed_statics(t, rows.types, ref) if ref.kind == "generic" else []
    if listed:
        name = naming.standin_statics(t.get("hash"), entry.member.python_name)
        rows.statics.append("const standin::gn::StaticMember %s[] = {%s};" % (name, ", ".join(
            '{"%s", &%s}' % (naming.static_entry(n), _info(c)) for n, c in listed)))
        rows.tags.add(ref.tag.hash)
        return "StaticCollection<%s>" % name, None, naming.standin_tag(ref.tag.hash)
    if ref.kind == "class":
        return "StaticObject<%s>" % _info(ref.target), None, None
    return "NotSupported", None, None


# (default adapter, key, more) of an entry's row, by the entry's role; any other is not supported.
_ROLE_ROWS = {"ctor": _ctor_row, "get": _property_row, "set": _property_row, "type_op": _type_op_row,
              "static": _static_row}


def _unsupported_row(t, entry, props, rows):
    return "NotSupported", None, None


def behaviour_names(t, host):
    """{entry name: the name of its behaviour} of a class host. An entry's behaviour carries the
    entry's name, except for overloads whose native signatures coincide: those are named by their
    described parameter types, so that reordering them in the description keeps each behaviour
    with its overload; where the types cannot tell them apart the description is refused."""
    entries = host.entries
    names = {e.name: e.name for e in entries}
    alike = {}
    for e in entries:
        if e.role in ("ctor", "call"):
            alike.setdefault((e.role, e.overload.name, e.result, e.args), []).append(e)
    for (role, member, _, _), group in alike.items():
        if len(group) < 2:
            continue
        for e in group:
            names[e.name] = naming.overload_behaviour(role, member, [p.type.text for p in e.overload.params])
    seen = {}
    for e in entries:
        other = seen.setdefault(names[e.name], e)
        if other is not e:
            t.record.fail("overloads %s and %s of one native signature give one stand-in behaviour name %s: "
                          "their described parameter types must differ" % (other.name, e.name, names[e.name]),
                          e.overload.line if e.overload else None)
    return names


def _class_adapters(t, registrations, rows):
    types = rows.types
    host = t.host
    s = t.stem
    info = _info(t)
    base = "&" + _info(types[t.base_key]) if t.base_key else "nullptr"
    out = []
    implemented = "nullptr"
    if t.implements_keys:
        implemented = naming.standin_implements(s)
        out.append("const standin::ClassInfo* const %s[] = {%s, nullptr};" % (implemented, ", ".join(
            "&" + _info(types[k]) for k in t.implements_keys)))
    out.append('extern const standin::ClassInfo %s = {"%s", %s, "%s", %s, %s, %s};' % (
        info, managed_name(t), base, host.managed_type, "true" if t.kind == "interface" else "false",
        "true" if t.kind == "struct" else "false", implemented))
    props, cls = set(), t
    while cls is not None:
        props |= {p.python_name for p in cls.members.properties}
        cls = types[cls.base_key] if cls.base_key else None
    out.append("namespace %s {" % naming.standin_class_scope(s))
    out.append("namespace b = standin::behaviour::%s;" % naming.behaviour_scope(t.get("hash"), t.name))
    out.append("const standin::ClassInfo& I = %s;" % info)
    out.append("const StandinEntry kRows[] = {")
    names = behaviour_names(t, host)
    for entry in host.entries:
        default, key, more = _ROLE_ROWS.get(entry.role, _unsupported_row)(t, entry, props, rows)
        args = ['"%s"' % entry.name] + ([key or "nullptr"] if key or more else []) + ([more] if more else [])
        binding = "" if default == "NotSupported" else ", " + default
        out.append("    row<&b::%s%s>(I, %s)," % (names[entry.name], binding, ", ".join(args)))
    out.append("};")
    out.append("}")
    registrations.append("%s::kRows" % naming.standin_class_scope(s))
    return "\n".join(out) + "\n"


def _params(entry):
    return ", ".join("%s a%d" % (_st(a), i) for i, a in enumerate(entry.args))


def _behaviours(classes):
    """The generated header declaring, per entry of a class host, the typed function the
    library defines to give the entry behaviour."""
    out = [emit_support.header({"polyra/api/registration.api"}).rstrip("\n"), "#pragma once", "",
           "// What the library defines here replaces the entry's default adapter (behaviour_seam.h).",
           "", '#include "behaviour_seam.h"', '#include "class_entries.h"', '#include "generated_classes.h"',
           '#include "generic_behaviours.h"', "",
           "namespace standin {", "namespace behaviour {", ""]
    for t in classes:
        out.append("namespace %s {" % naming.behaviour_scope(t.get("hash"), t.name))
        names = behaviour_names(t, t.host)
        out += ["STANDIN_BEHAVIOUR %s %s(%s);" % (_st(e.result), names[e.name], _params(e)) for e in t.host.entries]
        out.append("}")
    out += ["", "}  // namespace behaviour", "}  // namespace standin", ""]
    return "\n".join(out)


def _listed_statics(t, types, type_ref):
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
            c = types[c.base_key] if c.base_key else None
        return False
    return [(st.name, st.type.target) for st in t.members.statics if st.type.kind == "class" and derives(st.type.target)]


def _nullable_records(desc):
    """The nullable record pairs of the boundary: hash -> (argument element, result element)."""
    return {r.hash: (_st(r.argument), _st(r.result))
            for r in desc.lists.nullables}



def files(desc, generic_adders):
    """{path: text} of the stand-in adapters of the described types, and the registration of
    them and of the generic adapters (whose adder functions are `generic_adders`)."""
    by_module = {}
    for key in desc.registration:
        by_module.setdefault(key[0], []).append(desc.types[key])
    out = {}
    adders = []
    for module in sorted(by_module):
        types = by_module[module]
        registrations, rows = [], _Rows(desc.types)
        enums = [_enum_adapters(t, registrations) for t in types if t.kind == "enum"]
        classes = [_class_adapters(t, registrations, rows) for t in types if t.kind in ("class", "interface", "struct")]
        body = [emit_support.header({emit_support.source_of(t, desc.root) for t in types}),
                "#include <vector>", "", '#include "adapter_kinds.h"', '#include "behaviours.h"',
                '#include "generated_classes.h"', '#include "standin_abi.h"', "",
                "using namespace standin::rows;", "", "namespace {", ""]
        body += ['constexpr char %s[] = "%s";' % (naming.standin_tag(h), h) for h in sorted(rows.tags)]
        body += ["const char* const %s[] = {%s};" % (k, ", ".join('"%s"' % n for n in v))
                 for k, v in sorted(rows.keywords.items())]
        body += rows.statics + enums
        body.append("}  // namespace")
        body.append("")
        body += classes
        adder = naming.standin_adder(naming.namespace_source(module))
        adders.append(adder)
        body.append("void %s(std::vector<StandinEntry>& table)" % adder)
        body.append("{")
        body += ["    table.insert(table.end(), std::begin(%s), std::end(%s));" % (r, r) for r in registrations]
        body.append("}")
        out["standin/" + naming.namespace_source(module)] = "\n".join(body) + "\n"
    adders += generic_adders
    reg = [emit_support.header({"polyra/api/registration.api"}), "#include <vector>", "",
           '#include "standin_abi.h"', ""]
    reg += ["void %s(std::vector<StandinEntry>& table);" % a for a in adders]
    reg += ["", "// Every generated managed entry of the 3D module's wrapper types.",
            "void add_generated_entries(std::vector<StandinEntry>& table)", "{"]
    reg += ["    %s(table);" % a for a in adders]
    reg += ["}", ""]
    out["standin/generated_entries.cpp"] = "\n".join(reg)
    classes = [desc.types[k] for k in desc.registration if desc.types[k].kind in ("class", "interface", "struct")]
    decl = [emit_support.header({"polyra/api/registration.api"}).rstrip("\n"), "#pragma once", "",
            '#include "class_entries.h"', ""]
    decl += ["extern const standin::ClassInfo %s;" % _info(t) for t in classes]
    decl += ["", "// The nullable records of the boundary, as the managed side lays them out."]
    for record, (argument, result) in sorted(_nullable_records(desc).items()):
        for name, element in ((naming.nullable_argument_record(record), argument),
                              (naming.nullable_result_record(record), result)):
            decl.append("struct %s {\n    uint32_t has_value;\n    %s value;\n};" % (name, element))
    out["standin/generated_classes.h"] = "\n".join(decl) + "\n"
    out["standin/behaviours.h"] = _behaviours(classes)
    return out
