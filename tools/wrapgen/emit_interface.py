"""Emission of an interface type: host, host state, the type's specification and slots, its members
(which work on bound instances and name themselves on Python implementations that lack them), the
cast built-ins, and the reverse calls through which the managed side reaches a Python
implementation."""

import os
import re

import emit_class
import hosts
import naming
import typerefs

BUILTINS = (
    ("type_of", "_type_of", "METH_NOARGS | METH_STATIC", "return PyShIface_TypeOf({info});"),
    ("cast_to", "_cast_to", "METH_O | METH_STATIC", "return PyShIface_CastTo({info}, arg);"),
    ("cast_from", "_cast_from", "METH_O", "return PyShIface_CastFrom();"),
    ("reinterpret_obj", "_reinterpret_obj", "METH_O | METH_STATIC", "return PyShIface_ReinterpretObj({info}, arg);"),
    ("cast_as", "_cast_as", "METH_O | METH_STATIC", "return PyShIface_CastAs({info}, arg);"),
    ("is_assignable", "_is_assignable", "METH_O | METH_STATIC", "return PyShIface_IsAssignable({info}, arg);"),
    ("get_type", "get_type", "METH_NOARGS", "return PyShIface_GetType({info}, self);"),
    ("vlmsc2p_asserttp", "_vlmsc2p_asserttp", "METH_NOARGS | METH_CLASS", "return PyShIface_AssertTp({info}, self);"),
    ("vlmsc2p_gettpextrabind", "_vlmsc2p_gettpextrabind", "METH_NOARGS | METH_STATIC",
     "return PyShIface_GetTpExtraBind({info});"),
)

_REVERSE_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "runtime", "marshal",
                             "api_lists.def")


def reverse_positions():
    """Reverse-call function name -> its position in the runtime's reverse-call table."""
    names = re.findall(r"^VELMOR_REVERSE_CALL\((\w+)\)", open(_REVERSE_LIST).read(), re.M)
    return {name: i for i, name in enumerate(names)}


def stem(t):
    return "%s_%s" % (t.get("hash"), t.name)


def full_name(t):
    module = naming.PYTHON_ROOT + ("." + t.namespace.module if t.namespace.module else "")
    return "%s.%s" % (module, t.name)


def interface_code(t):
    s = stem(t)
    info = "wrpPy_info_" + s
    host = hosts.host_of(t)
    out = []
    w = out.append
    w("// %s" % full_name(t))
    w("PyObject* wrpPy_tyds_%s = nullptr;" % s)
    w("namespace {")
    w("const char* const kEntries_%s[] = {%s};" % (s, ", ".join('"%s"' % e.name for e in host.entries)))
    w("}  // namespace")
    w("class %s {" % host.name)
    w("public:")
    w("    static const %s& get_instance()" % host.name)
    w("    {")
    w("        static const %s host;" % host.name)
    w("        return host;")
    w("    }")
    w("    HostRecord<%d> record;" % len(host.entries))
    w("")
    w("private:")
    w("    %s() : record(\"%s\", kEntries_%s) { record.bind_in_module_assembly(); }" % (host.name, host.managed_type, s))
    w("};")
    w("namespace {")
    w("const HostRecordBase* host_%s()" % s)
    w("{")
    w("    return PyShGuarded([] { return static_cast<const HostRecordBase*>(&%s::get_instance().record); });" % host.name)
    w("}")
    w("}  // namespace")
    w("const PyHostState* wrpPy_uafn_%s_get_aggregate_host_state()" % s)
    w("{")
    w("    return PyShGuarded([] {")
    w("        static const PyHostState state = PyHostState::of(%s::get_instance().record);" % host.name)
    w("        return &state;")
    w("    });")
    w("}")
    w("bool wrpPy_uafn_%s_invalidate()" % s)
    w("{")
    w("    const PyHostState* state = wrpPy_uafn_%s_get_aggregate_host_state();" % s)
    w("    return state == nullptr || PyShHostState_Check(*state) < 0;")
    w("}")
    ops = len(naming.TYPE_OPERATIONS["implementable_interface" if t.get("implementable") else "interface"])
    w("const PyShInterfaceInfo %s = {\"%s\", &wrpPy_tyds_%s, host_%s, wrpPy_uafn_%s_get_aggregate_host_state, %d, %s};"
      % (info, full_name(t), s, s, s, len(host.entries) - ops, "true" if t.get("implementable") else "false"))
    conv = t.get("converters")
    if "in" in conv:
        w("int wrpPy_conv_py_to_clr_%s(PyObject* obj, VariantArg* out) { return PyShIface_FromPy(%s, obj, out); }"
          % (s, info))
    if "out" in conv:
        w("PyObject* wrpPy_conv_clr_to_py_%s(VariantArg value) { return PyShIface_VariantToPy(%s, value); }"
          % (s, info))
    w("namespace {")
    getset = ['{const_cast<char*>("__dict__"), PyObject_GenericGetDict, wrpPy_uafn_%s_GenericSetDict, nullptr, nullptr},' % s]
    w("int wrpPy_uafn_%s_GenericSetDict(PyObject* self, PyObject* value, void*) { return PyShIface_SetDict(%s, self, value); }"
      % (s, info))
    members = emit_class.Emitter(t)
    members.desc_types = {}
    getset += members.emit_properties(
        receiver=lambda prop: "PyShIface_BoundHandle(%s, self, PyShMemberKind::Property, \"%s\")"
        % (info, prop.python_name),
        bind_first=True)
    members.method_receiver = lambda method: "PyShIface_BoundHandle(%s, self, PyShMemberKind::Method, \"%s\")" % (
        info, method.python_name)
    members.method_gate = members.method_receiver
    methods = members.emit_methods()
    out.extend(members.out)
    emit_class.emit_tables(w, s, BUILTINS, {"info": info}, methods, getset)
    w("PyObject* tp_new_%s(PyTypeObject* type, PyObject*, PyObject*) { return PyShIface_New(%s, type); }" % (s, info))
    w("int tp_init_%s(PyObject* self, PyObject* args, PyObject* kwargs) { return PyShIface_Init(%s, self, args, kwargs); }"
      % (s, info))
    w("PyObject* tp_repr_%s(PyObject* self) { return PyShIface_Repr(%s, self); }" % (s, info))
    w("Py_hash_t tp_hash_%s(PyObject* self) { return PyShIface_Hash(%s, self); }" % (s, info))
    w("PyObject* tp_richcompare_%s(PyObject* self, PyObject* other, int op) { return PyShIface_RichCompare(%s, self, other, op); }"
      % (s, info))
    w("void tp_dealloc_%s(PyObject* self) { PyShIface_Dealloc(%s, self); }" % (s, info))
    w("PyType_Slot wrpPy_slts_%s[] = {" % s)
    for slot, fn in (("Py_tp_dealloc", "tp_dealloc_%s" % s), ("Py_tp_repr", "tp_repr_%s" % s),
                     ("Py_tp_hash", "tp_hash_%s" % s), ("Py_tp_traverse", "wrapPyDerivlTp_tp_traverse"),
                     ("Py_tp_clear", "wrapPyDerivlTp_tp_clear"), ("Py_tp_richcompare", "tp_richcompare_%s" % s),
                     ("Py_tp_methods", "wrpPy_tymd_%s" % s), ("Py_tp_getset", "wrpPy_typd_%s" % s),
                     ("Py_tp_init", "tp_init_%s" % s), ("Py_tp_new", "tp_new_%s" % s)):
        w("    {%s, reinterpret_cast<void*>(%s)}," % (slot, fn))
    w("#if PY_VERSION_HEX >= 0x03090000 && PY_VERSION_HEX < 0x030D0000")
    w("    {Py_tp_members, reinterpret_cast<void*>(wrapPyDerivlTp_tp_members)},")
    w("#endif")
    w("    {0, nullptr},")
    w("};")
    w("}  // namespace")
    w("PyType_Spec wrpPy_spec_%s = {\"%s\", static_cast<int>(sizeof(PyDerivlTpObject)), 0, PY_SH_INTERFACE_FLAGS, "
      "wrpPy_slts_%s};" % (s, full_name(t), s))
    out.extend(reverse_calls(t, s))
    return "\n".join(out) + "\n"


def reverse_argument(t, type_ref, local):
    """(native parameter type, expression of the new Python object made from the native `local`,
    what gives the native value back when an earlier argument failed) of one argument of a reverse
    call."""
    k = type_ref.kind
    if k in ("int32", "int8", "int16"):
        return type_ref.native_arg(), "PyLong_FromLong(%s)" % local, None
    if k in ("uint32", "uint8", "uint16"):
        return type_ref.native_arg(), "PyLong_FromUnsignedLong(%s)" % local, None
    if k in ("int64", "uint64"):
        return type_ref.native_arg(), typerefs.WIDE_SCALARS[k][5] % local, None
    if k == "bool":
        return "bool", "PyBool_FromLong(%s)" % local, None
    if k in ("float", "double"):
        return k, "PyFloat_FromDouble(%s)" % local, None
    if k == "enum":
        return type_ref.native_arg(), "PyShEnum_ToPy(wrpPy_info_%s, %s)" % (stem(type_ref.target), local), None
    if k == "class":
        # The new wrapper owns the handle (None for null); a wrapper that cannot be made releases it.
        return "void*", "PyShClass_ToPy(wrpPy_info_%s, %s)" % (stem(type_ref.target), local), \
            "fn_release_clr_handle(%s);" % local
    if k == "struct":
        # A value handle the managed side hands over: the new value object owns it.
        return "void*", "PyShValue_ToPy(wrpPy_info_%s, %s)" % (stem(type_ref.target), local), \
            "fn_release_clr_handle(%s);" % local
    if k in ("bytes", "object"):
        # The managed side made the Python object; the call takes it over.
        return "PyObject*", "PyShIface_TakeArgument(%s)" % local, "Py_XDECREF(%s);" % local
    t.record.fail("reverse calls cannot take %s arguments yet" % type_ref.text)


def _reverse_function(t, name, params, body_call, result, positions, out):
    """One reverse call: the arguments become Python objects in the slots, in order, then
    `body_call` (C code of the Python call, given the slot count) and the result's conversion."""
    if name not in positions:
        t.record.fail("%s has no place in the reverse-call table" % name)
    args = [reverse_argument(t, p.type, "p%d" % i) for i, p in enumerate(params)]
    signature = ["PyObject* obj"] + ["%s p%d" % (a[0], i) for i, a in enumerate(args)]
    if result is not None:
        signature.append("%s* destination" % result.local())
    signature.append("PyObject** slots")
    out.append("int %s(%s)" % (name, ", ".join(signature)))
    out.append("{")

    def give_back(first):
        return [a[2] for a in args[first:] if a[2]]

    out.append("    static PyObject* member = nullptr;")
    out.append("    PyObject* name = PyShIface_MemberName(&member, \"%s\");" % body_call[0])
    out.append("    if (name == nullptr) {")
    for line in give_back(0):
        out.append("        " + line)
    out.append("        return 0;")
    out.append("    }")
    for i, a in enumerate(args):
        # Stored at once: the managed caller releases every filled slot, whatever the outcome.
        out.append("    slots[%d] = %s;" % (i, a[1]))
        out.append("    if (slots[%d] == nullptr) {" % i)
        for line in give_back(i + 1):
            out.append("        " + line)
        out.append("        return 0;")
        out.append("    }")
    out.extend("    " + line for line in body_call[1](len(args)))
    if result is not None:
        out.append("    return %s(slots[%d], destination) ? 1 : 0;" % (emit_class.Emitter.converter(result), len(args)))
    else:
        out.append("    return 1;")
    out.append("}")
    out.append("namespace {")
    out.append("const bool placed_%s = (m_all_regltp_pytocsfx[%d] = reinterpret_cast<void*>(%s), true);"
               % (name, positions[name], name))
    out.append("}  // namespace")


class _Param:
    def __init__(self, type_ref):
        self.type = type_ref
        self.python_member = None


def reverse_calls(t, s):
    """The reverse calls of the members a Python implementation provides, each put at its position
    of the runtime's reverse-call table when the module is loaded."""
    if not t.get("implementable"):
        return []
    positions = reverse_positions()
    out = []
    for prop in t.members.properties:
        if prop.type.pending:
            continue
        py = prop.python_name
        _reverse_function(t, "rwpPy_pafn_%s_000_get_%s" % (s, py), [],
                          (py, lambda n: ["PyObject* value = PyObject_GetAttr(obj, name);",
                                          "if (value == nullptr)", "    return 0;",
                                          "slots[%d] = value;  // read by the caller after the destination" % n]),
                          prop.type, positions, out)
        if prop.settable:
            _reverse_function(t, "rwpPy_pafn_%s_000_set_%s" % (s, py), [_Param(prop.type)],
                              (py, lambda n: ["if (PyObject_SetAttr(obj, name, slots[0]) < 0)", "    return 0;"]),
                              None, positions, out)
    for method in t.members.methods:
        py = method.python_name
        for o in method.overloads:
            if o.pending():
                continue

            def call(n):
                listed = "".join("slots[%d], " % i for i in range(n))
                return ["PyObject* result = PyObject_CallMethodObjArgs(obj, name, %snullptr);" % listed,
                        "if (result == nullptr)", "    return 0;", "slots[%d] = result;" % n]
            _reverse_function(t, "rwpPy_mtfn_%s_%03d_%s" % (s, o.index, py), o.params, (py, call), o.result,
                              positions, out)
    return out


def declarations(t):
    s = stem(t)
    lines = ["extern PyObject* wrpPy_tyds_%s;" % s, "extern PyType_Spec wrpPy_spec_%s;" % s,
             "extern const PyShInterfaceInfo wrpPy_info_%s;" % s]
    if "in" in t.get("converters"):
        lines.append("int wrpPy_conv_py_to_clr_%s(PyObject* obj, VariantArg* out);" % s)
    if "out" in t.get("converters"):
        lines.append("PyObject* wrpPy_conv_clr_to_py_%s(VariantArg value);" % s)
    return lines
