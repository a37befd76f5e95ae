"""Host models: for each described type, its host class and the entries it binds, in order.

The native signature of an entry is kept as (result, [argument types]) in C++ spelling, so that the
native wrappers, the stand-in adapters and the listing all print the one signature.
"""

import cast_block
import naming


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
    signatures = {op.entry: (op.forms["enum"][0], [value + a[1:] if a in ("V", "V*") else a
                                                   for a in op.forms["enum"][1]])
                  for op in cast_block.OPS if op.forms["enum"]}
    return [Entry(n, *signatures[n]) for n in naming.binding_order("enum", "")]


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
        add(ClassEntry(naming.getter_entry(prop.name), prop.type.native_result(), ["void*"], prop, None, "get"))
        if prop.settable:
            add(ClassEntry(naming.setter_entry(prop.name), "void", ["void*", prop.type.native_arg()], prop, None, "set"))
    for st in m.statics:
        add(ClassEntry(naming.static_entry(st.name), st.type.native_result(), [], st, None, "static"))
    if m.indexer is not None:
        elem = m.indexer.type
        add(ClassEntry(naming.type_op_entry("SqGetItem"), "int32_t", ["void*", "int32_t", elem.native_result() + "*"], m.indexer,
                       None, "item_get"))
        if m.indexer.settable:
            add(ClassEntry(naming.type_op_entry("SqSetItem"), "int32_t", ["void*", "int32_t", elem.native_arg()], m.indexer, None,
                           "item_set"))
    ops = _CLASS_OPS if kind in ("class", "static_type_of_only") else _VARIANT_OPS
    for op, (result, args) in ops.items():
        add(ClassEntry(naming.type_op_entry(op), result, args, None, None, "type_op"))
    order = naming.binding_order(
        kind, t.name, constructors=len(m.ctors), methods=[(x.name, len(x.overloads)) for x in m.methods],
        properties=[(p.name, p.settable) for p in m.properties], statics=[st.name for st in m.statics],
        indexer=None if m.indexer is None else ("get_set" if m.indexer.settable else "get"),
        cast_from=bool(t.get("cast_from")))
    return [by_name[name] for name in order]


def host_of(type_desc):
    if type_desc.kind == "enum":
        value = naming.enum_value_type(type_desc.get("width"))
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
        if entry.member is not None:
            return entry.member.type.pending
    return None


def reverse_functions(t):
    """(function name, Python member, operation, destination holder or None, argument result traits,
    (the member's type refs, line)) of every reverse call of an implementable interface, in member
    order."""
    if not t.get("implementable"):
        return []
    s = t.stem
    found = []
    for prop in t.members.properties:
        if prop.type.pending:
            continue
        py = prop.python_name
        found.append((naming.reverse_function(s, "get", 0, py), py, "Get", prop.type.holder(), [],
                      ([prop.type], prop.line)))
        if prop.settable:
            found.append((naming.reverse_function(s, "set", 0, py), py, "Set", None, [prop.type.result_trait()],
                          ([prop.type], prop.line)))
    for method in t.members.methods:
        for o in method.overloads:
            if o.pending():
                continue
            found.append((naming.reverse_function(s, "method", o.index, method.python_name), method.python_name, "Call",
                          o.result.holder() if o.result else None, [p.type.result_trait() for p in o.params],
                          ([p.type for p in o.params], o.line)))
    return found


# Sealed interfaces share the members a base interface declares: the Python types are flat, so
# each such member is emitted once, beside the base's host, and stands in the tables of the base
# and of every interface derived from it.
def interface_base(t, desc):
    """The base interface of a sealed interface, or None."""
    if t.kind != "interface" or not t.base_key:
        return None
    return desc.types[t.base_key]


def derived_interfaces(t, desc):
    """The interfaces that name `t` as their base."""
    if t.kind != "interface":
        return []
    key = (t.namespace.module, t.name)
    return [d for k, d in sorted(desc.types.items()) if d.kind == "interface" and d.base_key == key]


def live(method):
    """Whether a method appears in Python: once every overload's types exist."""
    return not any(o.pending() for o in method.overloads)


def overloaded_below(t, method, desc):
    """Whether an interface derived from `t` declares a method of the same name."""
    return any(any(m.name == method.name for m in d.members.methods) for d in derived_interfaces(t, desc))


def inherited_method(t, method, desc):
    """(base interface, its method) that a derived interface's method of the same name tries
    after its own overloads, or None (the loader has checked that the base's has one overload)."""
    base = interface_base(t, desc)
    while base is not None:
        for m in base.members.methods:
            if m.name == method.name and live(m):
                return base, m
        base = interface_base(base, desc)
    return None


def has_installer(t):
    """Whether a type installs class constants on its Python type."""
    return any(not st.type.pending for st in t.members.statics)
