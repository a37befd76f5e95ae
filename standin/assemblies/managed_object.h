// The objects that handles stand for in this assembly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace standin {

struct ManagedList;
struct ManagedType;

struct ManagedObject {
    explicit ManagedObject(std::string type) : type_name(std::move(type)) { }
    virtual ~ManagedObject() = default;

    // What ToString gives; false when the object's ToString returns no string.
    virtual bool text_form(std::string& text) const
    {
        text = type_name;
        return true;
    }
    // GetHashCode: the object's identity unless the object hashes its value.
    virtual int32_t hash_code() const
    {
        size_t hash = std::hash<const void*>()(this);
        return static_cast<int32_t>(hash ^ (hash >> 32));
    }
    // Equals: reference equality unless the object (a boxed value) compares by value.
    virtual bool equals_object(const ManagedObject& other) const { return this == &other; }
    // A boxed value hands out copies: a new object of the same value, owned by the caller;
    // null for reference objects, which are shared.
    virtual ManagedObject* clone_value() const { return nullptr; }
    // The object as a list or collection, null for any other: every list entry asks, and this
    // costs less than a dynamic cast.
    virtual ManagedList* as_list() { return nullptr; }
    // IDisposable.Dispose: objects that hold resources release them here.
    virtual void dispose() { disposed = true; }

    // The managed run-time type is the one of this name (see managed_types.h); a constructor may
    // still set it, nothing changes it later.
    std::string type_name;
    bool disposed = false;
    // The type of that name once looked up (runtime_type_of), so that a type check per item
    // looks up no name.
    mutable const ManagedType* runtime_type = nullptr;
};

// The object of a live handle; throws NullReferenceException for null and
// ObjectDisposedException for a handle that is not live.
ManagedObject& object_of(void* handle);

// A first ticket for a new object, owned by the caller.
void* new_handle(ManagedObject* object);

// `ticket` (null or live) is kept by an object of the stand-in from now on, which frees it when
// it goes: the ledger counts it apart from the tickets handed out. Returns `ticket`.
void* kept_ticket(void* ticket);

}  // namespace standin
