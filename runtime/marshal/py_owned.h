// A strong reference owned for the span of one function body.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "module_internal.h"

VELMOR_INTERNAL_BEGIN
class PyOwned {
public:
    PyOwned() = default;
    explicit PyOwned(PyObject* ref) : ref_(ref) { }
    PyOwned(const PyOwned&) = delete;
    PyOwned& operator=(const PyOwned&) = delete;
    ~PyOwned() { Py_XDECREF(ref_); }

    PyObject* get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    // Hands the reference to the caller.
    PyObject* release()
    {
        PyObject* ref = ref_;
        ref_ = nullptr;
        return ref;
    }
    void reset(PyObject* ref = nullptr)
    {
        PyObject* old = ref_;
        ref_ = ref;
        Py_XDECREF(old);
    }

private:
    PyObject* ref_ = nullptr;
};
VELMOR_INTERNAL_END
