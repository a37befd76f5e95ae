// A hand-written extension type of the shapes the benchmark calls on the generated wrappers: a
// bool property, a single-signature method taking a string, and a method with five signatures
// told apart by hand. The native functions behind them do nothing, so a figure is what the
// binding costs. Built for bench/ only.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <new>

namespace {

// The default value takes effect only if the constructor runs, which thing_new sees to.
struct Native {
    bool visible = true;
};

bool native_visible(const Native& n)
{
    return n.visible;
}

void* native_get_clip(Native&, const char*, Py_ssize_t)
{
    return nullptr;
}

void native_save(Native&, int, PyObject*, PyObject*) { }

// The object header must stay first, because self is cast between PyObject* and Thing*.
struct Thing {
    PyObject_HEAD
    Native native;
};

// Marker types for the parameters that are neither strings nor scalars.
PyTypeObject StreamType = {PyVarObject_HEAD_INIT(nullptr, 0)};
// These types are blank until ready() fills them in during module initialisation.
PyTypeObject FormatType = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject OptionsType = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject ThingType = {PyVarObject_HEAD_INIT(nullptr, 0)};

PyObject* thing_visible(PyObject* self, void*)
{
    return PyBool_FromLong(native_visible(reinterpret_cast<Thing*>(self)->native));
}

PyObject* thing_get_clip(PyObject* self, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"name", nullptr};
    PyObject* name = nullptr;
    // "O" accepts any object, so the choice between str and None is made by hand below.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:get_animation_clip", const_cast<char**>(keywords), &name))
        return nullptr;
    const char* text = nullptr;
    Py_ssize_t size = 0;
    if (name != Py_None) {
        if (!PyUnicode_Check(name)) {
            PyErr_SetString(PyExc_TypeError, "name must be str or None");
            return nullptr;
        }
        // The UTF-8 text is cached inside the str and must not be freed. The call fails for a str
        // that cannot be encoded, such as one with a lone surrogate. For None, text stays null and
        // size 0.
        text = PyUnicode_AsUTF8AndSize(name, &size);
        if (text == nullptr)
            return nullptr;
    }
    if (native_get_clip(reinterpret_cast<Thing*>(self)->native, text, size) == nullptr)
        Py_RETURN_NONE;
    Py_RETURN_NONE;
}

// save(stream, format), save(stream, options), save(file_name), save(file_name, format),
// save(file_name, options): the signature chosen by the types of the positional arguments.
PyObject* thing_save(PyObject* self, PyObject* args, PyObject* kwargs)
{
    // An empty keyword dict is let through.
    if (kwargs && PyDict_Size(kwargs)) {
        PyErr_SetString(PyExc_TypeError, "save takes positional arguments");
        return nullptr;
    }
    Py_ssize_t n = PyTuple_GET_SIZE(args);
    // Null when the call has no arguments; the branches below test n before they touch target or
    // second.
    PyObject* target = n > 0 ? PyTuple_GET_ITEM(args, 0) : nullptr;
    PyObject* second = n > 1 ? PyTuple_GET_ITEM(args, 1) : nullptr;
    int which = -1;
    // A stream followed by neither a format nor options leaves which at -1, and so does a stream
    // on its own.
    if (n == 2 && PyObject_TypeCheck(target, &StreamType)) {
        if (PyObject_TypeCheck(second, &FormatType))
            which = 0;
        else if (PyObject_TypeCheck(second, &OptionsType))
            which = 1;
    } else if (n == 1 && PyUnicode_Check(target)) {
        which = 2;
    } else if (n == 2 && PyUnicode_Check(target)) {
        if (PyObject_TypeCheck(second, &FormatType))
            which = 3;
        else if (PyObject_TypeCheck(second, &OptionsType))
            which = 4;
    }
    if (which < 0) {
        PyErr_SetString(PyExc_TypeError, "no signature of save takes these arguments");
        return nullptr;
    }
    // For the file name forms (2 to 4) this makes sure the name encodes as UTF-8. Only the outcome
    // matters, as the str object itself is passed on.
    if (which >= 2 && PyUnicode_AsUTF8(target) == nullptr)
        return nullptr;
    // second is null for signature 2.
    native_save(reinterpret_cast<Thing*>(self)->native, which, target, second);
    Py_RETURN_NONE;
}

// The null setter makes the property read-only from Python.
PyGetSetDef thing_getset[] = {
    {const_cast<char*>("visible"), thing_visible, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef thing_methods[] = {
    {"get_animation_clip", (PyCFunction)(void (*)(void))thing_get_clip, METH_VARARGS | METH_KEYWORDS, nullptr},
    {"save", (PyCFunction)(void (*)(void))thing_save, METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyObject* thing_new(PyTypeObject* type, PyObject*, PyObject*)
{
    // tp_alloc returns zeroed memory and runs no C++ constructor, so without the placement new
    // visible would read as false. Native needs no destructor, hence no tp_dealloc; a member that
    // owns memory would require one.
    PyObject* self = type->tp_alloc(type, 0);
    if (self)
        new (&reinterpret_cast<Thing*>(self)->native) Native();
    return self;
}

// The fields have to be set before PyType_Ready, which derives the rest of the type from them.
// Without Py_TPFLAGS_BASETYPE, Python code cannot subclass these types.
bool ready(PyTypeObject& type, const char* name, Py_ssize_t size, newfunc tp_new)
{
    type.tp_name = name;
    type.tp_basicsize = size;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_new = tp_new;
    return PyType_Ready(&type) == 0;
}

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "bench_capi", nullptr, -1, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit_bench_capi()
{
    // Both tables must be attached before ready(ThingType), since PyType_Ready builds the
    // descriptors from them.
    ThingType.tp_getset = thing_getset;
    ThingType.tp_methods = thing_methods;
    if (!ready(StreamType, "bench_capi.Stream", sizeof(PyObject), PyType_GenericNew)
        || !ready(FormatType, "bench_capi.FileFormat", sizeof(PyObject), PyType_GenericNew)
        || !ready(OptionsType, "bench_capi.SaveOptions", sizeof(PyObject), PyType_GenericNew)
        || !ready(ThingType, "bench_capi.Thing", sizeof(Thing), thing_new))
        return nullptr;
    PyObject* module = PyModule_Create(&module_def);
    if (module == nullptr)
        return nullptr;
    PyTypeObject* types[] = {&StreamType, &FormatType, &OptionsType, &ThingType};
    for (PyTypeObject* type : types) {
        // PyModule_AddObject takes over a reference only when it succeeds, so one is made first
        // and given back on failure.
        Py_INCREF(type);
        // sizeof counts the terminating null, so it is 10 + 1 = 11, which also steps over the dot:
        // "bench_capi.Stream" is added as "Stream". Type names must keep this exact prefix.
        if (PyModule_AddObject(module, type->tp_name + sizeof("bench_capi"), reinterpret_cast<PyObject*>(type)) < 0) {
            Py_DECREF(type);
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}
