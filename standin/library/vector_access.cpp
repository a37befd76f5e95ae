#include "vector_access.h"

#include <cstring>
#include <string>

#include "generated_classes.h"
#include "managed_types.h"

extern "C" const StandinEntry* velmor_standin_register_assembly(const StandinServices* services, size_t* count);

namespace standin {

namespace {

const char* const kXYZW[] = {"get_X", "get_Y", "get_Z", "get_W"};
const char* const kWXYZ[] = {"get_W", "get_X", "get_Y", "get_Z"};
const char* const kMatrix[] = {"get_m00", "get_m01", "get_m02", "get_m03", "get_m10", "get_m11", "get_m12", "get_m13",
                               "get_m20", "get_m21", "get_m22", "get_m23", "get_m30", "get_m31", "get_m32", "get_m33"};

}  // namespace

const ValueShape kVector2Shape = {
    &standin_class_36A91C07_Vector2, standin_class_36A91C07_Vector2.wrapper_type, "ctor_003_Vector2", kXYZW, 2, false};
const ValueShape kVector3Shape = {
    &standin_class_9F231F2D_Vector3, standin_class_9F231F2D_Vector3.wrapper_type, "ctor_000_Vector3", kXYZW, 3, false};
const ValueShape kVector4Shape = {
    &standin_class_C0CA0D23_Vector4, standin_class_C0CA0D23_Vector4.wrapper_type, "ctor_004_Vector4", kXYZW, 4, false};
const ValueShape kFVector2Shape = {
    &standin_class_0829A688_FVector2, standin_class_0829A688_FVector2.wrapper_type, "ctor_000_FVector2", kXYZW, 2, true};
const ValueShape kFVector4Shape = {
    &standin_class_7E07B56C_FVector4, standin_class_7E07B56C_FVector4.wrapper_type, "ctor_000_FVector4", kXYZW, 4, true};
const ValueShape kFVector3Shape = {&standin_class_71A3A8AE_FVector3,
                                   standin_class_71A3A8AE_FVector3.wrapper_type,
                                   "ctor_000_FVector3",
                                   kXYZW,
                                   3,
                                   true};
const ValueShape kMatrix4Shape = {&standin_class_E2E12ED3_Matrix4,
                                  standin_class_E2E12ED3_Matrix4.wrapper_type,
                                  "ctor_001_Matrix4",
                                  kMatrix,
                                  16,
                                  false};
const ValueShape kFMatrix4Shape = {&standin_class_BCA5E873_FMatrix4,
                                   standin_class_BCA5E873_FMatrix4.wrapper_type,
                                   "ctor_000_FMatrix4",
                                   kMatrix,
                                   16,
                                   true};
const ValueShape kQuaternionShape = {&standin_class_3566568D_Quaternion,
                                     standin_class_3566568D_Quaternion.wrapper_type,
                                     "ctor_000_Quaternion",
                                     kWXYZ,
                                     4,
                                     false};

void* value_entry(const char* type, const char* member)
{
    size_t count = 0;
    const StandinEntry* table = velmor_standin_register_assembly(nullptr, &count);  // built by now
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].type_name, type) == 0 && std::strcmp(table[i].member_name, member) == 0)
            return table[i].function;
    throw_managed("System.MissingMethodException", std::string("Method not found: ") + type + "." + member + ".");
}

void read_value(const ValueShape& shape, void* handle, double* out)
{
    const ManagedType& type = runtime_type_of(object_of(handle));
    if (&type != &class_type(*shape.info))
        throw_managed("System.InvalidCastException",
                      "Unable to cast object of type '" + type.name + "' to type '" + shape.info->managed_name + "'.");
    for (int i = 0; i < shape.components; ++i) {
        void* getter = value_entry(shape.wrapper_type, shape.getters[i]);
        out[i] = shape.single ? reinterpret_cast<float (*)(void*)>(getter)(handle)
                              : reinterpret_cast<double (*)(void*)>(getter)(handle);
    }
}

void read_value_arg(const ValueShape& shape, const VariantValue* arg, const char* name, double* out)
{
    if (arg == nullptr || arg->value == nullptr)
        throw_managed("System.ArgumentNullException", std::string("Value cannot be null. (Parameter '") + name + "')");
    read_value(shape, arg->value, out);
}

void* make_value(const ValueShape& shape, const double* c)
{
    void* ctor = value_entry(shape.wrapper_type, shape.ctor);
    if (shape.single) {
        float f[16] = {};
        for (int i = 0; i < shape.components && i < 16; ++i)
            f[i] = static_cast<float>(c[i]);
        if (shape.components == 16)
            return reinterpret_cast<void* (*)(float, float, float, float, float, float, float, float, float, float,
                                              float, float, float, float, float, float)>(ctor)(
                f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14], f[15]);
        if (shape.components == 2)
            return reinterpret_cast<void* (*)(float, float)>(ctor)(f[0], f[1]);
        if (shape.components == 3)
            return reinterpret_cast<void* (*)(float, float, float)>(ctor)(f[0], f[1], f[2]);
        return reinterpret_cast<void* (*)(float, float, float, float)>(ctor)(f[0], f[1], f[2], f[3]);
    }
    switch (shape.components) {
    case 2:
        return reinterpret_cast<void* (*)(double, double)>(ctor)(c[0], c[1]);
    case 3:
        return reinterpret_cast<void* (*)(double, double, double)>(ctor)(c[0], c[1], c[2]);
    case 4:
        return reinterpret_cast<void* (*)(double, double, double, double)>(ctor)(c[0], c[1], c[2], c[3]);
    default:
        return reinterpret_cast<void* (*)(double, double, double, double, double, double, double, double, double,
                                          double, double, double, double, double, double, double)>(ctor)(
            c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[15]);
    }
}

Stored stored_value(const ValueShape& shape, const double* c)
{
    OwnedHandle made(make_value(shape, c));
    if (made.handle == nullptr)
        throw_managed("System.InvalidOperationException", std::string("The value of ") + shape.info->managed_name
                                                              + " could not be made.");
    return Stored::of_handle(made.handle);
}

void stored_components(const ClassState& state, const char* key, const ValueShape& shape, const double* neutral,
                       double* out)
{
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
    check_components(shape, count);
    return make_value(shape, c);
}

}  // namespace standin
