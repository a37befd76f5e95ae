// The seam between the generated adapters and the hand-written behaviour of the 3D module's
// assembly. The generator declares, for every entry, the typed function that gives it behaviour
// (standin::behaviour::<Type>::<entry>, in the generated behaviours.h); the library defines
// those it implements. A definition with a misspelt name or a wrong signature has no declaration
// to match and fails to compile.
//
// Which behaviours exist is left to the linker: the adapters' translation units (those built
// with STANDIN_BINDS_BEHAVIOURS) see every behaviour as a weak reference, which the static link
// resolves to the library's definition or to null, so a row binds the behaviour where one is
// defined and its default otherwise, however the library is compiled (inline-expanded, under
// link-time optimisation, ...). The library itself sees plain declarations: its definitions stay
// strong, and a behaviour defined twice fails to link; a definition written inline is emitted all
// the same (`used`), so that the link sees it. Behaviours are hidden: a reference left unresolved
// never reaches the dynamic symbol table, where another image could satisfy it.
#pragma once

#include <type_traits>

#include "standin_abi.h"

#ifdef STANDIN_BINDS_BEHAVIOURS
#define STANDIN_BEHAVIOUR __attribute__((weak, visibility("hidden"), used))
#else
#define STANDIN_BEHAVIOUR __attribute__((visibility("hidden"), used))
#endif

namespace standin {

// The address an entry table carries for a native-callable entry.
template <typename R, typename... A>
void* entry_address(R (*fn)(A...))
{
    return reinterpret_cast<void*>(fn);
}

// The entry bound for a slot: its behaviour when the library defines one, else its default, of
// exactly the same signature.
template <auto Behaviour, auto Default>
void* bind()
{
    static_assert(std::is_same<decltype(Behaviour), decltype(Default)>::value,
                  "a default has its entry's signature");
    return Behaviour != nullptr ? entry_address(Behaviour) : entry_address(Default);
}

}  // namespace standin
