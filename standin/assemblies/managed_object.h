// The objects that handles stand for in this assembly.
#pragma once

#include <string>

namespace standin {

struct ManagedObject {
    explicit ManagedObject(std::string type) : type_name(std::move(type)) {}
    virtual ~ManagedObject() = default;

    std::string type_name;
    bool disposed = false;
};

// The object of a live handle; throws NullReferenceException for null and
// ObjectDisposedException for a handle that is not live.
ManagedObject& object_of(void* handle);

// A first ticket for a new object, owned by the caller.
void* new_handle(ManagedObject* object);

}  // namespace standin
