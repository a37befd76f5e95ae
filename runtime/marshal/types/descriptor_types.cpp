#include "descriptor_types.h"

#include <cstdio>

namespace {

PyShFieldDescrObject* as_field(PyObject* self)
{
    return reinterpret_cast<PyShFieldDescrObject*>(self);
}
PyShMixMethodDescrObject* as_mixed(PyObject* self)
{
    return reinterpret_cast<PyShMixMethodDescrObject*>(self);
}

// The types' names, in storage of their own: they are made by static initializers and at the
// module's init, where no allocation may fail.
char g_field_type_name[160] = "velmor.polyra._FieldDescrType";
char g_mixed_type_name[160] = "velmor.polyra._MixMethodDescrType";

PyTypeObject make_field_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = g_field_type_name;
    type.tp_basicsize = sizeof(PyShFieldDescrObject);
    type.tp_dealloc = wrpPye_tpsb_field_descr_tp_dealloc;
    type.tp_repr = wrpPye_tpsb_field_descr_tp_repr;
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_traverse = wrpPye_tpsb_field_descr_tp_traverse;
    type.tp_clear = wrpPye_tpsb_field_descr_tp_clear;
    type.tp_getset = wrpPye_typd_FieldDescr;
    type.tp_descr_get = wrpPye_tpsb_field_descr_tp_descr_get;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_free = PyObject_GC_Del;
    return type;
}

PyTypeObject make_mixed_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = g_mixed_type_name;
    type.tp_basicsize = sizeof(PyShMixMethodDescrObject);
    type.tp_dealloc = wrpPye_tpsb_mixed_method_descr_tp_dealloc;
    type.tp_repr = wrpPye_tpsb_mixed_method_descr_tp_repr;
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_traverse = wrpPye_tpsb_mixed_method_descr_tp_traverse;
    type.tp_clear = wrpPye_tpsb_mixed_method_descr_tp_clear;
    type.tp_getset = wrpPye_typd_MixMethodDescr;
    type.tp_descr_get = wrpPye_tpsb_mixed_method_descr_tp_descr_get;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_free = PyObject_GC_Del;
    return type;
}

PyObject* new_builtin(PyMethodDef* def, PyObject* self)
{
#if PY_VERSION_HEX >= 0x03090000
    return PyCMethod_New(def, self, nullptr, nullptr);
#else
    return PyCFunction_NewEx(def, self, nullptr);
#endif
}

PyObject* doc_or_none(const char* doc)
{
    if (doc != nullptr && doc[0] != '\0')
        return PyUnicode_FromString(doc);
    Py_RETURN_NONE;
}

// The type argument of __get__; a Python-level call may pass only the instance, and then the
// instance's own type stands for it.
PyObject* type_argument(PyObject* obj, PyObject* type)
{
    if (type != nullptr)
        return type;
    return obj != nullptr ? reinterpret_cast<PyObject*>(Py_TYPE(obj)) : nullptr;
}

PyObject* needs_a_type(const char* name, PyObject* type)
{
    PyErr_Format(PyExc_TypeError, "descriptor '%s' needs a type, not '%s', as arg 2", name,
                 type != nullptr ? Py_TYPE(type)->tp_name : "NULL");
    return nullptr;
}

}  // namespace

PyGetSetDef wrpPye_typd_FieldDescr[] = {
    {const_cast<char*>("__doc__"), wrpPye_bltp_field_descr_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyGetSetDef wrpPye_typd_MixMethodDescr[] = {
    {const_cast<char*>("__doc__"), wrpPye_bltp_mixed_method_descr_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject wrpPye_tyds_FFFFFFFF_FieldDescr = make_field_type();
PyTypeObject wrpPye_tyds_FFFFFFFF_MixMethodDescr = make_mixed_type();

void PyShDescrTypes_SetModuleName(const char* module_name)
{
    std::snprintf(g_field_type_name, sizeof g_field_type_name, "%s._FieldDescrType", module_name);
    std::snprintf(g_mixed_type_name, sizeof g_mixed_type_name, "%s._MixMethodDescrType", module_name);
}

// ---- static-field descriptor

PyObject* PyShDescr_NewStaticField(PyTypeObject* owner, PyGetSetDef* getset)
{
    PyTypeObject* type = &wrpPye_tyds_FFFFFFFF_FieldDescr;
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr)
        return nullptr;
    Py_INCREF(owner);
    as_field(self)->owner = reinterpret_cast<PyObject*>(owner);
    as_field(self)->getset = getset;
    return self;
}

void wrpPye_tpsb_field_descr_tp_dealloc(PyObject* self)
{
    PyObject_GC_UnTrack(self);
    Py_CLEAR(as_field(self)->owner);
    Py_TYPE(self)->tp_free(self);
}

PyObject* wrpPye_tpsb_field_descr_tp_repr(PyObject* self)
{
    PyShFieldDescrObject* descr = as_field(self);
    const char* owner = descr->owner != nullptr ? reinterpret_cast<PyTypeObject*>(descr->owner)->tp_name : "?";
    return PyUnicode_FromFormat("<attribute '%s' of '%s' objects>", descr->getset->name, owner);
}

int wrpPye_tpsb_field_descr_tp_traverse(PyObject* self, visitproc visit, void* arg)
{
    Py_VISIT(as_field(self)->owner);
    return 0;
}

int wrpPye_tpsb_field_descr_tp_clear(PyObject* self)
{
    Py_CLEAR(as_field(self)->owner);
    return 0;
}

PyObject* wrpPye_tpsb_field_descr_tp_descr_get(PyObject* self, PyObject* obj, PyObject* type)
{
    PyGetSetDef* getset = as_field(self)->getset;
    type = type_argument(obj, type);
    if (type == nullptr || !PyType_Check(type))
        return needs_a_type(getset->name, type);
    if (getset->get == nullptr) {
        PyErr_Format(PyExc_AttributeError, "attribute '%s' is not readable", getset->name);
        return nullptr;
    }
    // Computed anew on each read, the same through the class and through an instance.
    return getset->get(nullptr, getset->closure);
}

PyObject* wrpPye_bltp_field_descr_doc(PyObject* self, void*)
{
    return doc_or_none(as_field(self)->getset->doc);
}

// ---- mixed-method descriptor

PyObject* PyShDescr_NewMixedMethod(PyTypeObject* owner, PyMethodDef* static_def, PyMethodDef* instance_def)
{
    PyObject* function = new_builtin(static_def, nullptr);
    if (function == nullptr)
        return nullptr;
    PyTypeObject* type = &wrpPye_tyds_FFFFFFFF_MixMethodDescr;
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) {
        Py_DECREF(function);
        return nullptr;
    }
    Py_INCREF(owner);
    as_mixed(self)->owner = reinterpret_cast<PyObject*>(owner);
    as_mixed(self)->static_function = function;
    as_mixed(self)->instance_def = instance_def;
    return self;
}

void wrpPye_tpsb_mixed_method_descr_tp_dealloc(PyObject* self)
{
    PyObject_GC_UnTrack(self);
    Py_CLEAR(as_mixed(self)->owner);
    Py_CLEAR(as_mixed(self)->static_function);
    Py_TYPE(self)->tp_free(self);
}

PyObject* wrpPye_tpsb_mixed_method_descr_tp_repr(PyObject* self)
{
    PyShMixMethodDescrObject* descr = as_mixed(self);
    const char* owner = descr->owner != nullptr ? reinterpret_cast<PyTypeObject*>(descr->owner)->tp_name : "?";
    return PyUnicode_FromFormat("<method '%s' of '%s' objects>", descr->instance_def->ml_name, owner);
}

int wrpPye_tpsb_mixed_method_descr_tp_traverse(PyObject* self, visitproc visit, void* arg)
{
    Py_VISIT(as_mixed(self)->owner);
    Py_VISIT(as_mixed(self)->static_function);
    return 0;
}

int wrpPye_tpsb_mixed_method_descr_tp_clear(PyObject* self)
{
    Py_CLEAR(as_mixed(self)->owner);
    Py_CLEAR(as_mixed(self)->static_function);
    return 0;
}

PyObject* wrpPye_tpsb_mixed_method_descr_tp_descr_get(PyObject* self, PyObject* obj, PyObject* type)
{
    PyShMixMethodDescrObject* descr = as_mixed(self);
    if (obj != nullptr) {
        PyTypeObject* owner = reinterpret_cast<PyTypeObject*>(descr->owner);
        if (owner == nullptr || !PyObject_TypeCheck(obj, owner)) {
            PyErr_Format(PyExc_TypeError, "descriptor '%s' for '%.100s' objects doesn't apply to a '%.100s' object",
                         descr->instance_def->ml_name, owner != nullptr ? owner->tp_name : "?", Py_TYPE(obj)->tp_name);
            return nullptr;
        }
        return new_builtin(descr->instance_def, obj);
    }
    if (type == nullptr || !PyType_Check(type))
        return needs_a_type(descr->instance_def->ml_name, type);
    if (descr->static_function == nullptr) {
        PyErr_SetString(PyExc_TypeError, "the descriptor has been cleared");
        return nullptr;
    }
    Py_INCREF(descr->static_function);
    return descr->static_function;
}

PyObject* wrpPye_bltp_mixed_method_descr_doc(PyObject* self, void*)
{
    return doc_or_none(as_mixed(self)->instance_def->ml_doc);
}
