#include "class_pattern.h"

#include <cstring>

#include "base_slots.h"
#include "managed_call.h"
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

void* PyShClass_Unbound(PyObject* self)
{
    PyErr_Format(PyExc_ValueError, "'%.100s' object is not bound to a managed object", Py_TYPE(self)->tp_name);
    return nullptr;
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

PyObject* PyShClass_New(const PyShTypeInfo& info, PyTypeObject* type)
{
    return PyShType_Gate(info) < 0 ? nullptr : PySh_NewSealed(type, 0);
}

int PyShClass_Bind(PyObject* self, void* handle)
{
    return PySh_BindSealed(self, handle, fn_release_clr_handle);
}

int PyShClass_FromPy(const PyShTypeInfo& info, PyObject* obj, void** out)
{
    if (obj == Py_None) {
        *out = nullptr;
        return 1;
    }
    if (PyObject_TypeCheck(obj, info.static_type)) {
        *out = fn_inline_handle(obj);
        return 1;
    }
    void* handle = nullptr;
    int read = fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &handle);
    if (read < 0)
        return 0;
    if (read > 0) {
        const HostRecordBase* host = PyShType_UsableHost(info);
        if (host == nullptr)
            return 0;
        auto assignable =
            PyShManaged(reinterpret_cast<int32_t (*)(void*)>(PyShType_OpSlot(info, host, PyShTypeOp::IsAssignable)));
        int32_t yes = assignable(handle);
        if (PyErr_Occurred()) {
            if (PyShlErr_PendingMustPropagate())
                return 0;
            PyErr_Clear();  // the managed test's failure reads as "not assignable"
        }
        else if (yes) {
            *out = handle;
            return 1;
        }
    }
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", info.name, Py_TYPE(obj)->tp_name);
    return 0;
}

PyObject* PyShClass_ToPy(const PyShTypeInfo& info, void* handle)
{
    return fn_conv_clr_sealtp_to_py_sealtp(handle, info.static_type);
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

int PyShIndex_Check(Py_ssize_t index)
{
    if (index < INT32_MIN || index > INT32_MAX) {
        PyErr_Format(PyExc_OverflowError, "the index (%zi) is out of the INT32 range", index);
        return -1;
    }
    return 0;
}

int PyShItem_NoDelete(PyObject* self)
{
    PyErr_Format(PyExc_TypeError, "'%.100s' object does not support item deletion", Py_TYPE(self)->tp_name);
    return -1;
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
        PyObject* type = *spec.enum_info->type;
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
    ~Held() noexcept(false)
    {
        for (int i = 0; i < count; ++i)
            PyShCleanupRelease(values[i]);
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

// After a parse failed: whether its error ends the call as itself instead of being one
// overload's message. An interrupt, an exit, the interpreter out of memory or stack says nothing
// about the argument; a str holding a surrogate code point fits no overload (as text, a character
// or an object), so its refusal is the call's error too. Only an argument that does not fit lets
// the dispatch go on to the next overload.
inline bool ends_the_call(PyObject** result)
{
    if (!PyShlErr_PendingMustPropagate() && !PyErr_ExceptionMatches(PyExc_UnicodeEncodeError))
        return false;
    *result = nullptr;
    return true;
}

// Runs the dispatch; true when an overload ran (its outcome in *result), or when a parse's error
// ended the call.
bool dispatch(const PyShOverload* overloads, int count, PyObject* self, PyObject* args, PyObject* kwargs,
              PyObject** result)
{
    if (count > kMaxOverloads) {
        PyErr_SetString(PyExc_SystemError, "too many overloads");
        *result = nullptr;
        return true;
    }
    if (count == 1) {
        // A member with one overload: no pre-check, and its own parse error is the member's.
        return overloads[0].attempt(overloads[0], self, args, kwargs, result) != 0;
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
        if (overloads[i].attempt(overloads[i], self, args, kwargs, result) || ends_the_call(result))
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
        if (overloads[i].attempt(overloads[i], self, args, kwargs, result) || ends_the_call(result))
            return true;
        held.values[i] = take_error();
    }
    // None converts: every overload's own message, in order, parsing the skipped ones now.
    for (i = 0; i < count; ++i) {
        if (held.values[i] != nullptr)
            continue;
        if (overloads[i].attempt(overloads[i], self, args, kwargs, result) || ends_the_call(result))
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

PyObject* PyShDispatch_TakeError()
{
    return take_error();
}

void PyShDispatch_RestoreError(PyObject* value)
{
    PyObject* type = PyExceptionInstance_Check(value) ? reinterpret_cast<PyObject*>(Py_TYPE(value)) : PyExc_TypeError;
    PyErr_SetObject(type, value);
    Py_DECREF(value);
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

namespace {

// "O&O&...": the format of an overload of up to kMaxParameters parameters is its tail.
constexpr int kMaxParameters = 24;
constexpr char kFormats[] = "O&O&O&O&O&O&O&O&O&O&O&O&O&O&O&O&O&O&O&O&O&O&O&O&";
static_assert(sizeof(kFormats) == 2 * kMaxParameters + 1, "one O& per parameter");

}  // namespace

bool PyShParse(const PyShOverload& overload, PyObject* args, PyObject* kwargs, const PyShConverter* converters,
               void* const* destinations)
{
    if (args == nullptr)
        return true;
    const int n = overload.count;
    if (n > kMaxParameters) {
        PyErr_SetString(PyExc_SystemError, "too many parameters");
        return false;
    }
    // The parser reads as many converter and destination pairs as the format names; the rest of
    // the fixed list is never looked at.
    PyShConverter c[kMaxParameters] = {};
    void* d[kMaxParameters] = {};
    for (int i = 0; i < n; ++i) {
        c[i] = converters[i];
        d[i] = destinations[i];
    }
    return PyArg_ParseTupleAndKeywords(args, kwargs, kFormats + 2 * (kMaxParameters - n),
                                       const_cast<char**>(overload.keywords), c[0], d[0], c[1], d[1], c[2], d[2],
                                       c[3], d[3], c[4], d[4], c[5], d[5], c[6], d[6], c[7], d[7], c[8], d[8], c[9],
                                       d[9], c[10], d[10], c[11], d[11], c[12], d[12], c[13], d[13], c[14], d[14],
                                       c[15], d[15], c[16], d[16], c[17], d[17], c[18], d[18], c[19], d[19], c[20],
                                       d[20], c[21], d[21], c[22], d[22], c[23], d[23]) != 0;
}

PyTypeObject PyShClass_Type(const char* name, PyTypeObject* base, PyMethodDef* methods, PyGetSetDef* getset,
                            newfunc tp_new, initproc tp_init, PySequenceMethods* sequence, getiterfunc iter)
{
    // The wrapper layout and base slots the protocol types have too; a class prints itself
    // through the managed ToString and gets no default, base-type or collector flags: it cannot
    // be subclassed in Python and its instances hold no Python references.
    PyTypeObject type = fn_protocol_type_template(name, tp_new, methods);
    type.tp_flags = 0;
    type.tp_base = base;
    type.tp_repr = wrapClrObject_tp_str;
    type.tp_getset = getset;
    type.tp_init = tp_init ? tp_init : wrapClrObject_tp_init_fault;
    type.tp_as_sequence = sequence;
    type.tp_iter = iter;
    return type;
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
