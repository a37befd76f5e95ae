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

# The cast built-ins every wrapper type carries after its own methods: (Python name, function
# suffix, flags, the body's call).
CAST_BUILTINS = (
    ("_type_of", "type_of", "METH_NOARGS | METH_STATIC", "PyShCast_TypeOf({info})"),
    ("_cast_to", "cast_to", "METH_O | METH_STATIC", "PyShCast_CastTo({info}, arg)"),
    ("_cast_from", "cast_from", "METH_O", "PyShCast_CastFrom({info}, self, arg)"),
    ("_reinterpret_obj", "reinterpret_obj", "METH_O | METH_STATIC", "PyShCast_ReinterpretObj({info}, arg)"),
    ("_cast_as", "cast_as", "METH_O | METH_STATIC", "PyShCast_CastAs({info}, arg)"),
    ("_is_assignable", "is_assignable", "METH_O | METH_STATIC", "PyShCast_IsAssignable({info}, arg)"),
)


class KindData:
    def __init__(self, kind, converter_in, converter_out, tail, new):
        self.kind = kind                    # the record's PyShTypeKind
        self.converter_in = converter_in    # (argument type, pattern function)
        self.converter_out = converter_out  # (handle type, pattern function)
        # The built-ins after the cast block: (Python name, shared function or None, function
        # suffix, flags, body) - a shared function stands in the table itself.
        self.tail = tail
        self.new = new                      # the pattern function behind tp_new


_ASSERT_TP = ("_vlmsc2p_asserttp", "wrapPySealTp_vlmsc2p_asserttp", None, "METH_NOARGS | METH_CLASS", None)
_EXTRA_BIND = ("_vlmsc2p_gettpextrabind", None, "vlmsc2p_gettpextrabind", "METH_NOARGS | METH_STATIC",
               "PyShCast_GetTpExtraBind({info})")

KINDS = {
    "class": KindData("Class", ("void**", "PyShClass_FromPy"), ("void*", "PyShClass_ToPy"),
                      (("get_type", "wrapClrObject_get_type", None, "METH_NOARGS", None), _ASSERT_TP),
                      "PyShClass_New"),
    "struct": KindData("Value", ("VariantArg*", "PyShValue_FromPy"), ("void*", "PyShValue_ToPy"),
                       (("get_type", "wrapClrStruct_get_type", None, "METH_NOARGS", None), _ASSERT_TP, _EXTRA_BIND,
                        ("_vlmsc2p_gettpextratie", None, "vlmsc2p_gettpextratie", "METH_NOARGS | METH_STATIC",
                         "PyShCast_GetTpExtraTie({info})")),
                       "PyShValue_New"),
    "interface": KindData("Interface", ("VariantArg*", "PyShIface_FromPy"), ("VariantArg", "PyShIface_VariantToPy"),
                          (("get_type", None, "get_type", "METH_NOARGS", "PyShIface_GetType({info}, self)"),
                           ("_vlmsc2p_asserttp", None, "vlmsc2p_asserttp", "METH_NOARGS | METH_CLASS",
                            "PyShIface_AssertTp({info}, self)"), _EXTRA_BIND),
                          None),
}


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
    data = KINDS[t.kind]
    host = hosts.host_of(t)
    s, info = stem(t), "wrpPy_info_" + stem(t)
    out = []
    w = out.append
    interface = t.kind == "interface"
    w("// %s" % full_name(t))
    w("namespace t_%s {" % s)
    emit_members.entry_slots(w, host)
    w("}  // namespace t_%s" % s)
    w("class %s : public PyShClassHost<%s, t_%s::kManagedType, t_%s::kEntries> {};" % (host.name, host.name, s, s))
    if interface:
        w("PyObject* wrpPy_tyds_%s = nullptr;" % s)
    base = desc.types[t.base_key] if getattr(t, "base_key", None) else None
    base_state = ("wrpPy_uafn_%s_get_aggregate_host_state" % stem(base)) if base else "nullptr"
    w("const PyHostState* wrpPy_uafn_%s_get_aggregate_host_state() { return PyShAggregateState<%s>(); }"
      % (s, ", ".join([host.name, base_state] + used_hosts(t))))
    type_ops = "t_%s::btp_TypeOf" % s
    objects = ("nullptr, &wrpPy_tyds_%s" if interface else "&wrpPy_tyds_%s, nullptr") % s
    w('const PyShTypeInfo %s = {"%s", "%s", PyShTypeKind::%s, %s, %s, PyShHostRecord<%s>, '
      "wrpPy_uafn_%s_get_aggregate_host_state, %s};"
      % (info, t.name, full_name(t), data.kind, flags(t), objects, host.name, s, type_ops))
    if interface:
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
    w("typedef PyShTypeTraits<%s, PyShTypeKind::%s> Ty;" % (info, data.kind))
    if data.new:
        w("PyObject* wrpPy_tpsb_%s_tp_new(PyTypeObject* type, PyObject*, PyObject*) { return %s(%s, type); }"
          % (s, data.new, info))
    members = emit_members.Members(t, host, s, keywords, w).emit_all()
    methods = []
    if t.get("disposable"):
        methods += ['{"__enter__", (PyCFunction)wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},',
                    '{"__exit__", (PyCFunction)wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},']
    methods += members.method_rows
    builtins = [(name, None, suffix, fl, body) for name, suffix, fl, body in CAST_BUILTINS] + list(data.tail)
    for name, shared, suffix, fl, body in builtins:
        if shared is None:
            fn = "wrpPy_blts_%s_000_%s" % (s, suffix)
            w("PyObject* %s(PyObject* self, PyObject* arg) { return %s; }" % (fn, body.format(info=info)))
        methods.append('{"%s", (PyCFunction)%s, %s, nullptr},' % (name, shared or fn, fl))
    props = members.property_rows
    if interface:
        w("int wrpPy_uafn_%s_GenericSetDict(PyObject* self, PyObject* value, void*) "
          "{ return PyShIface_SetDict(%s, self, value); }" % (s, info))
        props = ['{const_cast<char*>("__dict__"), PyObject_GenericGetDict, wrpPy_uafn_%s_GenericSetDict, nullptr, '
                 "nullptr}," % s] + props
    emit_members.tables(w, s, methods, props)
    emit_members.statics_installer(w, s, members.static_records)
    w("}  // namespace t_%s" % s)
    if interface:
        out.extend(emit_interface.type_spec(s, info, full_name(t)))
        out.extend(emit_interface.reverse_calls(t, s))
        return "\n".join(out) + "\n"
    tp_new = "t_%s::wrpPy_tpsb_%s_tp_new" % (s, s)
    tp_init = ("t_%s::%s" % (s, members.tp_init)) if members.tp_init else "nullptr"
    sequence = ("&t_%s::%s" % (s, members.sequence)) if members.sequence else "nullptr"
    if t.kind == "class":
        iterable = ("wrpPygn_bltp_%s_iterable_tp_iter" % t.iterable_tag.hash) if t.iterable_tag else "nullptr"
        base_type = ("&wrpPy_tyds_" + stem(base)) if base else "nullptr"
        w('PyTypeObject wrpPy_tyds_%s = PyShClass_Type("%s", %s, t_%s::wrpPy_tymd_%s, t_%s::wrpPy_typd_%s, %s, %s, %s, %s);'
          % (s, full_name(t), base_type, s, s, s, s, tp_new, tp_init, sequence, iterable))
    else:
        w('PyTypeObject wrpPy_tyds_%s = PyShValue_Type("%s", t_%s::wrpPy_tymd_%s, t_%s::wrpPy_typd_%s, %s, %s, %s);'
          % (s, full_name(t), s, s, s, s, tp_new, tp_init, sequence))
    return "\n".join(out) + "\n"


def declarations(t):
    """What other generated files and the registration list see of one type."""
    data = KINDS[t.kind]
    s = stem(t)
    interface = t.kind == "interface"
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
    return lines
