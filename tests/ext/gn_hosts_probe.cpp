// velmor_gn_hosts_probe: stand-in generic collections, made by the fixtures of the stand-in and
// wrapped by the 3D module's own result converters, and the 3D module's argument converters and
// state queries called by name. Everything goes through the loaded 3D module (its started host,
// its converters): this module links no runtime and registers nothing. Test-only.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct VariantArg {
    int32_t kind;
    void* value;
};

void* g_polyra = nullptr;
void (*g_release)(void*) = nullptr;
void* g_host = nullptr;
int (*g_bind)(void*, const char*, const char*, const char*, void**) = nullptr;
void* (*g_new)(const char*, int32_t, int32_t) = nullptr;
void (*g_set_faults)(void*, int32_t, int32_t) = nullptr;
void (*g_signal_after_adds)(void*, int32_t) = nullptr;
void (*g_set_py_enumerator)(void*, PyObject*) = nullptr;
int32_t (*g_length)(void*) = nullptr;
void* (*g_from_python)(const char*, const VariantArg*, int32_t) = nullptr;
int32_t (*g_edit_python)(const char*, const VariantArg*) = nullptr;

template <typename Fn>
Fn symbol(const char* name)
{
    void* found = g_polyra ? dlsym(g_polyra, name) : nullptr;
    if (found == nullptr)
        PyErr_Format(PyExc_LookupError, "the 3D module exports no %s", name);
    return reinterpret_cast<Fn>(found);
}

template <typename Fn>
bool fixture(const char* member, Fn* out)
{
    void* slot = nullptr;
    int status = g_bind(g_host, "Haldex.Velmor.Polyra", "Velmor.Loomix.Generic.Fixtures", member, &slot);
    if (status != 0) {
        PyErr_Format(PyExc_RuntimeError, "fixture %s not bound (%d)", member, status);
        return false;
    }
    *out = reinterpret_cast<Fn>(slot);
    return true;
}

PyObject* probe_start(PyObject*, PyObject* polyra_file)
{
    const char* path = PyUnicode_AsUTF8(polyra_file);
    if (path == nullptr)
        return nullptr;
    g_polyra = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (g_polyra == nullptr) {
        PyErr_Format(PyExc_RuntimeError, "the 3D module is not loaded: %s", dlerror());
        return nullptr;
    }
    auto started = symbol<void* (*)()>("_ZN15HostEnvironment7startedEv");
    g_bind = symbol<int (*)(void*, const char*, const char*, const char*, void**)>(
        "_ZNK15HostEnvironment19try_create_delegateEPKcS1_S1_PPv");
    g_release = symbol<void (*)(void*)>("_Z21fn_release_clr_handlePv");
    if (!started || !g_bind || !g_release)
        return nullptr;
    g_host = started();
    if (g_host == nullptr) {
        PyErr_SetString(PyExc_RuntimeError, "the 3D module's host is not started");
        return nullptr;
    }
    if (!fixture("New", &g_new) || !fixture("SetFaults", &g_set_faults)
        || !fixture("SignalAfterAdds", &g_signal_after_adds)
        || !fixture("SetPyEnumerator", &g_set_py_enumerator) || !fixture("Length", &g_length)
        || !fixture("FromPython", &g_from_python) || !fixture("EditPython", &g_edit_python))
        return nullptr;
    Py_RETURN_NONE;
}

// The handle of a generic wrapper object (the field after the header).
bool handle_of(PyObject* obj, void** out)
{
    if (std::strncmp(Py_TYPE(obj)->tp_name, "velmor.polyra._loomix._generic.", 31) != 0) {
        PyErr_SetString(PyExc_TypeError, "a generic wrapper is expected");
        return false;
    }
    *out = *reinterpret_cast<void**>(reinterpret_cast<char*>(obj) + sizeof(PyObject));
    return true;
}

// new(kind, tag[, length]): an empty managed list ("ilist", "list", "icol") or an array of
// `length` default items ("array"), as the 3D module's result converter of the kind makes it.
PyObject* probe_new(PyObject*, PyObject* args)
{
    const char* kind = nullptr;
    const char* tag = nullptr;
    int length = 0;
    if (!PyArg_ParseTuple(args, "ss|i", &kind, &tag, &length))
        return nullptr;
    std::string name = std::string("wrpPygn_conv_clr_to_py_") + kind + "_" + tag;
    bool variant = std::strcmp(kind, "ilist") == 0 || std::strcmp(kind, "icol") == 0;
    void* convert = symbol<void*>(name.c_str());
    if (convert == nullptr)
        return nullptr;
    void* handle = g_new(tag, std::strcmp(kind, "array") == 0 ? 1 : 0, length);
    if (PyErr_Occurred()) {
        g_release(handle);
        return nullptr;
    }
    if (variant) {
        VariantArg value {0, handle};
        return reinterpret_cast<PyObject* (*)(const VariantArg&)>(convert)(value);
    }
    return reinterpret_cast<PyObject* (*)(void*)>(convert)(handle);
}

// from_python(kind, tag, obj, iterate): a managed method copies obj, lent as a Python list
// (kind 2), another sequence (kind 3) or, with `iterate`, an iterable (kind 2), into a new list
// of the tag, returned through the result converter of `kind` ("ilist", "list", "array"), or
// its length ("count").
PyObject* probe_from_python(PyObject*, PyObject* args)
{
    const char* kind = nullptr;
    const char* tag = nullptr;
    PyObject* obj = nullptr;
    int iterate = 0;
    if (!PyArg_ParseTuple(args, "ssO|p", &kind, &tag, &obj, &iterate))
        return nullptr;
    std::string name = std::string("wrpPygn_conv_clr_to_py_") + kind + "_" + tag;
    void* convert = std::strcmp(kind, "count") == 0 ? nullptr : symbol<void*>(name.c_str());
    if (convert == nullptr && PyErr_Occurred())
        return nullptr;
    VariantArg value {iterate || PyList_Check(obj) ? 2 : 3, obj};
    void* handle = g_from_python(tag, &value, iterate);
    if (PyErr_Occurred()) {
        if (handle)
            g_release(handle);
        return nullptr;
    }
    if (std::strcmp(kind, "count") == 0) {
        int32_t n = g_length(handle);
        g_release(handle);
        if (PyErr_Occurred())
            return nullptr;
        return PyLong_FromLong(n);
    }
    if (std::strcmp(kind, "ilist") == 0 || std::strcmp(kind, "icol") == 0) {
        VariantArg made {0, handle};
        return reinterpret_cast<PyObject* (*)(const VariantArg&)>(convert)(made);
    }
    return reinterpret_cast<PyObject* (*)(void*)>(convert)(handle);
}

// edit_python(tag, list): what the managed side's edits through the full list table report
// (the list is changed in place).
PyObject* probe_edit_python(PyObject*, PyObject* args)
{
    const char* tag = nullptr;
    PyObject* obj = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &tag, &obj))
        return nullptr;
    VariantArg value {2, obj};
    int32_t done = g_edit_python(tag, &value);
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromLong(done);
}

// result(kind, tag, value_kind, obj): the result converter given a lent Python object (kind 2) or
// a null handle (kind 0, obj None).
PyObject* probe_result(PyObject*, PyObject* args)
{
    const char* kind = nullptr;
    const char* tag = nullptr;
    int value_kind = 0;
    PyObject* obj = nullptr;
    if (!PyArg_ParseTuple(args, "ssiO", &kind, &tag, &value_kind, &obj))
        return nullptr;
    std::string name = std::string("wrpPygn_conv_clr_to_py_") + kind + "_" + tag;
    void* convert = symbol<void*>(name.c_str());
    if (convert == nullptr)
        return nullptr;
    if (std::strcmp(kind, "ilist") == 0 || std::strcmp(kind, "icol") == 0) {
        VariantArg value {value_kind, obj == Py_None ? nullptr : obj};
        return reinterpret_cast<PyObject* (*)(const VariantArg&)>(convert)(value);
    }
    return reinterpret_cast<PyObject* (*)(void*)>(convert)(nullptr);
}

// convert(word, tag, obj): the argument converter's outcome, (kind, value is obj, handle or 0).
PyObject* probe_convert(PyObject*, PyObject* args)
{
    const char* word = nullptr;
    const char* tag = nullptr;
    PyObject* obj = nullptr;
    if (!PyArg_ParseTuple(args, "ssO", &word, &tag, &obj))
        return nullptr;
    std::string name = std::string("wrpPygn_conv_py_to_clr_") + word + "_" + tag;
    auto convert = symbol<int (*)(PyObject*, VariantArg*)>(name.c_str());
    if (convert == nullptr)
        return nullptr;
    VariantArg out {-1, nullptr};
    if (!convert(obj, &out))
        return nullptr;
    bool lent = out.value == obj;
    return Py_BuildValue("(iOK)", out.kind, lent ? Py_True : Py_False,
                         static_cast<unsigned long long>(lent ? 0 : reinterpret_cast<uintptr_t>(out.value)));
}

// is_not_valid(tag, kind): a state or host query, (True, message) or (False, the string given).
PyObject* probe_is_not_valid(PyObject*, PyObject* args)
{
    const char* tag = nullptr;
    const char* kind = nullptr;
    if (!PyArg_ParseTuple(args, "ss", &tag, &kind))
        return nullptr;
    std::string name = std::string("wrpPygn_bltp_") + tag + "_" + kind + "_is_not_valid";
    void* found = g_polyra ? dlsym(g_polyra, name.c_str()) : nullptr;
    if (found == nullptr) {
        PyErr_Format(PyExc_LookupError, "no query for %s %s", tag, kind);
        return nullptr;
    }
    std::string message = "untouched";
    bool invalid = reinterpret_cast<bool (*)(std::string&)>(found)(message);
    return Py_BuildValue("(Os)", invalid ? Py_True : Py_False, message.c_str());
}

PyObject* probe_signal_after_adds(PyObject*, PyObject* args)
{
    PyObject* obj = nullptr;
    int count = 0;
    void* handle = nullptr;
    if (!PyArg_ParseTuple(args, "Oi", &obj, &count) || !handle_of(obj, &handle))
        return nullptr;
    g_signal_after_adds(handle, count);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* probe_set_faults(PyObject*, PyObject* args)
{
    PyObject* obj = nullptr;
    int bias = 0, status = 1;
    void* handle = nullptr;
    if (!PyArg_ParseTuple(args, "Oii", &obj, &bias, &status) || !handle_of(obj, &handle))
        return nullptr;
    g_set_faults(handle, bias, status);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* probe_set_py_enumerator(PyObject*, PyObject* args)
{
    PyObject* obj = nullptr;
    PyObject* enumerator = nullptr;
    void* handle = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &obj, &enumerator) || !handle_of(obj, &handle))
        return nullptr;
    g_set_py_enumerator(handle, enumerator == Py_None ? nullptr : enumerator);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* probe_length(PyObject*, PyObject* obj)
{
    void* handle = nullptr;
    if (!handle_of(obj, &handle))
        return nullptr;
    int32_t n = g_length(handle);
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromLong(n);
}

PyObject* probe_handle(PyObject*, PyObject* obj)
{
    void* handle = nullptr;
    if (!handle_of(obj, &handle))
        return nullptr;
    return PyLong_FromVoidPtr(handle);
}

// function(name): the address of an exported function of the 3D module, 0 when there is none.
PyObject* probe_function(PyObject*, PyObject* name)
{
    const char* text = PyUnicode_AsUTF8(name);
    if (text == nullptr)
        return nullptr;
    return PyLong_FromVoidPtr(g_polyra ? dlsym(g_polyra, text) : nullptr);
}

PyMethodDef kMethods[] = {
    {"start", probe_start, METH_O, nullptr},
    {"new", probe_new, METH_VARARGS, nullptr},
    {"result", probe_result, METH_VARARGS, nullptr},
    {"from_python", probe_from_python, METH_VARARGS, nullptr},
    {"edit_python", probe_edit_python, METH_VARARGS, nullptr},
    {"convert", probe_convert, METH_VARARGS, nullptr},
    {"is_not_valid", probe_is_not_valid, METH_VARARGS, nullptr},
    {"set_faults", probe_set_faults, METH_VARARGS, nullptr},
    {"signal_after_adds", probe_signal_after_adds, METH_VARARGS, nullptr},
    {"set_py_enumerator", probe_set_py_enumerator, METH_VARARGS, nullptr},
    {"length", probe_length, METH_O, nullptr},
    {"handle", probe_handle, METH_O, nullptr},
    {"function", probe_function, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "velmor_gn_hosts_probe", nullptr, -1, kMethods,
                       nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit_velmor_gn_hosts_probe()
{
    return PyModule_Create(&kModule);
}
