// The library's math helpers and its transform builder. MathUtils converts angles and clamps; the
// builder keeps one 4x4 matrix (row-major, column vectors: a point p becomes M p, so the
// translation sits in the last column) and its compose order. APPEND applies each new step after
// what was built (M = S M), PREPEND before it (M = M S). Every fluent step returns a new handle of
// the same builder, as the managed builder returns itself.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "class_entries.h"
#include "generated_classes.h"
#include "library_entries.h"
#include "transform_math.h"

namespace standin {

namespace {

const ClassInfo& kMath = standin_class_2AC9EF90_MathUtils;
const ClassInfo& kBuilder = standin_class_00892E08_TransformBuilder;

// --- MathUtils ---

// The log line shows the argument as the entry received it (a float prints nine digits).
std::string number_text(double value, int digits)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.*g", digits, value);
    return text;
}

float ToDegreeF(float radian)
{
    return managed_entry(
        kMath.wrapper_type, "call_001_ToDegree", [&] { return "radian=" + number_text(radian, 9); }, 0.0f,
        [&]() { return static_cast<float>(radian * (180.0 / kPi)); });
}

double ToDegreeD(double radian)
{
    return managed_entry(
        kMath.wrapper_type, "call_002_ToDegree", [&] { return "radian=" + number_text(radian, 17); }, 0.0,
        [&]() { return radian * (180.0 / kPi); });
}

float ToRadianF(float degree)
{
    return managed_entry(
        kMath.wrapper_type, "call_001_ToRadian", [&] { return "degree=" + number_text(degree, 9); }, 0.0f,
        [&]() { return static_cast<float>(degree * (kPi / 180.0)); });
}

double ToRadianD(double degree)
{
    return managed_entry(
        kMath.wrapper_type, "call_002_ToRadian", [&] { return "degree=" + number_text(degree, 17); }, 0.0,
        [&]() { return degree * (kPi / 180.0); });
}

double Clamp(double val, double min, double max)
{
    return managed_entry(kMath.wrapper_type, "call_000_Clamp", "", 0.0, [&]() {
        if (val < min)
            return min;
        return val > max ? max : val;
    });
}

// --- TransformBuilder ---

Matrix4x4 matrix_of(const ClassState& builder)
{
    return builder.numbers.size() == 16 ? Matrix4x4::of(builder.numbers.data()) : identity();
}

void store(ClassState& builder, const Matrix4x4& m)
{
    builder.numbers = m.to_vector();
}

// APPEND is 0, PREPEND 1.
bool prepends(ClassState& builder)
{
    const Stored* order = builder.find("compose_order");
    return order != nullptr && order->as_int() == 1;
}

void apply_step(ClassState& builder, const Matrix4x4& step)
{
    const Matrix4x4 m = matrix_of(builder);
    store(builder, prepends(builder) ? multiply(m, step) : multiply(step, m));
}

void* new_builder(const char* member, int32_t order, const Matrix4x4& initial)
{
    return managed_entry(kBuilder.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        if (order != 0 && order != 1)
            throw_managed("System.ArgumentOutOfRangeException",
                          "Specified argument was out of the range of valid "
                          "values. (Parameter 'order')");
        auto builder = std::make_shared<ClassState>(class_type(kBuilder).name);
        builder->numbers = initial.to_vector();
        builder->slot("compose_order") = Stored::of(order);
        return class_handle(builder);
    });
}

void* Builder1(int32_t order)
{
    return new_builder("ctor_001_TransformBuilder", order, identity());
}

// One fluent step: the step applied, then a new handle of the same builder.
template <typename Step>
void* step(void* handle, const char* member, Step make)
{
    return managed_entry(kBuilder.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassPtr builder = class_ptr(handle);
        apply_step(*builder, make());
        return class_handle(builder);
    });
}

void* Scale0(void* h, double s)
{
    return step(h, "call_000_Scale", [&] { return scaling(s, s, s); });
}

void* Scale1(void* h, double x, double y, double z)
{
    return step(h, "call_001_Scale", [&] { return scaling(x, y, z); });
}

void* RotateEulerRadian0(void* h, double x, double y, double z)
{
    return step(h, "call_000_RotateEulerRadian", [&] { return euler_xyz(x, y, z); });
}

void* RotateEulerDegree(void* h, double x, double y, double z)
{
    const double k = kPi / 180.0;
    return step(h, "call_000_RotateEulerDegree", [&] { return euler_xyz(x * k, y * k, z * k); });
}

void* Translate0(void* h, double x, double y, double z)
{
    return step(h, "call_000_Translate", [&] { return translation(x, y, z); });
}

void* Rearrange(void* h, int32_t x, int32_t y, int32_t z)
{
    return step(h, "call_000_Rearrange", [&] {
        Matrix4x4 m;
        if (!rearrangement(x, y, z, m))
            throw_managed("System.ArgumentException", "The axes must name three different directions.");
        return m;
    });
}

void Reset(void* h)
{
    managed_entry_void(kBuilder.wrapper_type, "call_000_Reset", "", [&]() { store(class_object(h), identity()); });
}

}  // namespace

void add_math_entries(std::vector<StandinEntry>& table)
{
    const char* math = kMath.wrapper_type;
    const char* builder = kBuilder.wrapper_type;
    const StandinEntry entries[] = {
        {math, "call_001_ToDegree", reinterpret_cast<void*>(ToDegreeF)},
        {math, "call_002_ToDegree", reinterpret_cast<void*>(ToDegreeD)},
        {math, "call_001_ToRadian", reinterpret_cast<void*>(ToRadianF)},
        {math, "call_002_ToRadian", reinterpret_cast<void*>(ToRadianD)},
        {math, "call_000_Clamp", reinterpret_cast<void*>(Clamp)},
        {builder, "ctor_001_TransformBuilder", reinterpret_cast<void*>(Builder1)},
        {builder, "call_000_Scale", reinterpret_cast<void*>(Scale0)},
        {builder, "call_001_Scale", reinterpret_cast<void*>(Scale1)},
        {builder, "call_000_RotateEulerRadian", reinterpret_cast<void*>(RotateEulerRadian0)},
        {builder, "call_000_RotateEulerDegree", reinterpret_cast<void*>(RotateEulerDegree)},
        {builder, "call_000_Translate", reinterpret_cast<void*>(Translate0)},
        {builder, "call_000_Rearrange", reinterpret_cast<void*>(Rearrange)},
        {builder, "call_000_Reset", reinterpret_cast<void*>(Reset)},
    };
    table.insert(table.end(), std::begin(entries), std::end(entries));
}

}  // namespace standin
