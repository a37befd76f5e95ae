// velmor_signal_probe: a real SIGINT at a chosen point of a call, with no Python code run between
// the signal and the code under test (which alone may then run its handler). Links no runtime.
// Test-only.
//   TrippingRange(length, signal_at): the sized sequence of the ints 0 .. length-1, read in
//       native code; reading item `signal_at` raises SIGINT in this thread first. `reads` counts
//       the items read.
//   interrupted(callable, *args): raises SIGINT in this thread, then calls callable(*args).
//   unseen_interrupt(): a SIGINT the interpreter marks pending without telling its loop, as
//       when a signal lands while the main thread recomputes whether its loop must stop: it is
//       tripped from a native thread (which cannot handle signals) while this one keeps the
//       interpreter lock, so nothing recomputes it. Only a check that reads the pending signals
//       themselves (PyErr_CheckSignals) runs its handler before another signal comes.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <csignal>
#include <thread>

namespace {

struct TrippingRange {
    PyObject_HEAD
    Py_ssize_t length;
    Py_ssize_t signal_at;
    Py_ssize_t reads;
};

int range_init(PyObject* self, PyObject* args, PyObject* kwargs)
{
    auto* range = reinterpret_cast<TrippingRange*>(self);
    static const char* names[] = {"length", "signal_at", nullptr};
    range->reads = 0;
    return PyArg_ParseTupleAndKeywords(args, kwargs, "nn", const_cast<char**>(names), &range->length,
                                       &range->signal_at)
               ? 0
               : -1;
}

Py_ssize_t range_length(PyObject* self)
{
    return reinterpret_cast<TrippingRange*>(self)->length;
}

PyObject* range_item(PyObject* self, Py_ssize_t index)
{
    auto* range = reinterpret_cast<TrippingRange*>(self);
    if (index < 0 || index >= range->length) {
        PyErr_SetString(PyExc_IndexError, "TrippingRange index out of range");
        return nullptr;
    }
    ++range->reads;
    // Its handler (the interpreter's C handler) only marks the signal pending.
    if (index == range->signal_at)
        std::raise(SIGINT);
    return PyLong_FromSsize_t(index);
}

PyObject* range_reads(PyObject* self, void*)
{
    return PyLong_FromSsize_t(reinterpret_cast<TrippingRange*>(self)->reads);
}

PySequenceMethods kRangeSequence = {range_length, nullptr, nullptr, range_item};
PyGetSetDef kRangeGetSet[] = {{"reads", range_reads, nullptr, nullptr, nullptr}, {}};

PyTypeObject kTrippingRangeType = {PyVarObject_HEAD_INIT(nullptr, 0) "velmor_signal_probe.TrippingRange"};

PyObject* probe_interrupted(PyObject*, PyObject* args)
{
    Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count < 1) {
        PyErr_SetString(PyExc_TypeError, "interrupted() takes a callable");
        return nullptr;
    }
    PyObject* rest = PyTuple_GetSlice(args, 1, count);
    if (rest == nullptr)
        return nullptr;
    std::raise(SIGINT);
    PyObject* result = PyObject_Call(PyTuple_GET_ITEM(args, 0), rest, nullptr);
    Py_DECREF(rest);
    return result;
}

PyObject* probe_unseen_interrupt(PyObject*, PyObject*)
{
    // Safe without the interpreter lock, from any thread.
    std::thread tripping([] { PyErr_SetInterrupt(); });
    tripping.join();
    Py_RETURN_NONE;
}

PyMethodDef kMethods[] = {{"interrupted", probe_interrupted, METH_VARARGS, nullptr},
                          {"unseen_interrupt", probe_unseen_interrupt, METH_NOARGS, nullptr},
                          {}};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "velmor_signal_probe", nullptr, -1, kMethods};

}  // namespace

PyMODINIT_FUNC PyInit_velmor_signal_probe()
{
    kTrippingRangeType.tp_basicsize = sizeof(TrippingRange);
    kTrippingRangeType.tp_flags = Py_TPFLAGS_DEFAULT;
    kTrippingRangeType.tp_new = PyType_GenericNew;
    kTrippingRangeType.tp_init = range_init;
    kTrippingRangeType.tp_as_sequence = &kRangeSequence;
    kTrippingRangeType.tp_getset = kRangeGetSet;
    if (PyType_Ready(&kTrippingRangeType) < 0)
        return nullptr;
    PyObject* module = PyModule_Create(&kModule);
    if (module == nullptr)
        return nullptr;
    Py_INCREF(&kTrippingRangeType);
    if (PyModule_AddObject(module, "TrippingRange", reinterpret_cast<PyObject*>(&kTrippingRangeType)) < 0) {
        Py_DECREF(&kTrippingRangeType);
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
