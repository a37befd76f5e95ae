/*
 * Defines the Python type for four-part module versions with a display string, and the functions
 * that create, compare and recognize its objects. A module publishes its version with
 * PyShVersionAttr_AddTo; an importer first passes the found attribute to
 * PyShVersionAttr_IsVersionLayout, and only then reads it with Compare or GetView, which cast
 * without checking. Ordering, equality and hash use the four numbers alone and ignore the display
 * string, so equal objects hash alike.
 */
#include "version_types.h"

#include <cstring>
#include <cstdio>
#include <string>

namespace {

PyShVersionObject* as_version(PyObject* self)
{
    return reinterpret_cast<PyShVersionObject*>(self);
}

// The type's name, in storage of its own: it is made by a static initializer and at the
// module's init, where no allocation may fail.
char g_version_type_name[160] = "velmor.polyra._ModuleVersionType";

// Fills the type field by field, so the result does not depend on the slot order of PyTypeObject.
// Without Py_TPFLAGS_BASETYPE the type cannot be subclassed, which lets the rest of the file test
// for the exact type.
PyTypeObject make_version_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    // Points at the buffer, so a name written there later shows through the type without touching
    // this field.
    type.tp_name = g_version_type_name;
    type.tp_basicsize = sizeof(PyShVersionObject);
    type.tp_dealloc = wrpPye_tpsb_version_tp_dealloc;
    type.tp_repr = wrpPye_tpsb_version_tp_repr;
    type.tp_hash = wrpPye_tpsb_version_tp_hash;
    type.tp_str = wrpPye_tpsb_version_tp_str;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_richcompare = wrpPye_tpsb_version_tp_richcompare;
    type.tp_getset = wrpPye_typd_Version;
    type.tp_alloc = PyType_GenericAlloc;
    // No tp_new: Python code cannot create version objects.
    return type;
}

int compare_components(const int32_t* left, const int32_t* right)
{
    for (int i = 0; i < 4; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

// Casts without a check; obj must be of this type or have passed the layout test.
void components_of(PyObject* obj, int32_t* out)
{
    PyShVersionObject* version = as_version(obj);
    out[0] = version->major;
    out[1] = version->minor;
    out[2] = version->patch;
    out[3] = version->sub;
}

}  // namespace

PyGetSetDef wrpPye_typd_Version[] = {
    {const_cast<char*>("major"), wrpPye_bltp_version_major_getter, nullptr, nullptr, nullptr},
    {const_cast<char*>("minor"), wrpPye_bltp_version_minor_getter, nullptr, nullptr, nullptr},
    {const_cast<char*>("patch"), wrpPye_bltp_version_patch_getter, nullptr, nullptr, nullptr},
    {const_cast<char*>("sub"), wrpPye_bltp_version_sub_getter, nullptr, nullptr, nullptr},
    {const_cast<char*>("view"), wrpPye_bltp_version_view_getter, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject wrpPye_tyds_FFFFFFFF_ModuleVersion = make_version_type();

// Rewrites the shared buffer in place. snprintf cuts a result longer than 159 characters and still
// terminates it, and a cut name would no longer match the one that the layout test expects.
void PyShVersionType_SetModuleName(const char* module_name)
{
    std::snprintf(g_version_type_name, sizeof g_version_type_name, "%s._ModuleVersionType", module_name);
}

PyObject* PyShVersionAttr_Create(int32_t major, int32_t minor, int32_t patch, int32_t sub, const char* view)
{
    PyTypeObject* type = &wrpPye_tyds_FFFFFFFF_ModuleVersion;
    // The allocator zeroes the object, so view is null until it is set below and the deallocator
    // can run on a half-built object.
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr)
        return nullptr;
    PyShVersionObject* version = as_version(self);
    version->major = major;
    version->minor = minor;
    version->patch = patch;
    version->sub = sub;
    // The object owns this string; the text at view is copied into it.
    version->view = PyUnicode_FromString(view);
    if (version->view == nullptr) {
        Py_DECREF(self);
        return nullptr;
    }
    return self;
}

bool PyShVersionAttr_AddTo(PyObject* module, const char* name, int32_t major, int32_t minor, int32_t patch, int32_t sub,
                           const char* view)
{
    PyObject* version = PyShVersionAttr_Create(major, minor, patch, sub, view);
    if (version == nullptr)
        return false;
    if (PyModule_AddObject(module, name, version) < 0) {
        // The module takes the reference only on success, so a failed add leaves it to be released
        // here.
        Py_DECREF(version);
        return false;
    }
    return true;
}

// Returns -1, 0 or 1 for version below, equal to or above the object. The object's layout must
// have been checked beforehand.
int PyShVersionAttr_Compare(const int32_t* version, PyObject* version_object)
{
    int32_t other[4];
    components_of(version_object, other);
    return compare_components(version, other);
}

// Borrowed: the string lives as long as the version object, so callers that keep it need their own
// reference.
PyObject* PyShVersionAttr_GetView(PyObject* version_object)
{
    return as_version(version_object)->view;
}

int PyShVersionAttr_IsVersionLayout(PyObject* obj, PyObject* module_name)
{
    PyTypeObject* type = Py_TYPE(obj);
    // The module's own type needs no name or size test.
    if (type == &wrpPye_tyds_FFFFFFFF_ModuleVersion)
        return 1;
    // Another module's copy of this type: a static type (Python code cannot make one) of
    // this size whose name is "<module>._ModuleVersionType". A heap or variable-size type,
    // or any other name, is not read through this layout.
    if ((type->tp_flags & Py_TPFLAGS_HEAPTYPE) != 0 || type->tp_basicsize != sizeof(PyShVersionObject)
        || type->tp_itemsize != 0 || module_name == nullptr || !PyUnicode_Check(module_name))
        return 0;
    // A name that cannot be encoded (or no memory) is a failure to report, not a "no".
    const char* module = PyUnicode_AsUTF8(module_name);
    if (module == nullptr)
        return -1;
    // For a module named "pkg.core" the type must be called "pkg.core._ModuleVersionType". The
    // comparison is exact, so a version object that belongs to some other module is turned down.
    std::string expected = std::string(module) + "._ModuleVersionType";
    if (std::strcmp(type->tp_name, expected.c_str()) != 0)
        return 0;
    // Read last, once the size and name have matched, because the field's offset means nothing in
    // another type.
    PyObject* view = as_version(obj)->view;
    return view != nullptr && PyUnicode_Check(view) ? 1 : 0;
}

void wrpPye_tpsb_version_tp_dealloc(PyObject* self)
{
    // Also copes with a null view, left when creating the string failed.
    Py_CLEAR(as_version(self)->view);
    Py_TYPE(self)->tp_free(self);
}

PyObject* wrpPye_tpsb_version_tp_repr(PyObject* self)
{
    return PyUnicode_FromFormat("<%s: %U>", Py_TYPE(self)->tp_name, as_version(self)->view);
}

// Mixes the 16 bytes of the four components, one at a time, with an xor and a multiplication that
// wraps in 32 bits. A component of 258 contributes the bytes 2, 1, 0, 0. The unsigned copy keeps
// the shifts well defined for negative components.
Py_hash_t wrpPye_tpsb_version_tp_hash(PyObject* self)
{
    int32_t components[4];
    components_of(self, components);
    uint32_t hash = 0x811c9dc5u;
    for (int32_t component : components) {
        uint32_t bits = static_cast<uint32_t>(component);
        for (int byte = 0; byte < 4; ++byte) {  // little-endian whatever the host order
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 16777619u;
        }
    }
    // Goes through a signed 32-bit value, so the hash is the same number whether Py_hash_t has 32
    // or 64 bits.
    Py_hash_t result = static_cast<int32_t>(hash);
    // -1 is the error return of tp_hash; returning it without an exception would fail hash().
    return result == -1 ? -2 : result;
}

PyObject* wrpPye_tpsb_version_tp_str(PyObject* self)
{
    PyObject* view = as_version(self)->view;
    Py_INCREF(view);
    return view;
}

PyObject* wrpPye_tpsb_version_tp_richcompare(PyObject* self, PyObject* other, int op)
{
    PyTypeObject* type = &wrpPye_tyds_FFFFFFFF_ModuleVersion;
    // Another module's copy of the type is a different type object, so it gets NotImplemented here
    // even where the layout test would accept it. Python then tries the other operand.
    if (Py_TYPE(self) != type || Py_TYPE(other) != type)
        Py_RETURN_NOTIMPLEMENTED;
    int32_t left[4];
    components_of(self, left);
    int order = PyShVersionAttr_Compare(left, other);
    bool result;
    switch (op) {
    case Py_LT:
        result = order < 0;
        break;
    case Py_LE:
        result = order <= 0;
        break;
    case Py_EQ:
        result = order == 0;
        break;
    case Py_NE:
        result = order != 0;
        break;
    case Py_GT:
        result = order > 0;
        break;
    case Py_GE:
        result = order >= 0;
        break;
    default:
        Py_RETURN_NOTIMPLEMENTED;
    }
    return PyBool_FromLong(result);
}

// This getter and the next three make a new int from the stored component. The type's table gives
// them no setter, so the attributes are read-only in Python.
PyObject* wrpPye_bltp_version_major_getter(PyObject* self, void*)
{
    return PyLong_FromLong(as_version(self)->major);
}
PyObject* wrpPye_bltp_version_minor_getter(PyObject* self, void*)
{
    return PyLong_FromLong(as_version(self)->minor);
}
PyObject* wrpPye_bltp_version_patch_getter(PyObject* self, void*)
{
    return PyLong_FromLong(as_version(self)->patch);
}
PyObject* wrpPye_bltp_version_sub_getter(PyObject* self, void*)
{
    return PyLong_FromLong(as_version(self)->sub);
}

PyObject* wrpPye_bltp_version_view_getter(PyObject* self, void*)
{
    PyObject* view = as_version(self)->view;
    // A getter must return a reference of its own; without this the caller's release would take
    // the one that the object holds.
    Py_INCREF(view);
    return view;
}
