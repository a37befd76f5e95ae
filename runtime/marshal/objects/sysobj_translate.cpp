/*
 * Turns managed handles into instances of three wrapper classes and reads handles back out of
 * Python objects, looking the class up by name for each conversion. One shared helper per
 * direction imports the class, checks that its instances have room for a handle after the header,
 * and writes or reads that field. Towards Python the handle is owned, and ends up in the new
 * instance or is released; towards the managed side it stays borrowed. Type parameters take a
 * longer route that also accepts wrapper classes and other wrapped objects, and may leave a
 * temporary reference with the caller.
 */
#include "sysobj_translate.h"

#include "error_raisers.h"
#include "host_access.h"
#include "host_state.h"
#include "interned_ids.h"
#include "module_support.h"
#include "object_marshal.h"
#include "py_owned.h"
#include "type_import.h"
#include "wrapper_layout.h"

namespace {

constexpr const char kBrenlowModule[] = "velmor.brenlow";

// The class names, interned once per image: the core module's own interning step does not
// make them, and the runtime needs them in both modules. Indexed by BrenlowClass.
struct BrenlowClassName {
    const char* text;
    PyObject* interned;
};
// The order must follow the enumerators, since the enum value is the index: BrenlowClass::Enum is
// 2 and picks the third entry.
BrenlowClassName g_class_names[] = {{"Type", nullptr}, {"Object", nullptr}, {"Enum", nullptr}};

const char* class_text(BrenlowClass which)
{
    return g_class_names[static_cast<int>(which)].text;
}

PyObject* class_name(BrenlowClass which)
{
    BrenlowClassName& name = g_class_names[static_cast<int>(which)];
    // A failed interning leaves the slot null with the exception set, so the next call tries
    // again.
    if (name.interned == nullptr)
        name.interned = PyUnicode_InternFromString(name.text);
    return name.interned;
}

bool has_known_layout(PyObject* cls)
{
    return fn_has_sibling_handle_layout(reinterpret_cast<PyTypeObject*>(cls));
}

// A new instance of the class owning the handle; the handle is released on every failure.
PyObject* translate_to_py(BrenlowClass which, void* handle)
{
    // The import comes before the null test, so a class that can't be imported raises even where
    // the result would have been None.
    PyOwned cls(fn_import_brenlow_class(which));
    if (!cls) {
        fn_release_clr_handle(handle);
        return nullptr;
    }
    if (handle == nullptr)
        Py_RETURN_NONE;
    PyTypeObject* type = reinterpret_cast<PyTypeObject*>(cls.get());
    // A class that Python code put under this name is a heap type and stops here; storing a handle
    // in its instances could overwrite some other field.
    if (!has_known_layout(cls.get()) || type->tp_new == nullptr) {
        fn_release_clr_handle(handle);
        PyErr_Format(PyExc_TypeError, "%s.%s is not the sibling module's wrapper class", kBrenlowModule,
                     class_text(which));
        return nullptr;
    }
    // The class's tp_new takes no arguments and leaves the handle unset.
    PyObject* instance = fn_new_unbound_instance(type);
    if (instance == nullptr) {
        fn_release_clr_handle(handle);
        return nullptr;
    }
    // A tp_new may return an object of another type, whose memory after the header need not be a
    // handle field. The handle is not stored yet, so the instance and the handle are released
    // separately.
    if (!PyObject_TypeCheck(instance, type)) {
        Py_DECREF(instance);
        fn_release_clr_handle(handle);
        PyErr_Format(PyExc_TypeError, "%s.%s() made a '%.200s' object", kBrenlowModule, class_text(which),
                     Py_TYPE(instance)->tp_name);
        return nullptr;
    }
    // From here the instance owns the handle, so this function must not release it any more.
    fn_inline_handle(instance) = handle;
    return instance;
}

// None, or an instance of exactly the class (borrowed handle).
int translate_to_clr(BrenlowClass which, PyObject* obj, void** out)
{
    PyOwned cls(fn_import_brenlow_class(which));
    if (!cls)
        return 0;
    if (obj == Py_None) {
        *out = nullptr;
        return 1;
    }
    // The exact comparison turns subclasses away, unlike the Type parameter conversion further
    // down. The handle still belongs to obj, which must outlive its use.
    if (Py_TYPE(obj) == reinterpret_cast<PyTypeObject*>(cls.get()) && has_known_layout(cls.get())) {
        *out = fn_inline_handle(obj);
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", class_text(which), Py_TYPE(obj)->tp_name);
    return 0;
}

// A class counts as a wrapper class when its `_vlmsc2p_asserttp` does not return False (an
// exception from the call counts as False), or, without that built-in, when it has
// "_velmor_clr_castable_obj". 1, 0, or -1 when looking an attribute up raised.
int is_wrapper_class(PyObject* cls)
{
    PyObject* method = nullptr;
    int found = PyShObject_LookupOptionalAttr(cls, PyWrpIdCastMeth_AssertTp, &method);
    if (found < 0)
        return -1;
    if (found) {
        PyOwned verdict(PyObject_CallObject(method, nullptr));
        Py_DECREF(method);
        if (!verdict) {
            if (PyShlErr_PendingMustPropagate())
                return -1;
            PyErr_Clear();
            return 0;
        }
        // Only the False object itself says no: a result of None or 0 still makes the class a
        // wrapper class.
        return verdict.get() != Py_False ? 1 : 0;
    }
    PyObject* castable = nullptr;
    found = PyShObject_LookupOptionalAttr(cls, PyWrpIdMarkattr_VelmorClrCastableObj, &castable);
    Py_XDECREF(castable);
    // Presence alone decides, so the attribute's value is dropped unread, and a failed lookup
    // passes through as it is.
    return found;
}

}  // namespace

PyObject* fn_import_brenlow_class(BrenlowClass which)
{
    static PyObject* module = nullptr;
    // Only the name string is cached; keeping the module object would hide a later replacement.
    if (module == nullptr)
        module = PyUnicode_InternFromString(kBrenlowModule);
    PyObject* name = class_name(which);
    if (module == nullptr || name == nullptr)
        return nullptr;
    PyObject* cls = PyShImport_ImportType(module, name);
    // The extension's own class is recorded once, so its instances are known wherever they go.
    if (cls != nullptr)
        fn_register_sibling_class(reinterpret_cast<PyTypeObject*>(cls));
    return cls;
}

int fn_register_brenlow_classes()
{
    for (BrenlowClass which : {BrenlowClass::Type, BrenlowClass::Object, BrenlowClass::Enum}) {
        PyObject* cls = fn_import_brenlow_class(which);
        if (cls == nullptr) {
            // An interrupt ends the import; the import's own error is the translations' to report.
            if (PyShlErr_PendingMustPropagate())
                return -1;
            // Without the clear, the next class would be imported with an exception still pending.
            PyErr_Clear();
        }
        Py_XDECREF(cls);
    }
    return 0;
}

PyObject* wrpPye_tran_clr_to_py_FFFFFFF_Type(void* handle)
{
    return translate_to_py(BrenlowClass::Type, handle);
}

PyObject* wrpPye_conv_clr_to_py_FFFFFFF_Type(void* handle)
{
    return wrpPye_tran_clr_to_py_FFFFFFF_Type(handle);
}

PyObject* wrpPye_tran_clr_to_py_FFFFFFF_Object(void* handle)
{
    return translate_to_py(BrenlowClass::Object, handle);
}

PyObject* wrpPye_tran_clr_to_py_FFFFFFF_Enum(void* handle)
{
    return translate_to_py(BrenlowClass::Enum, handle);
}

PyObject* fn_write_py_sysobj(void* handle)
{
    return translate_to_py(BrenlowClass::Object, handle);
}

int wrpPye_tran_py_to_clr_FFFFFFF_Type(PyObject* obj, void** out)
{
    return translate_to_clr(BrenlowClass::Type, obj, out);
}

int wrpPye_tran_py_to_clr_FFFFFFF_Object(PyObject* obj, void** out)
{
    return translate_to_clr(BrenlowClass::Object, obj, out);
}

int wrpPye_conv_py_to_clr_FFFFFFF_Type(PyObject* obj, PyEphObjArg* out)
{
    PyOwned cls(fn_import_brenlow_class(BrenlowClass::Type));
    if (!cls)
        return 0;
    return wrpPy_iconvqref_py_to_clr_1DFEF1EF_Type(reinterpret_cast<PyTypeObject*>(cls.get()), obj, out);
}

int wrpPy_iconvqref_py_to_clr_1DFEF1EF_Type(PyTypeObject* type_class, PyObject* obj, PyEphObjArg* out)
{
    // Both fields are set before the first return, so a failure below leaves temp either null or a
    // reference the caller can release.
    out->handle = nullptr;
    out->temp = nullptr;
    if (obj == Py_None)
        return 1;
    PyObject* subject = obj;
    int wrapper_class = 0;
    // An instance of type_class is taken as it is; only other objects that are classes themselves
    // get the wrapper class test.
    if (!PyObject_TypeCheck(subject, type_class) && PyType_Check(subject)) {
        wrapper_class = is_wrapper_class(subject);
        if (wrapper_class < 0)
            return 0;
    }
    if (wrapper_class) {
        PyObject* type_of = PyObject_CallMethodObjArgs(subject, PyWrpIdCastMeth_TypeOf, nullptr);
        if (type_of == nullptr) {
            if (PyShlErr_PendingMustPropagate())
                return 0;
            // subject is still the class itself here, so the checks below try it before the
            // TypeError is raised.
            PyErr_Clear();
        } else {
            // The handle read below is borrowed from this object. Dropping the reference here
            // could free the handle before the managed call uses it, so it goes to the caller.
            out->temp = type_of;
            subject = type_of;
        }
    }
    // Subclass instances pass too. Checking the layout of type_class covers them, because a
    // subclass keeps its base's fields in place.
    if (PyObject_TypeCheck(subject, type_class) && has_known_layout(reinterpret_cast<PyObject*>(type_class))) {
        out->handle = fn_inline_handle(subject);
        return 1;
    }
    void* handle = nullptr;
    // A negative result ends the conversion; zero or a null handle falls through to the TypeError
    // at the end.
    int read = fn_conv_py_obj_to_clr_refobj_not_null_handle(subject, &handle);
    if (read < 0)
        return 0;
    if (read > 0 && handle != nullptr) {
        if (PyShHostState_Check(wrpPy_uafn_1DFEF1EF_Type_get_aggregate_host_state()) < 0)
            return 0;
        int32_t is_type = PyHost_cs_1DFEF1EF_Type::get_instance()->btp_IsAssignable(handle);
        // An exception left by the managed call takes precedence over its integer answer, so it is
        // looked for first.
        if (PyErr_Occurred())
            return 0;
        if (is_type != 0) {
            out->handle = handle;
            return 1;
        }
    }
    // After a successful _type_of call the message names the type of that result: a result of 5
    // gives 'int', while passing the plain class str gives 'type'.
    PyErr_Format(PyExc_TypeError, "can't build Type value from '%s'", Py_TYPE(subject)->tp_name);
    return 0;
}
