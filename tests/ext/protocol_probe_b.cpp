// velmor_protocol_probe_b: starts the host on the 3D module's assembly, readies the array,
// array-list, collection-base and stream wrapper types as the 3D module does, and makes stand-in
// managed objects wrapped in them. Test-only.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdlib>
#include <cstring>

#include "array_types.h"
#include "arraylist_types.h"
#include "buffer_view.h"
#include "colbase_types.h"
#include "exchange_host.h"
#include "interface_types.h"
#include "interned_ids.h"
#include "module_support.h"
#include "protocol_converters.h"
#include "protocol_gates.h"
#include "protocol_probe_support.h"
#include "stream_converter.h"
#include "stream_readers.h"
#include "stream_wrapper.h"
#include "wrapper_layout.h"

namespace {

using probe_support::fixture;
using probe_support::NamedType;
using probe_support::Values;
using probe_support::wrap;

// A generic array wrapper type: a subtype of `_ArrayWrapper`, as the generated ones are.
PyTypeObject make_int32_array_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmor_protocol_probe_b.Int32Array";
    type.tp_basicsize = sizeof(PySealTpObject);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_base = &wrpPye_tyds_ArrayWrapper;
    return type;
}
PyTypeObject g_int32_array = make_int32_array_type();

const NamedType kTypes[] = {
    {"ArrayWrapper", &wrpPye_tyds_ArrayWrapper},     {"ArrListWrapper", &wrpPye_tyds_ArrListWrapper},
    {"ColBaseWrapper", &wrpPye_tyds_ColBaseWrapper}, {"RoColBaseWrapper", &wrpPye_tyds_RoColBaseWrapper},
    {"StreamWrapper", &wrpPye_tyds_StreamWrapper},   {"Int32Array", &g_int32_array},
    {"IterWrapper", &wrpPye_tyds_IterWrapper},  // what iterating the collections gives
};

// start_host(): the 3D module's start and the capsule's cast result.
PyObject* probe_start_host(PyObject*, PyObject*)
{
    if (!probe_support::start_host() || !probe_support::import_capsule(false))
        return nullptr;
    Py_RETURN_NONE;
}

// A fixture object made from the values and one flag: fixed (arrays) or read-only (collection
// bases), wrapped in `type`.
PyObject* new_from_values(const char* fixtures, const char* member, PyObject* values, int flag, PyTypeObject* type)
{
    auto make = fixture<void* (*)(const VariantArg*, int32_t, int32_t)>(fixtures, member);
    Values v;
    if (!make || !v.read(values, "values must be a sequence"))
        return nullptr;
    return wrap(make(v.data(), v.count(), flag), type);
}

// new_array(values), new_arraylist(values), new_int32_array(values).
PyObject* new_sequence(PyObject* values, int fixed, PyTypeObject* type)
{
    return new_from_values("Velmor.Standin.Fixtures.Arrays", "NewSequence", values, fixed, type);
}
PyObject* probe_new_array(PyObject*, PyObject* values)
{
    return new_sequence(values, 1, &wrpPye_tyds_ArrayWrapper);
}
PyObject* probe_new_arraylist(PyObject*, PyObject* values)
{
    return new_sequence(values, 0, &wrpPye_tyds_ArrListWrapper);
}
PyObject* probe_new_int32_array(PyObject*, PyObject* values)
{
    return new_sequence(values, 1, &g_int32_array);
}

// new_colbase(values), new_rocolbase(values).
PyObject* new_colbase(PyObject* values, int read_only, PyTypeObject* type)
{
    return new_from_values("Velmor.Standin.Fixtures.CollectionBases", "NewCollectionBase", values, read_only, type);
}
PyObject* probe_new_colbase(PyObject*, PyObject* values)
{
    return new_colbase(values, 0, &wrpPye_tyds_ColBaseWrapper);
}
PyObject* probe_new_rocolbase(PyObject*, PyObject* values)
{
    return new_colbase(values, 1, &wrpPye_tyds_RoColBaseWrapper);
}

// capacity(wrapper): what "EnsureCapacity" left on the stand-in array list.
PyObject* probe_capacity(PyObject*, PyObject* wrapper)
{
    auto get = fixture<int32_t (*)(void*)>("Velmor.Standin.Fixtures.Arrays", "Capacity");
    if (!get)
        return nullptr;
    int32_t n = get(fn_inline_handle(wrapper));
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromLong(n);
}

// new_stream(data, flags): a managed memory stream (flags: 1 not seekable, 2 not writable).
PyObject* probe_new_stream(PyObject*, PyObject* args)
{
    Py_buffer data;
    int flags = 0;
    if (!PyArg_ParseTuple(args, "y*|i", &data, &flags))
        return nullptr;
    auto make = fixture<void* (*)(const void*, int32_t, int32_t)>("Velmor.Standin.Fixtures.Streams", "NewMemoryStream");
    void* handle = make ? make(data.buf, static_cast<int32_t>(data.len), flags) : nullptr;
    PyBuffer_Release(&data);
    if (!make)
        return nullptr;
    return wrap(handle, &wrpPye_tyds_StreamWrapper);
}

// stream_over(file): a managed stream that drives a Python file object, which must pass the
// stream converter as a Python object.
PyObject* probe_stream_over(PyObject*, PyObject* file)
{
    VariantArg value {};
    if (!wrpPye_conv_py_to_clr_stream(file, &value))
        return nullptr;
    if (value.kind != kParamPyObject) {
        PyErr_SetString(PyExc_TypeError, "stream_over() takes a Python file object");
        return nullptr;
    }
    auto make = fixture<void* (*)(const VariantArg*)>("Velmor.Standin.Fixtures.Streams", "OverFile");
    if (!make)
        return nullptr;
    return wrap(make(&value), &wrpPye_tyds_StreamWrapper);
}

// contents(stream): the bytes of a managed memory stream.
PyObject* probe_contents(PyObject*, PyObject* stream)
{
    auto get = fixture<int32_t (*)(void*, void*, int32_t)>("Velmor.Standin.Fixtures.Streams", "Contents");
    if (!get)
        return nullptr;
    void* handle = fn_inline_handle(stream);
    int32_t n = get(handle, nullptr, 0);
    if (PyErr_Occurred())
        return nullptr;
    PyOwned out(PyBytes_FromStringAndSize(nullptr, n));
    if (!out)
        return nullptr;
    get(handle, PyBytes_AS_STRING(out.get()), n);
    if (PyErr_Occurred())
        return nullptr;
    return out.release();
}

// copy_stream(source, target, chunk): a managed method with two Stream parameters.
PyObject* probe_copy_stream(PyObject*, PyObject* args)
{
    VariantArg from {}, to {};
    int chunk = 4096;
    if (!PyArg_ParseTuple(args, "O&O&|i", wrpPye_conv_py_to_clr_stream, &from, wrpPye_conv_py_to_clr_stream, &to,
                          &chunk))
        return nullptr;
    auto copy = fixture<int64_t (*)(const VariantArg*, const VariantArg*, int32_t)>("Velmor.Standin.Fixtures.Streams",
                                                                                    "Copy");
    if (!copy)
        return nullptr;
    int64_t n = copy(&from, &to, chunk);
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromLongLong(n);
}

const probe_support::Converter kConverters[] = {
    {"array", wrpPye_conv_py_to_clr_array, wrpPye_conv_clr_to_py_array},
    {"arrlist", wrpPye_conv_py_to_clr_arrlist, wrpPye_conv_clr_to_py_arrlist},
    {"colbase", wrpPye_conv_py_to_clr_colbase, wrpPye_conv_clr_to_py_colbase},
    {"rocolbase", wrpPye_conv_py_to_clr_rocolbase, wrpPye_conv_clr_to_py_rocolbase},
    {"stream", wrpPye_conv_py_to_clr_stream, wrpPye_conv_clr_to_py_stream},
};

// conv(name, obj) -> (kind, what): what is "object" when the value is obj itself, "handle" when
// it is obj's own handle, None for a null value.
PyObject* probe_conv(PyObject*, PyObject* args)
{
    const char* name;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &name, &obj))
        return nullptr;
    const probe_support::Converter* c = probe_support::converter(kConverters, name);
    if (!c)
        return nullptr;
    VariantArg value {-1, nullptr};
    Py_ssize_t before = Py_REFCNT(obj);
    if (!c->param(obj, &value))
        return nullptr;
    if (Py_REFCNT(obj) != before) {
        PyErr_SetString(PyExc_AssertionError, "the converter changed the argument's reference count");
        return nullptr;
    }
    const char* what = nullptr;
    if (value.value == obj)
        what = "object";
    else if (value.value != nullptr && fn_has_wrapper_layout(Py_TYPE(obj)) && value.value == fn_inline_handle(obj))
        what = "handle";
    else if (value.value != nullptr)
        what = "other";
    return Py_BuildValue("(iz)", value.kind, what);
}

// result(name, kind, obj): the result converter on a value from the managed side. Kind 6
// hands a reference over; kind 2 lends obj; kind 0 with None is a null handle.
PyObject* probe_result(PyObject*, PyObject* args)
{
    const char* name;
    int kind;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "siO", &name, &kind, &obj))
        return nullptr;
    const probe_support::Converter* c = probe_support::converter(kConverters, name);
    if (!c)
        return nullptr;
    VariantArg value {kind, obj == Py_None && kind == 0 ? nullptr : obj};
    if (kind == kInOwnedPyObject)
        Py_INCREF(obj);
    return c->result(value);
}

// to_array(converter, value): a managed method whose array parameter is converted by the named
// converter; the managed side reads Python collections back through the collection callbacks.
PyObject* probe_to_array(PyObject*, PyObject* args)
{
    const char* name;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &name, &obj))
        return nullptr;
    const probe_support::Converter* c = probe_support::converter(kConverters, name);
    if (!c)
        return nullptr;
    VariantArg value {};
    if (!c->param(obj, &value))
        return nullptr;
    auto make = fixture<void* (*)(const VariantArg*)>("Velmor.Standin.Fixtures.Arrays", "ToArray");
    if (!make)
        return nullptr;
    return wrap(make(&value), &wrpPye_tyds_ArrayWrapper);
}

// next_buffer_size(size, cap): the readers' growth schedule.
PyObject* probe_next_buffer_size(PyObject*, PyObject* args)
{
    Py_ssize_t size, cap;
    if (!PyArg_ParseTuple(args, "nn", &size, &cap))
        return nullptr;
    return PyLong_FromSsize_t(fn_stream_next_buffer_size(size, cap));
}

// lend_view(data, readonly): a _ShlBufferView over a copy of the bytes-like `data`, or over
// `data` zero bytes when it is an int. end_loan(view) ends the loan; view_bytes(view) is what
// the view holds now, read the way a lender reads back what Python code wrote.
PyObject* probe_lend_view(PyObject*, PyObject* args)
{
    PyObject* data;
    int readonly;
    if (!PyArg_ParseTuple(args, "Oi", &data, &readonly))
        return nullptr;
    if (PyLong_Check(data))
        return fn_create_shlbuffer_view(nullptr, PyLong_AsLongLong(data), readonly);
    Py_buffer source;
    if (PyObject_GetBuffer(data, &source, PyBUF_SIMPLE) < 0)
        return nullptr;
    PyObject* view = fn_create_shlbuffer_view(source.buf, source.len, readonly);
    PyBuffer_Release(&source);
    return view;
}

PyObject* probe_end_loan(PyObject*, PyObject* view)
{
    if (fn_release_shlbuffer_view(view) < 0)
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* probe_view_bytes(PyObject*, PyObject* view)
{
    const PyShlBufferView* lent = reinterpret_cast<PyShlBufferView*>(view);
    return PyBytes_FromStringAndSize(static_cast<const char*>(fn_shlbuffer_view_data(view)), lent->length);
}

// host_state(name) -> (invalid, ref_not_init, message).
PyObject* probe_host_state(PyObject*, PyObject* arg)
{
    const char* name = PyUnicode_AsUTF8(arg);
    if (!name)
        return nullptr;
    const PyHostState* state = nullptr;
    if (!std::strcmp(name, "array"))
        state = &wrpPye_aufn_array_get_aggregate_host_state();
    else if (!std::strcmp(name, "arrlist"))
        state = &wrpPye_uafn_arrlist_get_aggregate_host_state();
    else if (!std::strcmp(name, "colbase"))
        state = &wrpPye_uafn_colbase_get_aggregate_host_state();
    else if (!std::strcmp(name, "rocolbase"))
        state = &wrpPye_uafn_rocolbase_get_aggregate_host_state();
    else if (!std::strcmp(name, "stream"))
        state = &wrpPye_uafn_stream_get_aggregate_host_state();
    if (!state) {
        PyErr_Format(PyExc_ValueError, "no host state %s", name);
        return nullptr;
    }
    return Py_BuildValue("(OOs)", state->invalid ? Py_True : Py_False, state->ref_not_init ? Py_True : Py_False,
                         state->message.c_str());
}

PyMethodDef probe_methods[] = {
    {"start_host", probe_start_host, METH_NOARGS, nullptr},
    {"new_array", probe_new_array, METH_O, nullptr},
    {"new_arraylist", probe_new_arraylist, METH_O, nullptr},
    {"new_int32_array", probe_new_int32_array, METH_O, nullptr},
    {"new_colbase", probe_new_colbase, METH_O, nullptr},
    {"new_rocolbase", probe_new_rocolbase, METH_O, nullptr},
    {"capacity", probe_capacity, METH_O, nullptr},
    {"to_array", probe_to_array, METH_VARARGS, nullptr},
    {"new_stream", probe_new_stream, METH_VARARGS, nullptr},
    {"stream_over", probe_stream_over, METH_O, nullptr},
    {"contents", probe_contents, METH_O, nullptr},
    {"copy_stream", probe_copy_stream, METH_VARARGS, nullptr},
    {"conv", probe_conv, METH_VARARGS, nullptr},
    {"result", probe_result, METH_VARARGS, nullptr},
    {"next_buffer_size", probe_next_buffer_size, METH_VARARGS, nullptr},
    {"host_state", probe_host_state, METH_O, nullptr},
    {"lend_view", probe_lend_view, METH_VARARGS, nullptr},
    {"end_loan", probe_end_loan, METH_O, nullptr},
    {"view_bytes", probe_view_bytes, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_module = {PyModuleDef_HEAD_INIT, "velmor_protocol_probe_b", nullptr, -1, probe_methods};

}  // namespace

PyMODINIT_FUNC PyInit_velmor_protocol_probe_b()
{
    if (fn_intern_static_ucso() < 0)
        return nullptr;
    PyOwned module(PyModule_Create(&probe_module));
    if (!module)
        return nullptr;
    // Readied and marked as the 3D module's registration does.
    if (PyType_Ready(&wrpPye_tyds_ShlBufferView) < 0)
        return nullptr;
    if (!probe_support::add_types(module.get(), kTypes, [](PyTypeObject* type) {
            return PyType_Ready(type) >= 0 && PyShWrapperLayout_Register(type) >= 0
                && fn_set_fnlt_handle_markattr(type) >= 0 && fn_set_obj_type_host_markattr(type);
        }))
        return nullptr;
    return module.release();
}
