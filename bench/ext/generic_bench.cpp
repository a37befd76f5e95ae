// The generic collection benchmark's module (bench/bench_generic.py): a Python list handed to a
// managed int32[] parameter through the 3D module's own int32 array converter, and a managed
// int32 array made into the 3D module's array wrapper. The converters are the 3D module's
// exported ones, found in the loaded module; the managed method is the stand-in fixture
// "FromInt32Array", which copies its argument as a managed method with an int32[] parameter does.
// Everything goes through the loaded 3D module's own runtime (its started host, its handle
// release), so that this module registers nothing with the managed side.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <dlfcn.h>

#include <cstdint>

namespace {

struct VariantArg {
    int32_t kind;
    void* value;
};

void (*fn_release_clr_handle)(void*) = nullptr;

int (*g_to_array)(PyObject*, VariantArg*) = nullptr;
PyObject* (*g_from_array)(void*) = nullptr;
void* (*g_from_int32_array)(const VariantArg*) = nullptr;

PyObject* bench_start(PyObject*, PyObject* polyra_file)
{
    const char* path = PyUnicode_AsUTF8(polyra_file);
    if (path == nullptr)
        return nullptr;
    void* polyra = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (polyra == nullptr) {
        PyErr_Format(PyExc_RuntimeError, "the 3D module is not loaded: %s", dlerror());
        return nullptr;
    }
    g_to_array = reinterpret_cast<int (*)(PyObject*, VariantArg*)>(dlsym(polyra, "wrpPygn_conv_py_to_clr_array_1C150A13"));
    g_from_array = reinterpret_cast<PyObject* (*)(void*)>(dlsym(polyra, "wrpPygn_conv_clr_to_py_array_1C150A13"));
    fn_release_clr_handle = reinterpret_cast<void (*)(void*)>(dlsym(polyra, "_Z21fn_release_clr_handlePv"));
    auto started = reinterpret_cast<void* (*)()>(dlsym(polyra, "_ZN15HostEnvironment7startedEv"));
    auto bind = reinterpret_cast<int (*)(void*, const char*, const char*, const char*, void**)>(
        dlsym(polyra, "_ZNK15HostEnvironment19try_create_delegateEPKcS1_S1_PPv"));
    dlclose(polyra);
    void* host = started ? started() : nullptr;
    void* slot = nullptr;
    if (host && bind
        && bind(host, "Haldex.Velmor.Polyra", "Velmor.Loomix.Generic.Fixtures", "FromInt32Array", &slot) == 0)
        g_from_int32_array = reinterpret_cast<void* (*)(const VariantArg*)>(slot);
    if (!g_to_array || !g_from_array || !g_from_int32_array || !fn_release_clr_handle) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_RuntimeError, "the 3D module's int32 array converters are not exported");
        return nullptr;
    }
    Py_RETURN_NONE;
}

// The managed method called with `items` as its int32[] argument; the array it made is released.
PyObject* bench_pass(PyObject*, PyObject* items)
{
    VariantArg arg {0, nullptr};
    if (!g_to_array(items, &arg))
        return nullptr;
    void* made = g_from_int32_array(&arg);
    if (PyErr_Occurred()) {
        fn_release_clr_handle(made);
        return nullptr;
    }
    fn_release_clr_handle(made);
    Py_RETURN_NONE;
}

// A managed int32 array of `items`, as the 3D module's array wrapper.
PyObject* bench_managed(PyObject*, PyObject* items)
{
    VariantArg arg {0, nullptr};
    if (!g_to_array(items, &arg))
        return nullptr;
    void* made = g_from_int32_array(&arg);
    if (PyErr_Occurred()) {
        fn_release_clr_handle(made);
        return nullptr;
    }
    return g_from_array(made);
}

PyMethodDef kMethods[] = {
    {"start", bench_start, METH_O, nullptr},
    {"pass_list", bench_pass, METH_O, nullptr},
    {"managed_array", bench_managed, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "bench_generic_probe", nullptr, -1, kMethods,
                       nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit_bench_generic_probe()
{
    return PyModule_Create(&kModule);
}
