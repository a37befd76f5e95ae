"""Emission of an interface type: host, host state, the type's specification and slots, its members
(which work on bound instances and name themselves on Python implementations that lack them), the
cast built-ins, and the reverse calls through which the managed side reaches a Python
implementation."""

import os
import re

import emit_class
import hosts
import naming

BUILTINS = (
    ("type_of", "_type_of", "METH_NOARGS | METH_STATIC", "return PyShIface_TypeOf({info});"),
    ("cast_to", "_cast_to", "METH_O | METH_STATIC", "return PyShIface_CastTo({info}, arg);"),
    ("cast_from", "_cast_from", "METH_O", "return PyShIface_CastFrom();"),
    ("reinterpret_obj", "_reinterpret_obj", "METH_O | METH_STATIC", "return PyShIface_ReinterpretObj({info}, arg);"),
    ("cast_as", "_cast_as", "METH_O | METH_STATIC", "return PyShIface_CastAs({info}, arg);"),
    ("is_assignable", "_is_assignable", "METH_O | METH_STATIC", "return PyShIface_IsAssignable({info}, arg);"),
    ("get_type", "get_type", "METH_NOARGS", "return PyShIface_GetType({info}, first);"),
    ("vlmsc2p_asserttp", "_vlmsc2p_asserttp", "METH_NOARGS | METH_CLASS", "return PyShIface_AssertTp({info}, first);"),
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
    out.extend(members.out)
    for op, _, _, body in BUILTINS:
        w("PyObject* wrpPy_blts_%s_000_%s(PyObject* first, PyObject* arg)" % (s, op))
        w("{")
        w("    (void)first;")
        w("    (void)arg;")
        w("    " + body.format(info=info))
        w("}")
    w("PyMethodDef wrpPy_tymd_%s[] = {" % s)
    for op, ml_name, flags, _ in BUILTINS:
        w("    {\"%s\", (PyCFunction)wrpPy_blts_%s_000_%s, %s, nullptr}," % (ml_name, s, op, flags))
    w("    {nullptr, nullptr, 0, nullptr},")
    w("};")
    w("PyGetSetDef wrpPy_typd_%s[] = {" % s)
    for g in getset:
        w("    " + g)
    w("    {nullptr, nullptr, nullptr, nullptr, nullptr},")
    w("};")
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
        name = "rwpPy_pafn_%s_000_get_%s" % (s, prop.python_name)
        if name not in positions:
            t.record.fail("%s has no place in the reverse-call table" % name)
        dest = prop.type.local()
        out.append("int %s(PyObject* obj, %s* destination, PyObject** slots)" % (name, dest))
        out.append("{")
        out.append("    static PyObject* member = nullptr;")
        out.append("    PyObject* name = PyShIface_MemberName(&member, \"%s\");" % prop.python_name)
        out.append("    PyObject* value = name ? PyObject_GetAttr(obj, name) : nullptr;")
        out.append("    if (value == nullptr)")
        out.append("        return 0;")
        out.append("    slots[0] = value;  // the managed caller releases it, after it has read the destination")
        out.append("    return %s(value, destination) ? 1 : 0;" % emit_class.Emitter.converter(prop.type))
        out.append("}")
        out.append("namespace {")
        out.append("const bool placed_%s = (m_all_regltp_pytocsfx[%d] = reinterpret_cast<void*>(%s), true);"
                   % (name, positions[name], name))
        out.append("}  // namespace")
        if prop.settable:
            t.record.fail("reverse calls of property setters are not generated yet")
    for method in t.members.methods:
        t.record.fail("reverse calls of interface methods are not generated yet")
    return out


def declarations(t):
    s = stem(t)
    return ["extern PyObject* wrpPy_tyds_%s;" % s, "extern PyType_Spec wrpPy_spec_%s;" % s,
            "extern const PyShInterfaceInfo wrpPy_info_%s;" % s]
