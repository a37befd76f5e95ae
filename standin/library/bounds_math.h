// Boxes and rectangles as the library computes them. A box is null (holds nothing), finite
// (corners given) or infinite (holds everything): merging a point into a null box makes the box of
// that point, merging anything into an infinite box leaves it infinite, and a null box merged in
// changes nothing. Rectangles are integer; their edges and conversions are computed in 64 bits and
// refused when the result leaves 32 bits, instead of wrapping.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace standin {

enum class Extent : int32_t { Null = 0, Finite = 1, Infinite = 2 };

template <int N>
struct Box {
    Extent extent = Extent::Null;
    double min[N] = {};
    double max[N] = {};

    static Box infinite()
    {
        Box b;
        b.extent = Extent::Infinite;
        for (int i = 0; i < N; ++i) {
            b.min[i] = -std::numeric_limits<double>::infinity();
            b.max[i] = std::numeric_limits<double>::infinity();
        }
        return b;
    }

    static Box of(const double* lo, const double* hi)
    {
        Box b;
        b.extent = Extent::Finite;
        for (int i = 0; i < N; ++i) {
            b.min[i] = lo[i];
            b.max[i] = hi[i];
        }
        return b;
    }

    void merge(const double* p)
    {
        if (extent == Extent::Infinite)
            return;
        if (extent == Extent::Null) {
            *this = of(p, p);
            return;
        }
        for (int i = 0; i < N; ++i) {
            min[i] = std::fmin(min[i], p[i]);
            max[i] = std::fmax(max[i], p[i]);
        }
    }

    void merge(const Box& other)
    {
        if (other.extent == Extent::Null || extent == Extent::Infinite)
            return;
        if (other.extent == Extent::Infinite || extent == Extent::Null) {
            *this = other;
            return;
        }
        merge(other.min);
        merge(other.max);
    }

    bool contains(const double* p) const
    {
        if (extent != Extent::Finite)
            return extent == Extent::Infinite;
        for (int i = 0; i < N; ++i)
            if (!(min[i] <= p[i] && p[i] <= max[i]))
                return false;
        return true;
    }

    // A null box contains nothing and is contained in nothing.
    bool contains(const Box& other) const
    {
        if (extent == Extent::Null || other.extent == Extent::Null)
            return false;
        if (extent == Extent::Infinite)
            return true;
        if (other.extent == Extent::Infinite)
            return false;
        return contains(other.min) && contains(other.max);
    }

    bool overlaps(const Box& other) const
    {
        if (extent == Extent::Null || other.extent == Extent::Null)
            return false;
        if (extent == Extent::Infinite || other.extent == Extent::Infinite)
            return true;
        for (int i = 0; i < N; ++i)
            if (other.max[i] < min[i] || max[i] < other.min[i])
                return false;
        return true;
    }

    // Size and centre: zero for a null box; an infinite box has infinite size about the origin.
    void size(double* out) const
    {
        for (int i = 0; i < N; ++i)
            out[i] = extent == Extent::Null ? 0.0 : max[i] - min[i];
    }

    void center(double* out) const
    {
        for (int i = 0; i < N; ++i)
            out[i] = extent == Extent::Finite ? (min[i] + max[i]) / 2.0 : 0.0;
    }

    // The largest side.
    double scale() const
    {
        double s[N];
        size(s);
        double largest = 0.0;
        for (int i = 0; i < N; ++i)
            largest = std::fmax(largest, s[i]);
        return largest;
    }
};

typedef Box<3> Box3;
typedef Box<2> Box2;

// A 64-bit result that must fit 32 bits; false when it does not.
inline bool fits_int32(int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

struct IntRect {
    int32_t x = 0, y = 0, width = 0, height = 0;

    int64_t left() const { return x; }
    int64_t top() const { return y; }
    int64_t right() const { return static_cast<int64_t>(x) + width; }
    int64_t bottom() const { return static_cast<int64_t>(y) + height; }
    // Half-open: the right and bottom edges lie outside.
    bool contains(int32_t px, int32_t py) const { return left() <= px && px < right() && top() <= py && py < bottom(); }
};

// A rectangle relative to an outer one: each coordinate is the outer size scaled, plus an offset.
struct RelRect {
    float scale_x = 0, scale_y = 0, scale_width = 0, scale_height = 0;
    int32_t offset_x = 0, offset_y = 0, offset_width = 0, offset_height = 0;

    // The absolute rectangle inside (left, top, width, height): false when a coordinate leaves 32
    // bits (or a scale is not finite).
    bool to_absolute(int32_t left, int32_t top, int32_t width, int32_t height, IntRect& out) const
    {
        double parts[4] = {
            static_cast<double>(left) + std::trunc(static_cast<double>(scale_x) * width) + offset_x,
            static_cast<double>(top) + std::trunc(static_cast<double>(scale_y) * height) + offset_y,
            std::trunc(static_cast<double>(scale_width) * width) + offset_width,
            std::trunc(static_cast<double>(scale_height) * height) + offset_height,
        };
        int32_t values[4];
        for (int i = 0; i < 4; ++i) {
            if (!(parts[i] >= INT32_MIN && parts[i] <= INT32_MAX))
                return false;
            values[i] = static_cast<int32_t>(parts[i]);
        }
        out.x = values[0];
        out.y = values[1];
        out.width = values[2];
        out.height = values[3];
        return true;
    }
};

}  // namespace standin
