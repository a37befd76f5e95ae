/*
 * Lets repr, hash, comparison and init of an instance continue past an interface type to the
 * Python base behind it. Each slot has super_rightmost_of build a fresh super object, with
 * rightmost_class choosing the starting class, and then calls the special method found through it.
 * The PyOwned locals drop their references on every exit, so the early error returns need no
 * cleanup.
 */
#include "rightmost_super.h"

#include "interned_ids.h"
#include "py_owned.h"
#include "type_import.h"

namespace {

// The class X whose `super` continues after the interface part of the instance's order.
PyObject* rightmost_class(PyTypeObject* interface_type, PyObject* instance)
{
    // The result is a borrowed reference, kept alive by the interface type or its order tuple.
    PyObject* self_type = reinterpret_cast<PyObject*>(interface_type);
    PyObject* mro = Py_TYPE(instance)->tp_mro;
    PyObject* own_mro = interface_type->tp_mro;
    if (mro == nullptr || own_mro == nullptr || !PyTuple_Check(mro) || !PyTuple_Check(own_mro))
        return self_type;
    const Py_ssize_t n = PyTuple_GET_SIZE(mro);
    const Py_ssize_t m = PyTuple_GET_SIZE(own_mro);
    if (n < 3)
        return self_type;
    // Neither the instance's own type nor the last entry, the shared `object`.
    Py_ssize_t j = -1;
    for (Py_ssize_t i = 1; i <= n - 2; ++i) {
        if (PyTuple_GET_ITEM(mro, i) == self_type) {
            j = i;
            break;
        }
    }
    // Nothing lies between the interface type and object, or the interface has no further bases to
    // match, so the type itself is the answer.
    if (j < 0 || j + 1 >= n - 1 || m < 3)
        return self_type;
    for (Py_ssize_t t = 1;; ++t) {
        if (PyTuple_GET_ITEM(mro, j + t) != PyTuple_GET_ITEM(own_mro, t))
            return PyTuple_GET_ITEM(own_mro, t - 1);
        if (j + t + 1 >= n - 1 || t + 1 >= m - 1)
            return PyTuple_GET_ITEM(own_mro, t);
    }
}

}  // namespace

PyObject* super_rightmost_of(PyTypeObject* interface_type, PyObject* instance)
{
    PyOwned super_type(PyShImport_ImportFunction(PyWrpIdModuleName_Builtins, PyWrpIdFuncName_Super));
    if (!super_type)
        return nullptr;
    PyObject* x = rightmost_class(interface_type, instance);
    return PyObject_CallFunctionObjArgs(super_type.get(), x, instance, nullptr);
}

PyObject* PyShRightmostSuper_Repr(PyTypeObject* interface_type, PyObject* self)
{
    PyOwned super_object(super_rightmost_of(interface_type, self));
    if (!super_object)
        return nullptr;
    return PyObject_CallMethodObjArgs(super_object.get(), PyWrpIdObject_Repr, nullptr);
}

Py_hash_t PyShRightmostSuper_Hash(PyTypeObject* interface_type, PyObject* self)
{
    PyOwned super_object(super_rightmost_of(interface_type, self));
    if (!super_object)
        return -1;
    PyOwned hash_method(PyObject_GetAttr(super_object.get(), PyWrpIdObject_Hash));
    if (!hash_method)
        return -1;
    // A class that sets __hash__ to None is unhashable; calling None would raise a misleading
    // error instead.
    if (hash_method.get() == Py_None)
        return PyObject_HashNotImplemented(self);
    PyOwned result(PyObject_CallObject(hash_method.get(), nullptr));
    if (!result)
        return -1;
    Py_ssize_t value = PyLong_AsSsize_t(result.get());
    if (value == -1 && PyErr_Occurred())
        return -1;
    // A hash slot reserves -1 for failure, so a genuine -1 becomes -2.
    return value == -1 ? -2 : static_cast<Py_hash_t>(value);
}

PyObject* PyShRightmostSuper_RichCompare(PyTypeObject* interface_type, PyObject* self, PyObject* other, int op)
{
    // Indexed by op, so the order must follow Py_LT = 0 up to Py_GE = 5.
    PyObject* const names[]
        = {PyWrpIdObject_LT, PyWrpIdObject_LE, PyWrpIdObject_EQ, PyWrpIdObject_NE, PyWrpIdObject_GT, PyWrpIdObject_GE};
    PyOwned super_object(super_rightmost_of(interface_type, self));
    if (!super_object)
        return nullptr;
    if (op < Py_LT || op > Py_GE)
        Py_RETURN_NOTIMPLEMENTED;
    return PyObject_CallMethodObjArgs(super_object.get(), names[op], other, nullptr);
}

int PyShRightmostSuper_Init(PyTypeObject* interface_type, PyObject* self, PyObject* args, PyObject* kwds)
{
    PyOwned super_object(super_rightmost_of(interface_type, self));
    if (!super_object)
        return -1;
    PyOwned init(PyObject_GetAttr(super_object.get(), PyWrpIdObject_Init));
    if (!init)
        return -1;
    // Owns the substitute tuple until the call is over, since PyObject_Call needs a real tuple
    // even for no arguments.
    PyOwned empty;
    if (args == nullptr) {
        empty.reset(PyTuple_New(0));
        if (!empty)
            return -1;
        args = empty.get();
    }
    PyOwned result(PyObject_Call(init.get(), args, kwds));
    return result ? 0 : -1;
}
