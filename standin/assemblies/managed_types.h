// The managed type hierarchy of the runtime (one for every assembly): every object's run-time
// type is the type named by its `type_name`, with a base, the interfaces it implements and a
// kind; and the System.Type objects, one per type, which handles of type results point at.
#pragma once

#include <string>
#include <vector>

#include "managed_object.h"
#include "standin_abi.h"

namespace standin {

enum class TypeKind { Class, Interface, ValueType };

struct ManagedType {
    std::string name;
    TypeKind kind = TypeKind::Class;
    const ManagedType* base = nullptr;  // null for System.Object and for interfaces
    std::vector<const ManagedType*> interfaces;
    bool is_abstract = false;
    ManagedObject* type_object = nullptr;  // its System.Type, owned by the registry
};

// The type of that name. A name never declared is a class deriving from System.Object, so
// every object made with a plain name has a place in the hierarchy.
const ManagedType& managed_type(const std::string& name);

// Declares a type once; the same declaration again returns it, a different one throws
// InvalidOperationException. A name only looked up so far takes its first declaration. The
// base and the interfaces must be declared (or are taken as implicit classes, as above).
const ManagedType& declare_managed_type(const std::string& name, TypeKind kind, const std::string& base,
                                        const std::vector<std::string>& interfaces = {}, bool is_abstract = false);

const ManagedType& runtime_type_of(const ManagedObject& object);

// Identity, the base chain, and every interface implemented along it (interfaces inherit
// their own base interfaces through `interfaces`). Everything is assignable to System.Object.
bool is_assignable_to(const ManagedType& from, const ManagedType& to);

// The type a System.Type object stands for; null for any other object (System.Type objects
// not made by this registry included).
const ManagedType* type_represented_by(const ManagedObject& object);

// True when the object's run-time type is System.Type or derives from it.
bool is_system_type(const ManagedObject& object);

// A new ticket, owned by the caller, for the type's System.Type object.
void* new_type_handle(const ManagedType& type);

// The entries of "Velmor.Loomix.Generic.WrpQr_Type_1DFEF1EF", the System.Type test.
void add_type_test_entries(std::vector<StandinEntry>& table);
// The test-only fixtures: objects of a small hierarchy and the cast entries over it.
void add_object_fixture_entries(std::vector<StandinEntry>& table);

}  // namespace standin
