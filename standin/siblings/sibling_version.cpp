#include "sibling_version.h"

#include <string>

namespace sibling {

namespace {

std::string g_type_name;

PyObject* version_repr(PyObject* self)
{
    return PyUnicode_FromFormat("<%s: %U>", Py_TYPE(self)->tp_name, reinterpret_cast<VersionObject*>(self)->view);
}

PyObject* version_str(PyObject* self)
{
    PyObject* view = reinterpret_cast<VersionObject*>(self)->view;
    Py_INCREF(view);
    return view;
}

void version_dealloc(PyObject* self)
{
    Py_CLEAR(reinterpret_cast<VersionObject*>(self)->view);
    Py_TYPE(self)->tp_free(self);
}

PyTypeObject make_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmor._ModuleVersionType";
    type.tp_basicsize = sizeof(VersionObject);
    type.tp_dealloc = version_dealloc;
    type.tp_repr = version_repr;
    type.tp_str = version_str;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_alloc = PyType_GenericAlloc;
    return type;
}

PyTypeObject g_version_type = make_type();

}  // namespace

PyTypeObject* version_type()
{
    return &g_version_type;
}

int ready_version_type(const char* module_name)
{
    if ((g_version_type.tp_flags & Py_TPFLAGS_READY) == 0) {
        g_type_name = std::string(module_name) + "._ModuleVersionType";
        g_version_type.tp_name = g_type_name.c_str();
    }
    return PyType_Ready(&g_version_type);
}

PyObject* new_version(const Version& version)
{
    PyObject* self = g_version_type.tp_alloc(&g_version_type, 0);
    if (self == nullptr)
        return nullptr;
    VersionObject* v = reinterpret_cast<VersionObject*>(self);
    v->major = version.components[0];
    v->minor = version.components[1];
    v->patch = version.components[2];
    v->sub = version.components[3];
    v->view = PyUnicode_FromString(version.view.c_str());
    if (v->view == nullptr) {
        Py_DECREF(self);
        return nullptr;
    }
    return self;
}

namespace {

int add_owned(PyObject* module, const char* name, PyObject* value)
{
    if (value == nullptr)
        return -1;
    if (PyModule_AddObject(module, name, value) < 0) {
        Py_DECREF(value);
        return -1;
    }
    return 0;
}

}  // namespace

int add_version_attributes(PyObject* module, const char* module_name, const Controls& controls, const Version& version,
                           const Version& threshold)
{
    if (ready_version_type(module_name) < 0)
        return -1;
    Py_INCREF(&g_version_type);
    if (add_owned(module, "_ModuleVersionType", reinterpret_cast<PyObject*>(&g_version_type)) < 0)
        return -1;
    Version reported {}, reported_threshold {};
    if (!controls.version("VERSION", version, reported))
        return -1;
    if (!controls.version("THRESHOLD", threshold, reported_threshold))
        return -1;
    if (!controls.omits("VERSION") && add_owned(module, "VERSION", new_version(reported)) < 0)
        return -1;
    if (!controls.omits("_BACKWARD_COMPATIBILITY_THRESHOLD")
        && add_owned(module, "_BACKWARD_COMPATIBILITY_THRESHOLD", new_version(reported_threshold)) < 0)
        return -1;
    return 0;
}

}  // namespace sibling
