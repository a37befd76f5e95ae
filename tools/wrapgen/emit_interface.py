"""What an interface type has beyond the shared wrapper emission (emit_wrapper): the heap type's
specification over the pattern's slots, and the reverse calls through which the managed side
reaches a Python implementation, each put at its position of the runtime's reverse-call table."""

import os
import re

import hosts

_REVERSE_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "runtime", "marshal",
                             "api_lists.def")


def reverse_positions():
    """Reverse-call function name -> its position in the runtime's reverse-call table."""
    names = re.findall(r"^VELMOR_REVERSE_CALL\((\w+)\)", open(_REVERSE_LIST).read(), re.M)
    return {name: i for i, name in enumerate(names)}


def type_spec(s, full_name):
    """The heap type's specification: the pattern's slots over the type's tables."""
    return ['PyType_Spec wrpPy_spec_{0} = {{"{1}", static_cast<int>(sizeof(PyDerivlTpObject)), 0, PY_SH_INTERFACE_FLAGS, '
            "PyShIfaceSlots<wrpPy_info_{0}, t_{0}::wrpPy_tymd_{0}, t_{0}::wrpPy_typd_{0}>::slots}};".format(s, full_name)]


def reverse_calls(t, s):
    out = []
    positions = reverse_positions()
    for name, member, op, dest, args, _ in hosts.reverse_functions(t):
        params = ["PyObject* obj"] + ["%s::Native p%d" % (a, i) for i, a in enumerate(args)]
        if dest:
            params.append("%s::Value* destination" % dest)
        params.append("PyObject** slots")
        call = "PyShReverse<PyShReverseOp::%s, %s>::call(&member, \"%s\", obj, slots, %s)" % (
            op, ", ".join([dest or "void"] + args), member,
            ", ".join(["destination" if dest else "nullptr"] + ["p%d" % i for i in range(len(args))]))
        out.append("int %s(%s) { static PyObject* member; return %s; }" % (name, ", ".join(params), call))
        out.append("const bool placed_%s = (m_all_regltp_pytocsfx[%d] = reinterpret_cast<void*>(%s), true);"
                   % (name, positions[name], name))
    return out
