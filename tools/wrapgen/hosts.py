"""Host models: for each described type, its host class and the entries it binds, in order.

The native signature of an entry is kept as (result, [argument types]) in C++ spelling, so that the
native wrappers, the stand-in adapters and the listing all print the one signature.
"""

import cast_block
import naming

ENUM_VALUE = {"int32": "int32_t", "uint8": "uint8_t"}


class Entry:
    def __init__(self, name, result, args):
        self.name, self.result, self.args = name, result, tuple(args)

    def signature(self):
        return "%s(%s)" % (self.result, ", ".join(self.args))


class Host:
    def __init__(self, type_desc, kind, entries):
        self.type = type_desc
        ns = type_desc.namespace
        self.hash = type_desc.get("hash")
        self.name = naming.host_class_name(self.hash, type_desc.name)
        self.managed_type = naming.managed_wrapper_type(ns.managed, type_desc.name, self.hash)
        self.kind = kind
        self.entries = entries


def _enum_entries(value):
    # The table's enumeration form spells the enumeration's value type V.
    signatures = {op.stem: (op.forms["enum"][0], [value + a[1:] if a in ("V", "V*") else a
                                                  for a in op.forms["enum"][1]])
                  for op in cast_block.OPS if op.forms["enum"]}
    names = naming.binding_order("enum", "")
    return [Entry(n, *signatures[n[len("btp_"):]]) for n in names]


class ClassEntry(Entry):
    """An entry of a class host, with the member it serves."""

    def __init__(self, name, result, args, member=None, overload=None, role=None):
        Entry.__init__(self, name, result, args)
        self.member, self.overload, self.role = member, overload, role


# The native signatures of the type operations: reference classes take handles; interfaces and
# value types take the object as a variant and bind their objects through "GetTpExtraBind".
_CLASS_OPS = {op.stem: op.forms["handle"] for op in cast_block.OPS if op.forms["handle"]}
_VARIANT_OPS = {op.stem: op.forms["variant"] for op in cast_block.OPS if op.forms["variant"]}


def _class_entries(t, kind="class"):
    """The entries of a class, value type or interface host, in the order naming.binding_order
    gives their names."""
    m = t.members
    by_name = {}

    def add(entry):
        by_name[entry.name] = entry

    for o in m.ctors:
        add(ClassEntry(naming.ctor_entry(o.index, t.name), "void*", [p.type.native_arg() for p in o.params],
                       None, o, "ctor"))
    for method in m.methods:
        for o in method.overloads:
            args = ([] if o.static else ["void*"]) + [p.type.native_arg() for p in o.params]
            result = o.result.native_result() if o.result else "void"
            add(ClassEntry(naming.call_entry(o.index, method.name), result, args, method, o, "call"))
    for prop in m.properties:
        add(ClassEntry("get_" + prop.name, prop.type.native_result(), ["void*"], prop, None, "get"))
        if prop.settable:
            add(ClassEntry("set_" + prop.name, "void", ["void*", prop.type.native_arg()], prop, None, "set"))
    for st in m.statics:
        add(ClassEntry("getsa_" + st.name, st.type.native_result(), [], st, None, "static"))
    if m.indexer is not None:
        elem = m.indexer.type
        add(ClassEntry("btp_SqGetItem", "int32_t", ["void*", "int32_t", elem.native_result() + "*"], m.indexer,
                       None, "item_get"))
        if m.indexer.settable:
            add(ClassEntry("btp_SqSetItem", "int32_t", ["void*", "int32_t", elem.native_arg()], m.indexer, None,
                           "item_set"))
    ops = _CLASS_OPS if kind in ("class", "static_type_of_only") else _VARIANT_OPS
    for op, (result, args) in ops.items():
        add(ClassEntry("btp_" + op, result, args, None, None, "type_op"))
    order = naming.binding_order(
        kind, t.name, constructors=len(m.ctors), methods=[(x.name, len(x.overloads)) for x in m.methods],
        properties=[(p.name, p.settable) for p in m.properties], statics=[st.name for st in m.statics],
        indexer=None if m.indexer is None else ("get_set" if m.indexer.settable else "get"),
        cast_from=bool(t.get("cast_from")))
    return [by_name[name] for name in order]


def host_of(type_desc):
    if type_desc.kind == "enum":
        value = ENUM_VALUE[type_desc.get("width", "int32")]
        return Host(type_desc, "enum", _enum_entries(value))
    if type_desc.kind == "class":
        kind = "static_type_of_only" if type_desc.get("type_of_only") else "class"
        return Host(type_desc, kind, _class_entries(type_desc, kind))
    if type_desc.kind == "struct":
        return Host(type_desc, "value", _class_entries(type_desc, "value"))
    if type_desc.kind == "interface":
        kind = "implementable_interface" if type_desc.get("implementable") else "interface"
        return Host(type_desc, kind, _class_entries(type_desc, kind))
    raise ValueError("no host rule for kind %r" % type_desc.kind)


def entry_pending(entry):
    """Why the Python member of an entry is not generated yet (None when it is)."""
    if isinstance(entry, ClassEntry):
        if entry.overload is not None:
            own = entry.overload.pending()
            if own or entry.role != "call":
                return own
            # A method appears once all its overloads can: a sibling's reason holds this one back.
            for other in entry.member.overloads:
                if other.pending():
                    return "overload %d: %s" % (other.index, other.pending())
            return None
        if entry.member is not None and hasattr(entry.member, "type"):
            return entry.member.type.pending
    return None


def listing(desc):
    """One line per entry, in binding order, grouped per host in registration order."""
    lines = []
    for key in desc.registration:
        host = host_of(desc.types[key])
        lines.append("%s %s" % (host.name, host.managed_type))
        for index, entry in enumerate(host.entries):
            line = "  %2d %s %s" % (index, entry.name, entry.signature())
            why = entry_pending(entry)
            if why:
                line += "  (no Python member yet: %s)" % why
            lines.append(line)
    return "\n".join(lines) + "\n"


def reverse_functions(t):
    """(function name, Python member, operation, destination holder or None, argument result traits,
    (the member's type refs, line)) of every reverse call of an implementable interface, in member
    order."""
    if not t.get("implementable"):
        return []
    s = "%s_%s" % (t.get("hash"), t.name)
    found = []
    for prop in t.members.properties:
        if prop.type.pending:
            continue
        py = prop.python_name
        found.append(("rwpPy_pafn_%s_000_get_%s" % (s, py), py, "Get", prop.type.holder(), [],
                      ([prop.type], prop.line)))
        if prop.settable:
            found.append(("rwpPy_pafn_%s_000_set_%s" % (s, py), py, "Set", None, [prop.type.result_trait()],
                          ([prop.type], prop.line)))
    for method in t.members.methods:
        for o in method.overloads:
            if o.pending():
                continue
            found.append(("rwpPy_mtfn_%s_%03d_%s" % (s, o.index, method.python_name), method.python_name, "Call",
                          o.result.holder() if o.result else None, [p.type.result_trait() for p in o.params],
                          ([p.type for p in o.params], o.line)))
    return found
