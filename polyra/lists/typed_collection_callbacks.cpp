#include "typed_collection_callbacks.h"

#include <type_traits>

#include "callback_status.h"
#include "generic_element_hooks.h"
#include "iterator_callbacks.h"
#include "host_access.h"
#include "list_callbacks.h"
#include "py_owned.h"
#include "scalar_convert.h"
#include "sequence_callbacks.h"
#include "string_convert.h"

namespace {

template <typename T, int (*Read)(PyObject*, T*)>
int32_t list_get(PyObject* list, int32_t index, T* out)
{
    if (callback_status::interrupted(index))
        return -1;
    PyOwned item;
    const int32_t rc = list_ops::get_held(list, index, item);
    if (rc != 0)
        return rc;
    if (!Read(item.get(), out))
        return -1;
    // A number is a copy; any other native form (text, handle) points into the item.
    if (!std::is_arithmetic<T>::value && !list_ops::still_lent(list, index, item.get()))
        return -1;
    return 0;
}

template <typename T, int (*Read)(PyObject*, T*)>
int32_t seq_get(PyObject* sequence, int32_t index, PyObject** item, T* out)
{
    *item = nullptr;
    if (callback_status::interrupted(index))
        return -1;
    PyObject* got = nullptr;
    const int32_t rc = sequence_ops::get_new(sequence, index, &got);
    if (rc != 0)
        return rc;
    if (!Read(got, out)) {
        Py_DECREF(got);
        return -1;
    }
    *item = got;
    return 0;
}

template <typename T, int (*Read)(PyObject*, T*)>
int32_t iter_next(PyObject* iterator, PyObject** item, T* out)
{
    *item = nullptr;
    PyObject* got = nullptr;
    const int32_t rc = iterator_ops::step(iterator, &got);
    if (rc != 0)
        return rc;
    if (!Read(got, out)) {
        Py_DECREF(got);
        return 2;
    }
    *item = got;
    return 0;
}

// The members that take an element build its Python object first, then do what the untyped
// entry of the same name does with it (which takes the new reference over).

template <typename T, PyObject* (*Write)(T)>
int32_t list_set(PyObject* list, int32_t index, T value)
{
    PyObject* item = Write(value);
    return item != nullptr ? fn_clbk_olist_set_item(list, index, item) : -1;
}

template <typename T, PyObject* (*Write)(T)>
int32_t list_add(PyObject* list, T value)
{
    PyObject* item = Write(value);
    if (item == nullptr)
        return -1;
    return fn_clbk_olist_add(list, item) >= 0 ? 0 : -1;
}

template <typename T, PyObject* (*Write)(T)>
int32_t list_insert(PyObject* list, int32_t index, T value)
{
    PyObject* item = Write(value);
    return item != nullptr ? fn_clbk_olist_insert(list, index, item) : -1;
}

template <typename T, PyObject* (*Write)(T)>
int32_t list_remove(PyObject* list, T value)
{
    PyOwned item(Write(value));
    return item ? list_ops::remove_if_present(list, item.get()) : -1;
}

template <typename T, PyObject* (*Write)(T)>
int32_t list_contains(PyObject* list, T value)
{
    PyObject* item = Write(value);
    return item != nullptr ? fn_clbk_olist_contains(list, item) : -1;
}

template <typename T, PyObject* (*Write)(T)>
int32_t list_index_of(PyObject* list, T value)
{
    PyObject* item = Write(value);
    return item != nullptr ? fn_clbk_olist_index_of(list, item) : -2;
}

template <typename T, PyObject* (*Write)(T)>
int32_t seq_contains(PyObject* sequence, T value)
{
    PyObject* item = Write(value);
    return item != nullptr ? fn_clbk_oseq_contains(sequence, item) : -1;
}

template <typename T, PyObject* (*Write)(T)>
int32_t seq_index_of(PyObject* sequence, T value)
{
    PyObject* item = Write(value);
    return item != nullptr ? fn_clbk_oseq_index_of(sequence, item) : -2;
}

// The reader and builder of a HOOKED element. Before its module registered them, reading
// refuses the item and building releases the handle.
template <typename T>
int hooked_read(int index, PyObject* obj, T* out)
{
    const PyShGnElementHook& hook = PyShGn_ElementHook(index);
    if (hook.read == nullptr) {
        PyErr_Format(PyExc_TypeError, "no converter is registered for the elements of '%s'", PyShGn_ElementHash(index));
        return 0;
    }
    return hook.read(obj, out);
}

PyObject* hooked_build(int index, void* handle)
{
    const PyShGnElementHook& hook = PyShGn_ElementHook(index);
    if (hook.build == nullptr) {
        fn_release_clr_handle(handle);
        PyErr_Format(PyExc_TypeError, "no converter is registered for the elements of '%s'", PyShGn_ElementHash(index));
        return nullptr;
    }
    return hook.build(handle);
}

}  // namespace

#define VELMOR_TYPED_ITEM(hash, type, wtype, read, write)                                                                     \
    int32_t fn_clbk_pylist_##hash##_get_item(PyObject* list, int32_t index, type* out)                                 \
    {                                                                                                                  \
        return list_get<type, read>(list, index, out);                                                                 \
    }                                                                                                                  \
    int32_t fn_clbk_pyseq_##hash##_get_item(PyObject* sequence, int32_t index, PyObject** item, type* out)             \
    {                                                                                                                  \
        return seq_get<type, read>(sequence, index, item, out);                                                        \
    }
#define VELMOR_TYPED_FULL(hash, type, wtype, read, write)                                                                     \
    VELMOR_TYPED_ITEM(hash, type, wtype, read, write)                                                                  \
    int32_t fn_clbk_pylist_##hash##_set_item(PyObject* list, int32_t index, wtype value)                                \
    {                                                                                                                  \
        return list_set<wtype, write>(list, index, value);                                                              \
    }                                                                                                                  \
    int32_t fn_clbk_pylist_##hash##_add(PyObject* list, wtype value)                                                    \
    {                                                                                                                  \
        return list_add<wtype, write>(list, value);                                                                     \
    }                                                                                                                  \
    int32_t fn_clbk_pylist_##hash##_insert(PyObject* list, int32_t index, wtype value)                                  \
    {                                                                                                                  \
        return list_insert<wtype, write>(list, index, value);                                                           \
    }                                                                                                                  \
    int32_t fn_clbk_pylist_##hash##_remove(PyObject* list, wtype value)                                                 \
    {                                                                                                                  \
        return list_remove<wtype, write>(list, value);                                                                  \
    }                                                                                                                  \
    int32_t fn_clbk_pylist_##hash##_contains(PyObject* list, wtype value)                                               \
    {                                                                                                                  \
        return list_contains<wtype, write>(list, value);                                                                \
    }                                                                                                                  \
    int32_t fn_clbk_pylist_##hash##_index_of(PyObject* list, wtype value)                                               \
    {                                                                                                                  \
        return list_index_of<wtype, write>(list, value);                                                                \
    }                                                                                                                  \
    int32_t fn_clbk_pyseq_##hash##_contains(PyObject* sequence, wtype value)                                            \
    {                                                                                                                  \
        return seq_contains<wtype, write>(sequence, value);                                                             \
    }                                                                                                                  \
    int32_t fn_clbk_pyseq_##hash##_index_of(PyObject* sequence, wtype value)                                            \
    {                                                                                                                  \
        return seq_index_of<wtype, write>(sequence, value);                                                             \
    }
#define VELMOR_TYPED_ITER_NO_ITER(hash, type, read)
#define VELMOR_TYPED_ITER_ITER_FIRST(hash, type, read)                                                                 \
    int32_t fn_clbk_pyiter_##hash##_iter_next(PyObject* iterator, PyObject** item, type* out)                          \
    {                                                                                                                  \
        return iter_next<type, read>(iterator, item, out);                                                             \
    }
#define VELMOR_TYPED_ITER_ITER_AFTER VELMOR_TYPED_ITER_ITER_FIRST
#define VELMOR_TYPED_NATIVE(hash, members, iterator, type, read, write)                                                \
    VELMOR_TYPED_##members(hash, type, type, read, write) VELMOR_TYPED_ITER_##iterator(hash, type, read)
// A HOOKED element reads and builds through the hook its module registered (only FULL
// members build).
#define VELMOR_HOOKED_BUILD_ITEM(hash)
#define VELMOR_HOOKED_BUILD_FULL(hash)                                                                                 \
    PyObject* hooked_build_##hash(void* handle)                                                                        \
    {                                                                                                                  \
        return hooked_build(kGnHook_##hash, handle);                                                                   \
    }
#define VELMOR_TYPED_HOOKED(hash, members, iterator, type, read, write)                                                \
    namespace {                                                                                                        \
    int hooked_read_##hash(PyObject* obj, type* out)                                                                   \
    {                                                                                                                  \
        return hooked_read(kGnHook_##hash, obj, out);                                                                  \
    }                                                                                                                  \
    VELMOR_HOOKED_BUILD_##members(hash)                                                                                \
    }                                                                                                                  \
    VELMOR_TYPED_##members(hash, type, void*, hooked_read_##hash, hooked_build_##hash)                                 \
        VELMOR_TYPED_ITER_##iterator(hash, type, hooked_read_##hash)
#define VELMOR_GENERIC_ELEMENT(hash, element, members, iterator, state, type, reader, writer)                          \
    VELMOR_TYPED_##state(hash, members, iterator, type, reader, writer)
#include "api_lists.def"
#undef VELMOR_GENERIC_ELEMENT
#undef VELMOR_TYPED_HOOKED
#undef VELMOR_HOOKED_BUILD_FULL
#undef VELMOR_HOOKED_BUILD_ITEM
#undef VELMOR_TYPED_NATIVE
#undef VELMOR_TYPED_ITER_ITER_AFTER
#undef VELMOR_TYPED_ITER_ITER_FIRST
#undef VELMOR_TYPED_ITER_NO_ITER
#undef VELMOR_TYPED_FULL
#undef VELMOR_TYPED_ITEM
