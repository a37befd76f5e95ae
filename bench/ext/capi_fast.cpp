// The hand-written C-API baseline in the interpreter's own fast forms: METH_O for a method of one
// argument, METH_FASTCALL | METH_KEYWORDS for the others, and a vectorcall construction; the
// arguments are read from the vector without a tuple or a parser. A member with several
// signatures picks one by the count and the types of its arguments. Built for bench/ only; the
// figures beside bench_capi show what the fixed calling form of the generated methods costs.
#include "capi_shapes.h"

#include <cstring>

#if PY_VERSION_HEX >= 0x03080000

namespace {

using shapes::as;
using shapes::float_value;

// A keyword a member takes, and the argument position it names.
struct Keyword {
    const char* name;
    Py_ssize_t position;
};

// Lays the positional arguments, then the keyword ones at their positions, into `out`; returns
// the count, or -1 with TypeError for too many, an unknown or repeated keyword or a gap.
Py_ssize_t gather(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, const Keyword* keywords, PyObject** out,
                  Py_ssize_t room, const char* function)
{
    const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    if (nargs + nkw > room) {
        PyErr_Format(PyExc_TypeError, "%s() takes at most %zd arguments (%zd given)", function, room, nargs + nkw);
        return -1;
    }
    for (Py_ssize_t i = 0; i < room; ++i)
        out[i] = i < nargs ? args[i] : nullptr;
    for (Py_ssize_t k = 0; k < nkw; ++k) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, k);
        Py_ssize_t position = -1;
        for (const Keyword* w = keywords; w->name; ++w)
            if (PyUnicode_CompareWithASCIIString(key, w->name) == 0) {
                position = w->position;
                break;
            }
        if (position < 0 || out[position]) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", function, key);
            return -1;
        }
        out[position] = args[nargs + k];
    }
    for (Py_ssize_t i = 0; i < nargs + nkw; ++i)
        if (out[i] == nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() misses argument %zd", function, i + 1);
            return -1;
        }
    return nargs + nkw;
}

// A file name as the native library takes it: UTF-8 without an embedded null.
const char* file_name_of(PyObject* value)
{
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(value, &size);
    if (text && std::strlen(text) != static_cast<size_t>(size)) {
        PyErr_SetString(PyExc_ValueError, "embedded null character");
        return nullptr;
    }
    return text;
}

PyObject* scene_get_animation_clip(PyObject* self, PyObject* name)
{
    const char* text = nullptr;
    Py_ssize_t size = 0;
    if (name != Py_None) {
        if (!PyUnicode_Check(name)) {
            PyErr_Format(PyExc_TypeError, "get_animation_clip() argument must be str or None, not %.50s",
                         Py_TYPE(name)->tp_name);
            return nullptr;
        }
        text = PyUnicode_AsUTF8AndSize(name, &size);
        if (text == nullptr)
            return nullptr;
    }
    // The library finds no clip: None, as for any name not found.
    shapes::scene_animation_clip(as<shapes::Scene>(self)->native, text, size);
    Py_RETURN_NONE;
}

// save(stream, format), save(stream, options), save(file_name), save(file_name, format),
// save(file_name, options).
PyObject* scene_save(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    static const Keyword keywords[] = {{"stream", 0}, {"file_name", 0}, {"format", 1}, {"options", 1}, {nullptr, 0}};
    PyObject* a[2];
    const Py_ssize_t n = gather(args, nargs, kwnames, keywords, a, 2, "save");
    if (n < 0)
        return nullptr;
    const bool stream = n > 0 && PyObject_TypeCheck(a[0], &shapes::StreamType);
    const bool text = n > 0 && PyUnicode_Check(a[0]);
    int signature = -1;
    if (n == 1 && text) {
        signature = 2;
    } else if (n == 2 && (stream || text)) {
        if (PyObject_TypeCheck(a[1], &shapes::FileFormatType))
            signature = stream ? 0 : 3;
        else if (PyObject_TypeCheck(a[1], &shapes::SaveOptionsType))
            signature = stream ? 1 : 4;
    }
    if (signature < 0)
        return shapes::no_signature("save");
    const char* file_name = text ? file_name_of(a[0]) : nullptr;
    if (text && file_name == nullptr)
        return nullptr;
    shapes::scene_save(as<shapes::Scene>(self)->native, signature, file_name, stream ? a[0] : nullptr,
                       n == 2 ? a[1] : nullptr);
    Py_RETURN_NONE;
}

PyObject* matrix_concatenate(PyObject* self, PyObject* other)
{
    if (!PyObject_TypeCheck(other, &shapes::Matrix4Type)) {
        PyErr_Format(PyExc_TypeError, "concatenate() argument must be Matrix4, not %.50s", Py_TYPE(other)->tp_name);
        return nullptr;
    }
    return shapes::concatenated(self, other);
}

// merge(pt: Vector4), merge(pt: Vector3), merge(pt: FVector3), merge(x, y, z), merge(bb).
PyObject* box_merge(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    static const Keyword keywords[] = {{"x", 0}, {"y", 1}, {"z", 2}, {"pt", 0}, {"bb", 0}, {nullptr, 0}};
    PyObject* a[3];
    const Py_ssize_t n = gather(args, nargs, kwnames, keywords, a, 3, "merge");
    if (n < 0)
        return nullptr;
    double* box = as<shapes::BoundingBox>(self)->b;
    double c[6] = {};
    if (n == 3) {
        if (!float_value(a[0], &c[0]) || !float_value(a[1], &c[1]) || !float_value(a[2], &c[2]))
            return nullptr;
        shapes::box_merge_point(box, c);
        Py_RETURN_NONE;
    }
    if (n == 1 && PyObject_TypeCheck(a[0], &shapes::BoundingBoxType)) {
        shapes::components_of(a[0], c);
        shapes::box_merge_box(box, c);
        Py_RETURN_NONE;
    }
    if (n == 1 && shapes::is_point(a[0])) {
        shapes::components_of(a[0], c);
        shapes::box_merge_point(box, c);
        Py_RETURN_NONE;
    }
    return shapes::no_signature("merge");
}

// Vector3(x, y, z), Vector3(vec: FVector3), Vector3(v), Vector3(vec4: Vector4), Vector3().
PyObject* vector_vectorcall(PyObject* type, PyObject* const* args, size_t nargsf, PyObject* kwnames)
{
    static const Keyword keywords[] = {{"x", 0}, {"y", 1}, {"z", 2}, {"vec", 0}, {"v", 0}, {"vec4", 0}, {nullptr, 0}};
    PyObject* a[3];
    const Py_ssize_t n = gather(args, PyVectorcall_NARGS(nargsf), kwnames, keywords, a, 3, "Vector3");
    if (n < 0)
        return nullptr;
    double c[6] = {};
    if (n == 3) {
        if (!float_value(a[0], &c[0]) || !float_value(a[1], &c[1]) || !float_value(a[2], &c[2]))
            return nullptr;
    } else if (n == 1) {
        if (PyObject_TypeCheck(a[0], &shapes::FVector3Type) || PyObject_TypeCheck(a[0], &shapes::Vector4Type)) {
            shapes::components_of(a[0], c);
        } else {
            if (!float_value(a[0], &c[0]))
                return nullptr;
            c[1] = c[2] = c[0];
        }
    } else if (n != 0) {
        return shapes::no_signature("Vector3");
    }
    PyTypeObject* t = reinterpret_cast<PyTypeObject*>(type);
    PyObject* self = t->tp_alloc(t, 0);
    if (self)
        shapes::set_vector(self, c);
    return self;
}

PyMethodDef scene_methods[] = {
    {"get_animation_clip", scene_get_animation_clip, METH_O, nullptr},
    {"save", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(scene_save)), METH_FASTCALL | METH_KEYWORDS,
     nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef matrix_methods[] = {
    {"concatenate", matrix_concatenate, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef box_methods[] = {
    {"merge", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(box_merge)), METH_FASTCALL | METH_KEYWORDS,
     nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "bench_capi_fast", nullptr, -1, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit_bench_capi_fast()
{
    return shapes::make_module(module_def, {scene_methods, matrix_methods, box_methods, nullptr, vector_vectorcall});
}

#else

PyMODINIT_FUNC PyInit_bench_capi_fast()
{
    PyErr_SetString(PyExc_ImportError, "bench_capi_fast needs the vectorcall forms of Python 3.8 or later");
    return nullptr;
}

#endif
