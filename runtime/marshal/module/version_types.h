// _ModuleVersionType: a four-part version with its display string. Each module has its own
// type object; dependencies expose two instances, VERSION and _BACKWARD_COMPATIBILITY_THRESHOLD.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

// The layout that the dependency check reads from a dependency's version objects.
struct PyShVersionObject {
    PyObject_HEAD int32_t major;
    int32_t minor;
    int32_t patch;
    int32_t sub;
    PyObject* view;  // display string, for example "25.7.0.0"
};

extern PyTypeObject wrpPye_tyds_FFFFFFFF_ModuleVersion;
extern PyGetSetDef wrpPye_typd_Version[];

PyObject* PyShVersionAttr_Create(int32_t major, int32_t minor, int32_t patch, int32_t sub, const char* view);
// Makes a version value and adds it to the module under name (the value is released when it
// cannot be added). True on success, false with the error set.
bool PyShVersionAttr_AddTo(PyObject* module, const char* name, int32_t major, int32_t minor, int32_t patch, int32_t sub,
                           const char* view);
// Sign of version minus the object's version, component by component. The object must be of
// the version layout (see PyShVersionAttr_IsVersionLayout).
int PyShVersionAttr_Compare(const int32_t* version, PyObject* version_object);
// The display string, borrowed.
PyObject* PyShVersionAttr_GetView(PyObject* version_object);
// 1 when obj is an instance of this module's version type, or of the version type of the
// module named module_name: a static type of that exact name and of this layout; 0 when not;
// -1 with the error set when module_name cannot be read as UTF-8.
int PyShVersionAttr_IsVersionLayout(PyObject* obj, PyObject* module_name);

// Sets the Python name of the version type to "<module_name>._ModuleVersionType".
// Call before the type is readied.
void PyShVersionType_SetModuleName(const char* module_name);

void wrpPye_tpsb_version_tp_dealloc(PyObject* self);
PyObject* wrpPye_tpsb_version_tp_repr(PyObject* self);
Py_hash_t wrpPye_tpsb_version_tp_hash(PyObject* self);
PyObject* wrpPye_tpsb_version_tp_str(PyObject* self);
PyObject* wrpPye_tpsb_version_tp_richcompare(PyObject* self, PyObject* other, int op);
PyObject* wrpPye_bltp_version_major_getter(PyObject* self, void* closure);
PyObject* wrpPye_bltp_version_minor_getter(PyObject* self, void* closure);
PyObject* wrpPye_bltp_version_patch_getter(PyObject* self, void* closure);
PyObject* wrpPye_bltp_version_sub_getter(PyObject* self, void* closure);
PyObject* wrpPye_bltp_version_view_getter(PyObject* self, void* closure);
