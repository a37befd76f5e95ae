// The runtime's Python error raisers. Each one leaves an exception set; when an exception is
// already pending, the pending one (normalised) becomes both the cause and the context of
// the new one.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdarg>

// How every dependency error text begins ("%U": the dependency's name).
#define VELMOR_DEPENDENCY_PREFIX "Unable to import module dependencies. Cannot import the %U module. "

// Takes the pending exception, normalised, with its traceback attached to the value; null if
// none is pending.
PyObject* PyShlErr_TakePending();

// Whether the pending error must leave a call as itself, never wrapped nor folded into another:
// an interrupt, an exit or any other BaseException that is not an Exception, or the interpreter
// itself out of memory or stack. No exception object is made. False with nothing pending.
bool PyShlErr_PendingMustPropagate();

// Clears the pending error when it is an `expected` one (a class or a tuple of classes, as
// PyErr_ExceptionMatches takes) that need not end the call as itself; true then. Anything else
// stays set, and nothing pending gives false.
bool PyShlErr_ClearIf(PyObject* expected);
// An error that must end the call as itself, pending where it cannot be raised (a callback that
// succeeds all the same, a clean-up): it is kept for the call's return (PyShlErr_Defer); true
// then. Anything else stays set.
bool PyShlErr_KeepForReturn();

// An error that must end the call as itself, met where it cannot be raised (inside a callback of
// the managed side, which reports its failure later): it waits off the thread state, for this
// thread's next managed failure to raise in place of its own. Takes `raised` over (an exception
// as PyShlErr_TakePending gives it; null: nothing); the first one waiting stays.
void PyShlErr_Defer(PyObject* raised);
// Sets the waiting error, if any; true then.
bool PyShlErr_RaiseDeferred();

// The error kept for a call's return, else, on its turn (every 16th), whatever the handlers of
// pending signals raise; true with that error set. The modules' calls do this through their
// prologue and epilogue (managed_call.h); this is the probe's view of both at once.
bool PyShlErr_ManagedCallReturned();

// PyErr_Format for a text that runs Python code to be made (%S, %R: str() and repr(), which
// also run the handlers of pending signals): when the text cannot be made, the error that
// stopped it (an interrupt, say) is left set, instead of an exception without a message. An
// error pending before that must end the call as itself stays, and no text is made.
void PyShlErr_FormatText(PyObject* exception_type, const char* format, ...);

// The chaining rule itself; with nothing pending it simply raises.
void PyShlErr_ChainFormat(PyObject* exception_type, const char* format, ...);
void PyShlErr_ChainFormatV(PyObject* exception_type, const char* format, va_list args);
// A fixed text, chained when an exception is pending.
void PyShlErr_ChainOrFormat(PyObject* exception_type, const char* text);

void PyShlErr_UnableToImportModule(PyObject* module_name);
void PyShlErr_UnableToImportFunction(PyObject* function_name, PyObject* module_name);
void PyShlErr_UnableToImportType(PyObject* type_name, PyObject* module_name);
void PyShlErr_UnableToImportNestedType(const char* outer_type_name, PyObject* nested_name);
void PyShlErr_DependencyImportError(PyObject* module_name);
void PyShlErr_ModulePyInitError(const char* module_name, int code);
void PyShlErr_ModuleInitializationInternalError(int code);
void PyShlErr_ModuleInitializationInternalError(int code, const char* name);
void PyShlErr_ModuleInitializationInternalError(int code, const char* name, const char* other_name);
void PyShlErr_TypeInitializationInternalError(int code, const char* name);
void PyShlErr_TypeInitializationInternalError(int code, const char* name, const char* other_name);
void PyShlErr_CapsuleImportError(const char* capsule_name);
// TypeError with the message, then "enum type '%s' is not initialized" chained onto it.
void PyShlErr_EnumTypeInitialization(const char* message, const char* enum_name);
