"""Emission of a value type: host, host state, converters, slots, members, tables and type.

A value type shares the member glue of a class (emit_class); what differs is kept in the
value-type pattern (polyra/module/value_pattern.*): construction with kind 1, the exact-type
converter, the struct slots and the cast block with its extra-binding built-ins.
"""

import emit_class
import typerefs

stem = emit_class.stem

CAST_BUILTINS = (
    ("type_of", "_type_of", "METH_NOARGS | METH_STATIC", "return PyShValue_TypeOf({info});"),
    ("cast_to", "_cast_to", "METH_O | METH_STATIC", "return PyShValue_CastTo({info}, arg);"),
    ("cast_from", "_cast_from", "METH_O", "return PyShValue_CastFrom({info}, self, arg);"),
    ("reinterpret_obj", "_reinterpret_obj", "METH_O | METH_STATIC", "return PyShValue_ReinterpretObj({info}, arg);"),
    ("cast_as", "_cast_as", "METH_O | METH_STATIC", "return PyShValue_CastAs({info}, arg);"),
    ("is_assignable", "_is_assignable", "METH_O | METH_STATIC", "return PyShValue_IsAssignable({info}, arg);"),
)
EXTRA_BUILTINS = (
    ("vlmsc2p_gettpextrabind", "_vlmsc2p_gettpextrabind", "return PyShValue_GetTpExtraBind({info});"),
    ("vlmsc2p_gettpextratie", "_vlmsc2p_gettpextratie", "return PyShValue_GetTpExtraTie({info});"),
)


def nullable_record(t):
    """The hash of the runtime's nullable record of this value type, if it has one."""
    found = typerefs.nullable_records().get(t.name)
    return found[0] if found else None


class StructEmitter(emit_class.Emitter):
    gate_fn = "PyShValue_Gate"
    bind_fn = "PyShValue_Bind"

    def emit(self):
        t, s, info = self.t, self.s, self.info
        w = self.w
        entries = self.host.entries
        w("// %s" % emit_class._full_name(t))
        self.emit_host()
        w("const PyHostState* wrpPy_uafn_%s_get_aggregate_host_state()" % s)
        w("{")
        w("    return PyShGuarded([] {")
        w("        static const PyHostState state = PyHostState::of(%s::get_instance().record);" % self.host.name)
        w("        return &state;")
        w("    });")
        w("}")
        w("")
        type_ops = [i for i, e in enumerate(entries) if e.name == "btp_TypeOf"][0]
        w("const PyShValueInfo %s = {\"%s\", &wrpPy_tyds_%s, host_%s, wrpPy_uafn_%s_get_aggregate_host_state, %d, %s};"
          % (info, t.name, s, s, s, type_ops, "true" if t.get("cast_from") else "false"))
        w("")
        conv = t.get("converters")
        if "in" in conv:
            w("int wrpPy_conv_py_to_clr_%s(PyObject* obj, VariantArg* out) { return PyShValue_FromPy(%s, obj, out); }"
              % (s, info))
        if "out" in conv:
            w("PyObject* wrpPy_conv_clr_to_py_%s(void* handle) { return PyShValue_ToPy(%s, handle); }" % (s, info))
        record = nullable_record(t)
        if record:
            w("int wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_%s(PyObject* obj, PyNullableGenArg* arg)" % record)
            w("{")
            w("    return PyShNullable_ValueFromPy(%s, obj, arg);" % info)
            w("}")
            w("PyObject* wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_%s(const NullBlittCsToPyArg_%s& value)"
              % (record, record))
            w("{")
            w("    return PyShNullable_ValueToPy(%s, value.has_value, value.value);" % info)
            w("}")
        w("")
        w("namespace {")
        w("")
        w("PyObject* wrpPy_tpsb_%s_tp_new(PyTypeObject* type, PyObject*, PyObject*) { return PyShValue_New(%s, type); }"
          % (s, info))
        self.emit_ctors()
        methods = self.emit_methods()
        props = self.emit_properties()
        statics = self.emit_statics()
        sequence = self.emit_indexer()
        for op, _, body in EXTRA_BUILTINS:
            w("PyObject* wrpPy_blts_%s_000_%s(PyObject*, PyObject*)" % (s, op))
            w("{")
            w("    " + body.format(info=info))
            w("}")
        tail = ["{\"get_type\", (PyCFunction)wrapClrStruct_get_type, METH_NOARGS, nullptr},",
                "{\"_vlmsc2p_asserttp\", (PyCFunction)wrapPySealTp_vlmsc2p_asserttp, METH_NOARGS | METH_CLASS, nullptr},"]
        tail += ["{\"%s\", (PyCFunction)wrpPy_blts_%s_000_%s, METH_NOARGS | METH_STATIC, nullptr}," % (ml_name, s, op)
                 for op, ml_name, _ in EXTRA_BUILTINS]
        emit_class.emit_tables(w, s, CAST_BUILTINS, {"info": info}, methods, props, tail=tail)
        w("")
        w("}  // namespace")
        w("")
        emit_class.emit_statics_installer(w, s, statics)
        w("PyTypeObject wrpPy_tyds_%s = {PyVarObject_HEAD_INIT(nullptr, 0)};" % s)
        w("namespace {")
        w("const bool filled_%s = [] {" % s)
        w("    PyShValue_FillType(wrpPy_tyds_%s, \"%s\", wrpPy_tymd_%s, wrpPy_typd_%s, wrpPy_tpsb_%s_tp_new, %s);"
          % (s, emit_class._full_name(t), s, s, s, "wrpPy_tpsb_%s_tp_init" % s))
        if sequence:
            w("    wrpPy_tyds_%s.tp_as_sequence = &%s;" % (s, sequence))
        w("    return true;")
        w("}();")
        w("}  // namespace")
        return "\n".join(self.out) + "\n"


def struct_code(t, desc):
    e = StructEmitter(t)
    e.desc_types = desc.types
    return e.emit()


def declarations(t):
    s = stem(t)
    lines = ["extern PyTypeObject wrpPy_tyds_%s;" % s, "extern const PyShValueInfo wrpPy_info_%s;" % s,
             "const PyHostState* wrpPy_uafn_%s_get_aggregate_host_state();" % s]
    if "in" in t.get("converters"):
        lines.append("int wrpPy_conv_py_to_clr_%s(PyObject* obj, VariantArg* out);" % s)
    if "out" in t.get("converters"):
        lines.append("PyObject* wrpPy_conv_clr_to_py_%s(void* handle);" % s)
    record = nullable_record(t)
    if record:
        lines.append("int wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_%s(PyObject* obj, PyNullableGenArg* arg);" % record)
        lines.append("PyObject* wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_%s(const NullBlittCsToPyArg_%s& value);"
                     % (record, record))
    if emit_class.has_installer(t):
        lines.append("int wrpPy_eypi_%s(PyTypeObject* type);" % s)
    return lines
