// The value shapes of the C-API baselines (capi_shapes.h), bound with pybind11: a three-double vector and a 4x4
// double matrix whose concatenate returns a new matrix. Built for bench/ only.
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace {

struct Vector3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

struct Matrix4 {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Matrix4 concatenate(const Matrix4& b) const
    {
        Matrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double sum = 0.0;
                for (int k = 0; k < 4; ++k)
                    sum += m[i * 4 + k] * b.m[k * 4 + j];
                r.m[i * 4 + j] = sum;
            }
        return r;
    }
};

}  // namespace

PYBIND11_MODULE(bench_pybind_values, m)
{
    py::class_<Vector3>(m, "Vector3")
        .def(py::init<>())
        .def(py::init([](double x, double y, double z) { return Vector3{x, y, z}; }), py::arg("x").noconvert(),
             py::arg("y").noconvert(), py::arg("z").noconvert())
        .def_readwrite("x", &Vector3::x)
        .def_readwrite("y", &Vector3::y)
        .def_readwrite("z", &Vector3::z);
    py::class_<Matrix4>(m, "Matrix4").def(py::init<>()).def("concatenate", &Matrix4::concatenate, py::arg("m2"));
}
