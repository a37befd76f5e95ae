// _FieldDescrType (a static property readable through the class and its instances) and
// _MixMethodDescrType (a static function on the class, a bound method on an instance).
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

struct PyShFieldDescrObject {
    PyObject_HEAD PyObject* owner;  // the class, strong
    PyGetSetDef* getset;  // static record: name, get, doc and closure are used
};

struct PyShMixMethodDescrObject {
    PyObject_HEAD PyObject* owner;  // the class, strong
    PyObject* static_function;  // built-in function without self, strong
    PyMethodDef* instance_def;  // bound to the instance on each read
};

extern PyTypeObject wrpPye_tyds_FFFFFFFF_FieldDescr;
extern PyTypeObject wrpPye_tyds_FFFFFFFF_MixMethodDescr;
extern PyGetSetDef wrpPye_typd_FieldDescr[];
extern PyGetSetDef wrpPye_typd_MixMethodDescr[];

PyObject* PyShDescr_NewStaticField(PyTypeObject* owner, PyGetSetDef* getset);
PyObject* PyShDescr_NewMixedMethod(PyTypeObject* owner, PyMethodDef* static_def, PyMethodDef* instance_def);

// Sets the Python names of both types to "<module_name>._FieldDescrType" and
// "<module_name>._MixMethodDescrType". Call before the types are readied.
void PyShDescrTypes_SetModuleName(const char* module_name);

void wrpPye_tpsb_field_descr_tp_dealloc(PyObject* self);
PyObject* wrpPye_tpsb_field_descr_tp_repr(PyObject* self);
int wrpPye_tpsb_field_descr_tp_traverse(PyObject* self, visitproc visit, void* arg);
int wrpPye_tpsb_field_descr_tp_clear(PyObject* self);
PyObject* wrpPye_tpsb_field_descr_tp_descr_get(PyObject* self, PyObject* obj, PyObject* type);
PyObject* wrpPye_bltp_field_descr_doc(PyObject* self, void* closure);

void wrpPye_tpsb_mixed_method_descr_tp_dealloc(PyObject* self);
PyObject* wrpPye_tpsb_mixed_method_descr_tp_repr(PyObject* self);
int wrpPye_tpsb_mixed_method_descr_tp_traverse(PyObject* self, visitproc visit, void* arg);
int wrpPye_tpsb_mixed_method_descr_tp_clear(PyObject* self);
PyObject* wrpPye_tpsb_mixed_method_descr_tp_descr_get(PyObject* self, PyObject* obj, PyObject* type);
PyObject* wrpPye_bltp_mixed_method_descr_doc(PyObject* self, void* closure);
