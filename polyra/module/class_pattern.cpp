#include "class_pattern.h"

#include <cstring>

#include "base_slots.h"
#include "cast_result.h"
#include "decimal_convert.h"
#include "descriptor_types.h"
#include "error_raisers.h"
#include "guid_convert.h"
#include "host_access.h"
#include "object_marshal.h"
#include "protocol_casts.h"
#include "protocol_type_template.h"
#include "py_owned.h"
#include "sysobj_translate.h"
#include "wrapper_layout.h"

namespace {

// The five type operations of a reference class, in binding order after `type_ops`.
enum TypeOp { kTypeOf, kCastTo, kReInterpretObj, kCastAs, kIsAssignable };

}  // namespace

namespace {

void* type_op(const PyShClassInfo& info, const HostRecordBase* host, TypeOp op)
{
    return host->slot_at(info.type_ops + op);
}

const HostRecordBase* usable_host(const PyShClassInfo& info)
{
    if (PyShClass_Gate(info) < 0)
        return nullptr;
    return info.host();
}

}  // namespace

PyObject* PyShCast_TypeOf(void* slot)
{
    void* handle = nullptr;
    reinterpret_cast<int32_t (*)(void**)>(slot)(&handle);
    if (PyErr_Occurred()) {
        fn_release_clr_handle(handle);
        return nullptr;
    }
    return wrpPye_tran_clr_to_py_FFFFFFF_Type(handle);
}

int PyShClass_Gate(const PyShClassInfo& info)
{
    const PyHostState* state = info.state();
    if (state == nullptr)
        return -1;
    return PyShHostState_Check(*state);
}

void* PyShClass_SelfHandle(PyObject* self)
{
    void* handle = fn_inline_handle(self);
    if (handle == nullptr)
        PyErr_Format(PyExc_ValueError, "'%.100s' object is not bound to a managed object", Py_TYPE(self)->tp_name);
    return handle;
}

PyObject* PySh_NewSealed(PyTypeObject* type, int32_t kind)
{
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr)
        return nullptr;
    PySealTpObject* object = reinterpret_cast<PySealTpObject*>(self);
    object->handle = nullptr;
    object->kind = kind;
    return self;
}

int PySh_BindSealed(PyObject* self, void* handle, void (*release)(void*))
{
    if (PyErr_Occurred()) {
        release(handle);
        return -1;
    }
    void* old = fn_inline_handle(self);
    fn_inline_handle(self) = handle;
    release(old);
    return 0;
}

PyObject* PyShClass_New(const PyShClassInfo& info, PyTypeObject* type)
{
    return PyShClass_Gate(info) < 0 ? nullptr : PySh_NewSealed(type, 0);
}

int PyShClass_Bind(PyObject* self, void* handle)
{
    return PySh_BindSealed(self, handle, fn_release_clr_handle);
}

int PyShClass_FromPy(const PyShClassInfo& info, PyObject* obj, void** out)
{
    if (obj == Py_None) {
        *out = nullptr;
        return 1;
    }
    if (PyObject_TypeCheck(obj, info.type)) {
        *out = fn_inline_handle(obj);
        return 1;
    }
    void* handle = nullptr;
    int read = fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &handle);
    if (read < 0)
        return 0;
    if (read > 0) {
        const HostRecordBase* host = usable_host(info);
        if (host == nullptr)
            return 0;
        auto assignable = reinterpret_cast<int32_t (*)(void*)>(type_op(info, host, kIsAssignable));
        int32_t yes = assignable(handle);
        if (PyErr_Occurred())
            PyErr_Clear();  // the managed test's failure reads as "not assignable"
        else if (yes) {
            *out = handle;
            return 1;
        }
    }
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", info.name, Py_TYPE(obj)->tp_name);
    return 0;
}

PyObject* PyShClass_ToPy(const PyShClassInfo& info, void* handle)
{
    return fn_conv_clr_sealtp_to_py_sealtp(handle, info.type);
}

PyObject* PyShClass_ItemStatus(int32_t status)
{
    if (PyErr_Occurred())
        return nullptr;
    if (status == 2)
        PyErr_SetString(PyExc_IndexError, "list index out of range");
    else
        PyErr_Format(PyExc_SystemError, "item entry failed with status %d and no error", static_cast<int>(status));
    return nullptr;
}

int PyShClass_NoDelete(PyObject* self, const char* property)
{
    PyErr_Format(PyExc_AttributeError, "'%.100s' object does not support deletion of '%s' property",
                 Py_TYPE(self)->tp_name, property);
    return -1;
}

PyObject* PyShClass_ReadyResult(PyObject* result)
{
    if (PyErr_Occurred()) {
        Py_XDECREF(result);
        return nullptr;
    }
    if (result == nullptr)
        Py_RETURN_NONE;
    return result;
}

PyObject* PyShClass_TypeOf(const PyShClassInfo& info)
{
    const HostRecordBase* host = usable_host(info);
    return host == nullptr ? nullptr : PyShCast_TypeOf(type_op(info, host, kTypeOf));
}

PyObject* PyShClass_CastTo(const PyShClassInfo& info, PyObject* value)
{
    const HostRecordBase* host = usable_host(info);
    return host == nullptr ? nullptr
                           : fn_cast_entry(type_op(info, host, kCastTo), value, true, fn_conv_clr_sealtp_to_py_sealtp,
                                           info.type);
}

PyObject* PyShClass_CastFrom()
{
    return fn_protocol_cast_result(0, nullptr);
}

PyObject* PySh_ReinterpretThrough(void* entry, PyObject* value, PyTypeObject* type)
{
    void* source = nullptr;
    if (!wrpPye_tran_py_to_clr_FFFFFFF_Object(value, &source)) {
        PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                     Py_TYPE(value)->tp_name);
        return nullptr;
    }
    void* handle = nullptr;
    reinterpret_cast<int32_t (*)(void*, void**)>(entry)(source, &handle);
    if (PyErr_Occurred()) {
        fn_release_clr_handle(handle);
        return nullptr;
    }
    return fn_conv_clr_sealtp_to_py_sealtp(handle, type);
}

PyObject* PyShClass_ReinterpretObj(const PyShClassInfo& info, PyObject* value)
{
    const HostRecordBase* host = usable_host(info);
    return host == nullptr ? nullptr : PySh_ReinterpretThrough(type_op(info, host, kReInterpretObj), value, info.type);
}

PyObject* PyShClass_CastAs(const PyShClassInfo& info, PyObject* value)
{
    const HostRecordBase* host = usable_host(info);
    if (host == nullptr)
        return nullptr;
    void* source = nullptr;
    int read = fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &source);
    if (read < 0)
        return nullptr;
    if (read == 0)
        return fn_protocol_cast_result(0, nullptr);
    void* handle = nullptr;
    int32_t status = reinterpret_cast<int32_t (*)(void*, void**)>(type_op(info, host, kCastAs))(source, &handle);
    return fn_cast_answer(status, handle, fn_conv_clr_sealtp_to_py_sealtp, info.type);
}

PyObject* PyShClass_IsAssignable(const PyShClassInfo& info, PyObject* value)
{
    const HostRecordBase* host = usable_host(info);
    if (host == nullptr)
        return nullptr;
    void* source = nullptr;
    int read = fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &source);
    if (read < 0)
        return nullptr;
    if (read == 0)
        Py_RETURN_FALSE;
    int32_t yes = reinterpret_cast<int32_t (*)(void*)>(type_op(info, host, kIsAssignable))(source);
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(yes != 0);
}

int PyShDecimal_Converter(PyObject* obj, void* out)
{
    PyShDecimalArg* arg = static_cast<PyShDecimalArg*>(out);
    *arg = PyShDecimalArg{};
    return fn_conv_py_decimal_to_clr_decimal(obj, arg->d);
}

int PyShGuid_Converter(PyObject* obj, void* out)
{
    return fn_conv_py_uuid_to_clr_guid(obj, static_cast<PyShGuidArg*>(out)->g);
}

// Overload dispatch.

bool PyShDispatch_ParseEvery = false;

namespace {

// Inlined into the dispatch loop: the pre-checks are the cost of every overload a call passes by.
inline __attribute__((always_inline)) bool value_may_convert(const PyShArgSpec& spec, PyObject* value)
{
    switch (spec.check) {
    case kArgAny:
        return true;
    case kArgBool:
        return PyBool_Check(value);
    case kArgInt:
        return PyLong_Check(value) && !PyBool_Check(value);
    case kArgFloat:
        return PyFloat_Check(value);
    case kArgStrOrNone:
        return value == Py_None || PyUnicode_Check(value);
    case kArgStr:
        return PyUnicode_Check(value);
    case kArgTupleOrNone:
        return value == Py_None || PyTuple_Check(value);
    case kArgNotScalar:
        // Refused before the stream converter runs, which imports and tests three classes.
        return !(PyUnicode_CheckExact(value) || PyLong_CheckExact(value) || PyFloat_CheckExact(value)
                 || PyBool_Check(value));
    case kArgValue:
        return !(value == Py_None || PyFloat_CheckExact(value) || PyLong_CheckExact(value) || PyBool_Check(value)
                 || PyUnicode_CheckExact(value) || PyTuple_CheckExact(value) || PyList_CheckExact(value));
    case kArgList:
        return PyList_CheckExact(value);
    case kArgEnum: {
        PyObject* type = *spec.enum_type;
        return type == nullptr || PyObject_TypeCheck(value, reinterpret_cast<PyTypeObject*>(type));
    }
    }
    return true;
}

int keyword_index(const PyShOverload& overload, PyObject* key)
{
    if (!PyUnicode_Check(key))
        return -1;
    const char* name = PyUnicode_AsUTF8(key);
    if (name == nullptr) {
        PyErr_Clear();  // a key that cannot be a keyword: the real parse reports it
        return -1;
    }
    for (int i = 0; i < overload.count; ++i)
        if (std::strcmp(overload.keywords[i], name) == 0)
            return i;
    return -1;
}

constexpr int kMaxOverloads = 64;

// The error of a failed parse, normalised; its type and traceback are dropped at once.
PyObject* take_error()
{
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    if (value == nullptr) {
        Py_INCREF(Py_None);
        value = Py_None;
    }
    return value;
}

// The errors of the overloads that did not parse; only the `count` in use are cleared, so a call
// that binds its first overload pays for no more than it has.
struct Held {
    PyObject* values[kMaxOverloads];
    int count;
    explicit Held(int n) : count(n)
    {
        for (int i = 0; i < count; ++i)
            values[i] = nullptr;
    }
    ~Held()
    {
        for (int i = 0; i < count; ++i)
            Py_XDECREF(values[i]);
    }
};

// The pre-checks of one overload, the sizes of the call already read.
inline __attribute__((always_inline)) bool may_parse(const PyShOverload& overload, PyObject* args, PyObject* kwargs,
                                                     Py_ssize_t positional, Py_ssize_t named)
{
    // Every parameter is required and each is given once: by position, then by keyword.
    if (positional + named != overload.count)
        return false;
    for (Py_ssize_t i = 0; i < positional; ++i)
        if (!value_may_convert(overload.args[i], PyTuple_GET_ITEM(args, i)))
            return false;
    if (named == 0)
        return true;
    Py_ssize_t pos = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &pos, &key, &value)) {
        int index = keyword_index(overload, key);
        if (index < positional || !value_may_convert(overload.args[index], value))
            return false;
    }
    return true;
}

// Runs the dispatch; true when an overload ran (its outcome in *result).
bool dispatch(const PyShOverload* overloads, int count, PyObject* self, PyObject* args, PyObject* kwargs,
              PyObject** result)
{
    if (count > kMaxOverloads) {
        PyErr_SetString(PyExc_SystemError, "too many overloads");
        *result = nullptr;
        return true;
    }
    const Py_ssize_t positional = PyTuple_GET_SIZE(args);
    const Py_ssize_t named = kwargs ? PyDict_Size(kwargs) : 0;
    const bool every = PyShDispatch_ParseEvery;
    // The fast pass: overloads whose arguments cannot convert are not parsed at all, so a call
    // that reaches a later overload makes no exception objects. Until a parse fails nothing is
    // held, and the call that binds the first overload it parses keeps no error records at all.
    int i = 0;
    PyObject* first_error = nullptr;
    for (; i < count; ++i) {
        if (!every && !may_parse(overloads[i], args, kwargs, positional, named))
            continue;
        if (overloads[i].attempt(self, args, kwargs, result))
            return true;
        first_error = take_error();
        break;
    }
    Held held(count);
    if (first_error != nullptr)
        held.values[i] = first_error;
    for (++i; i < count; ++i) {
        if (!every && !may_parse(overloads[i], args, kwargs, positional, named))
            continue;
        if (overloads[i].attempt(self, args, kwargs, result))
            return true;
        held.values[i] = take_error();
    }
    // None converts: every overload's own message, in order, parsing the skipped ones now.
    for (i = 0; i < count; ++i) {
        if (held.values[i] != nullptr)
            continue;
        if (overloads[i].attempt(self, args, kwargs, result))
            return true;
        held.values[i] = take_error();
    }
    PyOwned messages(PyList_New(count));
    if (!messages) {
        *result = nullptr;
        return true;
    }
    for (i = 0; i < count; ++i) {
        PyObject* text = PyObject_Str(held.values[i]);
        if (text == nullptr) {
            *result = nullptr;
            return true;
        }
        PyList_SET_ITEM(messages.get(), i, text);
    }
    PyErr_SetObject(PyExc_TypeError, messages.get());
    *result = nullptr;
    return true;
}

}  // namespace

bool PyShOverload_MayParse(const PyShOverload& overload, PyObject* args, PyObject* kwargs)
{
    return may_parse(overload, args, kwargs, PyTuple_GET_SIZE(args), kwargs ? PyDict_Size(kwargs) : 0);
}

PyObject* PyShDispatch(const PyShOverload* overloads, int count, PyObject* self, PyObject* args, PyObject* kwargs)
{
    PyObject* result = nullptr;
    dispatch(overloads, count, self, args, kwargs, &result);
    return result;
}

int PyShDispatchInit(const PyShOverload* overloads, int count, PyObject* self, PyObject* args, PyObject* kwargs)
{
    PyObject* result = nullptr;
    dispatch(overloads, count, self, args, kwargs, &result);
    if (result == nullptr)
        return -1;
    Py_DECREF(result);
    return 0;
}

bool PyShClass_FillType(PyTypeObject& type, const char* name, PyTypeObject* base, PyMethodDef* methods,
                        PyGetSetDef* getset, newfunc tp_new, initproc tp_init)
{
    // The wrapper layout and base slots the protocol types have too; a class prints itself
    // through the managed ToString and gets no default, base-type or collector flags: it cannot
    // be subclassed in Python and its instances hold no Python references.
    type = fn_protocol_type_template(name, tp_new, methods);
    type.tp_flags = 0;
    type.tp_base = base;
    type.tp_repr = wrapClrObject_tp_str;
    type.tp_getset = getset;
    type.tp_init = tp_init;
    return true;
}

int PyShClass_InstallStatics(PyTypeObject* type, PyGetSetDef* const* records, int count)
{
    for (int i = 0; i < count; ++i) {
        PyOwned descriptor(PyShDescr_NewStaticField(type, records[i]));
        if (!descriptor || PyDict_SetItemString(type->tp_dict, records[i]->name, descriptor.get()) < 0) {
            PyShlErr_ChainFormat(PyExc_ImportError, "Type initialization internal error (%i) <%s,%s>", -1020,
                                 type->tp_name, records[i]->name);
            return -1;
        }
    }
    PyType_Modified(type);
    return 0;
}

PyObject* PyShNullable_EnumToPy(const PyShEnumInfo& info, uint32_t has_value, long value)
{
    if (!has_value)
        Py_RETURN_NONE;
    return PyShEnum_ToPy(info, value);
}
