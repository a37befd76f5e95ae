// 4x4 transforms as the library builds them: row-major storage, row vectors (a point p becomes
// p M, so the translation is the last row), angles in radians; the same conventions as the
// library's Matrix4.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace standin {

constexpr double kPi = 3.14159265358979323846;

struct Matrix4x4 {
    double m[16];

    static Matrix4x4 of(const double* values)
    {
        Matrix4x4 out;
        for (int i = 0; i < 16; ++i)
            out.m[i] = values[i];
        return out;
    }
    std::vector<double> to_vector() const { return std::vector<double>(m, m + 16); }
    double& at(int row, int col) { return m[row * 4 + col]; }
    double at(int row, int col) const { return m[row * 4 + col]; }
};

inline Matrix4x4 identity()
{
    Matrix4x4 out {};
    for (int i = 0; i < 4; ++i)
        out.at(i, i) = 1.0;
    return out;
}

inline Matrix4x4 multiply(const Matrix4x4& a, const Matrix4x4& b)
{
    Matrix4x4 out {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a.at(r, k) * b.at(k, c);
            out.at(r, c) = sum;
        }
    return out;
}

inline Matrix4x4 scaling(double x, double y, double z)
{
    Matrix4x4 out = identity();
    out.at(0, 0) = x;
    out.at(1, 1) = y;
    out.at(2, 2) = z;
    return out;
}

inline Matrix4x4 translation(double x, double y, double z)
{
    Matrix4x4 out = identity();
    out.at(3, 0) = x;
    out.at(3, 1) = y;
    out.at(3, 2) = z;
    return out;
}

// A rotation by `angle` about the axis (x, y, z), which need not be of unit length; a zero axis
// gives the identity.
inline Matrix4x4 axis_rotation(double angle, double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    Matrix4x4 out = identity();
    if (length == 0.0)
        return out;
    x /= length;
    y /= length;
    z /= length;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    out.at(0, 0) = t * x * x + c;
    out.at(0, 1) = t * x * y + s * z;
    out.at(0, 2) = t * x * z - s * y;
    out.at(1, 0) = t * x * y - s * z;
    out.at(1, 1) = t * y * y + c;
    out.at(1, 2) = t * y * z + s * x;
    out.at(2, 0) = t * x * z + s * y;
    out.at(2, 1) = t * y * z - s * x;
    out.at(2, 2) = t * z * z + c;
    return out;
}

// Rotations about X, then Y, then Z (each one applied after the one before): Rx Ry Rz.
inline Matrix4x4 euler_xyz(double x, double y, double z)
{
    return multiply(multiply(axis_rotation(x, 1, 0, 0), axis_rotation(y, 0, 1, 0)), axis_rotation(z, 0, 0, 1));
}

// The rotation about the three axes in a rotation order (XYZ 0, XZY 1, YZX 2, YXZ 3, ZXY 4,
// ZYX 5): the first named axis turns first.
inline Matrix4x4 euler_ordered(double x, double y, double z, int32_t order)
{
    static const char* const kOrders[] = {"xyz", "xzy", "yzx", "yxz", "zxy", "zyx"};
    const char* axes = kOrders[order >= 0 && order < 6 ? order : 0];
    Matrix4x4 out = identity();
    for (int i = 0; i < 3; ++i) {
        const char a = axes[i];
        const Matrix4x4 turn = a == 'x' ? axis_rotation(x, 1, 0, 0)
            : a == 'y'                  ? axis_rotation(y, 0, 1, 0)
                                        : axis_rotation(z, 0, 0, 1);
        out = multiply(out, turn);
    }
    return out;
}

// The matrix that sends the X, Y and Z axes to the directions named (X_AXIS 0, Y_AXIS 1, Z_AXIS 2,
// NEGATIVE_X_AXIS 3, ...): row i is the new direction of axis i; false unless the three name three
// different axes.
inline bool rearrangement(int32_t new_x, int32_t new_y, int32_t new_z, Matrix4x4& out)
{
    const int32_t dirs[3] = {new_x, new_y, new_z};
    bool used[3] = {false, false, false};
    out = identity();
    for (int row = 0; row < 3; ++row) {
        if (dirs[row] < 0 || dirs[row] > 5)
            return false;
        const int axis = dirs[row] % 3;
        if (used[axis])
            return false;
        used[axis] = true;
        for (int col = 0; col < 3; ++col)
            out.at(row, col) = col == axis ? (dirs[row] >= 3 ? -1.0 : 1.0) : 0.0;
    }
    return true;
}

}  // namespace standin

namespace standin {

// The rotation of a quaternion (w, x, y, z), normalised first; a zero quaternion gives the identity.
inline Matrix4x4 quaternion_rotation(double w, double x, double y, double z)
{
    const double length = std::sqrt(w * w + x * x + y * y + z * z);
    Matrix4x4 m = identity();
    if (length == 0.0)
        return m;
    w /= length;
    x /= length;
    y /= length;
    z /= length;
    m.at(0, 0) = 1 - 2 * (y * y + z * z);
    m.at(0, 1) = 2 * (x * y + w * z);
    m.at(0, 2) = 2 * (x * z - w * y);
    m.at(1, 0) = 2 * (x * y - w * z);
    m.at(1, 1) = 1 - 2 * (x * x + z * z);
    m.at(1, 2) = 2 * (y * z + w * x);
    m.at(2, 0) = 2 * (x * z + w * y);
    m.at(2, 1) = 2 * (y * z - w * x);
    m.at(2, 2) = 1 - 2 * (x * x + y * y);
    return m;
}

}  // namespace standin
