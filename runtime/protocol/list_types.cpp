#include "list_types.h"

#include "collection_types.h"
#include "interface_types.h"
#include "iterator_types.h"
#include "list_ops.h"
#include "protocol_slots.h"

namespace {

// The list host on the object's own handle; the length comes from the collection host, and the
// managed side removes a run from its highest index down.
struct IListTraits : list_ops::ProtocolHostOps<PyHost_ph_IList>, list_ops::RemoveFromHighest, list_ops::NoReserve {
    typedef list_ops::VariantElem Elem;
    static constexpr bool kFixed = false;

    static Py_ssize_t length(PyObject* self) { return wrpPye_bltp_icol_sq_length(self); }
    template <class A> static int append_arg(PyObject* self, A& arg);

    static void raise_failure(int status)
    {
        PyErr_Format(PyExc_SystemError, "the managed list failed with status %d", status);
    }
    static void raise_no_item() { PyErr_SetString(PyExc_SystemError, "the managed list produced no item"); }
};

typedef list_ops::ListOps<IListTraits> Ops;

template <class A> int IListTraits::append_arg(PyObject* self, A& arg)
{
    return Ops::add_arg(self, arg);
}

}  // namespace

PyObject* wrpPye_bltp_ilist_sq_concat(PyObject* self, PyObject* other)
{
    return Ops::sq_concat(self, other);
}
PyObject* wrpPye_bltp_ilist_sq_repeat(PyObject* self, Py_ssize_t count)
{
    return Ops::sq_repeat(self, count);
}
PyObject* wrpPye_bltp_ilist_sq_item(PyObject* self, Py_ssize_t index)
{
    return Ops::sq_item(self, index);
}
int wrpPye_bltp_ilist_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value)
{
    return Ops::sq_ssitem(self, index, value);
}
int wrpPye_bltp_ilist_sq_contains(PyObject* self, PyObject* value)
{
    return Ops::sq_contains(self, value);
}
PyObject* wrpPye_bltp_ilist_sq_inplace_concat(PyObject* self, PyObject* other)
{
    return Ops::sq_inplace_concat(self, other);
}
PyObject* wrpPye_bltp_ilist_sq_inplace_repeat(PyObject* self, Py_ssize_t count)
{
    return Ops::sq_inplace_repeat(self, count);
}
PyObject* wrpPye_bltp_ilist_mp_subscript(PyObject* self, PyObject* key)
{
    return Ops::mp_subscript(self, key);
}
int wrpPye_bltp_ilist_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value)
{
    return Ops::mp_ssubscript(self, key, value);
}

PyObject* wrpPye_bltp_ilist_append(PyObject* self, PyObject* value)
{
    return Ops::append(self, value);
}
PyObject* wrpPye_bltp_ilist_insert(PyObject* self, PyObject* args)
{
    return Ops::insert(self, args);
}
PyObject* wrpPye_bltp_ilist_extend(PyObject* self, PyObject* other)
{
    return Ops::extend(self, other);
}
PyObject* wrpPye_bltp_ilist_remove(PyObject* self, PyObject* value)
{
    return Ops::remove(self, value);
}
PyObject* wrpPye_bltp_ilist_pop(PyObject* self, PyObject* args)
{
    return Ops::pop(self, args);
}
PyObject* wrpPye_bltp_ilist_clear(PyObject* self, PyObject* unused)
{
    return Ops::clear(self, unused);
}
PyObject* wrpPye_bltp_ilist_index_by(PyObject* self, PyObject* args)
{
    return Ops::index(self, args);
}
PyObject* wrpPye_bltp_ilist_count(PyObject* self, PyObject* value)
{
    return Ops::count(self, value);
}
PyObject* wrpPye_bltp_ilist_contains(PyObject* self, PyObject* value)
{
    return Ops::contains(self, value);
}
PyObject* wrpPye_bltp_ilist_sort(PyObject* self, PyObject* args, PyObject* kwds)
{
    return Ops::sort(self, args, kwds);
}
PyObject* wrpPye_bltp_ilist_reverse(PyObject* self, PyObject* unused)
{
    return Ops::reverse(self, unused);
}
PyObject* wrpPye_bltp_ilist_copy(PyObject* self, PyObject* unused)
{
    return Ops::copy(self, unused);
}

namespace {

PySequenceMethods wrpPye_tysd_IListWrapper = {VELMOR_ILIST_SEQUENCE_SLOTS};

PyMappingMethods wrpPye_tygd_IListWrapper = {VELMOR_ILIST_MAPPING_SLOTS};

PyMethodDef wrpPye_tymd_IListWrapper[] = {
    VELMOR_ILIST_METHODS,
    VELMOR_PROTOCOL_BUILTIN_METHODS(PyShIListTraits),
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef wrpPye_typd_IListWrapper[] = {
    {const_cast<char*>("length"), wrpPye_bltp_icol_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

PyTypeObject wrpPye_tyds_IListWrapper = fn_protocol_sequence_type(
    "velmor.polyra._loomix._interop._IListWrapper", wrpPye_tpsb_ilist_tp_new, wrpPye_tymd_IListWrapper,
    &wrpPye_tysd_IListWrapper, &wrpPye_tygd_IListWrapper, wrpPye_typd_IListWrapper);
