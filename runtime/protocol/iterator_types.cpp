/*
 * Connects Python's iteration slots to managed enumerators. Iterating an enumerable asks its host
 * for an enumerator and turns the answer into a Python iterator; each next step then asks the
 * iterator host to move on and translates its status into an item, StopIteration or an error. The
 * two type objects are built at static initialisation from a shared template plus these slots.
 */
#include "iterator_types.h"

#include "error_raisers.h"
#include "interface_types.h"
#include "protocol_converters.h"
#include "protocol_slots.h"
#include "protocol_type_template.h"
#include "py_owned.h"

PyObject* wrpPye_bltp_iter_iter(PyObject* self)
{
    // The slot must return a new reference, even to self.
    Py_INCREF(self);
    return self;
}

// The iterator host is valid here: an _IterWrapper exists only when its gate passed.
PyObject* wrpPye_bltp_iter_iternext(PyObject* self)
{
    void* item = nullptr;
    int status = PyHost_ph_Iter::get_instance()->move_next(fn_inline_handle(self), &item);
    if (status == 0) {
        // Status 0 alone does not prove success. A null item with an error already pending skips
        // both branches and returns null below, keeping that error.
        if (!item && !PyErr_Occurred())
            PyErr_SetString(PyExc_SystemError, "the managed enumerator produced no item");
        else if (item && PyErr_Occurred()) {
            // A slot must not return a value while an error is pending, so the owned item is
            // released and the error wins.
            Py_DECREF(static_cast<PyObject*>(item));
            return nullptr;
        }
        return static_cast<PyObject*>(item);
    }
    if (status == 1) {
        PyErr_SetNone(PyExc_StopIteration);
        return nullptr;
    }
    // An error the managed side already raised says more than the status, so it is not
    // overwritten.
    if (!PyErr_Occurred())
        PyErr_Format(PyExc_SystemError, "the managed enumerator failed with status %d", status);
    return nullptr;
}

PyObject* wrpPye_bltp_iterable_iter(PyObject* self)
{
    VariantArg enumerator {kInOwnedHandle, nullptr};
    int status = PyHost_ph_Iterable::get_instance()->get_enumerator(fn_inline_handle(self), &enumerator);
    if (status < 0) {
        if (!PyErr_Occurred())
            PyErr_Format(PyExc_SystemError, "the managed enumerable failed with status %d", status);
        return nullptr;
    }
    // A handle gets a wrapper. A Python object the managed side holds comes back as itself when
    // it is an iterator; a plain iterable (a list, say) gives its own iterator, since an
    // iteration slot must return one.
    PyOwned result(fn_protocol_result(enumerator, &wrpPye_tyds_IterWrapper));
    if (!result || result.get() == Py_None || Py_TYPE(result.get()) == &wrpPye_tyds_IterWrapper
        || PyIter_Check(result.get()))
        return result.release();
    // For a lent list, this returns a list iterator, which holds its own reference to the list, so
    // result may drop its one on return.
    return PyObject_GetIter(result.get());
}

namespace {

PyMethodDef wrpPye_tymd_IterWrapper[] = {
    VELMOR_PROTOCOL_BUILTIN_METHODS(PyShIterTraits),
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef wrpPye_tymd_IterableWrapper[] = {
    VELMOR_PROTOCOL_BUILTIN_METHODS(PyShIterableTraits),
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject make_iter_type()
{
    PyTypeObject type = fn_protocol_type_template("velmor.polyra._loomix._interop._IterWrapper",
                                                  wrpPye_tpsb_iter_tp_new, wrpPye_tymd_IterWrapper);
    // Slots are set before the type is readied, since that is when CPython derives __iter__ and
    // __next__ from them.
    type.tp_iter = wrpPye_bltp_iter_iter;
    type.tp_iternext = wrpPye_bltp_iter_iternext;
    return type;
}

PyTypeObject make_iterable_type()
{
    PyTypeObject type = fn_protocol_type_template("velmor.polyra._loomix._interop._IterableWrapper",
                                                  wrpPye_tpsb_iterable_tp_new, wrpPye_tymd_IterableWrapper);
    type.tp_iter = wrpPye_bltp_iterable_iter;
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_IterWrapper = make_iter_type();
PyTypeObject wrpPye_tyds_IterableWrapper = make_iterable_type();
