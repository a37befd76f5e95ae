// The boundary of every managed entry: logs the call, honours the test control that makes it
// throw, and turns any exception into a report through the exception callback plus the
// entry's failure value. Nothing thrown here ever reaches native code.
//
// The summary of the call's arguments is a callable that returns the text (or a literal):
// it runs only while the call log is on, so an entry with no test control set pays one load of
// the controls word and nothing else.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "interop_registrations.h"
#include "managed_exception.h"
#include "thread_state.h"
#include "thread_unwind.h"

namespace standin {

// The runtime's entry controls (0 while no test control concerns entry calls).
inline uint32_t entry_controls()
{
    return __atomic_load_n(services().entry_controls, __ATOMIC_ACQUIRE);
}

// VELMOR_STANDIN_FLOOR: the entries the benchmarks drive return a fixed result of the right
// shape at once, so that a benchmark can show what the host costs without the stand-in.
inline bool floor_mode()
{
    return (entry_controls() & kStandinEntryFloor) != 0;
}

// The length a benchmarked count reports under the floor control: above any index a benchmark
// reads.
constexpr int32_t kFloorLength = 1 << 30;

inline const char* summary_text(const char* text)
{
    return text;
}

template <typename Summary, typename = decltype(std::declval<Summary&>()())>
std::string summary_text(Summary& summary)
{
    return summary();
}

inline const char* c_text(const char* text)
{
    return text;
}

inline const char* c_text(const std::string& text)
{
    return text.c_str();
}

// The slow part of the prologue, for a call made while some entry control is set: true when the
// entry is to fail once it has made its result.
template <typename Summary>
bool controlled_entry(uint32_t controls, const char* type_name, const char* member, Summary& summary)
{
    if (controls & kStandinEntryLog) {
        const auto& text = summary_text(summary);
        services().log_call(assembly_name(), type_name, member, c_text(text));
    }
    if (!(controls & kStandinEntryThrow))
        return false;
    const int how = services().should_throw(type_name, member);
    if (how == kStandinThrowNow)
        throw_managed("System.InvalidOperationException",
                      std::string(member) + " was made to throw by the test controls");
    return how == kStandinThrowLate;
}

// A result handed back with a late failure: a nullable record says it holds no value (what it
// points at stays the caller's to give back).
template <typename R>
auto without_value(R result, int) -> decltype(void(result.has_value = 0), R())
{
    result.has_value = 0;
    return result;
}
template <typename R>
R without_value(R result, long)
{
    return result;
}

// Python references a managed call drops are released once the outermost call has ended (see
// py_release): releasing one can run Python code (a finalizer, or another thread once a
// finalizer lets the interpreter lock go), and that code must find every change the call made
// complete. The runtime's own releases come later still, from its finalizer thread.
// Releasing runs Python code, which may end the thread (see thread_unwind.h): not noexcept.
void enter_managed_call() noexcept;
void leave_managed_call();  // the outermost one releases what the call dropped
// The thread is being ended: what the call dropped, and whatever this thread drops from now
// on, is never released (without the interpreter lock it cannot be); `leave` ends the call too.
void abandon_managed_call(bool leave) noexcept;

class ManagedCall {
public:
    ManagedCall() noexcept { enter_managed_call(); }
    ~ManagedCall()
    {
        if (open_)
            abandon_managed_call(true);  // only an unwind leaves a call open
    }
    ManagedCall(const ManagedCall&) = delete;
    ManagedCall& operator=(const ManagedCall&) = delete;
    // The call's work is over: what it dropped goes now, before its exception is reported, so
    // that the Python code this runs never meets the error of the call.
    void end()
    {
        if (!open_)
            return;
        open_ = false;
        try {
            leave_managed_call();
        } catch (...) {
            if (thread_exit_caught())
                abandon_managed_call(false);
            throw;
        }
    }
    void abandon() noexcept
    {
        if (open_) {
            open_ = false;
            abandon_managed_call(true);
        }
    }

private:
    bool open_ = true;
};

// The managed exception a user meets for a C++ library failure, in the runtime's own words: the
// library's texts ("basic_string::_M_create") mean nothing to a user. The texts are literals, so
// that reporting needs no memory of its own.
struct StdFailure {
    const char* type_name;
    const char* message;
};

constexpr StdFailure kOutOfMemory = {"System.OutOfMemoryException",
                                     "Insufficient memory to continue the execution of the program."};

inline StdFailure managed_failure_of(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return kOutOfMemory;
    if (dynamic_cast<const std::length_error*>(&e))  // more than a container can ever hold
        return {"System.OutOfMemoryException", "Array dimensions exceeded supported range."};
    if (dynamic_cast<const std::out_of_range*>(&e))
        return {"System.ArgumentOutOfRangeException", "Specified argument was out of the range of valid values."};
    if (dynamic_cast<const std::invalid_argument*>(&e) || dynamic_cast<const std::domain_error*>(&e))
        return {"System.ArgumentException", "Value does not fall within the expected range."};
    if (dynamic_cast<const std::overflow_error*>(&e) || dynamic_cast<const std::underflow_error*>(&e)
        || dynamic_cast<const std::range_error*>(&e))
        return {"System.OverflowException", "Arithmetic operation resulted in an overflow."};
    return {"System.Exception", "Exception of type 'System.Exception' was thrown."};
}

template <typename R, typename Summary, typename Body>
R managed_entry(const char* type_name, const char* member, Summary&& summary, R failure, Body body)
{
    static_assert(!std::is_same<typename std::decay<Summary>::type, std::string>::value,
                  "pass the summary as a callable ([&] { return ...; }), built only for the call log");
    // A thread that cannot throw for want of memory fails its call without throwing.
    if (!thread_ready()) {
        report_exception(kOutOfMemory.type_name, kOutOfMemory.message);
        return failure;
    }
    ManagedCall call;
    // The failure is read while its handler runs (the texts live as long as `caught` does) and
    // reported after it: ending the call releases what it dropped, which may run Python code,
    // and Python code may end the thread, which no handler may be inside of when it does.
    std::exception_ptr caught;
    const char* type_name_text = "System.Exception";
    const char* message = "unknown failure";
    try {
        const uint32_t controls = entry_controls();
        const bool late = controls && controlled_entry(controls, type_name, member, summary);
        R result = body();
        call.end();
        if (late) {
            report_exception("System.InvalidOperationException",
                             std::string(member) + " was made to fail late by the test controls");
            return without_value(result, 0);
        }
        return result;
    } catch (const ManagedException& e) {
        caught = std::current_exception();
        type_name_text = e.type_name.c_str();
        message = e.message.c_str();
    } catch (const std::exception& e) {
        const StdFailure failure = managed_failure_of(e);
        type_name_text = failure.type_name;
        message = failure.message;
    } catch (...) {
        if (thread_exit_caught()) {
            call.abandon();
            throw;
        }
    }
    call.end();
    report_exception(type_name_text, message);
    return failure;
}

template <typename Summary, typename Body>
void managed_entry_void(const char* type_name, const char* member, Summary&& summary, Body body)
{
    managed_entry(type_name, member, std::forward<Summary>(summary), 0, [&body]() {
        body();
        return 0;
    });
}

// "set" or "null": enough for a log line about a pointer argument.
inline const char* presence(const void* pointer)
{
    return pointer ? "set" : "null";
}

inline std::string pointer_text(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", pointer);
    return text;
}

}  // namespace standin
