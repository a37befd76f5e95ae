// The library's boxes and rectangles, as boxed values: a box keeps its extent and corners as
// numbers, a rectangle its fields by name (so the generated property entries read and write the
// same values). The members that change a value change the copy their handle holds.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "behaviours.h"
#include "bounds_math.h"
#include "geometry_model.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "library_entries.h"
#include "vector_access.h"

namespace standin {

namespace {

// These descriptions supply the type name that each handle is checked against and the wrapper type
// that each entry reports, so both come from one place for a type.
const ClassInfo& kBox = standin_class_120197B8_BoundingBox;
const ClassInfo& kBox2 = standin_class_047776B5_BoundingBox2D;
const ClassInfo& kRect = standin_class_DDC863BF_Rect;
const ClassInfo& kRelative = standin_class_98523053_RelativeRectangle;

// The new state takes its type name from class_type(info).name, the same text that value_state
// compares, so a handle made here passes that check for the same info.
ClassPtr new_value(const ClassInfo& info)
{
    auto value = std::make_shared<ClassState>(class_type(info).name);
    value->value_type = true;
    return value;
}

// The value behind a handle, checked against its type.
ClassState& value_state(const ClassInfo& info, void* handle)
{
    ClassState& state = class_object(handle);
    // The match is on the exact type name: a 2D box handed to a 3D member is refused here, before
    // box_of can misread its shorter list of numbers.
    if (state.type_name != class_type(info).name)
        throw_managed("System.InvalidCastException",
                      "Unable to cast object of type '" + state.type_name + "' to type '" + info.managed_name + "'.");
    return state;
}

ClassState& value_arg(const ClassInfo& info, const VariantValue* arg, const char* name)
{
    // A missing argument and an argument holding a null value raise the same exception, and both
    // are caught before value_state would look at the handle. The name passed in becomes the
    // parameter named in the message.
    if (arg == nullptr || arg->value == nullptr)
        throw_managed("System.ArgumentNullException", std::string("Value cannot be null. (Parameter '") + name + "')");
    return value_state(info, arg->value);
}

// --- boxes: numbers hold the extent, then the minimum, then the maximum ---

template <int N>
Box<N> box_of(const ClassState& state)
{
    Box<N> box;
    // A 3D box needs 7 numbers and a 2D box 5. A state with another count, such as one with no
    // numbers yet, reads as the default null box instead of being indexed out of range.
    if (state.numbers.size() != 1 + 2 * N)
        return box;
    box.extent = static_cast<Extent>(static_cast<int32_t>(state.numbers[0]));
    for (int i = 0; i < N; ++i) {
        // For N = 3 the minimum sits at indexes 1 to 3 and the maximum at 4 to 6. store_box writes
        // the same layout, so the two must change together.
        box.min[i] = state.numbers[1 + i];
        box.max[i] = state.numbers[1 + N + i];
    }
    return box;
}

template <int N>
void store_box(ClassState& state, const Box<N>& box)
{
    // Assigning the full length gives box_of the count it requires and clears old corners before
    // the early return for a null box. A finite 2D box from (1, 2) to (3, 4) ends as 1, 1, 2, 3,
    // 4.
    state.numbers.assign(1 + 2 * N, 0.0);
    state.numbers[0] = static_cast<double>(static_cast<int32_t>(box.extent));
    if (box.extent == Extent::Null)
        return;  // a null box keeps no corners, so every null box is equal to every other
    for (int i = 0; i < N; ++i) {
        state.numbers[1 + i] = box.min[i];
        state.numbers[1 + N + i] = box.max[i];
    }
}

// N other than 3 falls to the 2D description, so a further dimension would need its own case here
// and in point_shape.
template <int N>
const ClassInfo& box_info()
{
    return N == 3 ? kBox : kBox2;
}

// Corners leave in this shape whatever shape they came in: the state keeps plain doubles and does
// not record that a box was built from FVector3 values.
template <int N>
const ValueShape& point_shape()
{
    return N == 3 ? kVector3Shape : kVector2Shape;
}

// Takes a box that is already computed, which suits constructors whose arguments are plain numbers
// or absent. Arguments that must be read from handles go through box_from_points instead.
template <int N>
void* new_box(const char* member, const Box<N>& box)
{
    return managed_entry(box_info<N>().wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassPtr value = new_value(box_info<N>());
        store_box(*value, box);
        return class_handle(value);
    });
}

// Both points are read inside the entry, so an error in reading them is raised under the
// constructor's own name. The corners are kept as given and not sorted: a minimum x of 5 with a
// maximum x of 1 stays that way, and such a finite box contains no point.
template <int N>
void* box_from_points(const char* member, const ValueShape& shape, const VariantValue* lo, const VariantValue* hi)
{
    return managed_entry(box_info<N>().wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        double a[3], b[3];
        read_value_arg(shape, lo, "minimum", a);
        read_value_arg(shape, hi, "maximum", b);
        ClassPtr value = new_value(box_info<N>());
        store_box(*value, Box<N>::of(a, b));
        return class_handle(value);
    });
}

// A change of the box a handle holds (none under the floor control: the merges are benchmarked).
template <int N, typename Change>
void change_box(const char* member, void* handle, Change change)
{
    // This return comes before the handle and the argument are looked at, so in this mode a merge
    // raises none of the errors below.
    if (floor_mode())
        return;
    managed_entry_void(box_info<N>().wrapper_type, member, "", [&]() {
        ClassState& state = value_state(box_info<N>(), handle);
        // The change works on a local copy, and only store_box puts it back. If reading the
        // argument throws inside the change, the stored box stays as it was.
        Box<N> box = box_of<N>(state);
        change(box);
        store_box(state, box);
    });
}

template <int N>
void merge_point(const char* member, void* handle, const ValueShape& shape, const VariantValue* pt)
{
    change_box<N>(member, handle, [&](Box<N>& box) {
        // Four places, because Vector4 points pass through here as well; merge reads just the
        // first N, so a fourth component has no effect on the box. In a finite box a NaN
        // coordinate leaves that axis unchanged, since fmin and fmax prefer the number.
        double c[4];
        read_value_arg(shape, pt, "pt", c);
        box.merge(c);
    });
}

template <int N>
void merge_box(const char* member, void* handle, const VariantValue* bb)
{
    // The argument is unpacked into its own copy, so merging a box into itself is harmless. Two
    // finite boxes are joined by merging both corners as points: (0, 0)-(1, 1) with (2, -1)-(3, 0)
    // gives (0, -1)-(3, 1).
    change_box<N>(member, handle, [&](Box<N>& box) { box.merge(box_of<N>(value_arg(box_info<N>(), bb, "bb"))); });
}

// Shared by the yes-or-no questions on 3D boxes. The test receives a temporary copy, so it cannot
// change the stored value, and errors from reading its own argument are raised inside the same
// entry.
template <typename Test>
bool box_test(const char* member, void* handle, Test test)
{
    return managed_entry(kBox.wrapper_type, member, "", false,
                         [&]() { return test(box_of<3>(value_state(kBox, handle))); });
}

// A box of the points merged into `bounds`; the null box when there were none.
void* bounds_box(const geo::Bounds& bounds)
{
    // There is no managed_entry here because the callers already run this inside theirs. When
    // bounds.empty is set, its min and max are not read.
    ClassPtr value = new_value(kBox);
    store_box(*value, bounds.empty ? Box3() : Box3::of(bounds.min, bounds.max));
    return class_handle(value);
}

// The result is the Extent number itself: 0 for null, 1 for finite, 2 for infinite.
template <int N>
int32_t extent_of(void* h)
{
    return managed_entry(box_info<N>().wrapper_type, "get_Extent", "", int32_t(0),
                         [&]() { return static_cast<int32_t>(box_of<N>(value_state(box_info<N>(), h)).extent); });
}

// The corners a box reports: zero for a null box, infinities for an infinite one.
enum class Corner { Minimum, Maximum, Size, Center };

template <int N>
void* corner(const char* member, void* h, Corner which)
{
    return managed_entry(box_info<N>().wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        const Box<N> box = box_of<N>(value_state(box_info<N>(), h));
        // Three places serve both dimensions; a 2D box fills the first two. For a 3D box from (1,
        // 2, 3) to (3, 6, 3), Size gives (2, 4, 0) and Center gives (2, 4, 3).
        double c[3] = {0, 0, 0};
        if (which == Corner::Size)
            box.size(c);
        else if (which == Corner::Center)
            box.center(c);
        else
            for (int i = 0; i < N; ++i)
                c[i] = which == Corner::Minimum ? box.min[i] : box.max[i];
        return make_value(point_shape<N>(), c);
    });
}

void* Minimum(void* h)
{
    return corner<3>("get_Minimum", h, Corner::Minimum);
}
void* Maximum(void* h)
{
    return corner<3>("get_Maximum", h, Corner::Maximum);
}
void* Size(void* h)
{
    return corner<3>("get_Size", h, Corner::Size);
}
// An infinite box reports the origin. Averaging its corners would add minus and plus infinity and
// give NaN, so Box::center treats that case apart.
void* Center(void* h)
{
    return corner<3>("get_Center", h, Corner::Center);
}

// --- rectangles: fields by the names of their properties ---

void store_rect(ClassState& state, const IntRect& r)
{
    // These keys must match the ones rect_of asks for: a key that differs would not fail but read
    // back as 0.
    state.slot("x") = Stored::of(r.x);
    state.slot("y") = Stored::of(r.y);
    state.slot("width") = Stored::of(r.width);
    state.slot("height") = Stored::of(r.height);
}

// An absent field counts as 0. Rectangles and the offsets of relative rectangles both rely on
// this.
int32_t field(const ClassState& state, const char* key)
{
    const Stored* value = state.find(key);
    return value ? static_cast<int32_t>(value->as_int()) : 0;
}

IntRect rect_of(const ClassState& state)
{
    IntRect r;
    r.x = field(state, "x");
    r.y = field(state, "y");
    r.width = field(state, "width");
    r.height = field(state, "height");
    return r;
}

void* new_rect(const char* member, const IntRect& r)
{
    return managed_entry(kRect.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassPtr value = new_value(kRect);
        store_rect(*value, r);
        return class_handle(value);
    });
}

// Narrows an edge that was summed in 64 bits. With x = 2147483647 and width = 1 the right edge is
// 2147483648, one past the limit, so this throws where a 32-bit sum would have overflowed.
int32_t checked(int64_t value)
{
    if (!fits_int32(value))
        throw_managed("System.OverflowException", "Arithmetic operation resulted in an overflow.");
    return static_cast<int32_t>(value);
}

// The edge is chosen at compile time as a pointer to an IntRect method. Left and top are stored
// 32-bit values and always fit, so only right and bottom can reach the overflow exception.
template <int64_t (IntRect::*Edge)() const>
int32_t edge(void* h, const char* member)
{
    return managed_entry(kRect.wrapper_type, member, "", int32_t(0),
                         [&]() { return checked((rect_of(value_state(kRect, h)).*Edge)()); });
}

// Index i means x, y, width, height in that order in both tables. The arrays given to new_relative
// and the pointer arrays in call_000_ToAbsolute follow the same order, so reordering one means
// reordering them all.
const char* const kScales[] = {"scale_x", "scale_y", "scale_width", "scale_height"};
const char* const kOffsets[] = {"offset_x", "offset_y", "offset_width", "offset_height"};

void* new_relative(const char* member, const float* scales, const int32_t* offsets)
{
    return managed_entry(kRelative.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassPtr value = new_value(kRelative);
        for (int i = 0; i < 4; ++i) {
            value->slot(kScales[i]) = Stored::of(scales[i]);
            value->slot(kOffsets[i]) = Stored::of(offsets[i]);
        }
        return class_handle(value);
    });
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::BoundingBox_120197B8::ctor_BoundingBox__Vector3__Vector3(const VariantValue* lo,
                                                                          const VariantValue* hi)
{
    return box_from_points<3>("ctor_000_BoundingBox", kVector3Shape, lo, hi);
}

void* behaviour::BoundingBox_120197B8::ctor_BoundingBox__FVector3__FVector3(const VariantValue* lo,
                                                                            const VariantValue* hi)
{
    return box_from_points<3>("ctor_001_BoundingBox", kFVector3Shape, lo, hi);
}

// The first three numbers become the minimum and the last three the maximum, again without
// sorting.
void* behaviour::BoundingBox_120197B8::ctor_002_BoundingBox(double x0, double y0, double z0, double x1, double y1,
                                                            double z1)
{
    const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
    return new_box<3>("ctor_002_BoundingBox", Box3::of(a, b));
}

// Starts as a null box, so the first point merged becomes both corners and later points widen it.
void* behaviour::BoundingBox_120197B8::ctor_003_BoundingBox()
{
    return new_box<3>("ctor_003_BoundingBox", Box3());
}

void behaviour::BoundingBox_120197B8::call_Merge__Vector4(void* h, const VariantValue* pt)
{
    merge_point<3>("call_000_Merge", h, kVector4Shape, pt);
}

void behaviour::BoundingBox_120197B8::call_Merge__Vector3(void* h, const VariantValue* pt)
{
    merge_point<3>("call_001_Merge", h, kVector3Shape, pt);
}

void behaviour::BoundingBox_120197B8::call_Merge__FVector3(void* h, const VariantValue* pt)
{
    merge_point<3>("call_002_Merge", h, kFVector3Shape, pt);
}

void behaviour::BoundingBox_120197B8::call_003_Merge(void* h, double x, double y, double z)
{
    // The coordinates arrive as plain numbers, so there is no argument to unpack and merge_point
    // is bypassed. The handle check and the write back are still those of change_box.
    change_box<3>("call_003_Merge", h, [&](Box3& box) {
        const double c[3] = {x, y, z};
        box.merge(c);
    });
}

void behaviour::BoundingBox_120197B8::call_Merge__BoundingBox(void* h, const VariantValue* bb)
{
    merge_box<3>("call_004_Merge", h, bb);
}

bool behaviour::BoundingBox_120197B8::call_Contains__Vector3(void* h, const VariantValue* p)
{
    return box_test("call_000_Contains", h, [&](const Box3& box) {
        double c[3];
        // The point is read before the box's extent matters, so a bad argument is reported even
        // for a null or infinite box. Faces count as inside: (1, 1, 1) lies in the box from (0, 0,
        // 0) to (1, 1, 1).
        read_value_arg(kVector3Shape, p, "p", c);
        return box.contains(c);
    });
}

bool behaviour::BoundingBox_120197B8::call_Contains__BoundingBox(void* h, const VariantValue* other)
{
    // Both corners of the other box must lie inside, faces included, so a finite box with ordered
    // corners contains itself. An infinite box contains another infinite one, but a finite box
    // never does.
    return box_test("call_001_Contains", h,
                    [&](const Box3& box) { return box.contains(box_of<3>(value_arg(kBox, other, "bbox"))); });
}

// The search for the largest side starts from 0, so the result is never negative. Sides of 2, 5
// and 3 give 5, a null box gives 0 and an infinite box gives infinity.
double behaviour::BoundingBox_120197B8::call_000_Scale(void* h)
{
    return managed_entry(kBox.wrapper_type, "call_000_Scale", "", 0.0,
                         [&]() { return box_of<3>(value_state(kBox, h)).scale(); });
}

// The box of a geometry's control points (null ones passed over).
void* behaviour::BoundingBox_120197B8::call_000_FromGeometry(void* geometry)
{
    return managed_entry(kBox.wrapper_type, "call_000_FromGeometry", "", static_cast<void*>(nullptr), [&]() {
        // Null is refused before class_ptr is given the handle.
        if (geometry == nullptr)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'geometry')");
        geo::Bounds bounds;
        geo::merge_points(bounds, class_ptr(geometry), identity());
        return bounds_box(bounds);
    });
}

bool behaviour::BoundingBox_120197B8::call_000_OverlapsWith(void* h, const VariantValue* other)
{
    // Touching counts as overlap, because only a strict gap on some axis separates two finite
    // boxes: 0 to 1 and 1 to 2 overlap on an axis, 0 to 1 and 1.5 to 2 do not. A null box overlaps
    // nothing, not even an infinite one.
    return box_test("call_000_OverlapsWith", h,
                    [&](const Box3& box) { return box.overlaps(box_of<3>(value_arg(kBox, other, "box"))); });
}

int32_t behaviour::BoundingBox_120197B8::get_Extent(void* a0) { return extent_of<3>(a0); }
void* behaviour::BoundingBox_120197B8::get_Minimum(void* a0) { return Minimum(a0); }
void* behaviour::BoundingBox_120197B8::get_Maximum(void* a0) { return Maximum(a0); }
void* behaviour::BoundingBox_120197B8::get_Size(void* a0) { return Size(a0); }
void* behaviour::BoundingBox_120197B8::get_Center(void* a0) { return Center(a0); }

// Each call builds a new value, so merging into the one returned does not alter what the next call
// gives.
void* behaviour::BoundingBox_120197B8::getsa_Null()
{
    return new_box<3>("getsa_Null", Box3());
}

void* behaviour::BoundingBox_120197B8::getsa_Infinite()
{
    return new_box<3>("getsa_Infinite", Box3::infinite());
}

void* behaviour::Node_5537FA29::call_000_GetBoundingBox(void* handle)
{
    return managed_entry(standin_class_5537FA29_Node.wrapper_type, "call_000_GetBoundingBox", "",
                         static_cast<void*>(nullptr), [&]() {
        geo::Bounds bounds;
        // The node's points are gathered into one Bounds first and boxed once at the end; if none
        // were merged, the result is a null box.
        geo::merge_node(bounds, class_ptr(handle));
        return bounds_box(bounds);
    });
}

// The box of an entity's own points (the null box for an entity that keeps none), and of a node:
// the points of its entities and of its descendants' entities, each through its node's matrix in
// the scene (geometric transform included).
void* behaviour::Entity_5EED8E41::call_000_GetBoundingBox(void* handle)
{
    return managed_entry(standin_class_5EED8E41_Entity.wrapper_type, "call_000_GetBoundingBox", "",
                         static_cast<void*>(nullptr), [&]() {
        geo::Bounds bounds;
        // The identity matrix is passed so that the points stay in the entity's own coordinates,
        // unlike the box of a node.
        geo::merge_points(bounds, class_ptr(handle), identity());
        return bounds_box(bounds);
    });
}

// Uses the same path as the 3D constructor with two coordinates, so the corners are likewise kept
// in the order given.
void* behaviour::BoundingBox2D_047776B5::ctor_000_BoundingBox2D(const VariantValue* lo, const VariantValue* hi)
{
    return box_from_points<2>("ctor_000_BoundingBox2D", kVector2Shape, lo, hi);
}

void* behaviour::BoundingBox2D_047776B5::ctor_001_BoundingBox2D()
{
    return new_box<2>("ctor_001_BoundingBox2D", Box2());
}

void behaviour::BoundingBox2D_047776B5::call_Merge__Vector2(void* h, const VariantValue* pt)
{
    merge_point<2>("call_000_Merge", h, kVector2Shape, pt);
}

// The argument must itself be a 2D box; a 3D one fails the type check in value_state.
void behaviour::BoundingBox2D_047776B5::call_Merge__BoundingBox2D(void* h, const VariantValue* bb)
{
    merge_box<2>("call_001_Merge", h, bb);
}

int32_t behaviour::BoundingBox2D_047776B5::get_Extent(void* a0) { return extent_of<2>(a0); }

void* behaviour::BoundingBox2D_047776B5::get_Minimum(void* h)
{
    return corner<2>("get_Minimum", h, Corner::Minimum);
}

void* behaviour::BoundingBox2D_047776B5::get_Maximum(void* h)
{
    return corner<2>("get_Maximum", h, Corner::Maximum);
}

void* behaviour::BoundingBox2D_047776B5::getsa_Null()
{
    return new_box<2>("getsa_Null", Box2());
}

void* behaviour::BoundingBox2D_047776B5::getsa_Infinite()
{
    return new_box<2>("getsa_Infinite", Box2::infinite());
}

// The four numbers are stored unchecked. A sum such as x + width that leaves 32 bits is noticed
// only when get_Right or get_Bottom is called, and a negative or zero size gives a rectangle that
// contains no point.
void* behaviour::Rect_DDC863BF::ctor_000_Rect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    IntRect r;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    return new_rect("ctor_000_Rect", r);
}

void* behaviour::Rect_DDC863BF::ctor_001_Rect()
{
    return new_rect("ctor_001_Rect", IntRect());
}

// A rectangle at (10, 20) of size 5 by 5 holds x from 10 to 14 and y from 20 to 24, but not x =
// 15. The edges are compared in 64 bits without going through checked, so this still answers for a
// rectangle whose get_Right would throw.
bool behaviour::Rect_DDC863BF::call_000_Contains(void* h, int32_t x, int32_t y)
{
    return managed_entry(kRect.wrapper_type, "call_000_Contains", "", false,
                         [&]() { return rect_of(value_state(kRect, h)).contains(x, y); });
}

int32_t behaviour::Rect_DDC863BF::get_Left(void* h)
{
    return edge<&IntRect::left>(h, "get_Left");
}

int32_t behaviour::Rect_DDC863BF::get_Right(void* h)
{
    return edge<&IntRect::right>(h, "get_Right");
}

int32_t behaviour::Rect_DDC863BF::get_Top(void* h)
{
    return edge<&IntRect::top>(h, "get_Top");
}

int32_t behaviour::Rect_DDC863BF::get_Bottom(void* h)
{
    return edge<&IntRect::bottom>(h, "get_Bottom");
}

// With scales of zero the outer size has no influence: call_000_ToAbsolute only adds the outer
// left and top to the position and returns this width and height as they are.
void* behaviour::RelativeRectangle_98523053::ctor_000_RelativeRectangle(int32_t left, int32_t top, int32_t width,
                                                                        int32_t height)
{
    const float scales[4] = {0, 0, 0, 0};
    const int32_t offsets[4] = {left, top, width, height};
    return new_relative("ctor_000_RelativeRectangle", scales, offsets);
}

void* behaviour::RelativeRectangle_98523053::ctor_001_RelativeRectangle()
{
    const float scales[4] = {0, 0, 0, 0};
    const int32_t offsets[4] = {0, 0, 0, 0};
    return new_relative("ctor_001_RelativeRectangle", scales, offsets);
}

// Scales are fractions of the outer size, so 0.5 means half, not percentages.
void* behaviour::RelativeRectangle_98523053::call_000_FromScale(float x, float y, float width, float height)
{
    const float scales[4] = {x, y, width, height};
    const int32_t offsets[4] = {0, 0, 0, 0};
    return new_relative("call_000_FromScale", scales, offsets);
}

// Scaled parts are cut toward zero before the offsets are added. For an outer left of 10 and width
// of 101, scale_x 0.5 with offset_x 3 gives x = 10 + 50 + 3 = 63, and scale_width 0.5 with no
// offset gives a width of 50.
void* behaviour::RelativeRectangle_98523053::call_000_ToAbsolute(void* h, int32_t left, int32_t top, int32_t width,
                                                                 int32_t height)
{
    return managed_entry(kRelative.wrapper_type, "call_000_ToAbsolute", "", static_cast<void*>(nullptr), [&]() {
        const ClassState& state = value_state(kRelative, h);
        RelRect rel;
        // Pointers to the fields, in the order of kScales and kOffsets, let one loop fill the
        // struct. A field absent from the state becomes 0.
        float* scales[4] = {&rel.scale_x, &rel.scale_y, &rel.scale_width, &rel.scale_height};
        int32_t* offsets[4] = {&rel.offset_x, &rel.offset_y, &rel.offset_width, &rel.offset_height};
        for (int i = 0; i < 4; ++i) {
            const Stored* scale = state.find(kScales[i]);
            *scales[i] = scale ? static_cast<float>(scale->as_double()) : 0.0f;
            *offsets[i] = field(state, kOffsets[i]);
        }
        IntRect out;
        // The conversion fills out only when all four parts fit, and a NaN part fails the range
        // test too. No rectangle value is made on failure.
        if (!rel.to_absolute(left, top, width, height, out))
            throw_managed("System.OverflowException", "Arithmetic operation resulted in an overflow.");
        // The result is built directly rather than through new_rect, which would open a second
        // entry under the Rect type while this one is still running.
        ClassPtr value = new_value(kRect);
        store_rect(*value, out);
        return class_handle(value);
    });
}

}  // namespace standin
