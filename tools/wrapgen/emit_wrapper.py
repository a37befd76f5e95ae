"""Emission of a class, value type or interface: its info record, host, host state, converters,
members, tables and type, as data over the shared patterns.

What differs between the three kinds is data (KINDS below): the record's kind, the converters'
forms, the instance slots and the built-ins that stand beside the cast block. The description's
flags become fields of the info record and template arguments, not branches.
"""

import emit_interface
import emit_members
import hosts
import naming
import typerefs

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


def stem(t):
    return "%s_%s" % (t.get("hash"), t.name)


def full_name(t):
    owner = t.get("owner")
    return naming.python_type_name(t.namespace.managed, t.name, owner.rpartition(".")[2] if owner else None)


def flags(t):
    """The info record's flags: what the cast block binds beyond the kind's operations."""
    names = [n for n, on in (("kTypeCastFrom", t.get("cast_from")), ("kTypeImplementable", t.get("implementable")),
                             ("kTypeOfOnly", t.get("type_of_only"))) if on]
    return " | ".join(names) if names else "0"


def nullable_record(t):
    """The hash of the runtime's nullable record of a value type, if it has one."""
    found = typerefs.nullable_records().get(t.name) if t.kind == "struct" else None
    return found[0] if found else None


def used_hosts(t):
    """The validity functions of the protocol and generic hosts the type's slots use, in order."""
    used = []
    if t.get("disposable"):
        used.append("wrpPye_bltp_idisposable_is_not_valid")
    if t.iterable_tag is not None:
        used.append("wrpPygn_bltp_%s_iterable_is_not_valid" % t.iterable_tag.hash)
    return used


def type_code(t, desc, keywords):
    """The section of one type in its namespace's source."""
    data = KINDS[kind_of(t)]
    host = hosts.host_of(t)
    s, info = stem(t), "wrpPy_info_" + stem(t)
    out = []
    w = out.append
    interface = kind_of(t) == "interface"
    sealed = kind_of(t) == "sealed_interface"
    w("// %s" % full_name(t))
    w("#define PYSH_STEM %s" % s)
    w("namespace t_%s {" % s)
    emit_members.entry_slots(w, host)
    w("}  // namespace t_%s" % s)
    w("class %s : public PyShClassHost<%s, t_%s::kManagedType, t_%s::kEntries> {};" % (host.name, host.name, s, s))
    # What other sources see of the type (generated_types.h) is defined here, outside the type's
    # namespace; the rest lives in it.
    if interface:
        w("PyObject* wrpPy_tyds_%s = nullptr;" % s)
    base = desc.types[t.base_key] if getattr(t, "base_key", None) else None
    base_state = ("wrpPy_uafn_%s_get_aggregate_host_state" % stem(base)) if base else "nullptr"
    # A sealed interface folds the disposable protocol's host before its base interface's.
    w("const PyHostState* wrpPy_uafn_%s_get_aggregate_host_state() { return %s<%s>(); }"
      % (s, "PyShInterfaceState" if sealed else "PyShAggregateState", ", ".join([host.name, base_state] + used_hosts(t))))
    objects = ("nullptr, &wrpPy_tyds_%s" if interface else "&wrpPy_tyds_%s, nullptr") % s
    w('const PyShTypeInfo %s = {"%s", "%s", PyShTypeKind::%s, %s, %s, PyShHostRecord<%s>, '
      "wrpPy_uafn_%s_get_aggregate_host_state, t_%s::btp_TypeOf};"
      % (info, t.name, full_name(t), data.kind, flags(t), objects, host.name, s, s))
    if interface or sealed:
        w("bool wrpPy_uafn_%s_invalidate() { return PyShState_Invalid(wrpPy_uafn_%s_get_aggregate_host_state()); }"
          % (s, s))
    conv = t.get("converters")
    if "in" in conv:
        w("int wrpPy_conv_py_to_clr_%s(PyObject* obj, %s out) { return %s(%s, obj, out); }"
          % (s, data.converter_in[0], data.converter_in[1], info))
    if "out" in conv:
        w("PyObject* wrpPy_conv_clr_to_py_%s(%s value) { return %s(%s, value); }"
          % (s, data.converter_out[0], data.converter_out[1], info))
    record = nullable_record(t)
    if record:
        w("int wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_%s(PyObject* obj, PyNullableGenArg* arg) "
          "{ return PyShNullable_ValueFromPy(%s, obj, arg); }" % (record, info))
        w("PyObject* wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_%s(const NullBlittCsToPyArg_%s& value) "
          "{ return PyShNullable_ValueToPy(%s, value.has_value, value.value); }" % (record, record, info))
    w("namespace t_%s {" % s)
    w("typedef PyShTypeTraits<%s, PyShTypeKind::%s, %s> Ty;" % (info, data.kind, host.name))
    if data.new:
        w("PyObject* wrpPy_tpsb_%s_tp_new(PyTypeObject* type, PyObject*, PyObject*) { return %s(Ty::info, type); }"
          % (s, data.new))
    members = emit_members.Members(t, host, s, keywords, w, desc).emit_all()
    methods = []
    if t.get("disposable"):
        methods += ['{"__enter__", (PyCFunction)wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},',
                    '{"__exit__", (PyCFunction)wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},']
    methods += members.method_rows
    w("%s_BUILTINS(%s)" % (data.builtins, s))
    methods.append("%s_BUILTIN_ROWS(%s)," % (data.builtins, s))
    props = members.property_rows
    if interface:
        w("int wrpPy_uafn_%s_GenericSetDict(PyObject* self, PyObject* value, void*) "
          "{ return PyShIface_SetDict(Ty::info, self, value); }" % s)
        props = ['PyShProperty("__dict__", PyObject_GenericGetDict, wrpPy_uafn_%s_GenericSetDict),' % s] + props
    emit_members.tables(w, s, methods, props)
    w("}  // namespace t_%s" % s)
    emit_members.statics_installer(w, s, members.static_records)
    if interface:
        out.extend(emit_interface.type_spec(s, full_name(t)))
        out.extend(emit_interface.reverse_calls(t, s))
        w("#undef PYSH_STEM")
        return "\n".join(out) + "\n"
    tp_init = ("t_%s::%s" % (s, members.tp_init)) if members.tp_init else "nullptr"
    sequence = ("&t_%s::%s" % (s, members.sequence)) if members.sequence else "nullptr"
    tables = "t_{0}::wrpPy_tymd_{0}, t_{0}::wrpPy_typd_{0}, t_{0}::wrpPy_tpsb_{0}_tp_new".format(s)
    if t.kind in ("class", "interface"):
        iterable = ("wrpPygn_bltp_%s_iterable_tp_iter" % t.iterable_tag.hash) if t.iterable_tag else "nullptr"
        # A sealed interface's type is flat: the members of its base are listed in its tables.
        base_type = ("&wrpPy_tyds_" + stem(base)) if base and not sealed else "nullptr"
        w('PyTypeObject wrpPy_tyds_%s = PyShClass_Type("%s", %s, %s, %s, %s, %s);'
          % (s, full_name(t), base_type, tables, tp_init, sequence, iterable))
    else:
        w('PyTypeObject wrpPy_tyds_%s = PyShValue_Type("%s", %s, %s, %s);' % (s, full_name(t), tables, tp_init, sequence))
    w("#undef PYSH_STEM")
    return "\n".join(out) + "\n"


def declarations(t, desc):
    """What other generated files and the registration list see of one type."""
    data = KINDS[kind_of(t)]
    s = stem(t)
    interface = kind_of(t) == "interface"
    lines = ["extern %s wrpPy_tyds_%s;" % ("PyObject*" if interface else "PyTypeObject", s),
             "extern const PyShTypeInfo wrpPy_info_%s;" % s,
             "const PyHostState* wrpPy_uafn_%s_get_aggregate_host_state();" % s]
    if interface:
        lines.append("extern PyType_Spec wrpPy_spec_%s;" % s)
    conv = t.get("converters")
    if "in" in conv:
        lines.append("int wrpPy_conv_py_to_clr_%s(PyObject* obj, %s out);" % (s, data.converter_in[0]))
    if "out" in conv:
        lines.append("PyObject* wrpPy_conv_clr_to_py_%s(%s value);" % (s, data.converter_out[0]))
    record = nullable_record(t)
    if record:
        lines.append("int wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_%s(PyObject* obj, PyNullableGenArg* arg);" % record)
        lines.append("PyObject* wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_%s(const NullBlittCsToPyArg_%s& value);"
                     % (record, record))
    if emit_members.has_installer(t):
        lines.append("int wrpPy_eypi_%s(PyTypeObject* type);" % s)
    return lines + emit_members.shared_declarations(t, desc)
