// velmor_probe: starts the CLR host as a module's initialisation would, drives the error
// bridge, and reads the stand-in runtime's handle ledger. Test-only.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "callback_tables.h"
#include "clr_host.h"
#include "error_bridge.h"
#include "error_raisers.h"
#include "exchange_host.h"
#include "interned_ids.h"
#include "object_host.h"
#include "py_owned.h"
#include "standin_ledger.h"

#ifdef VELMOR_PROBE_PEER
#define PROBE_NAME "velmor_probe_peer"
#define PROBE_INIT PyInit_velmor_probe_peer
// The peer registers what the core module registers.
#define probe_lists PyShCallbackLists_None
#else
#define PROBE_NAME "velmor_probe"
#define PROBE_INIT PyInit_velmor_probe
#define probe_lists PyShCallbackLists_Scene
#endif

namespace {

// start_host(assembly, module): initialize_clr_host as the module's init calls it.
PyObject* probe_start_host(PyObject*, PyObject* args)
{
    const char* assembly = nullptr;
    const char* module = nullptr;
    if (!PyArg_ParseTuple(args, "ss", &assembly, &module))
        return nullptr;
    // The exchange host keeps the pointer for the life of the process, as it keeps a literal.
    const char* name = strdup(assembly);
    if (!name)
        return PyErr_NoMemory();
    if (initialize_clr_host(std::string(), name, false, "velmor", module, probe_lists()) != 0)
        return nullptr;
    if (PyErr_Occurred()) {
        PyErr_SetString(PyExc_SystemError, "initialize_clr_host succeeded with an error pending");
        return nullptr;
    }
    Py_RETURN_NONE;
}

// ledger(): the stand-in runtime's ticket counts.
PyObject* probe_ledger(PyObject*, PyObject*)
{
    void* runtime = dlopen("libcoreclr.so", RTLD_NOW | RTLD_NOLOAD);
    if (!runtime) {
        PyErr_SetString(PyExc_RuntimeError, "the stand-in runtime is not loaded");
        return nullptr;
    }
    auto snapshot = reinterpret_cast<StandinLedgerSnapshotFn>(dlsym(runtime, kStandinLedgerSymbol));
    dlclose(runtime);  // only drops the reference taken by the lookup
    if (!snapshot) {
        PyErr_SetString(PyExc_RuntimeError, "the loaded runtime has no ledger");
        return nullptr;
    }
    StandinLedgerCounts counts {};
    snapshot(&counts);
    return Py_BuildValue("{sLsLsLsLsLsL}", "live", (long long)counts.live, "issued", (long long)counts.issued, "freed",
                         (long long)counts.freed, "double_frees", (long long)counts.double_frees, "stale_uses",
                         (long long)counts.stale_uses, "kept", (long long)counts.kept);
}

// call_log(): the lines of the stand-in's call log so far (empty without a log file).
PyObject* probe_call_log(PyObject*, PyObject*)
{
    PyOwned lines(PyList_New(0));
    const char* path = getenv("VELMOR_STANDIN_CALL_LOG");
    FILE* file = path && *path ? fopen(path, "r") : nullptr;
    if (!lines || !file) {
        if (file)
            fclose(file);
        return lines.release();
    }
    std::string line;
    int c;
    while ((c = fgetc(file)) != EOF) {
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        PyOwned item(PyUnicode_DecodeFSDefaultAndSize(line.data(), static_cast<Py_ssize_t>(line.size())));
        if (!item || PyList_Append(lines.get(), item.get()) < 0) {
            fclose(file);
            return nullptr;
        }
        line.clear();
    }
    fclose(file);
    return lines.release();
}

// clr_exception(first, second[, pending]): the exception callback as the managed side calls it
// (None stands for a null string), over an optional pending exception. Raises what it leaves.
PyObject* probe_clr_exception(PyObject*, PyObject* args)
{
    PyObject* first = nullptr;
    PyObject* second = nullptr;
    PyObject* pending = nullptr;
    if (!PyArg_ParseTuple(args, "OO|O", &first, &second, &pending))
        return nullptr;
    PyObject* a = first == Py_None ? nullptr : first;
    PyObject* b = second == Py_None ? nullptr : second;
    Py_XINCREF(a);  // the callback takes both references over
    Py_XINCREF(b);
    if (pending)
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(pending)), pending);
    on_clr_exception(a, b);
    if (!PyErr_Occurred())
        PyErr_SetString(PyExc_SystemError, "no error pending after the exception callback");
    return nullptr;
}

// catch_and_clear(func, *args): calls func; whatever it raised is pending when the
// catch-and-clear callback runs. Returns (result, text, (length, char_size, view_is_text)).
PyObject* probe_catch_and_clear(PyObject*, PyObject* args)
{
    Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count < 1) {
        PyErr_SetString(PyExc_TypeError, "catch_and_clear() needs a callable");
        return nullptr;
    }
    PyOwned call_args(PyTuple_GetSlice(args, 1, count));
    if (!call_args)
        return nullptr;
    PyOwned result(PyObject_Call(PyTuple_GET_ITEM(args, 0), call_args.get(), nullptr));
    result.reset();
    PyObject* text = nullptr;
    PyStringArg view = {-7, -7, nullptr};  // untouched unless the callback fills it
    int rc = fn_catch_and_clear_py_error(&text, &view);
    if (PyErr_Occurred()) {
        Py_XDECREF(text);
        PyErr_SetString(PyExc_SystemError, "the catch-and-clear callback left an error pending");
        return nullptr;
    }
    PyOwned owned_text(text);
    bool points_into = false;
    if (text && PyUnicode_Check(text))
        points_into = view.data == PyUnicode_DATA(text);
    return Py_BuildValue("(iO(iiO))", rc, text ? text : Py_None, view.length, view.char_size,
                         points_into ? Py_True : Py_False);
}

// managed_call_returned(): what a managed call that returned without an error ends with
// (PyShlErr_ManagedCallReturned): None, or the error that waited or a signal's handler raised.
PyObject* probe_managed_call_returned(PyObject*, PyObject*)
{
    if (PyShlErr_ManagedCallReturned())
        return nullptr;
    Py_RETURN_NONE;
}

// Which of a host's slots are bound, as a list of bools.
template <class Host>
PyObject* slot_flags(const Host* host)
{
    PyObject* slots = PyList_New(Host::kSlotCount);
    if (!slots)
        return nullptr;
    for (int i = 0; i < Host::kSlotCount; ++i)
        PyList_SET_ITEM(slots, i, PyBool_FromLong(host->slot(static_cast<typename Host::Slot>(i)) != nullptr));
    return slots;
}

// exchange_slots(), object_host_state(): what the two hosts reached.
PyObject* probe_exchange_slots(PyObject*, PyObject*)
{
    ExchangeHost* host = ExchangeHost::get_instance();
    PyOwned slots(slot_flags(host));
    if (!slots)
        return nullptr;
    return Py_BuildValue("(Os)", slots.get(), host->error_msg().c_str());
}

PyObject* probe_object_host_state(PyObject*, PyObject*)
{
    ObjectHost* host = ObjectHost::get_instance();
    PyOwned slots(slot_flags(host));
    if (!slots)
        return nullptr;
    return Py_BuildValue("(OOs)", slots.get(), host->is_not_valid() ? Py_True : Py_False, host->error_msg().c_str());
}

#ifndef VELMOR_PROBE_PEER
// callback_layout(): the registered lists as the managed side sees them. The 3D tables live in
// the 3D runtime library, which only velmor_probe links; naming them here also links them in.
PyObject* probe_callback_layout(PyObject*, PyObject*)
{
    using namespace callback_tables;
    void** statics[] = {m_py_read_callbacks, m_py_write_callbacks, m_py_buffer_callbacks,
                        m_py_iter_callbacks, m_py_ucol_callbacks,  m_py_olist_callbacks,
                        m_py_oseq_callbacks, m_py_rawio_callbacks, m_py_tpfuncs_callbacks};
    const size_t sizes[] = {sizeof(m_py_read_callbacks), sizeof(m_py_write_callbacks), sizeof(m_py_buffer_callbacks),
                            sizeof(m_py_iter_callbacks), sizeof(m_py_ucol_callbacks),  sizeof(m_py_olist_callbacks),
                            sizeof(m_py_oseq_callbacks), sizeof(m_py_rawio_callbacks), sizeof(m_py_tpfuncs_callbacks)};
    // (slots, last slot is null, registered at its position) per static table.
    PyOwned tables(PyList_New(0));
    if (!tables)
        return nullptr;
    for (size_t i = 0; i < kStaticTableCount; ++i) {
        size_t slots = sizes[i] / sizeof(void*);
        PyOwned item(Py_BuildValue("(nOO)", (Py_ssize_t)slots, statics[i][slots - 1] ? Py_False : Py_True,
                                   m_all_statconceptp_pytocsfx[i] == statics[i] ? Py_True : Py_False));
        if (!item || PyList_Append(tables.get(), item.get()) < 0)
            return nullptr;
    }
    return Py_BuildValue("{sOsOsOsOsOsO}", "static", tables.get(), "generic_19_int32_iter",
                         m_all_genconcptp_pytocsfx[19] == m_pygn_pyiter_1C150A13_pytocsfx ? Py_True : Py_False,
                         "generic_20_int32_array_iter",
                         m_all_genconcptp_pytocsfx[20] == m_pygn_pyiter_E2EB6BB6_pytocsfx ? Py_True : Py_False,
                         "generic_26_enum_value_seq",
                         m_all_genconcptp_pytocsfx[26] == m_pygn_pyseq_289FE3BD_pytocsfx ? Py_True : Py_False,
                         "generic_45_uint32_seq",
                         m_all_genconcptp_pytocsfx[45] == m_pygn_pyseq_A987E49E_pytocsfx ? Py_True : Py_False,
                         "read_0_is_set", m_py_read_callbacks[0] ? Py_True : Py_False);
}
#endif

PyMethodDef probe_methods[] = {
    {"start_host", probe_start_host, METH_VARARGS, nullptr},
    {"ledger", probe_ledger, METH_NOARGS, nullptr},
    {"call_log", probe_call_log, METH_NOARGS, nullptr},
    {"clr_exception", probe_clr_exception, METH_VARARGS, nullptr},
    {"catch_and_clear", probe_catch_and_clear, METH_VARARGS, nullptr},
    {"managed_call_returned", probe_managed_call_returned, METH_NOARGS, nullptr},
    {"exchange_slots", probe_exchange_slots, METH_NOARGS, nullptr},
    {"object_host_state", probe_object_host_state, METH_NOARGS, nullptr},
#ifndef VELMOR_PROBE_PEER
    {"callback_layout", probe_callback_layout, METH_NOARGS, nullptr},
#endif
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_module = {PyModuleDef_HEAD_INIT, PROBE_NAME, nullptr, -1, probe_methods};

}  // namespace

PyMODINIT_FUNC PROBE_INIT()
{
    if (fn_intern_static_ucso() < 0)
        return nullptr;
    return PyModule_Create(&probe_module);
}
