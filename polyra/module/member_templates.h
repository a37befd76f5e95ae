// One template per member shape of the generated wrapper types: constructor and method overloads,
// static methods, property getters and setters, static properties, indexers, reverse calls, and
// the hosts and host states. A generated member is an instantiation of one of them with its type,
// its entry slot and the kinds of its parameters and result (member_kinds.h); the functions with
// the names the module exports forward to them in one line.
//
// A type's traits (PyShTypeTraits) give its record and how an instance member reaches its
// receiver: the handle of a class or value instance, or the bound handle of an interface
// instance (an unbound one names the member it lacks).
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <atomic>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "class_pattern.h"
#include "error_raisers.h"
#include "host_record.h"
#include "host_state.h"
#include "interface_pattern.h"
#include "managed_call.h"
#include "member_kinds.h"
#include "module_internal.h"
#include "protocol_gates.h"
#include "type_info.h"
#include "value_pattern.h"

VELMOR_INTERNAL_BEGIN
// The host record past the thread-safe first use, or null with the error its construction raised.
template <class Host>
const HostRecordBase* PyShHostRecord()
{
    // Past its first use the record is reached directly: nothing can be thrown there any more.
    static std::atomic<const HostRecordBase*> made {nullptr};
    if (const HostRecordBase* record = made.load(std::memory_order_acquire))
        return record;
    const HostRecordBase* record
        = PyShGuarded([] { return static_cast<const HostRecordBase*>(&Host::get_instance().record); });
    if (record != nullptr)
        made.store(record, std::memory_order_release);
    return record;
}

template <const PyShTypeInfo& Info, PyShTypeKind Kind, class Host>
struct PyShTypeTraits {
    static constexpr const PyShTypeInfo& info = Info;
    static constexpr PyShTypeKind kind = Kind;

    // The host past its first use (null with the error its construction raised), reached
    // directly rather than through the record.
    static const HostRecordBase* host() { return PyShHostRecord<Host>(); }

    static void* method_receiver(PyObject* self, const char* member)
    {
        if constexpr (Kind == PyShTypeKind::Interface)
            return PyShIface_BoundHandle(Info, self, PyShMemberKind::Method, member);
        else
            return (void)member, PyShClass_SelfHandle(self);
    }
    static void* property_receiver(PyObject* self, const char* property)
    {
        if constexpr (Kind == PyShTypeKind::Interface)
            return PyShIface_BoundHandle(Info, self, PyShMemberKind::Property, property);
        else
            return (void)property, PyShClass_SelfHandle(self);
    }
    static int bind(PyObject* self, void* handle)
    {
        if constexpr (Kind == PyShTypeKind::Value)
            return PyShValue_Bind(self, handle);
        else
            return PyShClass_Bind(self, handle);
    }
};

VELMOR_INTERNAL_END

// The host of a generated type, bound on its first use: the record of its entries on its managed
// wrapper type (`Entries`, the host's PyShEntryList). `Self` names the host class the module
// exports; its members are that class's members, so this template alone stays outside the
// internal regions (the record's members are internal all the same).
template <class Self, const char* const& ManagedType, const auto& Entries>
class PyShClassHost {
public:
    static const Self& get_instance()
    {
        static const Self host;
        return host;
    }
    HostRecord<std::extent<decltype(Entries.names)>::value> record {ManagedType, Entries.names};

protected:
    PyShClassHost() { record.bind_in_module_assembly(); }
};

VELMOR_INTERNAL_BEGIN
// The aggregate host state: the type's own host, then its base's state and the protocol and
// generic hosts its slots use (each through its validity function), the base first or, with
// `BaseLast`, after them; the first that failed decides.
template <class Host, const PyHostState* (*Base)(), bool BaseLast, PyShProtocolValidityFn... Used>
const PyHostState* PyShAggregateStateOf()
{
    return PyShGuarded([] {
        static const PyHostState state = [] {
            const HostRecordBase& own = Host::get_instance().record;
            if (own.is_not_valid())
                return PyHostState::of(own);
            // (A run-time test: not every build folds a function address into a constant.)
            const auto base_failed = [](const PyHostState** failed) {
                if (Base == nullptr)
                    return false;
                *failed = PyShRequire(Base());
                return (*failed)->invalid;
            };
            const PyHostState* base = nullptr;
            if (!BaseLast && base_failed(&base))
                return PyHostState::of(own, {base});
            for (PyShProtocolValidityFn used : {Used..., PyShProtocolValidityFn(nullptr)}) {
                if (used == nullptr)
                    break;
                const PyHostState state = fn_protocol_host_state(used, {});
                if (state.invalid)
                    return PyHostState::of(own, {&state});
            }
            if (BaseLast && base_failed(&base))
                return PyHostState::of(own, {base});
            return PyHostState::of(own);
        }();
        return &state;
    });
}

// Classes fold their base first; sealed interfaces fold the protocols they use before their
// base interface.
template <class Host, const PyHostState* (*Base)(), PyShProtocolValidityFn... Used>
const PyHostState* PyShAggregateState()
{
    return PyShAggregateStateOf<Host, Base, false, Used...>();
}
template <class Host, const PyHostState* (*Base)(), PyShProtocolValidityFn... Used>
const PyHostState* PyShInterfaceState()
{
    return PyShAggregateStateOf<Host, Base, true, Used...>();
}

// True with the type's TypeError set when the type cannot be used.
inline bool PyShState_Invalid(const PyHostState* state)
{
    return state == nullptr || PyShHostState_Check(*state) < 0;
}

namespace pysh_members {

template <class... A>
using Holders = std::tuple<A...>;

// Parses one overload's arguments into its holders: every argument given by position runs the
// converters in order, as the interpreter's parser would, without its format and keyword
// machinery; any other call goes through the parser.
template <class... A, size_t... I>
bool parse(const PyShOverload& overload, PyObject* args, PyObject* kwargs, Holders<A...>& h,
           std::index_sequence<I...>)
{
    if constexpr (sizeof...(A) == 0) {
        return PyShParse(overload, args, kwargs, nullptr, nullptr);
    } else {
        if (PyShArgs_AllPositional(args, kwargs, sizeof...(A)))
            return (A::convert(PyTuple_GET_ITEM(args, I), &std::get<I>(h)) && ...);
        static constexpr PyShConverter converters[] = {&A::convert...};
        void* const destinations[] = {&std::get<I>(h)...};
        return PyShParse(overload, args, kwargs, converters, destinations);
    }
}

// The keep of a call where a holder's conversion or the receiver may read a handle out of an
// attribute object; where none can, the call has nothing to keep and no keep.
template <bool Needed>
struct Keep : PyShHandleKeep { };
template <>
struct Keep<false> { };
template <class... A>
constexpr bool reads_handles = (false || ... || A::reads_handles);

template <class... A, size_t... I>
void done(Holders<A...>& h, std::index_sequence<I...>)
{
    (std::get<I>(h).done(), ...);
}

template <class... A, size_t... I>
bool deliver(Holders<A...>& h, std::index_sequence<I...>)
{
    return (std::get<I>(h).deliver() && ...);
}

// The pre-checks of an overload's parameters, for dispatch.
template <class... A>
struct Specs {
    static constexpr PyShArgSpec value[sizeof...(A) + 1] = {A::spec..., PyShArgSpec {kArgAny, nullptr}};
};

// What a call made of its native result: the member's result (None for void), or null with the
// error. Everything owned is given back on every path. The call is a managed call's prologue
// (with `Look`: see managed_call.h), the entry, and its epilogue; a call the prologue stopped
// gives its holders back unused.
template <class R, bool Look = true, class... A, size_t... I, class Call>
PyObject* finish(Holders<A...>& h, std::index_sequence<I...> seq, Call call)
{
    if constexpr (Look) {
        if (PyShlErr_ManagedCallStarts()) {
            done(h, seq);
            return nullptr;
        }
    }
    if constexpr (std::is_void<typename R::Native>::value) {
        call();
        PyShlErr_ManagedCallEnds();
        done(h, seq);
        if (PyErr_Occurred() || !deliver(h, seq))
            return nullptr;
        Py_RETURN_NONE;
    } else {
        typename R::Native r = call();
        PyShlErr_ManagedCallEnds();
        done(h, seq);
        if (PyErr_Occurred() || !deliver(h, seq)) {
            R::release(r);
            return nullptr;
        }
        return R::to_py(r);
    }
}

}  // namespace pysh_members

// An overload of an instance method, a static method or a constructor; `row` makes its line of the
// member's overload table. An instance method's entry takes the receiver's handle first; a
// constructor's returns the new object's handle, which the instance takes over.
enum class PyShCallShape { Instance, Static, Constructor };

template <class Ty, size_t Slot, PyShCallShape Shape, class R, class... A>
struct PyShOverloadOf {
    typedef std::index_sequence_for<A...> Seq;
    // The arguments' conversions and an interface's receiver may read handles, nothing else here.
    static constexpr bool kReadsHandles = pysh_members::reads_handles<A...>
        || (Shape == PyShCallShape::Instance && Ty::kind == PyShTypeKind::Interface);

    static int attempt(const PyShOverload& overload, PyObject* self, PyObject* args, PyObject* kwargs,
                       PyObject** result)
    {
        [[maybe_unused]] pysh_members::Keep<kReadsHandles> keep;  // what owns the handles read
        pysh_members::Holders<A...> h;
        if (!pysh_members::parse(overload, args, kwargs, h, Seq {}))
            return 0;
        *result = nullptr;
        const HostRecordBase* host = Ty::host();
        if (host == nullptr)
            return 1;
        if constexpr (Shape == PyShCallShape::Instance) {
            void* handle = Ty::method_receiver(self, overload.member);
            if (handle == nullptr)
                return 1;
            *result = pysh_members::finish<R>(h, Seq {}, entry(host, h, Seq {}, handle));
        } else if constexpr (Shape == PyShCallShape::Static) {
            *result = pysh_members::finish<R>(h, Seq {}, entry(host, h, Seq {}));
        } else {
            if (PyShlErr_ManagedCallStarts()) {
                pysh_members::done(h, Seq {});
                return 1;
            }
            void* made = entry(host, h, Seq {})();
            const bool kept = PyShlErr_ManagedCallEnds();
            pysh_members::done(h, Seq {});
            // Bound, the instance owns the handle whatever follows (a failed call binds none).
            if (Ty::bind(self, made) == 0 && !kept) {
                Py_INCREF(Py_None);
                *result = Py_None;
            }
        }
        return 1;
    }

    // An instance method's overload on a receiver handle the caller already has (the inherited
    // overloads of a base interface, which a derived interface's method tries after its own). A
    // null handle (an unbound receiver) only parses: the caller names the receiver once the
    // arguments converted, as every other overload does.
    static int attempt_on(const PyShOverload& overload, void* handle, PyObject* args, PyObject* kwargs,
                          PyObject** result)
    {
        static_assert(Shape == PyShCallShape::Instance, "an instance method's overload");
        // What owns the handles the arguments read.
        [[maybe_unused]] pysh_members::Keep<pysh_members::reads_handles<A...>> keep;
        pysh_members::Holders<A...> h;
        if (!pysh_members::parse(overload, args, kwargs, h, Seq {}))
            return 0;
        *result = nullptr;
        if (handle == nullptr)
            return 1;
        if (const HostRecordBase* host = Ty::host())
            *result = pysh_members::finish<R>(h, Seq {}, entry(host, h, Seq {}, handle));
        return 1;
    }

    static constexpr PyShOverload row(const char* const* keywords, const char* member = nullptr)
    {
        return PyShOverload {attempt, keywords, sizeof...(A), pysh_members::Specs<A...>::value, member};
    }

private:
    // The call of the entry slot with the converted arguments (after the receiver's handle, if any).
    template <size_t... I, class... Lead>
    static auto entry(const HostRecordBase* host, pysh_members::Holders<A...>& h, std::index_sequence<I...>,
                      Lead... lead)
    {
        auto fn = reinterpret_cast<typename R::Native (*)(Lead..., typename A::Native...)>(host->slot_at(Slot));
        return [fn, &h, lead...] { return fn(lead..., std::get<I>(h).pass()...); };
    }
};

template <class Ty, size_t Slot, class R, class... A>
using PyShMethod = PyShOverloadOf<Ty, Slot, PyShCallShape::Instance, R, A...>;
template <class Ty, size_t Slot, class R, class... A>
using PyShStaticMethod = PyShOverloadOf<Ty, Slot, PyShCallShape::Static, R, A...>;
// A constructor's entry returns the handle the instance takes over.
struct PyShResMade {
    typedef void* Native;
};
template <class Ty, size_t Slot, class... A>
using PyShConstructor = PyShOverloadOf<Ty, Slot, PyShCallShape::Constructor, PyShResMade, A...>;

// The inherited overload of a base interface's method, on the receiver's handle: the result of
// the call when it parsed (null with the call's error pending; null with nothing pending when the
// handle is null), else null with nothing pending and the parse's error value in *error, which
// the caller then owns. A parse error that must end the call stays pending as itself.
template <class Row>
PyObject* PyShInherited(const char* const* keywords, const char* member, void* handle, PyObject* args,
                        PyObject* kwargs, PyObject** error)
{
    const PyShOverload row = Row::row(keywords, member);
    PyObject* result = nullptr;
    if (Row::attempt_on(row, handle, args, kwargs, &result) || PyShlErr_PendingMustPropagate())
        return result;
    *error = PyShDispatch_TakeError();
    return nullptr;
}

// The row a derived interface's method lists after its own overloads: the base's inherited
// overload through its routine, counting as the last overload (its parse error pending again for
// the dispatch). `A` are the base overload's parameter kinds, for the dispatch's pre-checks.
template <PyObject* (*Routine)(void*, PyObject*, PyObject*, PyObject**), class... A>
struct PyShInheritedRow {
    static int attempt(const PyShOverload&, PyObject* self, PyObject* args, PyObject* kwargs, PyObject** result)
    {
        // The receiver is checked where its handle is handed over, after the arguments converted.
        void* handle = fn_inline_handle(self);
        PyObject* error = nullptr;
        *result = Routine(handle, args, kwargs, &error);
        if (error != nullptr) {
            PyShDispatch_RestoreError(error);
            return 0;
        }
        if (handle == nullptr && !PyErr_Occurred())
            PyShClass_Unbound(self);
        return 1;
    }
    static constexpr PyShOverload row(const char* const* keywords, const char* member)
    {
        return PyShOverload {attempt, keywords, sizeof...(A), pysh_members::Specs<A...>::value, member};
    }
};

// An instance method: for an interface, an instance that is not bound (or a Python implementation
// lacking the member) is refused before any parse; then the dispatch over the overloads.
template <class Ty, size_t N>
PyObject* PyShCallMember(const PyShOverload (&overloads)[N], PyObject* self, PyObject* args, PyObject* kwargs)
{
    if constexpr (Ty::kind == PyShTypeKind::Interface) {
        PyShHandleKeep receiver;
        if (Ty::method_receiver(self, overloads[0].member) == nullptr)
            return nullptr;
    }
    return PyShCall(overloads, self, args, kwargs);
}

// Instance properties.
template <class Ty, size_t Slot, class R>
PyObject* PyShGet(PyObject* self, const char* property)
{
    [[maybe_unused]] pysh_members::Keep<Ty::kind == PyShTypeKind::Interface> receiver;
    void* handle = Ty::property_receiver(self, property);
    if (handle == nullptr)
        return nullptr;
    const HostRecordBase* host = Ty::host();
    if (host == nullptr)
        return nullptr;
    pysh_members::Holders<> none;
    auto entry = reinterpret_cast<typename R::Native (*)(void*)>(host->slot_at(Slot));
    // A read changes nothing and is the cheapest call there is: it does not take a turn at
    // looking for signals.
    return pysh_members::finish<R, false>(none, std::index_sequence<> {}, [&] { return entry(handle); });
}

template <class Ty, size_t Slot, class A>
int PyShSet(PyObject* self, PyObject* value, const char* property)
{
    if (value == nullptr)
        return PyShClass_NoDelete(self, property);
    [[maybe_unused]] pysh_members::Keep<Ty::kind == PyShTypeKind::Interface || A::reads_handles> keep;
    void* handle = nullptr;
    // An interface instance must be bound before its value is looked at.
    if constexpr (Ty::kind == PyShTypeKind::Interface) {
        handle = Ty::property_receiver(self, property);
        if (handle == nullptr)
            return -1;
    }
    A holder;
    if (!A::convert(value, &holder))
        return -1;
    if constexpr (Ty::kind != PyShTypeKind::Interface) {
        handle = Ty::property_receiver(self, property);
        if (handle == nullptr)
            return -1;
    }
    const HostRecordBase* host = Ty::host();
    if (host == nullptr)
        return -1;
    PyShManaged(reinterpret_cast<void (*)(void*, typename A::Native)>(host->slot_at(Slot)))(handle, holder.pass());
    holder.done();
    return PyErr_Occurred() ? -1 : 0;
}

// Static properties and fields: the gate, then the entry.
template <class Ty, size_t Slot, class R>
PyObject* PyShStaticGet()
{
    if (PyShType_Gate(Ty::info) < 0)
        return nullptr;
    const HostRecordBase* host = Ty::host();
    if (host == nullptr)
        return nullptr;
    pysh_members::Holders<> none;
    auto entry = reinterpret_cast<typename R::Native (*)()>(host->slot_at(Slot));
    return pysh_members::finish<R, false>(none, std::index_sequence<> {}, [&] { return entry(); });
}

// Indexers: no length, so indexes reach the managed side as Python gives them (negative ones too).
template <class Ty, size_t Slot, class R>
PyObject* PyShItemGet(PyObject* self, Py_ssize_t index)
{
    if (PyShIndex_Check(index) < 0)
        return nullptr;
    void* handle = PyShClass_SelfHandle(self);
    const HostRecordBase* host = handle ? Ty::host() : nullptr;
    if (host == nullptr)
        return nullptr;
    typename R::Native r {};
    int32_t status = PyShManaged(reinterpret_cast<int32_t (*)(void*, int32_t, typename R::Native*)>(
        host->slot_at(Slot)))(handle, static_cast<int32_t>(index), &r);
    if (status != 0 || PyErr_Occurred()) {
        R::release(r);
        return PyShClass_ItemStatus(status);
    }
    return R::to_py(r);
}

template <class Ty, size_t Slot, class A>
int PyShItemSet(PyObject* self, Py_ssize_t index, PyObject* value)
{
    if (value == nullptr)
        return PyShItem_NoDelete(self);
    if (PyShIndex_Check(index) < 0)
        return -1;
    [[maybe_unused]] pysh_members::Keep<A::reads_handles> keep;
    A holder;
    if (!A::convert(value, &holder))
        return -1;
    void* handle = PyShClass_SelfHandle(self);
    const HostRecordBase* host = handle ? Ty::host() : nullptr;
    if (host == nullptr)
        return -1;
    int32_t status = PyShManaged(reinterpret_cast<int32_t (*)(void*, int32_t, typename A::Native)>(
        host->slot_at(Slot)))(handle, static_cast<int32_t>(index), holder.pass());
    holder.done();
    if (status != 0 || PyErr_Occurred()) {
        PyShClass_ItemStatus(status);
        return -1;
    }
    return 0;
}

// Reverse calls: the managed side reaches a Python implementation of an interface. The arguments
// become Python objects in `slots`, in order (stored at once: the managed caller releases every
// filled slot, whatever the outcome), then the member is reached by its interned name; a result
// is converted into `destination` as a parameter of its type would be. 1, or 0 with the error.
enum class PyShReverseOp { Get, Set, Call };

template <class Dest>
struct PyShReverseDestination {
    typedef typename Dest::Value type;
};
template <>
struct PyShReverseDestination<void> {
    typedef void type;
};

template <PyShReverseOp Op, class Dest, class... A>
struct PyShReverse {
    typedef typename PyShReverseDestination<Dest>::type Destination;

    static int call(PyObject** cache, const char* name, PyObject* obj, PyObject** slots, Destination* destination,
                    typename A::Native... natives)
    {
        return run(cache, name, obj, slots, destination, std::index_sequence_for<A...> {}, natives...);
    }

private:
    template <size_t... I>
    static int run(PyObject** cache, const char* name, PyObject* obj, PyObject** slots, Destination* destination,
                   std::index_sequence<I...>, typename A::Native... natives)
    {
        constexpr size_t n = sizeof...(A);
        PyObject* member = PyShIface_MemberName(cache, name);
        if (member == nullptr) {
            (A::release(natives), ...);
            return 0;
        }
        // Made in order; once one cannot be made, the natives after it are given back.
        bool made = true;
        ((made = made ? (slots[I] = A::take(natives)) != nullptr : (A::release(natives), false)), ...);
        if (!made)
            return 0;
        if constexpr (Op == PyShReverseOp::Get) {
            PyObject* value = PyObject_GetAttr(obj, member);
            if (value == nullptr)
                return 0;
            slots[n] = value;  // read by the caller after the destination
        } else if constexpr (Op == PyShReverseOp::Set) {
            if (PyObject_SetAttr(obj, member, slots[0]) < 0)
                return 0;
        } else {
            PyObject* result = PyObject_CallMethodObjArgs(obj, member, slots[I]..., nullptr);
            if (result == nullptr)
                return 0;
            slots[n] = result;
        }
        if constexpr (std::is_void<Dest>::value) {
            (void)destination;
            return 1;
        } else {
            // The managed caller reads the destination, then releases the slots: the result's
            // slot carries what owns a handle read from it as well.
            [[maybe_unused]] pysh_members::Keep<Dest::reads_handles> keep;
            if (!Dest::raw(slots[n], destination))
                return 0;
            if constexpr (Dest::reads_handles) {
                if (!keep.empty())
                    slots[n] = keep.bundle(slots[n]);
            }
            return slots[n] != nullptr ? 1 : 0;
        }
    }
};
VELMOR_INTERNAL_END
