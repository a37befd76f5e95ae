// Hand-written extension types of the value shapes bench/bench_values.py calls on the generated
// wrappers: a three-double vector with properties and a constructor that takes floats only, and a
// 4x4 double matrix whose concatenate returns a new matrix. Built for bench/ only.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace {

struct Vector3 {
    PyObject_HEAD
    double c[3];
};

struct Matrix4 {
    PyObject_HEAD
    double m[16];
};

// Only the object header is set here; the module's init function fills in the slots before
// PyType_Ready runs.
PyTypeObject Vector3Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject Matrix4Type = {PyVarObject_HEAD_INIT(nullptr, 0)};

// Follows the "O&" converter protocol: 1 on success, 0 with an exception set. Float subclasses
// pass, but an int such as 1 raises TypeError instead of being widened. `*out` is untouched on
// failure.
int read_float(PyObject* value, double* out)
{
    if (!PyFloat_Check(value)) {
        PyErr_Format(PyExc_TypeError, "numeric argument expected, got '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    *out = PyFloat_AS_DOUBLE(value);
    return 1;
}

int vector_init(PyObject* self, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"x", "y", "z", nullptr};
    double* c = reinterpret_cast<Vector3*>(self)->c;
    // Converters run only for arguments that were passed, so the zeros stand in for omitted ones:
    // Vector3(1.5) becomes (1.5, 0.0, 0.0).
    c[0] = c[1] = c[2] = 0.0;
    return PyArg_ParseTupleAndKeywords(args, kwargs, "|O&O&O&", const_cast<char**>(keywords), read_float, &c[0],
                                       read_float, &c[1], read_float, &c[2])
        ? 0
        : -1;
}

// The component index is a template argument, so each property gets its own function and the
// closure pointer stays unused.
template <int I>
PyObject* vector_get(PyObject* self, void*)
{
    return PyFloat_FromDouble(reinterpret_cast<Vector3*>(self)->c[I]);
}

template <int I>
int vector_set(PyObject* self, PyObject* value, void*)
{
    // Python calls a setter with a null value for `del v.x`, and read_float would dereference it.
    if (value == nullptr) {
        PyErr_SetString(PyExc_AttributeError, "cannot delete a component");
        return -1;
    }
    return read_float(value, &reinterpret_cast<Vector3*>(self)->c[I]) ? 0 : -1;
}

PyGetSetDef vector_getset[] = {
    {const_cast<char*>("x"), vector_get<0>, vector_set<0>, nullptr, nullptr},
    {const_cast<char*>("y"), vector_get<1>, vector_set<1>, nullptr, nullptr},
    {const_cast<char*>("z"), vector_get<2>, vector_set<2>, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

int matrix_init(PyObject* self, PyObject* args, PyObject* kwargs)
{
    double* m = reinterpret_cast<Matrix4*>(self)->m;
    // Element (row, column) is at row * 4 + column, so the diagonal falls on 0, 5, 10 and 15, the
    // multiples of 5.
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0 : 0.0;
    return 0;
}

PyObject* matrix_concatenate(PyObject* self, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"m2", nullptr};
    PyObject* other = nullptr;
    // "O!" raises TypeError for anything but a Matrix4, which makes the cast below valid. `other`
    // is borrowed and needs no release.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O!:concatenate", const_cast<char**>(keywords), &Matrix4Type, &other))
        return nullptr;
    // tp_alloc bypasses matrix_init, so no identity is written first; the loops fill all 16
    // elements.
    PyObject* result = Matrix4Type.tp_alloc(&Matrix4Type, 0);
    if (result == nullptr)
        return nullptr;
    const double* a = reinterpret_cast<Matrix4*>(self)->m;
    const double* b = reinterpret_cast<Matrix4*>(other)->m;
    // The result has its own storage, so `self` and `other` may be the same object.
    double* r = reinterpret_cast<Matrix4*>(result)->m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[i * 4 + k] * b[k * 4 + j];
            // For i = 1, j = 2 this stores a[4]*b[2] + a[5]*b[6] + a[6]*b[10] + a[7]*b[14] in
            // r[6].
            r[i * 4 + j] = sum;
        }
    return result;
}

PyMethodDef matrix_methods[] = {
    {"concatenate", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(matrix_concatenate)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "bench_capi_values", nullptr, -1, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit_bench_capi_values()
{
    Vector3Type.tp_name = "bench_capi_values.Vector3";
    Vector3Type.tp_basicsize = sizeof(Vector3);
    Vector3Type.tp_flags = Py_TPFLAGS_DEFAULT;
    Vector3Type.tp_new = PyType_GenericNew;
    Vector3Type.tp_init = vector_init;
    Vector3Type.tp_getset = vector_getset;
    Matrix4Type.tp_name = "bench_capi_values.Matrix4";
    Matrix4Type.tp_basicsize = sizeof(Matrix4);
    Matrix4Type.tp_flags = Py_TPFLAGS_DEFAULT;
    Matrix4Type.tp_new = PyType_GenericNew;
    Matrix4Type.tp_init = matrix_init;
    Matrix4Type.tp_methods = matrix_methods;
    // Must follow the slot assignments; it also fills inherited slots, including the tp_alloc that
    // matrix_concatenate calls.
    if (PyType_Ready(&Vector3Type) < 0 || PyType_Ready(&Matrix4Type) < 0)
        return nullptr;
    PyObject* module = PyModule_Create(&module_def);
    if (module == nullptr)
        return nullptr;
    // PyModule_AddObject takes over a reference on success, so each static type gets an extra one
    // for the module to own.
    Py_INCREF(&Vector3Type);
    Py_INCREF(&Matrix4Type);
    if (PyModule_AddObject(module, "Vector3", reinterpret_cast<PyObject*>(&Vector3Type)) < 0
        || PyModule_AddObject(module, "Matrix4", reinterpret_cast<PyObject*>(&Matrix4Type)) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
