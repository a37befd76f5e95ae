// What the two hand-written C-API baselines of bench/ share (bench_capi: the calling form of the
// generated methods, METH_VARARGS | METH_KEYWORDS through PyArg_ParseTupleAndKeywords;
// bench_capi_fast: the interpreter's own fast forms): the native library they bind, the object
// layouts, the getset properties (a property is a getset in either form), the strict float and
// the type set-up. The native functions do nothing and are kept out of line, so a figure is what
// the binding costs. Each module includes this once, and keeps its own copy of every name here
// (internal linkage), so that the two loaded modules never share a type object.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <new>
#include <string>

#define BENCH_NATIVE inline __attribute__((noipa))

namespace shapes {
namespace {

// ---- The native library ----

struct NativeNode {
    // The text the stand-in's floor answers a string read with: both decode the same length.
    std::u16string name = u"floor";
    bool visible = true;
};

struct NativeScene {
};

struct NativeClip;

BENCH_NATIVE const std::u16string& node_name(const NativeNode& node)
{
    return node.name;
}

BENCH_NATIVE bool node_visible(const NativeNode& node)
{
    return node.visible;
}

BENCH_NATIVE NativeClip* scene_animation_clip(NativeScene&, const char*, Py_ssize_t)
{
    return nullptr;
}

// The five save signatures, told apart by `signature` (0 to 4, the published order).
BENCH_NATIVE void scene_save(NativeScene&, int signature, const char* file_name, PyObject* stream, PyObject* second)
{
}

BENCH_NATIVE void box_merge_point(double* box, const double* point)
{
}

BENCH_NATIVE void box_merge_box(double* box, const double* other)
{
}

BENCH_NATIVE void matrix_multiply(const double* a, const double* b, double* out)
{
}

// ---- Python objects ----

struct Node {
    PyObject_HEAD
    NativeNode native;
};

struct Scene {
    PyObject_HEAD
    NativeScene native;
};

struct Vector3 {
    PyObject_HEAD
    double c[3];
};

struct Vector4 {
    PyObject_HEAD
    double c[4];
};

struct FVector3 {
    PyObject_HEAD
    float c[3];
};

struct Matrix4 {
    PyObject_HEAD
    double m[16];
};

// Minimum then maximum.
struct BoundingBox {
    PyObject_HEAD
    double b[6];
};

inline PyTypeObject NodeType = {PyVarObject_HEAD_INIT(nullptr, 0)};
inline PyTypeObject SceneType = {PyVarObject_HEAD_INIT(nullptr, 0)};
inline PyTypeObject StreamType = {PyVarObject_HEAD_INIT(nullptr, 0)};
inline PyTypeObject FileFormatType = {PyVarObject_HEAD_INIT(nullptr, 0)};
inline PyTypeObject SaveOptionsType = {PyVarObject_HEAD_INIT(nullptr, 0)};
inline PyTypeObject Vector3Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
inline PyTypeObject Vector4Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
inline PyTypeObject FVector3Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
inline PyTypeObject Matrix4Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
inline PyTypeObject BoundingBoxType = {PyVarObject_HEAD_INIT(nullptr, 0)};

template <typename T>
T* as(PyObject* self)
{
    return reinterpret_cast<T*>(self);
}

// The components of the vectors and the box are Python floats only, as the wrappers take them.
inline bool float_value(PyObject* value, double* out)
{
    if (!PyFloat_Check(value)) {
        PyErr_Format(PyExc_TypeError, "numeric argument expected, got '%s'", Py_TYPE(value)->tp_name);
        return false;
    }
    *out = PyFloat_AS_DOUBLE(value);
    return true;
}

// The "O&" converter of a float.
inline int read_float(PyObject* value, void* out)
{
    return float_value(value, static_cast<double*>(out)) ? 1 : 0;
}

// The components a one-argument construction or merge reads from a vector or a box, as doubles.
inline void components_of(PyObject* value, double* out)
{
    if (PyObject_TypeCheck(value, &FVector3Type)) {
        for (int i = 0; i < 3; ++i)
            out[i] = as<FVector3>(value)->c[i];
    } else if (PyObject_TypeCheck(value, &Vector4Type)) {
        for (int i = 0; i < 4; ++i)
            out[i] = as<Vector4>(value)->c[i];
    } else if (PyObject_TypeCheck(value, &Vector3Type)) {
        for (int i = 0; i < 3; ++i)
            out[i] = as<Vector3>(value)->c[i];
    } else if (PyObject_TypeCheck(value, &BoundingBoxType)) {
        for (int i = 0; i < 6; ++i)
            out[i] = as<BoundingBox>(value)->b[i];
    }
}

inline bool is_point(PyObject* value)
{
    return PyObject_TypeCheck(value, &Vector4Type) || PyObject_TypeCheck(value, &Vector3Type)
        || PyObject_TypeCheck(value, &FVector3Type);
}

inline void set_vector(PyObject* self, const double* c)
{
    for (int i = 0; i < 3; ++i)
        as<Vector3>(self)->c[i] = c[i];
}

inline PyObject* no_signature(const char* name)
{
    PyErr_Format(PyExc_TypeError, "no signature of %s takes these arguments", name);
    return nullptr;
}

// ---- Properties ----

inline PyObject* node_get_name(PyObject* self, void*)
{
    const std::u16string& name = node_name(as<Node>(self)->native);
    int byteorder = -1;  // the native text is little-endian UTF-16
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(name.data()),
                                 static_cast<Py_ssize_t>(name.size()) * 2, nullptr, &byteorder);
}

inline PyObject* node_get_visible(PyObject* self, void*)
{
    return PyBool_FromLong(node_visible(as<Node>(self)->native));
}

template <int I>
PyObject* vector_get(PyObject* self, void*)
{
    return PyFloat_FromDouble(as<Vector3>(self)->c[I]);
}

template <int I>
int vector_set(PyObject* self, PyObject* value, void*)
{
    if (value == nullptr) {
        PyErr_SetString(PyExc_AttributeError, "cannot delete a component");
        return -1;
    }
    return float_value(value, &as<Vector3>(self)->c[I]) ? 0 : -1;
}

inline PyGetSetDef node_getset[] = {
    {const_cast<char*>("name"), node_get_name, nullptr, nullptr, nullptr},
    {const_cast<char*>("visible"), node_get_visible, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

inline PyGetSetDef vector_getset[] = {
    {const_cast<char*>("x"), vector_get<0>, vector_set<0>, nullptr, nullptr},
    {const_cast<char*>("y"), vector_get<1>, vector_set<1>, nullptr, nullptr},
    {const_cast<char*>("z"), vector_get<2>, vector_set<2>, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// ---- Construction and set-up ----

inline PyObject* node_new(PyTypeObject* type, PyObject*, PyObject*)
{
    PyObject* self = type->tp_alloc(type, 0);
    if (self)
        new (&as<Node>(self)->native) NativeNode();
    return self;
}

inline void node_dealloc(PyObject* self)
{
    as<Node>(self)->native.~NativeNode();
    Py_TYPE(self)->tp_free(self);
}

// A new matrix, the identity.
inline PyObject* new_matrix()
{
    PyObject* made = Matrix4Type.tp_alloc(&Matrix4Type, 0);
    if (made)
        for (int i = 0; i < 16; i += 5)
            as<Matrix4>(made)->m[i] = 1.0;
    return made;
}

inline PyObject* concatenated(PyObject* self, PyObject* other)
{
    PyObject* made = new_matrix();
    if (made)
        matrix_multiply(as<Matrix4>(self)->m, as<Matrix4>(other)->m, as<Matrix4>(made)->m);
    return made;
}

inline PyObject* matrix_new(PyTypeObject* type, PyObject* args, PyObject* kwargs)
{
    return type == &Matrix4Type ? new_matrix() : PyType_GenericNew(type, args, kwargs);
}

// The members each module writes in its own calling form (a construction through tp_init, or
// through the type's vectorcall).
struct Forms {
    PyMethodDef* scene_methods;
    PyMethodDef* matrix_methods;
    PyMethodDef* box_methods;
    initproc vector_init;
    PyObject* (*vector_vectorcall)(PyObject*, PyObject* const*, size_t, PyObject*);
};

inline bool add_type(PyObject* module, PyTypeObject& type, const char* name, Py_ssize_t size)
{
    type.tp_name = name;
    type.tp_basicsize = size;
    type.tp_flags |= Py_TPFLAGS_DEFAULT;
    if (type.tp_new == nullptr)
        type.tp_new = PyType_GenericNew;
    if (PyType_Ready(&type) < 0)
        return false;
    Py_INCREF(&type);
    const char* dot = name;
    for (const char* p = name; *p; ++p)
        if (*p == '.')
            dot = p + 1;
    if (PyModule_AddObject(module, dot, reinterpret_cast<PyObject*>(&type)) < 0) {
        Py_DECREF(&type);
        return false;
    }
    return true;
}

// The module with its types; names are "<module>.<Type>".
inline PyObject* make_module(PyModuleDef& def, const Forms& forms)
{
    PyObject* module = PyModule_Create(&def);
    if (module == nullptr)
        return nullptr;
    const std::string prefix = std::string(def.m_name) + ".";
    static std::string names[10];
    auto name = [&](int i, const char* type) { return (names[i] = prefix + type).c_str(); };
    NodeType.tp_getset = node_getset;
    NodeType.tp_new = node_new;
    NodeType.tp_dealloc = node_dealloc;
    SceneType.tp_methods = forms.scene_methods;
    Vector3Type.tp_getset = vector_getset;
    Vector3Type.tp_init = forms.vector_init;
#if PY_VERSION_HEX >= 0x03080000
    Vector3Type.tp_vectorcall = forms.vector_vectorcall;
#endif
    Matrix4Type.tp_methods = forms.matrix_methods;
    Matrix4Type.tp_new = matrix_new;
    BoundingBoxType.tp_methods = forms.box_methods;
    bool ok = add_type(module, NodeType, name(0, "Node"), sizeof(Node))
        && add_type(module, SceneType, name(1, "Scene"), sizeof(Scene))
        && add_type(module, StreamType, name(2, "Stream"), sizeof(PyObject))
        && add_type(module, FileFormatType, name(3, "FileFormat"), sizeof(PyObject))
        && add_type(module, SaveOptionsType, name(4, "SaveOptions"), sizeof(PyObject))
        && add_type(module, Vector3Type, name(5, "Vector3"), sizeof(Vector3))
        && add_type(module, Vector4Type, name(6, "Vector4"), sizeof(Vector4))
        && add_type(module, FVector3Type, name(7, "FVector3"), sizeof(FVector3))
        && add_type(module, Matrix4Type, name(8, "Matrix4"), sizeof(Matrix4))
        && add_type(module, BoundingBoxType, name(9, "BoundingBox"), sizeof(BoundingBox));
    if (!ok) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}

}  // namespace
}  // namespace shapes
