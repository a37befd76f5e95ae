// The objects that handles stand for in this assembly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "small_objects.h"

namespace standin {

struct ClassInfo;
struct ClassRef;
struct ManagedList;
struct ManagedType;
namespace gn {
struct ContainerBase;
struct ValueKind;
}

// An object's run-time type name: the name of a declared type it points to (an object made per
// item copies no name), or a name of its own.
class TypeName {
public:
    TypeName(std::string name) : own_(std::move(name)), name_(&own_) { }
    explicit TypeName(const std::string* declared) : name_(declared) { }
    TypeName(const TypeName& o) : own_(o.own_), name_(o.name_ == &o.own_ ? &own_ : o.name_) { }
    TypeName& operator=(const TypeName& o)
    {
        own_ = o.own_;
        name_ = o.name_ == &o.own_ ? &own_ : o.name_;
        return *this;
    }
    TypeName& operator=(std::string name)
    {
        own_ = std::move(name);
        name_ = &own_;
        return *this;
    }
    operator const std::string&() const { return *name_; }
    const std::string& str() const { return *name_; }
    const char* c_str() const { return name_->c_str(); }
    bool operator==(const std::string& other) const { return *name_ == other; }
    bool operator!=(const std::string& other) const { return *name_ != other; }

private:
    std::string own_;
    const std::string* name_;
};

// Objects are made per item (a point, a polygon), so they come from the small-object lists.
struct ManagedObject : SmallObject {
    explicit ManagedObject(std::string type) : type_name(std::move(type)) { }
    // Of a declared type: the object names it without a copy of the name.
    explicit ManagedObject(const ManagedType& type);
    // Named by a string that outlives the object (the state an object shares): no copy either.
    explicit ManagedObject(const std::string* name) : type_name(name) { }
    virtual ~ManagedObject() = default;

    // What ToString gives; false when the object's ToString returns no string.
    virtual bool text_form(std::string& text) const
    {
        text = type_name.str();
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
    // The object as a generic container, null for any other (as as_list, for the same reason).
    virtual gn::ContainerBase* as_container() { return nullptr; }
    // The object as an object of a described class, null for any other (as as_list).
    virtual ClassRef* as_class_ref() { return nullptr; }
    // The components of a vector, matrix or quaternion value of `type`; null for any other
    // object, so that reading a value per item needs no dynamic cast.
    virtual const double* components_of(const ClassInfo&) const { return nullptr; }
    // How a list keeps values of the object's type when it is a boxed vector (its components
    // read through components_of), null for any other object.
    virtual const gn::ValueKind* value_kind() const { return nullptr; }
    // IDisposable.Dispose: objects that hold resources release them here.
    virtual void dispose() { disposed = true; }

    // The managed run-time type is the one of this name (see managed_types.h); a constructor may
    // still set it, nothing changes it later.
    TypeName type_name;
    bool disposed = false;
    // The type of that name once looked up (runtime_type_of), so that a type check per item
    // looks up no name.
    mutable const ManagedType* runtime_type = nullptr;
};

// The object of a live handle; throws NullReferenceException for null and
// ObjectDisposedException for a handle that is not live.
ManagedObject& object_of(void* handle);

// A first ticket for a new object, owned by the caller; with `kept`, kept by an object of the
// stand-in from the start (as kept_ticket makes it), in one step of the ledger. When the ledger
// has no ticket left the object is deleted and OutOfMemoryException thrown, as the managed
// runtime throws when it can make no handle: no path hands out or keeps a null in its place.
void* new_handle(ManagedObject* object, bool kept = false);
// A further ticket for the object of `handle`: null for null or a ticket that is not live (as
// the ledger's share gives), OutOfMemoryException when the ledger has no ticket left.
void* share_handle(void* handle);

// `ticket` (null or live) is kept by an object of the stand-in from now on, which frees it when
// it goes: the ledger counts it apart from the tickets handed out. Returns `ticket`.
void* kept_ticket(void* ticket);

}  // namespace standin
