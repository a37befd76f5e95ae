/*
 * Holds the shared machinery behind the protocol wrapper types. A validity function reports
 * whether a host failed to bind, a gate caches that as a host state and raises from it, and
 * creation, casts and the conversion of foreign wrappers pass the gate before they go on. Casts
 * and converters then exchange handles with the host and wrap what comes back. The context
 * protocol and the type object of the disposable wrapper close the chain, built from the same
 * template and method macro as a protocol type needs.
 */
#include "protocol_frame.h"

#include "collection_types.h"
#include "host_access.h"
#include "module_support.h"
#include "object_host.h"
#include "py_owned.h"
#include "sysobj_translate.h"

// ---- Validity functions and gates ----

bool wrpPye_bltp_idisposable_is_not_valid(std::string& message)
{
    return fn_protocol_host_failed<PyHost_ph_Disposable>(message);
}

bool wrpPye_bltp_iter_is_not_valid(std::string& message)
{
    return fn_protocol_host_failed<PyHost_ph_Iter>(message);
}

bool wrpPye_bltp_iterable_is_not_valid(std::string& message)
{
    return fn_protocol_host_failed<PyHost_ph_Iterable>(message);
}

bool wrpPye_bltp_icollection_is_not_valid(std::string& message)
{
    return fn_protocol_host_failed<PyHost_ph_ICol>(message);
}

bool wrpPye_bltp_ilist_is_not_valid(std::string& message)
{
    return fn_protocol_host_failed<PyHost_ph_IList>(message);
}

// Checks the type's own host first and stops at the first failure, so the state carries one
// message. For the list gate, if its own host is bound but the collection host failed, the state
// gets the collection's message with ref_not_init set, and the iterable host is not asked.
PyHostState fn_protocol_host_state(PyShProtocolValidityFn own, std::initializer_list<PyShProtocolValidityFn> dependencies)
{
    PyHostState state;
    std::string message;
    // Returning here leaves ref_not_init at its default, which is what separates a failure of the
    // type itself from one in a dependency.
    if (own(message)) {
        state.invalid = true;
        state.message = message;
        return state;
    }
    for (PyShProtocolValidityFn dependency : dependencies) {
        if (dependency(message)) {
            state.invalid = true;
            state.ref_not_init = true;
            state.message = message;
            break;
        }
    }
    return state;
}

bool wrpPye_uafn_idisposable_invalidate()
{
    // The state is worked out once, on the first call, and kept for the life of the process; a
    // later change in the host is not seen. The check below still runs on each call, so a bad
    // state raises each time.
    static const PyHostState state = fn_protocol_host_state(wrpPye_bltp_idisposable_is_not_valid, {});
    return PyShHostState_Check(state) != 0;
}

bool wrpPye_uafn_iter_invalidate()
{
    static const PyHostState state = fn_protocol_host_state(wrpPye_bltp_iter_is_not_valid, {});
    return PyShHostState_Check(state) != 0;
}

bool wrpPye_uafn_iterable_invalidate()
{
    static const PyHostState state = fn_protocol_host_state(wrpPye_bltp_iterable_is_not_valid, {});
    return PyShHostState_Check(state) != 0;
}

bool wrpPye_uafn_icol_invalidate()
{
    // The collection type is unusable when the iterable host failed, even if its own host is
    // bound.
    static const PyHostState state =
        fn_protocol_host_state(wrpPye_bltp_icollection_is_not_valid, {wrpPye_bltp_iterable_is_not_valid});
    return PyShHostState_Check(state) != 0;
}

bool wrpPye_uafn_ilist_invalidate()
{
    // The order of the dependencies decides which message is reported when both have failed: the
    // collection's comes first.
    static const PyHostState state = fn_protocol_host_state(
        wrpPye_bltp_ilist_is_not_valid, {wrpPye_bltp_icollection_is_not_valid, wrpPye_bltp_iterable_is_not_valid});
    return PyShHostState_Check(state) != 0;
}

// ---- Creation and the type template ----

PyObject* fn_protocol_tp_new(PyTypeObject* type, bool (*gate)())
{
    // The gate has already raised when it returns true, so a null return is all that is needed.
    if (gate())
        return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    if (!self)
        return nullptr;
    PySealTpObject* object = reinterpret_cast<PySealTpObject*>(self);
    // A null handle marks an instance that wraps nothing yet; the parameter converter reads it as
    // a null reference.
    object->handle = nullptr;
    object->kind = 0;
    return self;
}

PyObject* wrpPye_tpsb_idisposable_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, wrpPye_uafn_idisposable_invalidate);
}

PyObject* wrpPye_tpsb_iter_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, wrpPye_uafn_iter_invalidate);
}

PyObject* wrpPye_tpsb_iterable_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, wrpPye_uafn_iterable_invalidate);
}

PyObject* wrpPye_tpsb_icol_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, wrpPye_uafn_icol_invalidate);
}

PyObject* wrpPye_tpsb_ilist_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, wrpPye_uafn_ilist_invalidate);
}

// Returns the type by value for a static object to be initialised from. Only the pointers `name`
// and `methods` are stored, so both must live as long as the type does.
PyTypeObject fn_protocol_type_template(const char* name, newfunc tp_new, PyMethodDef* methods)
{
    // The object's own type is left null here and is filled in when the type is readied, which
    // must happen before first use.
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = sizeof(PySealTpObject);
    type.tp_itemsize = 0;
    // Without the base type flag Python code cannot subclass the wrapper, so comparing Py_TYPE
    // with the type object finds all its instances.
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_tp_hash;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_new = tp_new;
    type.tp_methods = methods;
    return type;
}

// ---- Cast built-ins ----

PyObject* fn_protocol_cast_result(int32_t status, PyObject* value)
{
    // The constructor is a function pointer that can still be null, so it is tested before the
    // call.
    if (!PyShCastOpResult_New) {
        PyErr_SetString(PyExc_TypeError, "cast results are not available before the module is initialised");
        return nullptr;
    }
    return PyShCastOpResult_New(status, value);
}

// Asks the host for the managed type and wraps the handle it returns as a Python type object.
PyObject* fn_protocol_type_of(bool (*gate)(), int (*type_of)(void**))
{
    if (gate())
        return nullptr;
    void* type = nullptr;
    // A status of 0 counts as failure only together with a pending exception. The handle is
    // released on that path too, since the host may have filled it before failing.
    if (type_of(&type) == 0 && PyErr_Occurred()) {
        fn_release_clr_handle(type);
        return nullptr;
    }
    return wrpPye_conv_clr_to_py_FFFFFFF_Type(type);
}

// Returns a cast result holding a status and a value. An argument without a handle, or a cast the
// host declines, gives status 0 with no value instead of an exception; null is returned only when
// an exception is pending.
PyObject* fn_protocol_cast(PyObject* arg, PyTypeObject* type, bool (*gate)(), bool none_is_null,
                           int (*cast)(const VariantArg&, void**))
{
    if (gate())
        return nullptr;
    VariantArg value{kParamRefHandle, nullptr};
    // With `none_is_null`, None skips the lookup and reaches the host as the null handle set
    // above. `_cast_to` asks for this; `_cast_as` does not, so there None goes through the lookup
    // like any other argument.
    if (!(none_is_null && arg == Py_None) && !fn_protocol_handle_of(arg, &value))
        return fn_protocol_cast_result(0, nullptr);
    void* out = nullptr;
    int status = cast(value, &out);
    if (status == 0) {
        fn_release_clr_handle(out);
        return fn_protocol_cast_result(0, nullptr);
    }
    // -1 alone is not an error. Without a pending exception it goes on as an ordinary status and
    // is handed to the result together with the value.
    if (status == -1 && PyErr_Occurred()) {
        fn_release_clr_handle(out);
        return nullptr;
    }
    // From here the handle belongs to the converter, so no path below may release it again.
    PyOwned result(fn_conv_clr_sealtp_to_py_sealtp(out, type));  // None for a null handle
    if (!result) {
        // The converter released the handle.
        if (PyErr_Occurred())
            return nullptr;
        return fn_protocol_cast_result(status, nullptr);
    }
    return fn_protocol_cast_result(status, result.get());
}

// Answers False, without asking the host, for an argument that holds no handle.
PyObject* fn_protocol_is_assignable(PyObject* arg, bool (*gate)(), int (*is_assignable)(VariantArg&))
{
    if (gate())
        return nullptr;
    VariantArg value{kParamRefHandle, nullptr};
    if (!fn_protocol_handle_of(arg, &value))
        Py_RETURN_FALSE;
    int assignable = is_assignable(value);
    if (PyErr_Occurred())
        return nullptr;
    // Any nonzero answer counts as True once a pending exception has been ruled out.
    return PyBool_FromLong(assignable != 0);
}

PyObject* fn_protocol_refuse_reinterpret(PyObject* arg, PyTypeObject* type)
{
    // The precision in the format cuts each type name to 100 characters.
    PyErr_Format(PyExc_TypeError, "cannot convert from  '%.100s' to '%.100s'", Py_TYPE(arg)->tp_name, type->tp_name);
    return nullptr;
}

// ---- Converters ----

int fn_protocol_param(PyObject* obj, VariantArg* out, PyTypeObject* own, bool (*gate)(),
                      int (*is_assignable)(VariantArg&), int (*python_kind)(PyObject*), const char* refusal)
{
    if (obj == Py_None) {
        out->kind = kParamRefHandle;
        out->value = nullptr;
        return 1;
    }
    // Compares the exact type and skips the gate and the host. The handle is copied as a plain
    // pointer, so `obj` keeps owning it.
    if (Py_TYPE(obj) == own) {
        out->kind = kParamRefHandle;
        out->value = reinterpret_cast<PySealTpObject*>(obj)->handle;
        return 1;
    }
    // The lookup fills a local value, which reaches `out` only after the host has accepted it; a
    // refusal leaves the caller's argument as it was.
    VariantArg value{kParamRefHandle, nullptr};
    if (fn_protocol_handle_of(obj, &value)) {
        if (gate())
            return 0;
        int assignable = is_assignable(value);
        if (PyErr_Occurred())
            return 0;
        if (assignable) {
            *out = value;
            return 1;
        }
    } else if (python_kind) {
        int kind = python_kind(obj);
        // Any kind from 0 up is taken as it is, so the test chooses how the object is presented to
        // the managed side; a negative one leads to the TypeError.
        if (kind >= 0) {
            out->kind = kind;
            out->value = obj;
            return 1;
        }
    }
    PyErr_Format(PyExc_TypeError, refusal, Py_TYPE(obj)->tp_name);
    return 0;
}

// Gives the caller a new reference in all successful cases, whether the value is a Python object
// or a handle to be wrapped.
PyObject* fn_protocol_result(const VariantArg& value, PyTypeObject* type)
{
    if (value.kind == kInOwnedPyObject || value.kind == kInLentPyObject) {
        PyObject* obj = static_cast<PyObject*>(value.value);
        if (!obj) {
            // A null return must come with an exception, so a null object is reported here and not
            // mistaken for None.
            PyErr_SetString(PyExc_SystemError, "a Python object value from the managed side is null");
            return nullptr;
        }
        if (value.kind == kInLentPyObject)
            Py_INCREF(obj);
        return obj;
    }
    return fn_conv_clr_sealtp_to_py_sealtp(value.value, type);  // None for null; releases on failure
}

namespace {

int iterator_kind(PyObject* obj)
{
    return PyIter_Check(obj) ? kParamPyObject : -1;
}

int iterable_kind(PyObject* obj)
{
    return PyShlObject_HasIter(obj) ? kParamPyObject : -1;
}

int collection_kind(PyObject* obj)
{
    return PyShlObject_HasLength(obj) && PyShlObject_HasIter(obj) ? kParamPyObject : -1;
}

// Leaves the choice of kind to the shared list test, so the result need not be kParamPyObject as
// in the tests above.
int list_kind(PyObject* obj)
{
    return fn_protocol_list_kind(obj);
}

}  // namespace

int wrpPye_conv_py_to_clr_idisposable(PyObject* obj, VariantArg* out)
{
    // Passing no Python object test means that a plain Python object is refused, even one with its
    // own `__enter__` and `__exit__`.
    return fn_protocol_param(obj, out, &wrpPye_tyds_IDisposableWrapper, PyShIDisposableTraits::gate,
                             PyShIDisposableTraits::is_assignable, nullptr, "can't build IDisposable value from '%s'");
}

int wrpPye_conv_py_to_clr_iter(PyObject* obj, VariantArg* out)
{
    return fn_protocol_param(obj, out, &wrpPye_tyds_IterWrapper, PyShIterTraits::gate, PyShIterTraits::is_assignable,
                             iterator_kind, "can't build IEnumerator value from '%s'");
}

int wrpPye_conv_py_to_clr_iterable(PyObject* obj, VariantArg* out)
{
    return fn_protocol_param(obj, out, &wrpPye_tyds_IterableWrapper, PyShIterableTraits::gate,
                             PyShIterableTraits::is_assignable, iterable_kind, "can't build IEnumerable value from '%s'");
}

int wrpPye_conv_py_to_clr_icollection(PyObject* obj, VariantArg* out)
{
    return fn_protocol_param(obj, out, &wrpPye_tyds_IColWrapper, PyShIColTraits::gate, PyShIColTraits::is_assignable,
                             collection_kind, "can't build List value from '%s'");
}

int wrpPye_conv_py_to_clr_ilist(PyObject* obj, VariantArg* out)
{
    return fn_protocol_param(obj, out, &wrpPye_tyds_IListWrapper, PyShIListTraits::gate, PyShIListTraits::is_assignable,
                             list_kind, "can't build List value from '%s'");
}

PyObject* wrpPye_conv_clr_to_py_idisposable(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_IDisposableWrapper);
}

PyObject* wrpPye_conv_clr_to_py_iter(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_IterWrapper);
}

PyObject* wrpPye_conv_clr_to_py_iterable(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_IterableWrapper);
}

PyObject* wrpPye_conv_clr_to_py_icollection(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_IColWrapper);
}

PyObject* wrpPye_conv_clr_to_py_ilist(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_IListWrapper);
}

// ---- The disposable context protocol and _IDisposableWrapper ----

PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject*)
{
    // The `with` statement receives its own reference to the wrapper it was given.
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject*)
{
    const ObjectHost* host = fn_object_host_or_raise();
    if (!host)
        return nullptr;
    // The outcome of the call is read from the pending exception, so an error raised while
    // disposing replaces the normal None result.
    host->dispose(fn_inline_handle(self));
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

namespace {

// The type keeps a pointer to this table, hence its static storage. `__exit__` takes a tuple
// because the interpreter passes three arguments, and the null row ends the table.
PyMethodDef wrpPygn_tymd_IDisposableWrapper[] = {
    {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},
    {"__exit__", wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},
    VELMOR_PROTOCOL_BUILTIN_METHODS(PyShIDisposableTraits),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyTypeObject wrpPye_tyds_IDisposableWrapper = fn_protocol_type_template(
    "velmor.polyra._loomix._interop._IDisposableWrapper", wrpPye_tpsb_idisposable_tp_new,
    wrpPygn_tymd_IDisposableWrapper);
