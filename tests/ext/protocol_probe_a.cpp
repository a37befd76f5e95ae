// velmor_protocol_probe_a: starts the host on the 3D module's assembly as its init would,
// registers the interface protocol types as the 3D module does, and hands out stand-in
// managed lists, collections and objects wrapped in them. Test-only.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstring>

#include "exchange_host.h"
#include "interface_types.h"
#include "interned_ids.h"
#include "protocol_converters.h"
#include "protocol_gates.h"
#include "protocol_hosts.h"
#include "protocol_probe_support.h"
#include "protocol_type_template.h"
#include "type_registration.h"
#include "wrapper_layout.h"

namespace {

using probe_support::NamedType;
using probe_support::Values;
using probe_support::wrap;

const char kModuleName[] = "velmor_protocol_probe_a";
const char kFixtures[] = "Velmor.Standin.Fixtures.Lists";

enum Fixture {
    kNewList,
    kNewCollection,
    kNewPyEnumList,
    kNewObject,
    kShare,
    kIsDisposed,
    kFromPyIterator,
    kFixtureCount
};
const char* const kFixtureEntries[kFixtureCount]
    = {"NewList", "NewCollection", "NewPyEnumList", "NewObject", "Share", "IsDisposed", "FromPyIterator"};
void* g_fixtures[kFixtureCount] = {};
bool g_started = false;

typedef void* (*NewListFn)(const VariantArg*, int32_t);
typedef void* (*NewCollectionFn)(const VariantArg*, int32_t, int32_t);
typedef void* (*NewPyEnumListFn)(const VariantArg*, int32_t, PyObject*);
typedef void* (*NewObjectFn)();
typedef void* (*ShareFn)(void*);
typedef int32_t (*IsDisposedFn)(void*);
typedef void* (*FromPyIteratorFn)(PyObject*);

// A wrapper type of the runtime layout that is none of the protocol types: a foreign wrapper.
PyTypeObject make_probe_object_type()
{
    PyTypeObject type = fn_protocol_type_template("velmor_protocol_probe_a.ProbeObject", nullptr, nullptr);
    type.tp_new = [](PyTypeObject* t, PyObject*, PyObject*) -> PyObject* {
        PyObject* self = t->tp_alloc(t, 0);
        if (self) {
            fn_inline_handle(self) = nullptr;
            reinterpret_cast<PySealTpObject*>(self)->kind = 0;
        }
        return self;
    };
    return type;
}

PyTypeObject ProbeObjectType = make_probe_object_type();

const NamedType kTypes[] = {
    {"IDisposableWrapper", &wrpPye_tyds_IDisposableWrapper},
    {"IterWrapper", &wrpPye_tyds_IterWrapper},
    {"IterableWrapper", &wrpPye_tyds_IterableWrapper},
    {"IColWrapper", &wrpPye_tyds_IColWrapper},
    {"IListWrapper", &wrpPye_tyds_IListWrapper},
    {"ProbeObject", &ProbeObjectType},
};

bool require_started()
{
    if (!g_started)
        PyErr_SetString(PyExc_RuntimeError, "start() the probe first");
    return g_started;
}

PyTypeObject* type_arg(PyObject* type, PyTypeObject* fallback)
{
    if (!type || type == Py_None)
        return fallback;
    if (!PyType_Check(type)) {
        PyErr_SetString(PyExc_TypeError, "a type is expected");
        return nullptr;
    }
    return reinterpret_cast<PyTypeObject*>(type);
}

// The handle of a wrapper made by this probe or by the runtime.
bool handle_arg(PyObject* obj, void** handle)
{
    if (!fn_has_wrapper_layout(Py_TYPE(obj))) {
        PyErr_SetString(PyExc_TypeError, "a wrapper is expected");
        return false;
    }
    *handle = fn_inline_handle(obj);
    return true;
}

PyObject* probe_start(PyObject*, PyObject*)
{
    if (g_started)
        Py_RETURN_NONE;
    if (!probe_support::import_capsule(true) || !probe_support::start_host()
        || !probe_support::bind_fixtures(kFixtures, kFixtureEntries, kFixtureCount, g_fixtures))
        return nullptr;
    g_started = true;
    Py_RETURN_NONE;
}

// new_list(items[, type]): a managed list of the items, wrapped in `type` (_IListWrapper).
PyObject* probe_new_list(PyObject*, PyObject* args)
{
    PyObject* items = nullptr;
    PyObject* type = nullptr;
    if (!require_started() || !PyArg_ParseTuple(args, "O|O", &items, &type))
        return nullptr;
    PyTypeObject* as = type_arg(type, &wrpPye_tyds_IListWrapper);
    Values values;
    if (!as || !values.read(items, "items must be a sequence"))
        return nullptr;
    return wrap(reinterpret_cast<NewListFn>(g_fixtures[kNewList])(values.data(), values.count()), as);
}

// new_collection(items[, bias[, type]]): a collection without list access whose count is off by bias.
PyObject* probe_new_collection(PyObject*, PyObject* args)
{
    PyObject* items = nullptr;
    int bias = 0;
    PyObject* type = nullptr;
    if (!require_started() || !PyArg_ParseTuple(args, "O|iO", &items, &bias, &type))
        return nullptr;
    PyTypeObject* as = type_arg(type, &wrpPye_tyds_IColWrapper);
    Values values;
    if (!as || !values.read(items, "items must be a sequence"))
        return nullptr;
    return wrap(reinterpret_cast<NewCollectionFn>(g_fixtures[kNewCollection])(values.data(), values.count(), bias), as);
}

// new_py_enum_list(items, enumerator): a list whose GetEnumerator lends `enumerator`.
PyObject* probe_new_py_enum_list(PyObject*, PyObject* args)
{
    PyObject* items = nullptr;
    PyObject* enumerator = nullptr;
    if (!require_started() || !PyArg_ParseTuple(args, "OO", &items, &enumerator))
        return nullptr;
    Values values;
    if (!values.read(items, "items must be a sequence"))
        return nullptr;
    return wrap(
        reinterpret_cast<NewPyEnumListFn>(g_fixtures[kNewPyEnumList])(values.data(), values.count(), enumerator),
        &wrpPye_tyds_IListWrapper);
}

// list_from_iterator(iterator): a managed list that the managed side filled by stepping the
// Python iterator through the registered iterator callback.
PyObject* probe_list_from_iterator(PyObject*, PyObject* iterator)
{
    if (!require_started())
        return nullptr;
    if (!PyIter_Check(iterator)) {
        PyErr_SetString(PyExc_TypeError, "an iterator is expected");
        return nullptr;
    }
    return wrap(reinterpret_cast<FromPyIteratorFn>(g_fixtures[kFromPyIterator])(iterator), &wrpPye_tyds_IListWrapper);
}

// new_object([type[, kind]]): a plain managed object wrapped in `type` (ProbeObject) with the
// wrapper's kind word set to `kind` (0 a reference, 1 a value type).
PyObject* probe_new_object(PyObject*, PyObject* args)
{
    PyObject* type = nullptr;
    int kind = 0;
    if (!require_started() || !PyArg_ParseTuple(args, "|Oi", &type, &kind))
        return nullptr;
    PyTypeObject* as = type_arg(type, &ProbeObjectType);
    if (!as)
        return nullptr;
    PyObject* made = wrap(reinterpret_cast<NewObjectFn>(g_fixtures[kNewObject])(), as);
    if (made && fn_has_wrapper_layout(Py_TYPE(made)))
        reinterpret_cast<PySealTpObject*>(made)->kind = kind;
    return made;
}

// rewrap(wrapper, type): a second wrapper, on its own ticket, of the same managed object.
PyObject* probe_rewrap(PyObject*, PyObject* args)
{
    PyObject* obj = nullptr;
    PyObject* type = nullptr;
    void* handle = nullptr;
    if (!require_started() || !PyArg_ParseTuple(args, "OO", &obj, &type) || !handle_arg(obj, &handle))
        return nullptr;
    PyTypeObject* as = type_arg(type, nullptr);
    if (!as)
        return nullptr;
    return wrap(reinterpret_cast<ShareFn>(g_fixtures[kShare])(handle), as);
}

PyObject* probe_is_disposed(PyObject*, PyObject* obj)
{
    void* handle = nullptr;
    if (!require_started() || !handle_arg(obj, &handle))
        return nullptr;
    int32_t disposed = reinterpret_cast<IsDisposedFn>(g_fixtures[kIsDisposed])(handle);
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(disposed);
}

PyObject* probe_handle(PyObject*, PyObject* obj)
{
    void* handle = nullptr;
    if (!handle_arg(obj, &handle))
        return nullptr;
    return PyLong_FromVoidPtr(handle);
}

const probe_support::Converter kConverters[] = {
    {"idisposable", wrpPye_conv_py_to_clr_idisposable, wrpPye_conv_clr_to_py_idisposable},
    {"iter", wrpPye_conv_py_to_clr_iter, wrpPye_conv_clr_to_py_iter},
    {"iterable", wrpPye_conv_py_to_clr_iterable, wrpPye_conv_clr_to_py_iterable},
    {"icollection", wrpPye_conv_py_to_clr_icollection, wrpPye_conv_clr_to_py_icollection},
    {"ilist", wrpPye_conv_py_to_clr_ilist, wrpPye_conv_clr_to_py_ilist},
};

// param(name, obj): (kind, value) as the parameter converter fills them; the value is the object
// itself for the Python kinds, the handle as an int for the handle kinds.
PyObject* probe_param(PyObject*, PyObject* args)
{
    const char* name = nullptr;
    PyObject* obj = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &name, &obj))
        return nullptr;
    const probe_support::Converter* c = probe_support::converter(kConverters, name);
    if (!c)
        return nullptr;
    VariantArg value {-1, nullptr};
    if (!c->param(obj, &value))
        return nullptr;
    if (value.kind == kParamPyObject || value.kind == kParamSequence)
        return Py_BuildValue("(iO)", value.kind, static_cast<PyObject*>(value.value));
    return Py_BuildValue("(iN)", value.kind,
                         value.value ? PyLong_FromVoidPtr(value.value) : (Py_INCREF(Py_None), Py_None));
}

// result(name, kind, value): the result converter given kind 2 or 6 with a Python object, or kind
// 0 with a new ticket of the wrapper `value` (None for a null handle).
PyObject* probe_result(PyObject*, PyObject* args)
{
    const char* name = nullptr;
    int kind = 0;
    PyObject* obj = nullptr;
    if (!PyArg_ParseTuple(args, "siO", &name, &kind, &obj))
        return nullptr;
    const probe_support::Converter* c = probe_support::converter(kConverters, name);
    if (!c)
        return nullptr;
    VariantArg value {kind, nullptr};
    if (kind == kInLentPyObject) {
        value.value = obj;
    } else if (kind == kInOwnedPyObject) {
        Py_INCREF(obj);  // handed over to the converter
        value.value = obj;
    } else if (obj != Py_None) {
        void* handle = nullptr;
        if (!require_started() || !handle_arg(obj, &handle))
            return nullptr;
        value.value = reinterpret_cast<ShareFn>(g_fixtures[kShare])(handle);
        if (!value.value)
            return nullptr;
    }
    return c->result(value);
}

template <class Host>
PyObject* host_state_of()
{
    const Host* host = Host::get_instance();
    PyOwned slots(PyList_New(Host::kEntryCount));
    if (!slots)
        return nullptr;
    for (int i = 0; i < Host::kEntryCount; ++i)
        PyList_SET_ITEM(slots.get(), i, PyBool_FromLong(host->slot(static_cast<typename Host::Entry>(i)) != nullptr));
    PyOwned names(PyList_New(Host::kEntryCount));
    if (!names)
        return nullptr;
    for (int i = 0; i < Host::kEntryCount; ++i) {
        PyObject* text = PyUnicode_FromString(Host::entry_names()[i]);
        if (!text)
            return nullptr;
        PyList_SET_ITEM(names.get(), i, text);
    }
    return Py_BuildValue("{sOsOsOsssN}", "slots", slots.get(), "entries", names.get(), "not_valid",
                         host->is_not_valid() ? Py_True : Py_False, "managed_type", Host::managed_type_name(), "error",
                         PyUnicode_FromString(host->error_msg().c_str()));
}

// host_state(name): the binding record of one protocol host, by its class name's suffix.
PyObject* probe_host_state(PyObject*, PyObject* arg)
{
    const char* name = PyUnicode_AsUTF8(arg);
    if (!name)
        return nullptr;
    struct Entry {
        const char* name;
        PyObject* (*state)();
    } const hosts[] = {
        {"Disposable", host_state_of<PyHost_ph_Disposable>}, {"Iter", host_state_of<PyHost_ph_Iter>},
        {"Iterable", host_state_of<PyHost_ph_Iterable>},     {"ICol", host_state_of<PyHost_ph_ICol>},
        {"IList", host_state_of<PyHost_ph_IList>},           {"Array", host_state_of<PyHost_ph_Array>},
        {"ArrList", host_state_of<PyHost_ph_ArrList>},       {"ColBase", host_state_of<PyHost_ph_ColBase>},
        {"RoColBase", host_state_of<PyHost_ph_RoColBase>},   {"Stream", host_state_of<PyHost_ph_Stream>},
    };
    if (!require_started())
        return nullptr;
    for (const Entry& host : hosts) {
        if (std::strcmp(host.name, name) == 0)
            return host.state();
    }
    PyErr_Format(PyExc_ValueError, "no protocol host named %s", name);
    return nullptr;
}

PyMethodDef probe_methods[] = {
    {"start", probe_start, METH_NOARGS, nullptr},
    {"new_list", probe_new_list, METH_VARARGS, nullptr},
    {"new_collection", probe_new_collection, METH_VARARGS, nullptr},
    {"new_py_enum_list", probe_new_py_enum_list, METH_VARARGS, nullptr},
    {"new_object", probe_new_object, METH_VARARGS, nullptr},
    {"list_from_iterator", probe_list_from_iterator, METH_O, nullptr},
    {"rewrap", probe_rewrap, METH_VARARGS, nullptr},
    {"is_disposed", probe_is_disposed, METH_O, nullptr},
    {"handle", probe_handle, METH_O, nullptr},
    {"param", probe_param, METH_VARARGS, nullptr},
    {"result", probe_result, METH_VARARGS, nullptr},
    {"host_state", probe_host_state, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_module = {PyModuleDef_HEAD_INIT, kModuleName, nullptr, -1, probe_methods};

}  // namespace

PyMODINIT_FUNC PyInit_velmor_protocol_probe_a(void)
{
    if (fn_intern_static_ucso() < 0)
        return nullptr;
    PyOwned module(PyModule_Create(&probe_module));
    if (!module)
        return nullptr;
    // As the 3D module registers them: ready, marked, recorded as wrapper layout, added.
    PyObject* into = module.get();
    if (!probe_support::add_types(into, kTypes, [into](PyTypeObject* type) {
            return PyShRegister_StaticType(into, type, false, nullptr) >= 0;
        }))
        return nullptr;
    return module.release();
}
