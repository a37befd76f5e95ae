// The measuring module of bench/bench_k3.py: runs one call shape `n` times with callgrind's
// collection on only around the calls, then dumps the counts under a label. The direct forms
// call the function a getset, a method descriptor or a type hands the interpreter, with the
// arguments made beforehand and the results released afterwards, so that a count is what that
// function costs ("inside the method"); `section` runs any Python callable the same way. Outside
// callgrind the requests do nothing. Built for bench/ only.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <time.h>

#include <string>
#include <vector>

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_PROBE_CALLGRIND 1
#endif
#endif

#ifndef BENCH_PROBE_CALLGRIND
#define BENCH_PROBE_CALLGRIND 0
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(label) ((void)(label))
#define RUNNING_ON_VALGRIND 0
#endif

namespace {

typedef PyObject* (*FastWithKeywords)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);
typedef PyObject* (*Fast)(PyObject*, PyObject* const*, Py_ssize_t);

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Collection on, the calls, collection off: the counts of the calls alone, dumped under `label`;
// the wall time of the loop is returned. `call(i)` must not allocate what it keeps.
template <typename Call>
double measured(const char* label, Py_ssize_t n, Call call)
{
    CALLGRIND_ZERO_STATS;
    const double start = now();
    CALLGRIND_TOGGLE_COLLECT;
    for (Py_ssize_t i = 0; i < n; ++i)
        call(i);
    CALLGRIND_TOGGLE_COLLECT;
    const double took = now() - start;
    CALLGRIND_DUMP_STATS_AT(label);
    return took;
}

// The results are released after the measured loop, each once, and the first failure raised.
PyObject* finish(std::vector<PyObject*>& results, double took, const char* label)
{
    std::string release = std::string(label) + ":release";
    measured(release.c_str(), static_cast<Py_ssize_t>(results.size()), [&](Py_ssize_t i) { Py_XDECREF(results[i]); });
    for (PyObject* r : results)
        if (r == nullptr) {
            if (!PyErr_Occurred())
                PyErr_SetString(PyExc_SystemError, "a measured call failed without an error");
            return nullptr;
        }
    if (PyErr_Occurred())
        return nullptr;
    return PyFloat_FromDouble(took);
}

// The "O&" converter of a count of calls.
int count_of(PyObject* value, void* out)
{
    Py_ssize_t& n = *static_cast<Py_ssize_t*>(out);
    n = PyLong_AsSsize_t(value);
    if (n < 1) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_ValueError, "n must be positive");
        return 0;
    }
    return 1;
}

// getter(label, descriptor, obj, n): the getset descriptor's get function on `obj`.
PyObject* probe_getter(PyObject*, PyObject* args)
{
    const char* label = nullptr;
    PyObject* descriptor = nullptr;
    PyObject* obj = nullptr;
    Py_ssize_t n = 0;
    if (!PyArg_ParseTuple(args, "sO!OO&:getter", &label, &PyGetSetDescr_Type, &descriptor, &obj, count_of, &n))
        return nullptr;
    PyGetSetDef* def = reinterpret_cast<PyGetSetDescrObject*>(descriptor)->d_getset;
    std::vector<PyObject*> results(static_cast<size_t>(n), nullptr);
    const double took = measured(label, n, [&](Py_ssize_t i) { results[i] = def->get(obj, def->closure); });
    return finish(results, took, label);
}

// method(label, descriptor, obj, args, n): the method descriptor's C function on `obj`, called
// in the form its flags give (keywords are not taken: the shapes are positional calls).
PyObject* probe_method(PyObject*, PyObject* args)
{
    const char* label = nullptr;
    PyObject* descriptor = nullptr;
    PyObject* obj = nullptr;
    PyObject* call_args = nullptr;
    Py_ssize_t n = 0;
    if (!PyArg_ParseTuple(args, "sO!OO!O&:method", &label, &PyMethodDescr_Type, &descriptor, &obj, &PyTuple_Type,
                          &call_args, count_of, &n))
        return nullptr;
    PyMethodDef* def = reinterpret_cast<PyMethodDescrObject*>(descriptor)->d_method;
    const int form = def->ml_flags & (METH_VARARGS | METH_KEYWORDS | METH_O | METH_NOARGS | METH_FASTCALL);
    const Py_ssize_t nargs = PyTuple_GET_SIZE(call_args);
    PyObject* const* items = nargs ? &PyTuple_GET_ITEM(call_args, 0) : nullptr;
    std::vector<PyObject*> results(static_cast<size_t>(n), nullptr);
    double took = 0.0;
    switch (form) {
    case METH_VARARGS | METH_KEYWORDS: {
        auto f = reinterpret_cast<PyCFunctionWithKeywords>(reinterpret_cast<void (*)()>(def->ml_meth));
        took = measured(label, n, [&](Py_ssize_t i) { results[i] = f(obj, call_args, nullptr); });
        break;
    }
    case METH_VARARGS:
        took = measured(label, n, [&](Py_ssize_t i) { results[i] = def->ml_meth(obj, call_args); });
        break;
    case METH_O:
        if (nargs != 1) {
            PyErr_SetString(PyExc_TypeError, "a METH_O method takes one argument");
            return nullptr;
        }
        took = measured(label, n, [&](Py_ssize_t i) { results[i] = def->ml_meth(obj, items[0]); });
        break;
    case METH_NOARGS:
        took = measured(label, n, [&](Py_ssize_t i) { results[i] = def->ml_meth(obj, nullptr); });
        break;
    case METH_FASTCALL | METH_KEYWORDS: {
        auto f = reinterpret_cast<FastWithKeywords>(reinterpret_cast<void (*)()>(def->ml_meth));
        took = measured(label, n, [&](Py_ssize_t i) { results[i] = f(obj, items, nargs, nullptr); });
        break;
    }
    case METH_FASTCALL: {
        auto f = reinterpret_cast<Fast>(reinterpret_cast<void (*)()>(def->ml_meth));
        took = measured(label, n, [&](Py_ssize_t i) { results[i] = f(obj, items, nargs); });
        break;
    }
    default:
        PyErr_Format(PyExc_TypeError, "method flags %d are not measured", def->ml_flags);
        return nullptr;
    }
    return finish(results, took, label);
}

// construct(label, type, args, n): the type's vectorcall when it has one, else its tp_new and
// then its tp_init, as the type's call runs them.
PyObject* probe_construct(PyObject*, PyObject* args)
{
    const char* label = nullptr;
    PyObject* type_object = nullptr;
    PyObject* call_args = nullptr;
    Py_ssize_t n = 0;
    if (!PyArg_ParseTuple(args, "sO!O!O&:construct", &label, &PyType_Type, &type_object, &PyTuple_Type, &call_args,
                          count_of, &n))
        return nullptr;
    PyTypeObject* type = reinterpret_cast<PyTypeObject*>(type_object);
    std::vector<PyObject*> results(static_cast<size_t>(n), nullptr);
    double took = 0.0;
#if PY_VERSION_HEX >= 0x03080000
    if (type->tp_vectorcall) {
        const Py_ssize_t nargs = PyTuple_GET_SIZE(call_args);
        PyObject* const* items = nargs ? &PyTuple_GET_ITEM(call_args, 0) : nullptr;
        took = measured(label, n, [&](Py_ssize_t i) {
            results[i] = type->tp_vectorcall(type_object, items, static_cast<size_t>(nargs), nullptr);
        });
        return finish(results, took, label);
    }
#endif
    if (type->tp_new == nullptr) {
        PyErr_SetString(PyExc_TypeError, "the type cannot be made");
        return nullptr;
    }
    took = measured(label, n, [&](Py_ssize_t i) {
        PyObject* made = type->tp_new(type, call_args, nullptr);
        if (made && type->tp_init && type->tp_init(made, call_args, nullptr) < 0)
            Py_CLEAR(made);
        results[i] = made;
    });
    return finish(results, took, label);
}

// section(label, fn): fn() with the collection on.
PyObject* probe_section(PyObject*, PyObject* args)
{
    const char* label = nullptr;
    PyObject* fn = nullptr;
    if (!PyArg_ParseTuple(args, "sO:section", &label, &fn))
        return nullptr;
    PyObject* result = nullptr;
    const double took = measured(label, 1, [&](Py_ssize_t) { result = PyObject_CallObject(fn, nullptr); });
    if (result == nullptr)
        return nullptr;
    Py_DECREF(result);
    return PyFloat_FromDouble(took);
}

PyObject* probe_under_callgrind(PyObject*, PyObject*)
{
    return PyBool_FromLong(BENCH_PROBE_CALLGRIND && RUNNING_ON_VALGRIND);
}

PyMethodDef methods[] = {
    {"getter", probe_getter, METH_VARARGS, nullptr},
    {"method", probe_method, METH_VARARGS, nullptr},
    {"construct", probe_construct, METH_VARARGS, nullptr},
    {"section", probe_section, METH_VARARGS, nullptr},
    {"under_callgrind", probe_under_callgrind, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "bench_probe", nullptr, -1, methods};

}  // namespace

PyMODINIT_FUNC PyInit_bench_probe()
{
    return PyModule_Create(&module_def);
}
