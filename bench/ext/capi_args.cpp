// The hand-written C-API baseline in the calling form of the generated methods: every method is
// METH_VARARGS | METH_KEYWORDS and parses with PyArg_ParseTupleAndKeywords, a construction is
// tp_init. A member with several signatures picks one by the count and the types of its
// arguments first, then parses once with that signature's format and keywords. Built for bench/
// only; bench_capi_fast is the same library in the interpreter's fast forms.
#include "capi_shapes.h"

namespace {

using shapes::as;
using shapes::read_float;

// Counts positional and keyword arguments together, so save(s, format=f) gives 2 just as save(s,
// f) does. kwargs is null for a call without keywords, and PyDict_Size would raise on null, hence
// the test.
Py_ssize_t given(PyObject* args, PyObject* kwargs)
{
    return PyTuple_GET_SIZE(args) + (kwargs ? PyDict_Size(kwargs) : 0);
}

// Argument `i`, positional or under one of the keywords its signatures give it (borrowed; null
// when absent).
PyObject* argument_at(PyObject* args, PyObject* kwargs, Py_ssize_t i, const char* name, const char* other = nullptr)
{
    // A position filled by a positional argument wins here. The same argument repeated as a
    // keyword is not noticed at this point; the parse that follows the choice rejects it.
    if (i < PyTuple_GET_SIZE(args))
        return PyTuple_GET_ITEM(args, i);
    if (kwargs == nullptr)
        return nullptr;
    PyObject* value = PyDict_GetItemString(kwargs, name);
    // The second name is tried only when the first is absent. A keyword that is neither yields
    // null, with no exception set, so the caller must handle null before any type check.
    return value || other == nullptr ? value : PyDict_GetItemString(kwargs, other);
}

PyObject* scene_get_animation_clip(PyObject* self, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"name", nullptr};
    const char* name = nullptr;
    // The "z#" format writes a Py_ssize_t because PY_SSIZE_T_CLEAN is defined before Python.h is
    // included. For None it leaves name null and size 0.
    Py_ssize_t size = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "z#:get_animation_clip", const_cast<char**>(keywords), &name, &size))
        return nullptr;
    // The library finds no clip: None, as for any name not found.
    shapes::scene_animation_clip(as<shapes::Scene>(self)->native, name, size);
    Py_RETURN_NONE;
}

// save(stream, format), save(stream, options), save(file_name), save(file_name, format),
// save(file_name, options).
PyObject* scene_save(PyObject* self, PyObject* args, PyObject* kwargs)
{
    static const char* kw_stream_format[] = {"stream", "format", nullptr};
    static const char* kw_stream_options[] = {"stream", "options", nullptr};
    static const char* kw_file[] = {"file_name", nullptr};
    static const char* kw_file_format[] = {"file_name", "format", nullptr};
    static const char* kw_file_options[] = {"file_name", "options", nullptr};
    const Py_ssize_t n = given(args, kwargs);
    PyObject* target = argument_at(args, kwargs, 0, "stream", "file_name");
    // Looked up only for a call of two arguments; otherwise it stays null and cannot influence the
    // choice.
    PyObject* second = n == 2 ? argument_at(args, kwargs, 1, "format", "options") : nullptr;
    // The null test must come first, since PyObject_TypeCheck reads the object's type.
    const bool stream = target && PyObject_TypeCheck(target, &shapes::StreamType);
    const bool options = second && PyObject_TypeCheck(second, &shapes::SaveOptionsType);
    // With two arguments the target gives the base, 0 for a stream and 3 for anything else, and
    // options add 1: a file name with options is 3 + 1 = 4. The choice is provisional: a second
    // argument that is not options counts as a format, and a lone argument counts as a file name,
    // so the parser's own type checks raise the error for wrong types.
    const int signature = n == 1 ? 2 : n == 2 ? (stream ? 0 : 3) + (options ? 1 : 0) : -1;
    const char* file_name = nullptr;
    // Both are borrowed from the call's arguments. a stays null in the file name forms, and b
    // stays null for signature 2.
    PyObject* a = nullptr;
    PyObject* b = nullptr;
    int parsed = 0;
    switch (signature) {
    case 0:
        parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O!O!:save", const_cast<char**>(kw_stream_format),
                                             &shapes::StreamType, &a, &shapes::FileFormatType, &b);
        break;
    case 1:
        parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O!O!:save", const_cast<char**>(kw_stream_options),
                                             &shapes::StreamType, &a, &shapes::SaveOptionsType, &b);
        break;
    case 2:
        // The "s" format takes a str without embedded nulls. The text belongs to that str, so it
        // is neither freed here nor valid beyond the argument's life.
        parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "s:save", const_cast<char**>(kw_file), &file_name);
        break;
    case 3:
        parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "sO!:save", const_cast<char**>(kw_file_format), &file_name,
                                             &shapes::FileFormatType, &b);
        break;
    case 4:
        parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "sO!:save", const_cast<char**>(kw_file_options),
                                             &file_name, &shapes::SaveOptionsType, &b);
        break;
    // Reached with -1, that is for no arguments or more than two.
    default:
        return shapes::no_signature("save");
    }
    // The parser has already set the exception.
    if (!parsed)
        return nullptr;
    shapes::scene_save(as<shapes::Scene>(self)->native, signature, file_name, a, b);
    Py_RETURN_NONE;
}

PyObject* matrix_concatenate(PyObject* self, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"m2", nullptr};
    PyObject* other = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O!:concatenate", const_cast<char**>(keywords),
                                     &shapes::Matrix4Type, &other))
        return nullptr;
    // The product goes into a new matrix and both operands keep their values. A failed allocation
    // comes back as null and is passed on.
    return shapes::concatenated(self, other);
}

// merge(pt: Vector4), merge(pt: Vector3), merge(pt: FVector3), merge(x, y, z), merge(bb).
PyObject* box_merge(PyObject* self, PyObject* args, PyObject* kwargs)
{
    static const char* kw_xyz[] = {"x", "y", "z", nullptr};
    static const char* kw_pt[] = {"pt", nullptr};
    static const char* kw_bb[] = {"bb", nullptr};
    double* box = as<shapes::BoundingBox>(self)->b;
    // Six slots because a box fills all of them; a point uses the first three, or four for a
    // Vector4.
    double c[6] = {};
    const Py_ssize_t n = given(args, kwargs);
    // Three arguments can only be coordinates, so no type is looked at beforehand. read_float
    // accepts Python floats only: merge(1, 2, 3) with ints raises TypeError.
    if (n == 3) {
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&O&:merge", const_cast<char**>(kw_xyz), read_float, &c[0],
                                         read_float, &c[1], read_float, &c[2]))
            return nullptr;
        shapes::box_merge_point(box, c);
        Py_RETURN_NONE;
    }
    PyObject* value = n == 1 ? argument_at(args, kwargs, 0, "pt", "bb") : nullptr;
    if (value && PyObject_TypeCheck(value, &shapes::BoundingBoxType)) {
        // The type is already known, so this parse is what checks the keyword: merge(pt=box) finds
        // the box above but fails here, because this signature calls it bb.
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O!:merge", const_cast<char**>(kw_bb), &shapes::BoundingBoxType,
                                         &value))
            return nullptr;
        shapes::components_of(value, c);
        shapes::box_merge_box(box, c);
        Py_RETURN_NONE;
    }
    if (value && shapes::is_point(value)) {
        // A plain "O" is enough, as is_point has accepted one of three types that a single "O!"
        // could not express.
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:merge", const_cast<char**>(kw_pt), &value))
            return nullptr;
        shapes::components_of(value, c);
        shapes::box_merge_point(box, c);
        Py_RETURN_NONE;
    }
    // Reached for 0, 2 or more than 3 arguments, for a value of another type and for an unknown
    // keyword.
    return shapes::no_signature("merge");
}

// Vector3(x, y, z), Vector3(vec: FVector3), Vector3(v), Vector3(vec4: Vector4), Vector3().
int vector_init(PyObject* self, PyObject* args, PyObject* kwargs)
{
    static const char* kw_xyz[] = {"x", "y", "z", nullptr};
    static const char* kw_vec[] = {"vec", nullptr};
    static const char* kw_v[] = {"v", nullptr};
    static const char* kw_vec4[] = {"vec4", nullptr};
    double c[6] = {};
    const Py_ssize_t n = given(args, kwargs);
    // Starts as success so that Vector3() skips parsing and stores the zeros in c.
    int parsed = 1;
    if (n == 3) {
        parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&O&:Vector3", const_cast<char**>(kw_xyz), read_float,
                                             &c[0], read_float, &c[1], read_float, &c[2]);
    } else if (n == 1) {
        // The keyword v is not searched for: Vector3(v=2.0) gives null here, falls to the last
        // branch below, and is accepted by the parser there.
        PyObject* value = argument_at(args, kwargs, 0, "vec", "vec4");
        if (value && PyObject_TypeCheck(value, &shapes::FVector3Type)) {
            parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O!:Vector3", const_cast<char**>(kw_vec),
                                                 &shapes::FVector3Type, &value);
        } else if (value && PyObject_TypeCheck(value, &shapes::Vector4Type)) {
            parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O!:Vector3", const_cast<char**>(kw_vec4),
                                                 &shapes::Vector4Type, &value);
        } else {
            // Takes whatever is neither an FVector3 nor a Vector4, so a wrong type gets its
            // TypeError from read_float.
            parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O&:Vector3", const_cast<char**>(kw_v), read_float,
                                                 &c[0]);
            // One number fills all components: Vector3(2.0) becomes (2.0, 2.0, 2.0).
            c[1] = c[2] = c[0];
            // The number is already in c, so the component copy below is skipped.
            value = nullptr;
        }
        if (parsed && value)
            shapes::components_of(value, c);
    } else if (n != 0) {
        // The helper returns a null object, but an initproc reports failure as -1, so only the
        // exception it sets is used.
        shapes::no_signature("Vector3");
        return -1;
    }
    if (!parsed)
        return -1;
    // Runs only after a successful parse, so a failed repeat of __init__ leaves the old
    // components. It copies three values, which drops the fourth of a Vector4.
    shapes::set_vector(self, c);
    return 0;
}

// The functions take a third argument that PyCFunction lacks, so the flags must stay METH_VARARGS
// | METH_KEYWORDS for the interpreter to call them by their real type. The cast hides any mismatch
// from the compiler.
PyMethodDef scene_methods[] = {
    {"get_animation_clip", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(scene_get_animation_clip)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"save", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(scene_save)), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef matrix_methods[] = {
    {"concatenate", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(matrix_concatenate)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef box_methods[] = {
    {"merge", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(box_merge)), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// No module-level functions: the methods hang on the types. make_module also uses this name as the
// prefix of each type's name.
PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "bench_capi", nullptr, -1, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit_bench_capi()
{
    // The last member is null, so Vector3 has no vectorcall and its construction goes through
    // tp_new and then vector_init.
    return shapes::make_module(module_def, {scene_methods, matrix_methods, box_methods, vector_init, nullptr});
}
