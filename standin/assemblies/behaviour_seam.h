// The seam between the generated adapters and the hand-written behaviour of the 3D module's
// assembly. The generator declares, for every entry, the typed function that gives it behaviour
// (standin::behaviour::<Type>::<entry>, in the generated behaviours.h); the library defines
// those it implements. Which are defined is read from the library's compiled objects at build
// time (bound_behaviours.h specialises is_bound for each), so an adapter binds the behaviour
// where one is defined and its default otherwise, and a default that is not bound is never
// instantiated. A definition with a misspelt name or a wrong signature has no declaration to
// match and fails to compile.
#pragma once

#include <type_traits>

#include "standin_abi.h"

namespace standin {

// Specialised true, per behaviour the library defines, by the generated bound_behaviours.h.
template <auto Behaviour>
inline constexpr bool is_bound = false;

// The address an entry table carries for a native-callable entry.
template <typename R, typename... A>
void* entry_address(R (*fn)(A...))
{
    return reinterpret_cast<void*>(fn);
}

// The entry bound for a slot: its behaviour when the library defines one, else the default
// adapter `Default::call`, of exactly the same signature.
template <auto Behaviour, class Default>
void* bound_entry()
{
    if constexpr (is_bound<Behaviour>) {
        return entry_address(Behaviour);
    } else {
        static_assert(std::is_same<decltype(Behaviour), decltype(&Default::call)>::value,
                      "a default adapter has its entry's signature");
        return entry_address(&Default::call);
    }
}

}  // namespace standin
