"""What an interface type has beyond the shared wrapper emission (emit_wrapper): the heap type's
specification over the pattern's slots, and the reverse calls through which the managed side
reaches a Python implementation, each put at its position of the runtime's reverse-call table."""

import api_lists
import hosts


def reverse_positions():
    """Reverse-call function name -> its position in the runtime's reverse-call table (lists.api
    of the description loaded last)."""
    return api_lists.current().reverse_positions()


def _member_name(function):
    """The module's interned member name the reverse call looks up (PyWrpIdUcsO_<hash>)."""
    return "PyWrpIdUcsO_" + next(c.name_hash for c in api_lists.current().reverse if c.function() == function)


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
        call = "PyShReverse<PyShReverseOp::%s, %s>::call(&%s, \"%s\", obj, slots, %s)" % (
            op, ", ".join([dest or "void"] + args), _member_name(name), member,
            ", ".join(["destination" if dest else "nullptr"] + ["p%d" % i for i in range(len(args))]))
        # The module interns the name at its initialisation; the call makes it should that have failed.
        out.append('extern "C" PyObject* %s;' % _member_name(name))
        out.append("int %s(%s) { return %s; }" % (name, ", ".join(params), call))
        out.append("const bool placed_%s = (m_all_regltp_pytocsfx[%d] = reinterpret_cast<void*>(%s), true);"
                   % (name, positions[name], name))
    return out
