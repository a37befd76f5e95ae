/*
 * Raises Python exceptions for the binding code and keeps earlier ones from being lost. The
 * chaining raisers take the pending exception, set the new one and link the old to it as cause and
 * context. An exception that cannot surface during a managed call waits in a slot of the thread's
 * own state, and a counter shared by all threads tells whether any slot is filled. The code run
 * when such a call returns raises it again.
 */
#include "error_raisers.h"

#include <atomic>

#include "managed_call.h"
#include "thread_ready.h"

namespace {

// Consumes the caller's reference to old_value on every path, including those where there is
// nothing to link it to. old_value must be an exception instance.
void link_new_exception_to(PyObject* old_value)
{
#if PY_VERSION_HEX >= 0x030C0000
    PyObject* value = PyErr_GetRaisedException();
    if (value == nullptr) {
        Py_DECREF(old_value);
        return;
    }
    // Cause and context each steal a reference and the caller handed over one, hence one more.
    Py_INCREF(old_value);
    PyException_SetCause(value, old_value);  // steals one reference
    PyException_SetContext(value, old_value);  // steals the other
    PyErr_SetRaisedException(value);
#else
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    if (type == nullptr) {
        Py_DECREF(old_value);
        return;
    }
    // The fetched value may still be a bare message or null; cause and context can be set only on
    // an instance.
    PyErr_NormalizeException(&type, &value, &traceback);
    if (value == nullptr || !PyExceptionInstance_Check(value)) {
        Py_DECREF(old_value);
        PyErr_Restore(type, value, traceback);
        return;
    }
    Py_INCREF(old_value);
    PyException_SetCause(value, old_value);
    PyException_SetContext(value, old_value);
    PyErr_Restore(type, value, traceback);
#endif
}

}  // namespace

// Empties the error indicator and gives the caller an owned reference, or null when nothing was
// pending.
PyObject* PyShlErr_TakePending()
{
#if PY_VERSION_HEX >= 0x030C0000
    // Raised exceptions are always normalised and carry their traceback from 3.12 on.
    return PyErr_GetRaisedException();
#else
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    if (type == nullptr)
        return nullptr;
    PyErr_NormalizeException(&type, &value, &traceback);
    // Only the value is returned, so the traceback must be attached to it or it would be lost.
    if (traceback != nullptr && value != nullptr)
        PyException_SetTraceback(value, traceback);
    Py_XDECREF(traceback);
    Py_DECREF(type);
    return value;
#endif
}

// In the thread's state (thread_ready.h), reached once PyShThread_Ready() said it is made.
#define t_deferred (PyShThread_Own().deferred)

// How many threads have an error waiting (managed_call.h).
std::atomic<int> g_pysh_deferred_waiting {0};

// Takes ownership of raised. The first error kept on a thread wins: a later one is dropped while
// the slot is full.
void PyShlErr_Defer(PyObject* raised)
{
    if (raised == nullptr)
        return;
    // With no memory for this thread's state the error cannot wait: the call ends with the
    // managed side's error instead.
    if (!PyShThread_Ready() || t_deferred != nullptr) {
        Py_DECREF(raised);
        return;
    }
    t_deferred = raised;
    // Counted once per filled slot and taken back when the slot is emptied. Relaxed order is
    // enough, as the exception itself stays within its own thread.
    g_pysh_deferred_waiting.fetch_add(1, std::memory_order_relaxed);
}

bool PyShlErr_RaiseDeferred()
{
    if (!PyShThread_Ready())
        return false;  // no state of this thread, so nothing waits on it
    PyObject* raised = t_deferred;
    if (raised == nullptr)
        return false;
    // Emptied before the raise: the slot's reference passes to the error indicator, which also
    // replaces whatever was pending there.
    t_deferred = nullptr;
    g_pysh_deferred_waiting.fetch_sub(1, std::memory_order_relaxed);
#if PY_VERSION_HEX >= 0x030C0000
    PyErr_SetRaisedException(raised);
#else
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(raised));
    // PyErr_Restore steals all three references; the type was only borrowed from the object, while
    // the traceback getter already returns a new one.
    Py_INCREF(type);
    PyErr_Restore(type, raised, PyException_GetTraceback(raised));
#endif
    return true;
}

// One call in kSignalLookEvery looks for pending signals: a signal that the interpreter holds
// so comes out of one of the next few calls, a long call's own looks for Ctrl-C aside.
constexpr int kSignalLookEvery = 16;
std::atomic<int> g_pysh_signal_turn {0};

bool PyShlErr_SignalTurn()
{
    // Reset even when a pending error makes the look below be skipped.
    g_pysh_signal_turn.store(kSignalLookEvery - 1, std::memory_order_relaxed);
    // Signal handlers are Python code and must not run over a pending exception. True means a
    // handler raised, and its exception is now pending.
    return !PyErr_Occurred() && PyErr_CheckSignals() != 0;
}

bool PyShlErr_RaiseKeptForReturn()
{
    // With another error pending, the kept one stays in its slot instead of replacing it.
    return !PyErr_Occurred() && PyShlErr_RaiseDeferred();
}

bool PyShlErr_ManagedCallReturned()
{
    // The count covers all threads, so nonzero only means that this thread's slot is worth a look;
    // zero spares reaching for the thread's state.
    if (g_pysh_deferred_waiting.load(std::memory_order_relaxed) != 0 && PyShlErr_RaiseDeferred())
        return true;
    return PyShlErr_ManagedCallStarts();
}

bool PyShlErr_PendingMustPropagate()
{
    PyObject* type = PyErr_Occurred();  // borrowed; a class whether normalised or not
    if (type == nullptr)
        return false;
    // True for KeyboardInterrupt and SystemExit, which do not derive from Exception, and for
    // MemoryError and RecursionError, which do; false for a ValueError.
    return !PyErr_GivenExceptionMatches(type, PyExc_Exception) || PyErr_GivenExceptionMatches(type, PyExc_MemoryError)
        || PyErr_GivenExceptionMatches(type, PyExc_RecursionError);
}

bool PyShlErr_ClearIf(PyObject* expected)
{
    // The propagation test comes before the match, so even an expected class as broad as
    // BaseException cannot swallow a KeyboardInterrupt. PyErr_ExceptionMatches may be called only
    // with an error pending, hence the first test.
    if (!PyErr_Occurred() || PyShlErr_PendingMustPropagate() || !PyErr_ExceptionMatches(expected))
        return false;
    PyErr_Clear();
    return true;
}

// On true the indicator is empty and Python calls may go on; on false an ordinary error, if any,
// is still pending for the caller to handle.
bool PyShlErr_KeepForReturn()
{
    if (!PyShlErr_PendingMustPropagate())
        return false;
    PyShlErr_Defer(PyShlErr_TakePending());
    return true;
}

void PyShlErr_ChainFormatV(PyObject* exception_type, const char* format, va_list args)
{
    // Taken out first, because formatting replaces the pending error. If formatting itself fails,
    // the old exception is linked to that failure instead.
    PyObject* old_value = PyShlErr_TakePending();
    PyErr_FormatV(exception_type, format, args);
    if (old_value == nullptr)
        return;
    // Only an exception instance can be linked; anything else was not a real exception.
    if (!PyExceptionInstance_Check(old_value)) {
        Py_DECREF(old_value);
        return;
    }
    link_new_exception_to(old_value);
}

// Unlike the chaining raisers, this drops an ordinary pending error without a link, and leaves one
// that must propagate in place of the new text.
void PyShlErr_FormatText(PyObject* exception_type, const char* format, ...)
{
    if (PyShlErr_PendingMustPropagate())
        return;
    PyErr_Clear();  // as PyErr_Format, an ordinary error is replaced: the text's Python code runs with none pending
    va_list args;
    va_start(args, format);
    PyObject* text = PyUnicode_FromFormatV(format, args);
    va_end(args);
    // The formatting failure stays pending as the error.
    if (text == nullptr)
        return;
    PyErr_SetObject(exception_type, text);
    Py_DECREF(text);
}

void PyShlErr_ChainFormat(PyObject* exception_type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PyShlErr_ChainFormatV(exception_type, format, args);
    va_end(args);
}

void PyShlErr_ChainOrFormat(PyObject* exception_type, const char* text)
{
    // The text goes through "%s" so that a percent sign in it is not read as a conversion; both
    // branches give it verbatim.
    if (PyErr_Occurred())
        PyShlErr_ChainFormat(exception_type, "%s", text);
    else
        PyErr_SetString(exception_type, text);
}

void PyShlErr_UnableToImportModule(PyObject* module_name)
{
    PyShlErr_ChainFormat(PyExc_ImportError,
                         "Unable to import the specified module %U. The module not found or errors occurred while "
                         "initializing it.",
                         module_name);
}

void PyShlErr_UnableToImportFunction(PyObject* function_name, PyObject* module_name)
{
    PyShlErr_ChainFormat(PyExc_ImportError,
                         "Unable to import the specified function %U from the module %U. The function not found.",
                         function_name, module_name);
}

void PyShlErr_UnableToImportType(PyObject* type_name, PyObject* module_name)
{
    PyShlErr_ChainFormat(PyExc_ImportError,
                         "Unable to import the specified type %U from the module %U. The type not found or errors "
                         "occurred while initializing it.",
                         type_name, module_name);
}

void PyShlErr_UnableToImportNestedType(const char* outer_type_name, PyObject* nested_name)
{
    // The outer name is a C string and the nested one a Python str, so the conversions %s and %U
    // cannot be swapped.
    PyShlErr_ChainFormat(PyExc_ImportError, "%s does not contain nested type %U", outer_type_name, nested_name);
}

void PyShlErr_DependencyImportError(PyObject* module_name)
{
    // The literal after the prefix holds no conversion, so the one that consumes module_name has
    // to be in the prefix.
    PyShlErr_ChainFormat(PyExc_ImportError,
                         VELMOR_DEPENDENCY_PREFIX "The module not found or errors occurred while initializing it.",
                         module_name);
}

void PyShlErr_ModulePyInitError(const char* module_name, int code)
{
    PyShlErr_ChainFormat(PyExc_ImportError, "One or more errors occurred while loading the module '%s' (%i)",
                         module_name, code);
}

void PyShlErr_ModuleInitializationInternalError(int code)
{
    PyShlErr_ChainFormat(PyExc_ImportError, "Module initialization internal error (%i)", code);
}

void PyShlErr_ModuleInitializationInternalError(int code, const char* name)
{
    PyShlErr_ChainFormat(PyExc_ImportError, "Module initialization internal error (%i) <%s>", code, name);
}

void PyShlErr_ModuleInitializationInternalError(int code, const char* name, const char* other_name)
{
    // Code 3 with names "a" and "b" ends the message with (3) <a,b>.
    PyShlErr_ChainFormat(PyExc_ImportError, "Module initialization internal error (%i) <%s,%s>", code, name,
                         other_name);
}

void PyShlErr_TypeInitializationInternalError(int code, const char* name)
{
    PyShlErr_ChainFormat(PyExc_ImportError, "Type initialization internal error (%i) <%s>", code, name);
}

void PyShlErr_TypeInitializationInternalError(int code, const char* name, const char* other_name)
{
    PyShlErr_ChainFormat(PyExc_ImportError, "Type initialization internal error (%i) <%s,%s>", code, name, other_name);
}

void PyShlErr_CapsuleImportError(const char* capsule_name)
{
    PyShlErr_ChainFormat(PyExc_ImportError, "can't import capsule '%s'", capsule_name);
}

void PyShlErr_EnumTypeInitialization(const char* message, const char* enum_name)
{
    // Set first only to be picked up by the next call: the caller sees the "not initialized"
    // TypeError, with this message as its cause. An error pending on entry is replaced and does
    // not join the chain.
    PyErr_SetString(PyExc_TypeError, message);
    PyShlErr_ChainFormat(PyExc_TypeError, "enum type '%s' is not initialized", enum_name);
}
