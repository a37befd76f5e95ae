// `_StreamWrapper`: a Python binary file object over a managed stream. Its reading algorithms
// are in stream_readers.h; each operation holds the object's lock (stream_lock.h).
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "host_state.h"
#include "module_internal.h"
#include "protocol_casts.h"
#include "protocol_gates.h"
#include "protocol_hosts.h"
#include "stream_lock.h"
#include "variant_arg.h"
#include "wrapper_layout.h"

// The wrapper layout followed by the closed flag and the lock.
struct PyShStreamObject {
    PyObject_HEAD void* handle;  // the managed stream, owned
    int32_t kind;  // always 0
    int32_t closed;  // 1 after close() or __exit__
    PyShStreamLock lock;  // held by the operation in progress
};
static_assert(offsetof(PyShStreamObject, handle) == offsetof(PySealTpObject, handle)
                  && offsetof(PyShStreamObject, kind) == offsetof(PySealTpObject, kind),
              "a stream wrapper is a wrapper");

extern PyTypeObject wrpPye_tyds_StreamWrapper;

const PyHostState& wrpPye_uafn_stream_get_aggregate_host_state();
bool wrpPye_bltp_stream_is_not_valid(std::string& message);
void wrpPye_init_fields_stream(PyObject* self);

PyObject* wrpPye_tpsb_stream_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
PyObject* wrpPye_conv_clr_to_py_stream(const VariantArg& value);

VELMOR_INTERNAL_BEGIN
namespace stream_wrapper {
// The frame's traits of the type, shared by its converter.
struct StreamTraits : PyShClassCastCalls<PyHost_ph_Stream> {
    static PyTypeObject* type() { return &wrpPye_tyds_StreamWrapper; }
    static const PyHostState& state() { return wrpPye_uafn_stream_get_aggregate_host_state(); }
    static bool gate() { return PyShHostState_Check(state()) < 0; }
    static constexpr const char* build_name = "can't build Stream from '%s'";
};
}  // namespace stream_wrapper
VELMOR_INTERNAL_END
