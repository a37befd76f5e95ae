// The element of a generic wrapper type in the form the shared list operations take
// (runtime/protocol/list_ops.h: Arg, parse, Out, take, drop, Read, take_read, drop_read), over
// the element categories of the generic hosts (generic_elements.h).
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "generic_elements.h"
#include "module_internal.h"

VELMOR_INTERNAL_BEGIN
namespace generic_wrappers {

// One converted element, fresh per element and released with the record on every path.
template <class Cat>
struct GnArg {
    static constexpr PyObject* (*kHold)(PyObject*) = PyShGnHeldCopy<Cat>::fn;
    PyShHandleKeep keep;  // what owns a handle read into the local
    typename Cat::Local local = Cat::local();
    GnArg() = default;
    GnArg(const GnArg&) = delete;
    GnArg& operator=(const GnArg&) = delete;
    ~GnArg() noexcept(false)  // a release may run Python code, which may end the thread
    {
        if (PyShHoldsLock())
            Cat::release(local);
    }
    bool convert(PyObject* obj) { return Cat::from_py(obj, &local) != 0; }
    typename Cat::In pass() { return Cat::pass(local); }
};

template <class Cat>
struct GnElem {
    typedef GnArg<Cat> Arg;
    static int parse(PyObject* obj, void* arg) { return static_cast<Arg*>(arg)->convert(obj) ? 1 : 0; }

    typedef typename Cat::Out Out;
    static PyObject* take(Out& out)
    {
        Out value = out;
        out = Out {};
        return Cat::to_py(value);
    }
    static void drop(Out& out)
    {
        Cat::drop(out);
        out = Out {};
    }
    typedef typename Cat::Ret Read;
    static PyObject* take_read(Read value) { return Cat::to_py(value); }
    static void drop_read(Read value) { Cat::drop(value); }
};

}  // namespace generic_wrappers
VELMOR_INTERNAL_END
