/*
 * Moves vectors, matrices and quaternions between value handles and plain arrays of doubles, with
 * a shape saying which value type is expected and how many components it has. A read checks the
 * type before it copies anything, and every new value goes through make_value. The stored forms
 * build on these two and put the handle they need in an OwnedHandle, so that it is released even
 * when a step throws.
 */
#include "vector_access.h"

#include <cstring>
#include <string>

#include "generated_classes.h"
#include "managed_types.h"

namespace standin {

const ValueShape kVector2Shape = {&standin_class_36A91C07_Vector2, 2, false};
const ValueShape kVector3Shape = {&standin_class_9F231F2D_Vector3, 3, false};
const ValueShape kVector4Shape = {&standin_class_C0CA0D23_Vector4, 4, false};
const ValueShape kFVector2Shape = {&standin_class_0829A688_FVector2, 2, true};
const ValueShape kFVector3Shape = {&standin_class_71A3A8AE_FVector3, 3, true};
const ValueShape kFVector4Shape = {&standin_class_7E07B56C_FVector4, 4, true};
const ValueShape kMatrix4Shape = {&standin_class_E2E12ED3_Matrix4, 16, false};
const ValueShape kFMatrix4Shape = {&standin_class_BCA5E873_FMatrix4, 16, true};
const ValueShape kQuaternionShape = {&standin_class_3566568D_Quaternion, 4, false};

void read_value(const ValueShape& shape, void* handle, double* out)
{
    const double* c = value_components(handle, *shape.info);
    if (c == nullptr) {
        const ManagedType& type = runtime_type_of(object_of(handle));
        throw_managed("System.InvalidCastException",
                      "Unable to cast object of type '" + type.name + "' to type '" + shape.info->managed_name + "'.");
    }
    // The copy takes the shape's count, so out needs room for that many doubles: 2 for a Vector2,
    // 16 for a Matrix4.
    std::memcpy(out, c, sizeof(double) * static_cast<size_t>(shape.components));
}

void read_value_arg(const ValueShape& shape, const VariantValue* arg, const char* name, double* out)
{
    if (arg == nullptr || arg->value == nullptr)
        throw_managed("System.ArgumentNullException", std::string("Value cannot be null. (Parameter '") + name + "')");
    read_value(shape, arg->value, out);
}

void* make_value(const ValueShape& shape, const double* c, bool kept)
{
    return new_value(*shape.info, c, shape.components, kept);
}

Stored stored_value(const ValueShape& shape, const double* c)
{
    // This handle only serves to build the stored value and is released on return.
    OwnedHandle made(make_value(shape, c));
    if (made.handle == nullptr)
        throw_managed("System.InvalidOperationException", std::string("The value of ") + shape.info->managed_name
                                                              + " could not be made.");
    return Stored::of_handle(made.handle);
}

void stored_components(const ClassState& state, const char* key, const ValueShape& shape, const double* neutral,
                       double* out)
{
    // A key that was never set and a slot that is Empty both count as nothing stored.
    const Stored* value = state.find(key);
    if (value == nullptr || value->kind() == Stored::Empty) {
        for (int i = 0; i < shape.components; ++i)
            out[i] = neutral[i];
        return;
    }
    OwnedHandle copy(value->new_handle());
    read_value(shape, copy.handle, out);
}

void check_components(const ValueShape& shape, int32_t count)
{
    if (count != shape.components)
        throw_managed("System.InvalidOperationException", "The field has " + std::to_string(count)
                                                              + " components; this read needs "
                                                              + std::to_string(shape.components) + ".");
}

void* make_read_value(const ValueShape& shape, const double* c, int32_t count)
{
    // make_value reads as many doubles as the shape has, whatever count says. Without this check 3
    // components read as a Vector4 would run past the end of c.
    check_components(shape, count);
    return make_value(shape, c);
}

}  // namespace standin
