/*
 * Builds a protocol type object by value, from the caller's name, creation slot and method table
 * plus shared wrapper slots.
 */
#include "protocol_type_template.h"

#include "base_slots.h"
#include "wrapper_layout.h"

PyTypeObject fn_protocol_type_template(const char* name, newfunc tp_new, PyMethodDef* methods)
{
    // Members left unset are zero, and PyType_Ready fills inheritable slots later.
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = sizeof(PySealTpObject);
    type.tp_itemsize = 0;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_tp_hash;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_new = tp_new;
    type.tp_methods = methods;
    return type;
}
