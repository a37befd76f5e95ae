#include "enum_pattern.h"

#include <new>

#include "cast_result.h"
#include "managed_call.h"
#include "error_raisers.h"
#include "host_access.h"
#include "interned_ids.h"
#include "object_marshal.h"
#include "protocol_casts.h"
#include "py_owned.h"
#include "sysobj_translate.h"
#include "thread_exit.h"
#include "thread_ready.h"
#include "type_import.h"

namespace {
constexpr PyShEnumEntryNames entry_names()
{
    PyShEnumEntryNames out {};
    for (size_t row = 0; row < pysh_enum_slots::kRowCount; ++row)
        if (pysh_enum_slots::binds(row))
            out.names[pysh_enum_slots::slot(row)] = pysh_enum_slots::kEntries[row];
    return out;
}
}  // namespace

extern const PyShEnumEntryNames kPyShEnumEntryNames = entry_names();

PyHostState PyShEnum_ComputeState(const PyShEnumHost* host)
{
    return PyHostState::of(host->host_record());
}

namespace {

// The built-ins reach the host through the state check first; building the host may throw
// (memory exhaustion while composing its message), which must not reach the interpreter.
bool unusable(const PyShEnumInfo& info)
{
    if (!PyShThread_Ready()) {  // nothing could be thrown on this thread
        PyErr_NoMemory();
        return true;
    }
    try {
        return info.invalidate();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (...) {
        if (PyShThreadExit_Caught())
            throw;
        PyErr_SetString(PyExc_RuntimeError, "enumeration host could not be built");
    }
    return true;
}

const PyShEnumHost& host_of(const PyShEnumInfo& info)
{
    return *info.host();
}

PyObject* new_value(const PyShEnumInfo& info, long value)
{
    return info.byte_values ? PyLong_FromUnsignedLong(static_cast<unsigned long>(value) & 0xFFu)
                            : PyLong_FromLong(value);
}

// The value of a member (or any int), cut to the width of the enumeration. False with the
// reading's error set.
bool read_value(const PyShEnumInfo& info, PyObject* obj, uint32_t* out)
{
    if (info.byte_values) {
        unsigned long value = PyLong_AsUnsignedLong(obj);
        if (value == static_cast<unsigned long>(-1) && PyErr_Occurred())
            return false;
        *out = static_cast<uint32_t>(value & 0xFFu);
        return true;
    }
    long value = PyLong_AsLong(obj);
    if (value == -1 && PyErr_Occurred())
        return false;
    *out = static_cast<uint32_t>(static_cast<unsigned long>(value));
    return true;
}

// What a value read back from the managed side means as a Python integer.
long value_of(const PyShEnumInfo& info, uint32_t raw)
{
    return info.byte_values ? static_cast<long>(raw & 0xFFu) : static_cast<long>(static_cast<int32_t>(raw));
}

// Entries whose value is an out parameter: (input, Value* out) -> status.
template <typename In>
int32_t call_value_out(const PyShEnumInfo& info, PyShEnumSlot which, In input, uint32_t* out)
{
    void* slot = host_of(info).slot(which);
    if (info.byte_values) {
        uint8_t value = 0;
        int32_t status = PyShManaged(reinterpret_cast<int32_t (*)(In, uint8_t*)>(slot))(input, &value);
        *out = value;
        return status;
    }
    int32_t value = 0;
    int32_t status = PyShManaged(reinterpret_cast<int32_t (*)(In, int32_t*)>(slot))(input, &value);
    *out = static_cast<uint32_t>(value);
    return status;
}

// Entries that take the value in: (Value, void** out) -> status.
int32_t call_value_in(const PyShEnumInfo& info, PyShEnumSlot which, uint32_t value, void** out)
{
    void* slot = host_of(info).slot(which);
    if (info.byte_values)
        return PyShManaged(reinterpret_cast<int32_t (*)(uint8_t, void**)>(slot))(static_cast<uint8_t>(value), out);
    return PyShManaged(reinterpret_cast<int32_t (*)(int32_t, void**)>(slot))(static_cast<int32_t>(value), out);
}

PyObject* no_cast()
{
    return fn_protocol_cast_result(0, nullptr);
}

// A failed entry leaves its error pending; an owned handle it wrote is released then.
PyObject* wrap_handle_result(int32_t status, void* handle, PyObject* (*wrap)(void*))
{
    if (PyErr_Occurred()) {
        fn_release_clr_handle(handle);
        return nullptr;
    }
    (void)status;
    return wrap(handle);
}

// Shared by _cast_to and _cast_as once the entry has answered.
PyObject* cast_result(const PyShEnumInfo& info, int32_t status, uint32_t value)
{
    if (status == 0)
        return PyErr_Occurred() ? nullptr : no_cast();
    if (PyErr_Occurred())
        return nullptr;
    PyOwned member(PyShEnum_ToPy(info, value_of(info, value)));
    if (!member)
        return PyErr_Occurred() ? nullptr : PyShCastOpResult_New(status, nullptr);
    return PyShCastOpResult_New(status, member.get());
}

// The dictionary order of the nine built-ins, and which of them bind to the class.
constexpr bool kClassMethod[] = {true, true, false, true, false, true, true, false, true};
constexpr int kBuiltinCount = sizeof(kClassMethod) / sizeof(kClassMethod[0]);

}  // namespace

PyObject* PyShEnum_Build(const PyShEnumInfo& info)
{
    PyOwned members(PyTuple_New(info.member_count));
    if (!members)
        return nullptr;
    for (int i = 0; i < info.member_count; ++i) {
        PyObject* pair
            = Py_BuildValue("(NN)", PyUnicode_FromString(info.members[i].name), new_value(info, info.members[i].value));
        if (pair == nullptr)
            return nullptr;
        PyTuple_SET_ITEM(members.get(), i, pair);
    }
    PyOwned base(
        PyShImport_ImportType(PyWrpIdModuleName_Enum, info.flag ? PyWrpIdTypeName_IntFlag : PyWrpIdTypeName_IntEnum));
    if (!base)
        return nullptr;
    PyOwned name(PyUnicode_FromString(info.name));
    if (!name)
        return nullptr;
    // The name and the members alone: __name__ and __qualname__ stay the bare name, and enum takes
    // __module__ from the calling frame by its own rule.
    PyOwned type(PyObject_CallFunctionObjArgs(base.get(), name.get(), members.get(), nullptr));
    if (!type)
        return nullptr;
    if (!PyType_Check(type.get())) {
        PyErr_Format(PyExc_TypeError, "enumeration base returned a '%.200s' object", Py_TYPE(type.get())->tp_name);
        return nullptr;
    }
    PyTypeObject* tp = reinterpret_cast<PyTypeObject*>(type.get());
    for (int i = 0; i < kBuiltinCount; ++i) {
        PyMethodDef* def = &info.methods[i];
        PyOwned descr(kClassMethod[i] ? PyDescr_NewClassMethod(tp, def) : PyDescr_NewMethod(tp, def));
        if (!descr)
            return nullptr;
        if (PyDict_SetItemString(tp->tp_dict, def->ml_name, descr.get()) < 0) {
            PyShlErr_ChainFormat(PyExc_ImportError, "Type initialization internal error (%i) <%s,%s>", -1020,
                                 tp->tp_name, def->ml_name);
            return nullptr;
        }
    }
    PyType_Modified(tp);
    return type.release();
}

int PyShEnum_FromPy(const PyShEnumInfo& info, PyObject* obj, uint32_t* out)
{
    PyObject* type = *info.type;
    if (type == nullptr || !PyType_IsSubtype(Py_TYPE(obj), reinterpret_cast<PyTypeObject*>(type))) {
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", info.name, Py_TYPE(obj)->tp_name);
        return 0;
    }
    uint32_t value = 0;
    if (!read_value(info, obj, &value))
        return 0;
    *out = value;
    return 1;
}

PyObject* PyShEnum_ToPy(const PyShEnumInfo& info, long value)
{
    PyObject* type = *info.type;
    if (type == nullptr) {
        PyErr_Format(PyExc_RuntimeError, "enumeration %s is not registered", info.name);
        return nullptr;
    }
    PyOwned number(new_value(info, value));
    if (!number)
        return nullptr;
    return PyObject_CallFunctionObjArgs(type, number.get(), nullptr);
}

PyObject* PyShEnum_TypeOf(const PyShEnumInfo& info, PyObject*, PyObject*)
{
    if (unusable(info))
        return nullptr;
    void* handle = nullptr;
    int32_t status = PyShManaged(reinterpret_cast<int32_t (*)(void**)>(host_of(info).slot(kEnumTypeOf)))(&handle);
    return wrap_handle_result(status, handle, wrpPye_tran_clr_to_py_FFFFFFF_Type);
}

PyObject* PyShEnum_CastTo(const PyShEnumInfo& info, PyObject*, PyObject* arg)
{
    if (unusable(info))
        return nullptr;
    PyShHandleKeep keep;
    VariantArg source {kVariantRefHandle, nullptr};
    int read = fn_cast_source(arg, true, &source);
    if (read <= 0)
        return read < 0 ? nullptr : no_cast();
    uint32_t value = 0;
    int32_t status = call_value_out<VariantArg*>(info, kEnumCastTo, &source, &value);
    return cast_result(info, status, value);
}

PyObject* PyShEnum_CastFrom(const PyShEnumInfo&, PyObject*, PyObject*)
{
    return no_cast();
}

PyObject* PyShEnum_ReinterpretObj(const PyShEnumInfo& info, PyObject*, PyObject* arg)
{
    if (unusable(info))
        return nullptr;
    void* handle = nullptr;
    if (!wrpPye_tran_py_to_clr_FFFFFFF_Object(arg, &handle)) {
        PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                     Py_TYPE(arg)->tp_name);
        return nullptr;
    }
    uint32_t value = 0;
    int32_t status = call_value_out<void*>(info, kEnumReInterpretObj, handle, &value);
    if (PyErr_Occurred())
        return nullptr;
    // "Not done" leaves no value: it is no member with the value 0.
    if (status == 0) {
        PyErr_Format(PyExc_TypeError, "_reinterpret_obj() could not reinterpret the object as %s.%s", info.module,
                     info.name);
        return nullptr;
    }
    return PyShEnum_ToPy(info, value_of(info, value));
}

PyObject* PyShEnum_AsUniEnum(const PyShEnumInfo& info, PyObject* first, PyObject*)
{
    if (unusable(info))
        return nullptr;
    uint32_t value = 0;
    if (!read_value(info, first, &value))
        return nullptr;
    void* handle = nullptr;
    int32_t status = call_value_in(info, kEnumAsUniEnum, value, &handle);
    return wrap_handle_result(status, handle, wrpPye_tran_clr_to_py_FFFFFFF_Enum);
}

PyObject* PyShEnum_CastAs(const PyShEnumInfo& info, PyObject*, PyObject* arg)
{
    if (unusable(info))
        return nullptr;
    PyShHandleKeep keep;
    void* handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(arg, &handle) <= 0)
        return PyErr_Occurred() ? nullptr : no_cast();
    uint32_t value = 0;
    int32_t status = call_value_out<void*>(info, kEnumCastAs, handle, &value);
    return cast_result(info, status, value);
}

PyObject* PyShEnum_IsAssignable(const PyShEnumInfo& info, PyObject*, PyObject* arg)
{
    if (unusable(info))
        return nullptr;
    PyShHandleKeep keep;
    void* handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(arg, &handle) <= 0) {
        if (PyErr_Occurred())
            return nullptr;
        Py_RETURN_FALSE;
    }
    int32_t status = PyShManaged(reinterpret_cast<int32_t (*)(void*)>(host_of(info).slot(kEnumIsAssignable)))(handle);
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(status != 0);
}

PyObject* PyShEnum_GetType(const PyShEnumInfo& info, PyObject* first, PyObject*)
{
    if (reinterpret_cast<PyObject*>(Py_TYPE(first)) != *info.type) {
        PyErr_SetString(PyExc_NotImplementedError, "get_type method should be implemented in subclasses");
        return nullptr;
    }
    if (unusable(info))
        return nullptr;
    uint32_t value = 0;
    if (!read_value(info, first, &value))
        return nullptr;
    void* handle = nullptr;
    int32_t status = call_value_in(info, kEnumGetType, value, &handle);
    return wrap_handle_result(status, handle, wrpPye_tran_clr_to_py_FFFFFFF_Type);
}

PyObject* PyShEnum_AssertTp(const PyShEnumInfo& info, PyObject* first, PyObject*)
{
    if (first == *info.type) {
        Py_INCREF(Py_Ellipsis);
        return Py_Ellipsis;
    }
    Py_RETURN_FALSE;
}
