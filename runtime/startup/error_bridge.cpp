#include "error_bridge.h"

#include <csignal>

#include "error_raisers.h"
#include "interned_ids.h"
#include "py_owned.h"
#include "string_convert.h"

namespace {

// The pending error as three owned, normalised references (cleared from the thread state).
struct FetchedError {
    PyOwned type;
    PyOwned value;
    PyOwned traceback;

    void fetch() { adopt(PyShlErr_TakePending()); }

    // Takes over `raised`, an exception as PyShlErr_TakePending gives it (or null).
    void adopt(PyObject* raised)
    {
        if (!raised)
            return;
        Py_INCREF(Py_TYPE(raised));
        type.reset(reinterpret_cast<PyObject*>(Py_TYPE(raised)));
        traceback.reset(PyException_GetTraceback(raised));
        value.reset(raised);
    }

    void restore()
    {
#if PY_VERSION_HEX >= 0x030C0000
        type.reset();
        traceback.reset();
        PyErr_SetRaisedException(value.release());
#else
        PyErr_Restore(type.release(), value.release(), traceback.release());
#endif
    }

    void clear()
    {
        type.reset();
        value.reset();
        traceback.reset();
    }

    explicit operator bool() const
    {
        return static_cast<bool>(type);
    }
};

// The text the traceback module gives the error, or null (with or without an error set).
PyObject* format_with_traceback_module(const FetchedError& error)
{
    PyOwned module(PyImport_ImportModule("traceback"));
    if (!module)
        return nullptr;
    PyObject* name = error.traceback ? PyWrpIdTraceBack_FormatException : PyWrpIdTraceBack_FormatExceptionOnly;
    PyOwned formatter(PyObject_GetAttr(module.get(), name));
    if (!formatter || !PyCallable_Check(formatter.get()))
        return nullptr;
    PyOwned lines(error.traceback
                      ? PyObject_CallFunctionObjArgs(formatter.get(), error.type.get(), error.value.get(),
                                                     error.traceback.get(), nullptr)
                      : PyObject_CallFunctionObjArgs(formatter.get(), error.type.get(), error.value.get(), nullptr));
    if (!lines)
        return nullptr;
    return PyUnicode_Join(PyWrpIdStr_Empty, lines.get());
}

// An error that must leave the call as itself (an interrupt, an exit, the interpreter out of
// memory; see PyShlErr_PendingMustPropagate), raised while a callback's error was formatted for
// the managed side (that error, whatever it is, becomes the managed side's), waits
// (PyShlErr_Defer) while the managed side unwinds (which may call Python again), and ends the
// call as itself when the managed side reports its failure. The pending error, if it must leave
// the call as itself, waits; true then.
bool deferred_pending()
{
    if (!PyShlErr_PendingMustPropagate())
        return false;
    PyShlErr_Defer(PyShlErr_TakePending());
    return true;
}

// Whether `value`, an ordinary error met while formatting, was raised by a signal's Python
// handler, which runs inside whatever Python code runs when the signal lands (the formatter's,
// say): a frame of its traceback runs the code of a handler installed now. What this look
// itself fails with (a number that is no signal, a handler without code) reads as "no".
bool raised_by_signal_handler(PyObject* value)
{
    PyOwned traceback(PyException_GetTraceback(value));
    PyOwned module(traceback ? PyImport_ImportModule("signal") : nullptr);
    if (!module) {
        PyShlErr_ClearIf(PyExc_Exception);
        return false;
    }
    bool found = false;
    for (int number = 1; number < NSIG && !found; ++number) {
        PyOwned handler(PyObject_CallMethod(module.get(), "getsignal", "i", number));
        PyObject* function = handler && PyMethod_Check(handler.get()) ? PyMethod_GET_FUNCTION(handler.get())
                                                                       : handler.get();
        PyOwned code(function && PyFunction_Check(function) ? PyObject_GetAttrString(function, "__code__") : nullptr);
        if (!code) {
            if (!PyShlErr_ClearIf(PyExc_Exception) && PyErr_Occurred())
                break;
            continue;
        }
        PyObject* entry = traceback.get();
        Py_INCREF(entry);
        while (entry != nullptr && entry != Py_None && !found) {
            PyOwned frame(PyObject_GetAttrString(entry, "tb_frame"));
            PyOwned frame_code(frame ? PyObject_GetAttrString(frame.get(), "f_code") : nullptr);
            found = frame_code && frame_code.get() == code.get();
            PyObject* next = PyObject_GetAttrString(entry, "tb_next");
            Py_DECREF(entry);
            entry = next;
        }
        Py_XDECREF(entry);
        PyShlErr_ClearIf(PyExc_Exception);
    }
    return found;
}

// The pending error, when a signal's handler raised it, waits for the call's return as an
// interrupt does (true then): it is the program's, not the formatter's failure.
bool handler_error_kept()
{
    PyObject* raised = PyShlErr_TakePending();
    if (raised == nullptr)
        return false;
    if (raised_by_signal_handler(raised)) {
        PyShlErr_Defer(raised);
        return true;
    }
    FetchedError again;
    again.adopt(raised);
    again.restore();
    return false;
}

// "name: value" or "name:" (never the text of any other object: a traceback's would be its
// address), or null when the name or the value's text cannot be made.
PyObject* fallback_text(const FetchedError& error)
{
    PyOwned name;
    if (error.type) {
        PyOwned qualname(PyObject_GetAttr(error.type.get(), PyWrpIdType_Qualname));
        if (qualname && PyUnicode_Check(qualname.get()))
            name.reset(qualname.release());
        else {
            // The name's own failure reads as no name; an interrupt met there waits.
            if (!deferred_pending())
                PyErr_Clear();
            name.reset(PyObject_Str(error.type.get()));
        }
    }
    if (!name)
        return nullptr;
    PyOwned value_text;
    if (error.value) {
        value_text.reset(PyObject_Str(error.value.get()));
        // str() runs the handlers of pending signals first: an interrupt it met waits, and
        // the message is read again.
        if (!value_text && deferred_pending())
            value_text.reset(PyObject_Str(error.value.get()));
        if (!value_text)
            return nullptr;
    }
    if (value_text)
        return PyUnicode_FromFormat("%U: %U", name.get(), value_text.get());
    return PyUnicode_FromFormat("%U:", name.get());
}

// The text with every surrogate code point escaped (a decoding error's message may hold one),
// since managed text has no room for them and the error must still be told; takes over `text`.
PyObject* without_surrogates(PyObject* text)
{
    if (fn_refuse_surrogates(text))
        return text;
    // Our own check's refusal; anything else (MemoryError) leaves no text.
    if (!PyShlErr_ClearIf(PyExc_UnicodeEncodeError)) {
        Py_DECREF(text);
        return nullptr;
    }
    PyOwned bytes(PyUnicode_AsEncodedString(text, "utf-8", "backslashreplace"));
    Py_DECREF(text);
    if (!bytes)
        return nullptr;
    return PyUnicode_DecodeUTF8(PyBytes_AS_STRING(bytes.get()), PyBytes_GET_SIZE(bytes.get()), nullptr);
}

}  // namespace

void on_clr_exception(PyObject* first, PyObject* second)
{
    PyOwned type_text(first);
    PyOwned message(second);
    PyObject* unknown = PyWrpIdTraceBack_Unknown;
    PyOwned unknown_fallback;
    if (!unknown) {  // names not interned yet: never format a null
        unknown_fallback.reset(PyUnicode_FromString("<unknown>"));
        unknown = unknown_fallback.get();
    }
    PyObject* a = first ? first : unknown;
    PyObject* b = second ? second : unknown;
    // A text the builder could not make for want of memory: the call ends with MemoryError.
    const bool no_memory = (!first || !second) && PyErr_ExceptionMatches(PyExc_MemoryError);
    // What else is pending and must end the call as itself is raised in place of the report.
    if (no_memory || !PyShlErr_KeepForReturn())
        PyErr_Clear();
    if (PyShlErr_RaiseDeferred())
        return;
    if (no_memory) {
        PyErr_NoMemory();
        return;
    }
    // %S gives a str's own text, and still formats anything else the managed side hands over.
    PyShlErr_FormatText(PyExc_RuntimeError, "Proxy error(%S): %S", a ? a : Py_None, b ? b : Py_None);
}

int fn_catch_and_clear_py_error(PyObject** text_out, PyStringArg* view)
{
    if (!PyErr_Occurred())
        return -1;
    FetchedError error;
    error.fetch();
    // The formatting runs Python code, where the handlers of signals that are pending would run
    // and their errors would read as the formatter's failure: they run first, and what they
    // raise, whatever it is, is kept for the call's return.
    if (PyErr_CheckSignals() != 0)
        PyShlErr_Defer(PyShlErr_TakePending());

    PyOwned text;
    FetchedError held;  // an ordinary error met while formatting, if any
    if (error.value)
        text.reset(format_with_traceback_module(error));
    if (!text) {
        if (!deferred_pending() && !handler_error_kept())
            held.fetch();
        text.reset(fallback_text(error));
    }
    error.clear();  // the error that was pending stays cleared in every case
    if (text)
        text.reset(without_surrogates(text.release()));

    int result = -1;
    if (text) {
        PyStringArg made = {-1, 0, nullptr};
        if (fn_conv_py_string_to_clr_string_value(text.get(), &made)) {
            *view = made;
            *text_out = text.release();
            result = 0;
        }
    }
    if (held) {
        if (PyErr_Occurred())
            held.clear();
        else
            held.restore();
    }
    if (PyErr_Occurred() && !deferred_pending() && !handler_error_kept())
        PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
    return result;
}
