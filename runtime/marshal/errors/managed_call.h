// How every managed call begins and ends, whatever its shape (a member, a list's, a stream's
// or a collection's operation, a cast, a dispose): the hosts hand out their entries as
// PyShManagedEntry, so that no call site has a check of its own to forget.
//
// Before the call (the prologue), every kSignalLookEvery-th call that may change something looks
// for pending signals: the interpreter can hold a signal (one that lands while the main thread
// recomputes whether its loop must stop is marked pending with the loop not told), and a
// handler's error found there ends the call before it is made, so that it changed nothing.
// After the call (the epilogue), an error that Python code run during the call raised and that
// must end it as itself, kept aside while the managed side unwound (PyShlErr_Defer), is set, so
// that it comes out of the very call. A caller then needs only PyErr_Occurred() to know.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <atomic>
#include <type_traits>

#include "error_raisers.h"
#include "module_internal.h"

// How many threads have an error kept for a call's return: read first, so that a call's return
// does not reach this thread's slot while none waits anywhere.
extern std::atomic<int> g_pysh_deferred_waiting;

// The calls take turns at looking for pending signals: a look costs more than the cheapest
// calls themselves. How many calls are left before the next look (counted without a
// read-modify-write: a turn lost between threads costs nothing).
extern std::atomic<int> g_pysh_signal_turn;

// The look, on its turn: true with the error of a pending signal's handler set. Never looks
// while an error is pending (the call then undoes or cleans up after it).
bool PyShlErr_SignalTurn();

VELMOR_INTERNAL_BEGIN
// The prologue: true with the error of a pending signal's handler set, the call not to be made.
inline __attribute__((always_inline)) bool PyShlErr_ManagedCallStarts()
{
    const int turn = g_pysh_signal_turn.load(std::memory_order_relaxed);
    if (turn > 0) {
        g_pysh_signal_turn.store(turn - 1, std::memory_order_relaxed);
        return false;
    }
    return PyShlErr_SignalTurn();
}

// The epilogue's slow part: the kept error, set unless an error is pending already; true then.
bool PyShlErr_RaiseKeptForReturn();

// The epilogue: after every managed call that was made. True when it set the kept error.
inline __attribute__((always_inline)) bool PyShlErr_ManagedCallEnds()
{
    return g_pysh_deferred_waiting.load(std::memory_order_relaxed) != 0 && PyShlErr_RaiseKeptForReturn();
}

// What a call that the prologue stopped returns beside its error: the value every caller
// already reads as a failure (a negative status or count, a null pointer).
template <class R>
R PyShManagedCall_Refused()
{
    if constexpr (std::is_pointer<R>::value)
        return nullptr;
    else if constexpr (std::is_arithmetic<R>::value)
        return static_cast<R>(-1);
    else
        return R {};
}

// A managed entry as the hosts hand it out: called like the function it holds, between the
// prologue (with `Look`) and the epilogue. An entry that changes nothing and is made very often
// (a property read) is called without the look.
template <class Fn, bool Look = true>
struct PyShManagedEntry;

template <class R, class... A, bool Look>
struct PyShManagedEntry<R (*)(A...), Look> {
    R (*fn)(A...);

    R operator()(A... args) const
    {
        if constexpr (Look) {
            if (PyShlErr_ManagedCallStarts())
                return PyShManagedCall_Refused<R>();
        }
        if constexpr (std::is_void<R>::value) {
            fn(args...);
            PyShlErr_ManagedCallEnds();
        } else {
            R result = fn(args...);
            PyShlErr_ManagedCallEnds();
            return result;
        }
    }
};

template <class Fn, bool Look = true>
PyShManagedEntry<Fn, Look> PyShManaged(Fn fn)
{
    return PyShManagedEntry<Fn, Look> {fn};
}

// The same for a call made through a host's own member (the object host's): `call` makes it.
template <class Call>
auto PyShManagedCall(Call call) -> decltype(call())
{
    typedef decltype(call()) R;
    if (PyShlErr_ManagedCallStarts())
        return PyShManagedCall_Refused<R>();
    if constexpr (std::is_void<R>::value) {
        call();
        PyShlErr_ManagedCallEnds();
    } else {
        R result = call();
        PyShlErr_ManagedCallEnds();
        return result;
    }
}
VELMOR_INTERNAL_END
