// The vector, matrix and quaternion values as the library's other types use them: read and made
// through the value types' own state (math_values.cpp), with no entry call per component. The
// value's type is checked first.
#pragma once

#include "boxed_values.h"
#include "class_entries.h"
#include "generic_containers.h"
#include "standin_abi.h"

namespace standin {

struct ValueShape {
    const ClassInfo* info;
    int components;
    bool single;  // kept narrowed to 32 bits
};

extern const ValueShape kVector2Shape, kVector3Shape, kVector4Shape, kFVector2Shape, kFVector3Shape, kFVector4Shape,
    kMatrix4Shape, kFMatrix4Shape, kQuaternionShape;

// The components of the value behind `handle` when it is a value of `type`, else null (the
// object of a handle that is not live throws as object_of does). Defined with the values.
const double* value_components(void* handle, const ClassInfo& type);
// A new value handle of `type` (one of the shapes' types) with `count` components; `kept` as
// new_handle takes it.
void* new_value(const ClassInfo& type, const double* c, int count, bool kept = false);

// How a list keeps values of the shape (a vector's; InvalidOperationException for the others),
// and the item of such a list holding the components (narrowed as the value would be).
const gn::ValueKind& value_kind(const ValueShape& shape);
gn::ValueCat::Item value_item(const ValueShape& shape, const double* c);

// The components of a value handle (InvalidCastException for a value of another type).
void read_value(const ValueShape& shape, void* handle, double* out);

// The components of a value argument; a null argument throws ArgumentNullException naming `name`.
void read_value_arg(const ValueShape& shape, const VariantValue* arg, const char* name, double* out);

// A new value handle of the components (narrowed to 32 bits for the single-precision shapes);
// `kept` as new_handle takes it.
void* make_value(const ValueShape& shape, const double* c, bool kept = false);

// A value of the components as an object keeps it.
Stored stored_value(const ValueShape& shape, const double* c);

// The components of a stored value, or the neutral ones while none is stored.
void stored_components(const ClassState& state, const char* key, const ValueShape& shape, const double* neutral,
                       double* out);

// A handle the library took for its own use, released however the work ends.
struct OwnedHandle {
    void* handle;
    explicit OwnedHandle(void* h) : handle(h) { }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle()
    {
        if (handle != nullptr)
            services().handle_free(handle);
    }
};

// A typed read of vertex data (a field's `count` components) in the shape it asks for:
// InvalidOperationException when the counts differ.
void check_components(const ValueShape& shape, int32_t count);
// The new value of such a read; null when the value type could not make it (its constructor
// reported why).
void* make_read_value(const ValueShape& shape, const double* c, int32_t count);

}  // namespace standin
