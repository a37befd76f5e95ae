// Stand-in for velmor.brenlow: the version objects and the wrapper classes Type, Object and
// Enum, whose instances own a managed handle kept in the first field after the object header.
#include <cstdint>

#include "handle_release.h"
#include "sibling_controls.h"
#include "sibling_python.h"
#include "sibling_version.h"

namespace {

struct HandleObject {
    PyObject_HEAD void* handle;
};

PyObject* handle_new(PyTypeObject* type, PyObject* args, PyObject* kwds)
{
    // The runtime creates instances with null arguments and then stores the handle.
    if ((args != nullptr && PyTuple_GET_SIZE(args) != 0) || (kwds != nullptr && PyDict_Size(kwds) != 0)) {
        PyErr_Format(PyExc_TypeError, "%s() takes no arguments", type->tp_name);
        return nullptr;
    }
    PyObject* self = type->tp_alloc(type, 0);
    if (self != nullptr)
        reinterpret_cast<HandleObject*>(self)->handle = nullptr;
    return self;
}

void handle_dealloc(PyObject* self)
{
    HandleObject* object = reinterpret_cast<HandleObject*>(self);
    sibling::release_handle(object->handle);
    object->handle = nullptr;
    // A Python subclass's own dealloc drops its heap type after this.
    Py_TYPE(self)->tp_free(self);
}

PyObject* handle_repr(PyObject* self)
{
    void* handle = reinterpret_cast<HandleObject*>(self)->handle;
    if (handle == nullptr)
        return PyUnicode_FromFormat("<%s object, no handle>", Py_TYPE(self)->tp_name);
    return PyUnicode_FromFormat("<%s object, handle %p>", Py_TYPE(self)->tp_name, handle);
}

PyObject* handle_getter(PyObject* self, void*)
{
    return PyLong_FromVoidPtr(reinterpret_cast<HandleObject*>(self)->handle);
}

PyGetSetDef handle_getset[] = {
    {const_cast<char*>("_handle"), handle_getter, nullptr, const_cast<char*>("The managed handle (0 for none)."),
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_wrapper_type(const char* name, const char* doc)
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = sizeof(HandleObject);
    type.tp_dealloc = handle_dealloc;
    type.tp_repr = handle_repr;
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    type.tp_doc = doc;
    type.tp_getset = handle_getset;
    type.tp_new = handle_new;
    return type;
}

PyTypeObject g_type_type = make_wrapper_type("velmor.brenlow.Type", "A managed System.Type value.");
PyTypeObject g_object_type = make_wrapper_type("velmor.brenlow.Object", "A managed System.Object value.");
PyTypeObject g_enum_type = make_wrapper_type("velmor.brenlow.Enum", "A managed System.Enum value.");

PyMethodDef brenlow_methods[] = {
    {"_standin_released", sibling::released_list, METH_NOARGS,
     "The latest handles released by this module, oldest first."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef brenlow_module = {
    PyModuleDef_HEAD_INIT, "velmor.brenlow", "Stand-in of the velmor.brenlow sibling module.", -1, brenlow_methods,
};

int add_type(PyObject* module, const char* name, PyTypeObject* type)
{
    if (PyType_Ready(type) < 0)
        return -1;
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

}  // namespace

namespace {

PyObject* init_module();

}  // namespace

PyMODINIT_FUNC PyInit_brenlow()
{
    return sibling::run_init(init_module);
}

namespace {

PyObject* init_module()
{
    sibling::Controls controls("BRENLOW");
    if (controls.flag("FAIL_IMPORT")) {
        PyErr_SetString(PyExc_ImportError, "velmor.brenlow: import refused by VELMOR_STANDIN_BRENLOW_FAIL_IMPORT");
        return nullptr;
    }
    PyObject* module = PyModule_Create(&brenlow_module);
    if (module == nullptr)
        return nullptr;
    const sibling::Version version {{25, 7, 0, 0}, "25.7.0.0"};
    const sibling::Version threshold {{22, 6, 0, 0}, "22.6.0.0"};
    if (sibling::add_version_attributes(module, "velmor.brenlow", controls, version, threshold) < 0
        || (!controls.omits("Type") && add_type(module, "Type", &g_type_type) < 0)
        || (!controls.omits("Object") && add_type(module, "Object", &g_object_type) < 0)
        || (!controls.omits("Enum") && add_type(module, "Enum", &g_enum_type) < 0)) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}

}  // namespace
