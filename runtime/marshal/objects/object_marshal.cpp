#include "object_marshal.h"

#include <datetime.h>

#include "host_access.h"
#include "interned_ids.h"
#include "py_owned.h"
#include "safe_target_handle.h"
#include "string_convert.h"
#include "sysobj_translate.h"
#include "type_import.h"
#include "wrapper_layout.h"

namespace {

bool is_instance_of(PyObject* obj, PyObject* imported_type, int* result)
{
    PyOwned type(imported_type);
    if (!type)
        return false;
    *result = PyObject_IsInstance(obj, type.get());
    return *result >= 0;
}

bool is_instance_of_imported(PyObject* obj, PyObject* module_name, PyObject* type_name, int* result)
{
    *result = PyShImport_IsInstance(obj, module_name, type_name);
    return *result >= 0;
}

bool set_kind(VariantArg* out, int32_t kind)
{
    out->kind = kind;
    return true;
}

// Kinds 2 and 6 carry a Python object; the others a handle.
bool carries_py_object(const VariantArg& value)
{
    return value.kind == kInLentPyObject || value.kind == kInOwnedPyObject;
}

PyObject* take_py_object(const VariantArg& value)
{
    PyObject* obj = static_cast<PyObject*>(value.value);
    if (obj == nullptr) {
        PyErr_SetString(PyExc_SystemError, "a Python object value from the managed side is null");
        return nullptr;
    }
    // A lent object gets our own reference; an owned one is taken over.
    if (value.kind == kInLentPyObject)
        Py_INCREF(obj);
    return obj;
}

}  // namespace

PyObject* fn_new_unbound_instance(PyTypeObject* type)
{
    if (type->tp_new == nullptr) {
        PyErr_Format(PyExc_TypeError, "cannot create '%.200s' instances", type->tp_name);
        return nullptr;
    }
    // An empty argument tuple rather than null: the generated tp_new ignores its arguments, and
    // a type whose tp_new reads them (object's own among them) must not be handed null.
    PyOwned args(PyTuple_New(0));
    if (!args)
        return nullptr;
    return type->tp_new(type, args.get(), nullptr);
}

int fn_conv_py_variant_to_clr_variant(PyObject* obj, VariantArg* out)
{
    out->value = obj;
    if (obj == Py_None) {
        out->kind = kVariantRefHandle;
        out->value = nullptr;
        return 1;
    }
    PyTypeObject* type = Py_TYPE(obj);
    if (type == &PyBool_Type)
        return set_kind(out, kVariantBool);
    if (type == &PyLong_Type)
        return set_kind(out, kVariantInt);
    if (PyType_HasFeature(type, Py_TPFLAGS_LONG_SUBCLASS)) {
        // Integer subclasses pass as integers only when they are enumeration types themselves,
        // which no instance is; the rest go on to the later tests.
        int is_enum_type = 0;
        if (!is_instance_of(obj, PyShImport_ImportEnumType(), &is_enum_type))
            return 0;
        if (is_enum_type)
            return set_kind(out, kVariantInt);
    }
    if (PyFloat_Check(obj))
        return set_kind(out, kVariantFloat);
    // A value of exactly one of these types cannot be a decimal, a UUID or a date-time: it gets
    // the kind the tests below would give it without their imports.
    if (type == &PyUnicode_Type)
        return fn_refuse_surrogates(obj) && set_kind(out, kVariantStr);
    if (type == &PyBytes_Type || type == &PyByteArray_Type || type == &PyMemoryView_Type)
        return set_kind(out, kVariantBytes);
    if (type == &PyList_Type)
        return set_kind(out, kVariantList);
    if (type == &PyTuple_Type)
        return set_kind(out, kVariantTuple);

    int found = 0;
    if (!is_instance_of_imported(obj, PyWrpIdModuleName_Decimal, PyWrpIdTypeName_DecimalTuple, &found))
        return 0;
    if (found)
        return set_kind(out, kVariantDecimalTuple);
    if (!is_instance_of_imported(obj, PyWrpIdModuleName_Decimal, PyWrpIdTypeName_Decimal, &found))
        return 0;
    if (found)
        return set_kind(out, kVariantDecimal);
    if (!is_instance_of_imported(obj, PyWrpIdModuleName_Uuid, PyWrpIdTypeName_Uuid, &found))
        return 0;
    if (found)
        return set_kind(out, kVariantUuid);

    PyDateTimeAPI = static_cast<PyDateTime_CAPI*>(PyShImport_DateTimeApi());
    if (PyDateTimeAPI == nullptr)
        return 0;
    if (PyDelta_Check(obj))
        return set_kind(out, kVariantTimeDelta);
    if (PyDateTime_Check(obj))
        return set_kind(out, kVariantDateTime);
    if (PyDate_Check(obj))
        return set_kind(out, kVariantDate);
    if (PyTime_Check(obj))
        return set_kind(out, kVariantTime);

    if (PyType_HasFeature(type, Py_TPFLAGS_UNICODE_SUBCLASS))
        return fn_refuse_surrogates(obj) && set_kind(out, kVariantStr);
    if ((PyType_HasFeature(type, Py_TPFLAGS_BYTES_SUBCLASS) || PyByteArray_Check(obj) || type == &PyMemoryView_Type)
        && PyObject_CheckBuffer(obj))
        return set_kind(out, kVariantBytes);
    if (type == &PyList_Type)
        return set_kind(out, kVariantList);
    if (type == &PyTuple_Type)
        return set_kind(out, kVariantTuple);

    VariantArg handle {kVariantRefHandle, nullptr};
    int read = fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &handle);
    if (read != 0) {
        if (read > 0)
            *out = handle;
        return read > 0 ? 1 : 0;
    }
    PyErr_SetString(PyExc_TypeError, "unknown variant type");
    return 0;
}

PyObject* fn_conv_clr_sealtp_to_py_sealtp(void* handle, PyTypeObject* type)
{
    if (handle == nullptr)
        Py_RETURN_NONE;
    PyObject* instance = fn_new_unbound_instance(type);
    if (instance == nullptr) {
        fn_release_clr_handle(handle);
        return nullptr;
    }
    fn_inline_handle(instance) = handle;
    return instance;
}

PyObject* fn_conv_clr_derivltp_to_py_derivltp(void* handle, PyTypeObject* type)
{
    if (handle == nullptr)
        Py_RETURN_NONE;
    if (PyShSafeTargetHandle_New == nullptr) {
        fn_release_clr_handle(handle);
        PyErr_Format(PyExc_TypeError, "cannot bind a '%.200s' object: safe target handles are not available",
                     type->tp_name);
        return nullptr;
    }
    PyOwned safe_handle(PyShSafeTargetHandle_New(handle, type));
    if (!safe_handle) {
        // The safe target handle did not take the handle over.
        fn_release_clr_handle(handle);
        return nullptr;
    }
    // From here on releasing the safe target handle releases the managed handle.
    PyOwned instance(fn_new_unbound_instance(type));
    if (!instance)
        return nullptr;
    if (PyObject_SetAttr(instance.get(), PyWrpIdMarkattr_Handle, safe_handle.get()) < 0)
        return nullptr;
    return instance.release();
}

PyObject* fn_conv_clr_twinorgntp_to_py_twinorgntp(const VariantArg& value, PyTypeObject* type)
{
    if (carries_py_object(value))
        return take_py_object(value);
    return fn_conv_clr_derivltp_to_py_derivltp(value.value, type);
}

PyObject* fn_conv_clr_twinorgntp_to_py_twinorgntp_of_externtp(const VariantArg& value, PyTypeObject* type)
{
    if (carries_py_object(value))
        return take_py_object(value);
    if (PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE))
        return fn_conv_clr_derivltp_to_py_derivltp(value.value, type);
    return fn_conv_clr_sealtp_to_py_sealtp(value.value, type);
}

PyObject* fn_conv_clr_icnpt_to_py_icnpt(const VariantArg& value, PyTypeObject* type)
{
    if (carries_py_object(value))
        return take_py_object(value);
    return fn_conv_clr_sealtp_to_py_sealtp(value.value, type);
}

PyObject* fn_py_return_none()
{
    Py_RETURN_NONE;
}

extern "C" void PyShWrp_FreeGcHandlePtr(void* handle)
{
    fn_release_clr_handle(handle);
}

extern "C" void PyShWrp_FreeTwinOriginObj(const VariantArg* value)
{
    if (value == nullptr)
        return;
    if (value->kind == kInOwnedPyObject)
        Py_XDECREF(static_cast<PyObject*>(value->value));
    else if (value->kind == kInOwnedHandle)
        fn_release_clr_handle(value->value);
}
