"""Emission of the native wrapper sources: one file per namespace (its enumerations, classes,
value types and interfaces with their members), the declarations the sources share, the
registration list and the compile-time checks of the table of type kinds.

What an enumeration needs beyond its data is the glue that gives the shared pattern
(polyra/module/enum_pattern.*) the names the rest of the module links against. A class, value
type or interface is its info record, host, host state, converters, members, tables and type, as
data over the shared patterns: what differs between the three kinds is data (KINDS below), and
the description's flags become fields of the info record and template arguments, not branches.

Every member is an instantiation of one template of polyra/module/member_templates.h with the
type's traits (`Ty`), the entry's named slot and the kinds of its parameters and result
(typerefs / kinds.py); the functions the module exports under their fixed names forward to it in
one line. Nothing here writes a function body of its own. An interface adds the heap type's
specification over the pattern's slots, and the reverse calls through which the managed side
reaches a Python implementation, each put at its position of the runtime's reverse-call table.
"""

import emit_support
import generics
import hosts
import naming

# ---- Enumerations ----

def _full_module(module):
    return naming.python_module(module)


def enum_code(t):
    n, stem = t.name, t.stem
    host = t.host
    value = naming.enum_value_type(t.get("width"))
    info = naming.info_record(stem)
    out = []
    w = out.append
    w("// %s.%s" % (_full_module(t.namespace.module), n))
    scope = naming.section_scope(stem)
    w("namespace %s {" % scope)
    w('const char* const kManagedType = "%s";' % host.managed_type)
    w("}  // namespace %s" % scope)
    w("class %s : public PyShEnumHostFor<%s, %s, %s::kManagedType> {};" % (host.name, host.name, value, scope))
    w("PyObject* %s = nullptr;" % naming.type_object(stem))
    w("namespace %s {" % scope)
    w("const PyShEnumMember kMembers[] = {%s};" % ", ".join('{"%s", %dL}' % (m, v) for m, v in t.get("members")))
    w("bool %s() { return PyShEnumInvalid<%s>(); }" % (naming.invalidator(stem), host.name))
    w("PYSH_ENUM_BUILTINS(%s)" % stem)
    w("PyMethodDef %s[] = {PYSH_ENUM_BUILTIN_ROWS(%s)};" % (naming.enum_method_table(stem), stem))
    w("}  // namespace %s" % scope)
    w('const PyShEnumInfo {0} = {{"{1}", "{2}", {3}, {4}, {5}::kMembers, sizeof({5}::kMembers) / '
      "sizeof({5}::kMembers[0]), &{7}, {5}::{8}, PyShEnumHostRecord<{6}>, "
      "{5}::{9}}};".format(
          info, n, _full_module(t.namespace.module), "true" if t.get("flags") else "false",
          "true" if value == "uint8_t" else "false", scope, host.name, naming.type_object(stem),
          naming.enum_method_table(stem), naming.invalidator(stem)))
    w("PyObject* %s() { return PyShEnum_Build(%s); }" % (naming.installer(stem), info))
    conv = t.get("converters")
    if "in" in conv:
        w("int %s(PyObject* obj, %s* out) { return PyShEnum_FromPyAs(%s, obj, out); }"
          % (naming.converter_to_managed(stem), value, info))
    if "out" in conv:
        w("PyObject* %s(%s value) { return PyShEnum_ToPy(%s, value); }" % (naming.converter_to_python(stem), value, info))
    return "\n".join(out) + "\n"


def enum_declarations(t):
    """What other generated files and the registration list see of one enumeration."""
    stem = t.stem
    value = naming.enum_value_type(t.get("width"))
    lines = ["extern PyObject* %s;" % naming.type_object(stem), "PyObject* %s();" % naming.installer(stem),
             "extern const PyShEnumInfo %s;" % naming.info_record(stem)]
    if "in" in t.get("converters"):
        lines.append("int %s(PyObject* obj, %s* out);" % (naming.converter_to_managed(stem), value))
    if "out" in t.get("converters"):
        lines.append("PyObject* %s(%s value);" % (naming.converter_to_python(stem), value))
    return lines


# ---- Classes, value types and interfaces ----


class KindData:
    def __init__(self, kind, converter_in, converter_out, new, builtins):
        self.kind = kind                    # the record's PyShTypeKind
        self.converter_in = converter_in    # (argument type, pattern function)
        self.converter_out = converter_out  # (handle type, pattern function)
        self.new = new                      # the pattern function behind tp_new
        # The kind's named built-ins and their method rows (type_builtins.h), after the members.
        self.builtins = builtins


KINDS = {
    "class": KindData("Class", ("void**", "PyShClass_FromPy"), ("void*", "PyShClass_ToPy"), "PyShClass_New",
                      "PYSH_CLASS"),
    "struct": KindData("Value", ("VariantArg*", "PyShValue_FromPy"), ("void*", "PyShValue_ToPy"), "PyShValue_New",
                       "PYSH_VALUE"),
    "interface": KindData("Interface", ("VariantArg*", "PyShIface_FromPy"), ("VariantArg", "PyShIface_VariantToPy"),
                          None, "PYSH_INTERFACE"),
    # An interface Python cannot implement: a static type whose instances hold the handle, taken
    # as a variant that the managed side must find assignable, given back as a handle.
    "sealed_interface": KindData("SealedInterface", ("VariantArg*", "PyShIface_FromPy"), ("void*", "PyShClass_ToPy"),
                                 "PyShClass_New", "PYSH_SEALED"),
}


def kind_of(t):
    """The emission kind: interfaces Python implements are heap types, the others sealed."""
    if t.kind == "interface" and not t.get("implementable"):
        return "sealed_interface"
    return t.kind


def full_name(t):
    owner = t.get("owner")
    return naming.python_type_name(t.namespace.managed, t.name, owner.rpartition(".")[2] if owner else None)


def flags(t):
    """The info record's flags: what the cast block binds beyond the kind's operations."""
    names = [n for n, on in (("kTypeCastFrom", t.get("cast_from")), ("kTypeImplementable", t.get("implementable")),
                             ("kTypeOfOnly", t.get("type_of_only"))) if on]
    return " | ".join(names) if names else "0"


def nullable_record(t, desc):
    """The hash of the runtime's nullable record of a value type, if it has one."""
    found = desc.lists.nullable_of(t.name) if t.kind == "struct" else None
    return found.hash if found else None


def used_hosts(t):
    """The validity functions of the protocol and generic hosts the type's slots use, in order."""
    used = []
    if t.get("disposable"):
        used.append(naming.DISPOSABLE_QUERY)
    if t.iterable_tag is not None:
        used.append(naming.generic_function("bltp", t.iterable_tag.hash, "iterable", "is_not_valid"))
    return used


def type_code(t, desc, keywords):
    """The section of one type in its namespace's source."""
    data = KINDS[kind_of(t)]
    host = t.host
    s, info = t.stem, naming.info_record(t.stem)
    scope = naming.section_scope(s)
    out = []
    w = out.append
    interface = kind_of(t) == "interface"
    sealed = kind_of(t) == "sealed_interface"
    w("// %s" % full_name(t))
    w("#define PYSH_STEM %s" % s)
    w("namespace %s {" % scope)
    entry_slots(w, host)
    w("}  // namespace %s" % scope)
    w("class %s : public PyShClassHost<%s, %s::kManagedType, %s::kEntries> {};" % (host.name, host.name, scope, scope))
    # What other sources see of the type (generated_types.h) is defined here, outside the type's
    # namespace; the rest lives in it.
    if interface:
        w("PyObject* %s = nullptr;" % naming.type_object(s))
    base = desc.types[t.base_key] if t.base_key else None
    base_state = naming.host_state(base.stem) if base else "nullptr"
    # A sealed interface folds the disposable protocol's host before its base interface's.
    w("const PyHostState* %s() { return %s<%s>(); }"
      % (naming.host_state(s), "PyShInterfaceState" if sealed else "PyShAggregateState",
         ", ".join([host.name, base_state] + used_hosts(t))))
    objects = ("nullptr, &%s" if interface else "&%s, nullptr") % naming.type_object(s)
    w('const PyShTypeInfo %s = {"%s", "%s", PyShTypeKind::%s, %s, %s, PyShHostRecord<%s>, '
      "%s, %s::btp_TypeOf};"
      % (info, t.name, full_name(t), data.kind, flags(t), objects, host.name, naming.host_state(s), scope))
    if interface or sealed:
        w("bool %s() { return PyShState_Invalid(%s()); }" % (naming.invalidator(s), naming.host_state(s)))
    conv = t.get("converters")
    if "in" in conv:
        w("int %s(PyObject* obj, %s out) { return %s(%s, obj, out); }"
          % (naming.converter_to_managed(s), data.converter_in[0], data.converter_in[1], info))
    if "out" in conv:
        w("PyObject* %s(%s value) { return %s(%s, value); }"
          % (naming.converter_to_python(s), data.converter_out[0], data.converter_out[1], info))
    record = nullable_record(t, desc)
    if record:
        w("int %s(PyObject* obj, PyNullableGenArg* arg) "
          "{ return PyShNullable_ValueFromPy(%s, obj, arg); }" % (naming.nullable_converter_to_managed(record), info))
        w("PyObject* %s(const %s& value) "
          "{ return PyShNullable_ValueToPy(%s, value.has_value, value.value); }"
          % (naming.nullable_converter_to_python(record), naming.nullable_result_record(record), info))
    w("namespace %s {" % scope)
    w("typedef PyShTypeTraits<%s, PyShTypeKind::%s, %s> Ty;" % (info, data.kind, host.name))
    if data.new:
        w("PyObject* %s(PyTypeObject* type, PyObject*, PyObject*) { return %s(Ty::info, type); }"
          % (naming.type_slot(s, "tp_new"), data.new))
    members = Members(t, host, s, keywords, w, desc).emit_all()
    methods = []
    if t.get("disposable"):
        methods += ['{"__enter__", (PyCFunction)wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},',
                    '{"__exit__", (PyCFunction)wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},']
    methods += members.method_rows
    w("%s_BUILTINS(%s)" % (data.builtins, s))
    methods.append("%s_BUILTIN_ROWS(%s)," % (data.builtins, s))
    props = members.property_rows
    if interface:
        w("int %s(PyObject* self, PyObject* value, void*) "
          "{ return PyShIface_SetDict(Ty::info, self, value); }" % naming.set_dict(s))
        props = ['PyShProperty("__dict__", PyObject_GenericGetDict, %s),' % naming.set_dict(s)] + props
    tables(w, s, methods, props)
    w("}  // namespace %s" % scope)
    statics_installer(w, s, members.static_records)
    if interface:
        out.extend(type_spec(s, full_name(t)))
        out.extend(reverse_calls(t, s, desc))
        w("#undef PYSH_STEM")
        return "\n".join(out) + "\n"
    tp_init = ("%s::%s" % (scope, members.tp_init)) if members.tp_init else "nullptr"
    sequence = ("&%s::%s" % (scope, members.sequence)) if members.sequence else "nullptr"
    type_tables = "{0}::{1}, {0}::{2}, {0}::{3}".format(scope, naming.method_table(s), naming.property_table(s),
                                                       naming.type_slot(s, "tp_new"))
    if t.kind in ("class", "interface"):
        iterable = naming.generic_function("bltp", t.iterable_tag.hash, "iterable", "tp_iter") if t.iterable_tag else "nullptr"
        # A sealed interface's type is flat: the members of its base are listed in its tables.
        base_type = ("&" + naming.type_object(base.stem)) if base and not sealed else "nullptr"
        w('PyTypeObject %s = PyShClass_Type("%s", %s, %s, %s, %s, %s);'
          % (naming.type_object(s), full_name(t), base_type, type_tables, tp_init, sequence, iterable))
    else:
        w('PyTypeObject %s = PyShValue_Type("%s", %s, %s, %s);'
          % (naming.type_object(s), full_name(t), type_tables, tp_init, sequence))
    w("#undef PYSH_STEM")
    return "\n".join(out) + "\n"


def declarations(t, desc):
    """What other generated files and the registration list see of one type."""
    data = KINDS[kind_of(t)]
    s = t.stem
    interface = kind_of(t) == "interface"
    lines = ["extern %s %s;" % ("PyObject*" if interface else "PyTypeObject", naming.type_object(s)),
             "extern const PyShTypeInfo %s;" % naming.info_record(s),
             "const PyHostState* %s();" % naming.host_state(s)]
    if interface:
        lines.append("extern PyType_Spec %s;" % naming.type_spec(s))
    conv = t.get("converters")
    if "in" in conv:
        lines.append("int %s(PyObject* obj, %s out);" % (naming.converter_to_managed(s), data.converter_in[0]))
    if "out" in conv:
        lines.append("PyObject* %s(%s value);" % (naming.converter_to_python(s), data.converter_out[0]))
    record = nullable_record(t, desc)
    if record:
        lines.append("int %s(PyObject* obj, PyNullableGenArg* arg);" % naming.nullable_converter_to_managed(record))
        lines.append("PyObject* %s(const %s& value);"
                     % (naming.nullable_converter_to_python(record), naming.nullable_result_record(record)))
    if hosts.has_installer(t):
        lines.append("int %s(PyTypeObject* type);" % naming.installer(s))
    return lines + shared_declarations(t, desc)


# ---- Members ----

PROTOTYPES = {
    # The Python calling forms of the exported member functions.
    "method": "PyObject* {name}(PyObject* self, PyObject* args, PyObject* kwargs)",
    "method_noargs": "PyObject* {name}(PyObject* self, PyObject*)",
    "getter": "PyObject* {name}(PyObject* self, void*)",
    "setter": "int {name}(PyObject* self, PyObject* value, void*)",
    "static_getter": "PyObject* {name}(PyObject*, void*)",
}


def _kinds(params):
    return "".join(", " + p.type.holder() for p in params)


# Sealed interfaces share the members a base interface declares (hosts.interface_base): each such
# member is emitted once, beside the base's host, under a name with the base's stem.
def method_function(t, method, desc):
    """The function of a method in its type's section: a base interface's method that no derived
    interface overloads is the shared whole method (hgfn); the others are the type's own."""
    rows = len(method.overloads) + (1 if hosts.inherited_method(t, method, desc) else 0)
    if hosts.derived_interfaces(t, desc) and not hosts.overloaded_below(t, method, desc):
        prefix = "hgfn"
    else:
        prefix = "mgfn" if rows >= 2 else "mtfn"
    return naming.member_function(prefix, t.stem, method.python_name)


def routine_function(t, method):
    """The inherited-overload routine of a base interface's method (htgn)."""
    return naming.member_function("htgn", t.stem, method.python_name)


def property_function(t, prop, desc, setter=False):
    """A property's getter or setter: a base interface's are the shared ones (phfn)."""
    return naming.accessor_function(property_prefix(t, desc), t.stem, prop.python_name, setter)


def property_prefix(t, desc):
    """A base interface's accessors are the shared ones (phfn), the others the type's own (pafn)."""
    return "phfn" if hosts.derived_interfaces(t, desc) else "pafn"


def _method_row(method, fn, has_params):
    flags = ("METH_VARARGS | METH_KEYWORDS" if has_params else "METH_NOARGS") + \
        (" | METH_STATIC" if method.static else "")
    # A method with parameters takes keywords: its function is stored as a PyCFunction.
    stored = ("(PyCFunction)(void (*)(void))" + fn) if has_params else fn
    return '{"%s", %s, %s},' % (method.python_name, stored, flags)


def _property_row(t, prop, desc):
    setter = property_function(t, prop, desc, True) if prop.settable else "nullptr"
    return 'PyShProperty("%s", %s, %s),' % (prop.python_name, property_function(t, prop, desc), setter)


def shared_rows(t, desc):
    """The method and property rows a sealed interface lists for the members of its base
    interfaces (nearest base first): the shared whole methods it does not overload itself (a
    method of its own that waits on a type hides the base's until it appears), and every base
    property."""
    methods, props = [], []
    base = hosts.interface_base(t, desc)
    taken = set(m.name for m in t.members.methods)
    while base is not None:
        for m in _ordered(base.members.methods):
            if hosts.live(m) and m.name not in taken:
                taken.add(m.name)
                methods.append(_method_row(m, method_function(base, m, desc), any(o.params for o in m.overloads)))
        props += [_property_row(base, p, desc) for p in base.members.properties if not p.type.pending]
        base = hosts.interface_base(base, desc)
    return methods, props


def shared_declarations(t, desc):
    """What other sections see of the shared members a base interface emits."""
    if not hosts.derived_interfaces(t, desc):
        return []
    lines = []
    for m in t.members.methods:
        if not hosts.live(m):
            continue
        if hosts.overloaded_below(t, m, desc):
            lines.append("PyObject* %s(void* handle, PyObject* args, PyObject* kwargs, PyObject** error);"
                         % routine_function(t, m))
        else:
            has_params = any(o.params for o in m.overloads)
            lines.append(PROTOTYPES["method" if has_params else "method_noargs"].format(
                name=method_function(t, m, desc)) + ";")
    for p in t.members.properties:
        if p.type.pending:
            continue
        lines.append(PROTOTYPES["getter"].format(name=property_function(t, p, desc)) + ";")
        if p.settable:
            lines.append(PROTOTYPES["setter"].format(name=property_function(t, p, desc, True)) + ";")
    return lines


def _ordered(methods):
    """Methods with several overloads first, as they bind."""
    return [m for m in methods if len(m.overloads) >= 2] + [m for m in methods if len(m.overloads) < 2]


class Members:
    """The members of one type; `s` is the type's stem, `w` the writer of its section."""

    def __init__(self, t, host, stem, keywords, w, desc):
        self.t, self.host, self.s, self.kw, self.w, self.desc = t, host, stem, keywords, w, desc
        self.method_rows, self.property_rows, self.static_records = [], [], []
        self.shared_property_rows = []
        self.tp_init = self.sequence = None

    def entries(self, role, member=None):
        return [e for e in self.host.entries if e.role == role and (member is None or e.member is member)]

    def emit_all(self):
        self.ctors()
        self.methods()
        self.properties()
        self.statics()
        self.indexer()
        return self

    def ctors(self):
        ctors = self.t.members.ctors
        live = [(e, o) for e, o in zip(self.entries("ctor"), ctors) if not o.pending()]
        if not live:
            return
        w = self.w
        w("const PyShOverload kCtors[] = {")
        for e, o in live:
            w("    PyShConstructor<Ty, %s%s>::row(%s)," % (e.name, _kinds(o.params), self.kw.name(o.params)))
        w("};")
        self.tp_init = naming.type_slot(self.s, "tp_init")
        w("int %s(PyObject* self, PyObject* args, PyObject* kwargs) { return PyShInit(kCtors, self, args, kwargs); }"
          % self.tp_init)

    def methods(self):
        w, t, desc = self.w, self.t, self.desc
        for method in _ordered(t.members.methods):
            entries = self.entries("call", method)
            if not hosts.live(method):
                continue  # the member appears once every overload's types exist
            inherited = hosts.inherited_method(t, method, desc)
            table = naming.overload_table(method.name)
            template = "PyShStaticMethod" if method.static else "PyShMethod"
            w("const PyShOverload %s[] = {" % table)
            for e, o in zip(entries, method.overloads):
                result = o.result.result_trait() if o.result else "PyShResVoid"
                w("    %s<Ty, %s, %s%s>::row(%s, \"%s\")," % (template, e.name, result, _kinds(o.params),
                                                          self.kw.name(o.params), method.python_name))
            params = [o.params for o in method.overloads]
            if inherited:
                # The base's overload, tried last through its routine.
                base, base_method = inherited
                o = base_method.overloads[0]
                params.append(o.params)
                w("    PyShInheritedRow<%s%s>::row(%s, \"%s\")," % (
                    routine_function(base, base_method), _kinds(o.params), self.kw.name(o.params),
                    method.python_name))
            w("};")
            has_params = any(params)
            fn = method_function(t, method, desc)
            args = "args, kwargs" if has_params else "nullptr, nullptr"
            if method.static:
                call = "PyShCallStatic(Ty::info, %s, %s)" % (table, args)
            else:
                call = "PyShCallMember<Ty>(%s, self, %s)" % (table, args)
            w("%s { return %s; }" % (PROTOTYPES["method" if has_params else "method_noargs"].format(name=fn), call))
            self.method_rows.append(_method_row(method, fn, has_params))
            if hosts.derived_interfaces(t, desc) and hosts.overloaded_below(t, method, desc):
                self.routine(method)
        methods, props = shared_rows(t, desc)
        self.method_rows += methods
        self.shared_property_rows = props

    def routine(self, method):
        """The inherited-overload routine of a base interface's method that a derived one overloads
        (of a single overload: the loader has checked it)."""
        (e,), o = self.entries("call", method), method.overloads[0]
        result = o.result.result_trait() if o.result else "PyShResVoid"
        self.w('PyObject* %s(void* handle, PyObject* args, PyObject* kwargs, PyObject** error) '
               '{ return PyShInherited<PyShMethod<Ty, %s, %s%s>>(%s, "%s", handle, args, kwargs, error); }'
               % (routine_function(self.t, method), e.name, result, _kinds(o.params), self.kw.name(o.params),
                  method.python_name))

    def properties(self):
        """Each property is a getter line, a setter line where it is settable, and its table row,
        over the rows of member_rows.h (which make the exported names from the section's stem)."""
        w = self.w
        prefix = property_prefix(self.t, self.desc)
        for prop in self.t.members.properties:
            if prop.type.pending:
                continue
            py = prop.python_name
            w("PYSH_GETTER(%s, %s, %s, %s)" % (prefix, py, prop.name, prop.type.result_trait()))
            if prop.settable:
                w("PYSH_SETTER(%s, %s, %s, %s)" % (prefix, py, prop.name, prop.type.holder()))
            self.property_rows.append("PYSH_PROPERTY_%s(%s, %s)," % ("SET" if prop.settable else "GET", prefix, py))
        # The base interfaces' properties follow the type's own.
        self.property_rows += self.shared_property_rows

    def statics(self):
        w, s = self.w, self.s
        for st in self.t.members.statics:
            if st.type.pending:
                continue
            getter = naming.accessor_function("spvg", s, st.python_name)
            w("%s { return PyShStaticGet<Ty, %s, %s>(); }" % (
                PROTOTYPES["static_getter"].format(name=getter), naming.static_entry(st.name), st.type.result_trait()))
            record = naming.static_record(s, st.python_name)
            w('PyGetSetDef %s = PyShProperty("%s", %s, nullptr);' % (record, st.python_name, getter))
            self.static_records.append(record)

    def indexer(self):
        """The item slots of a type with an indexer."""
        ix = self.t.members.indexer
        if ix is None or ix.type.pending:
            return
        w, s = self.w, self.s
        getter = naming.builtin_slot(s, "sq_item")
        w("PyObject* %s(PyObject* self, Py_ssize_t index) "
          "{ return PyShItemGet<Ty, %s, %s>(self, index); }"
          % (getter, naming.type_op_entry("SqGetItem"), ix.type.result_trait()))
        setter = "nullptr"
        if ix.settable:
            setter = naming.builtin_slot(s, "sq_ass_item")
            w("int %s(PyObject* self, Py_ssize_t index, PyObject* value) "
              "{ return PyShItemSet<Ty, %s, %s>(self, index, value); }"
              % (setter, naming.type_op_entry("SqSetItem"), ix.type.holder()))
        self.sequence = naming.sequence_methods(s)
        w("PySequenceMethods %s = {nullptr, nullptr, nullptr, %s, nullptr, %s};" % (self.sequence, getter, setter))


def entry_slots(w, host):
    """The host's named slots in binding order, each named once: the slot constants and the
    entry names both come from the one list (member_rows.h)."""
    w("PYSH_ENTRY_SLOTS(")
    for e in host.entries:
        w("    %s," % e.name)
    w(")")
    w('const char* const kManagedType = "%s";' % host.managed_type)


def tables(w, s, methods, props):
    """The method and property tables of a wrapper type."""
    w("PyMethodDef %s[] = {" % naming.method_table(s))
    for line in methods:
        w("    " + line)
    w("    {},")
    w("};")
    w("PyGetSetDef %s[] = {" % naming.property_table(s))
    for line in props:
        w("    " + line)
    w("    {},")
    w("};")


def statics_installer(w, s, records):
    """The installer of a type's class constants, in their order (none when it has none)."""
    if records:
        table = naming.statics_table(s)
        w("PyGetSetDef* const %s[] = {%s};" % (table, ", ".join("&%s::%s" % (naming.section_scope(s), r) for r in records)))
        w("int %s(PyTypeObject* type) { return PyShInstallStatics(type, %s); }" % (naming.installer(s), table))


# ---- Interfaces ----

def type_spec(s, full_name):
    """The heap type's specification: the pattern's slots over the type's tables."""
    return ['PyType_Spec {0} = {{"{1}", static_cast<int>(sizeof(PyDerivlTpObject)), 0, PY_SH_INTERFACE_FLAGS, '
            "PyShIfaceSlots<{2}, {3}::{4}, {3}::{5}>::slots}};".format(
                naming.type_spec(s), full_name, naming.info_record(s), naming.section_scope(s),
                naming.method_table(s), naming.property_table(s))]


def reverse_calls(t, s, desc):
    out = []
    positions = desc.lists.reverse_positions()
    for name, member, op, dest, args, _ in hosts.reverse_functions(t):
        interned = naming.reverse_member_name(desc.lists.reverse_name(name))
        params = ["PyObject* obj"] + ["%s::Native p%d" % (a, i) for i, a in enumerate(args)]
        if dest:
            params.append("%s::Value* destination" % dest)
        params.append("PyObject** slots")
        call = "PyShReverse<PyShReverseOp::%s, %s>::call(&%s, \"%s\", obj, slots, %s)" % (
            op, ", ".join([dest or "void"] + args), interned, member,
            ", ".join(["destination" if dest else "nullptr"] + ["p%d" % i for i in range(len(args))]))
        # The module interns the name at its initialisation; the call makes it should that have failed.
        out.append('extern "C" PyObject* %s;' % interned)
        out.append("int %s(%s) { return %s; }" % (name, ", ".join(params), call))
        out.append("const bool %s = (m_all_regltp_pytocsfx[%d] = reinterpret_cast<void*>(%s), true);"
                   % (naming.reverse_placement(name), positions[name], name))
    return out


# ---- The files ----

def kind_checks(desc, all_sources):
    """Compile-time checks of the table of type kinds against its C++ twin: every holder and
    result trait a described member uses has the native type the generator puts into its entry's
    signature (which the listing prints and the stand-in adapters take)."""
    pairs = set()
    for key in desc.registration:
        t = desc.types[key]
        m = t.members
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
    lines = [emit_support.header(all_sources).rstrip("\n"), '#include "generated_types.h"', "", "#include <type_traits>", ""]
    for kind, native in sorted(pairs):
        lines.append("static_assert(std::is_same<%s::Native, %s>::value, \"%s\");" % (kind, native, kind))
    return "\n".join(lines) + "\n"


def files(desc):
    api_root = desc.root
    by_module = {}
    for key in desc.registration:
        by_module.setdefault(key[0], []).append(desc.types[key])
    out = {}
    decls = []
    for module in sorted(by_module):
        types = by_module[module]
        sources = {emit_support.source_of(t, api_root) for t in types}
        keywords = emit_support.KeywordPool()
        sections = []
        for t in types:
            if t.kind == "enum":
                sections.append(enum_code(t))
                decls.extend(enum_declarations(t))
            else:
                sections.append(type_code(t, desc, keywords))
                decls.extend(declarations(t, desc))
        body = [emit_support.header(sources), '#include "generated_types.h"', "", 'extern "C" {', ""]
        body += keywords.lines() + [""] + sections
        body.append('}  // extern "C"')
        out[naming.namespace_source(module)] = "\n".join(body) + "\n"
    all_sources = {emit_support.source_of(t, api_root) for t in desc.types.values()}
    out["kind_checks.cpp"] = kind_checks(desc, all_sources)
    # The exported names the shared C++ rows paste (member_rows.h, type_builtins.h), by the naming
    # engine's rules.
    out["generated_names.h"] = "\n".join([emit_support.header({"tools/wrapgen/naming.py"}).rstrip("\n"), "#pragma once",
                                          ""] + naming.member_name_macros() + [""])
    out["generated_types.h"] = "\n".join([
        emit_support.header(all_sources).rstrip("\n"),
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
    reg = [emit_support.header(all_sources | {"polyra/api/registration.api"}).rstrip("\n"),
           '#include "generated_types.h"', '#include "generic/generic_wrappers.h"', '#include "submodules.h"',
           '#include "type_list.h"', "", "namespace {", "", "const PyShTypeRegistration kList[] = {"]
    generic_types = generics.wrapper_types(desc)
    for module, name in desc.registration_all:
        index = naming.MODULE_INDEX[module]
        if module == generics.WRAPPER_MODULE and name in generic_types:
            w = generic_types[name]
            reg.append("    {PyShRegKind::Generic, %s, &%s, nullptr, %s, nullptr, nullptr, nullptr, nullptr},"
                       % (index, w.type_object, w.installer))
            continue
        if (module, name) not in desc.types:
            continue
        t = desc.types[(module, name)]
        type_object = naming.type_object(t.stem)
        if kind_of(t) == "interface":
            reg.append("    {PyShRegKind::Interface, %s, nullptr, nullptr, nullptr, nullptr, nullptr, &%s, "
                       "&%s}," % (index, naming.type_spec(t.stem), type_object))
        if t.kind == "class" or kind_of(t) == "sealed_interface":
            installer = naming.installer(t.stem) if hosts.has_installer(t) else "nullptr"
            if t.owner_key:
                owner = desc.types[t.owner_key]
                reg.append("    {PyShRegKind::Nested, %s, &%s, &%s, nullptr, nullptr, nullptr, "
                           "nullptr, nullptr}," % (index, type_object, naming.type_object(owner.stem)))
            else:
                reg.append("    {PyShRegKind::ReferenceClass, %s, &%s, nullptr, %s, nullptr, nullptr, "
                           "nullptr, nullptr}," % (index, type_object, installer))
        if t.kind == "struct":
            installer = naming.installer(t.stem) if hosts.has_installer(t) else "nullptr"
            reg.append("    {PyShRegKind::ValueType, %s, &%s, nullptr, %s, nullptr, nullptr, "
                       "nullptr, nullptr}," % (index, type_object, installer))
        if t.kind == "enum":
            reg.append("    {PyShRegKind::Enumeration, %s, nullptr, nullptr, nullptr, %s, \"%s.%s\", "
                       "nullptr, &%s}," % (index, naming.installer(t.stem), _full_module(module), name, type_object))
    reg += ["};", "", "}  // namespace", "",
            "const PyShTypeRegistration* const kPolyraTypeRegistrations = kList;",
            "const size_t kPolyraTypeRegistrationCount = sizeof(kList) / sizeof(kList[0]);", ""]
    out["registration.cpp"] = "\n".join(reg)
    return out
