/*
 * Creates protocol objects through one shared body: each slot function supplies its type's gate,
 * and the body allocates only once that gate has let the type pass.
 */
#include "protocol_slots.h"

#include "protocol_gates.h"
#include "wrapper_layout.h"

PyObject* fn_protocol_tp_new(PyTypeObject* type, bool (*gate)())
{
    // A gate answers true to refuse, so nothing is allocated or needs releasing on that path.
    if (gate())
        return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    // tp_alloc has set the error already.
    if (!self)
        return nullptr;
    PySealTpObject* object = reinterpret_cast<PySealTpObject*>(self);
    object->handle = nullptr;
    object->kind = 0;
    return self;
}

PyObject* wrpPye_tpsb_idisposable_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, wrpPye_uafn_idisposable_invalidate);
}

PyObject* wrpPye_tpsb_iter_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, wrpPye_uafn_iter_invalidate);
}

PyObject* wrpPye_tpsb_iterable_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, wrpPye_uafn_iterable_invalidate);
}

PyObject* wrpPye_tpsb_icol_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, wrpPye_uafn_icol_invalidate);
}

PyObject* wrpPye_tpsb_ilist_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, wrpPye_uafn_ilist_invalidate);
}
