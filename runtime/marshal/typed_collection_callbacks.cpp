#include "typed_collection_callbacks.h"

#include "iterator_callbacks.h"
#include "list_callbacks.h"
#include "py_owned.h"
#include "scalar_convert.h"
#include "sequence_callbacks.h"
#include "string_convert.h"

namespace {

// The managed side keeps booleans in one byte; the strict conversion is the scalar one.
int read_bool(PyObject* value, uint8_t* out)
{
    bool flag = false;
    if (!fn_conv_py_bool_to_clr_bool(value, &flag))
        return 0;
    *out = flag ? 1 : 0;
    return 1;
}

template <typename T, int (*Read)(PyObject*, T*)>
int32_t list_get(PyObject* list, int32_t index, T* out)
{
    PyObject* item = nullptr;
    const int32_t rc = list_ops::get_borrowed(list, index, &item);
    if (rc != 0)
        return rc;
    return Read(item, out) ? 0 : -1;
}

template <typename T, int (*Read)(PyObject*, T*)>
int32_t seq_get(PyObject* sequence, int32_t index, PyObject** item, T* out)
{
    *item = nullptr;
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

}  // namespace

// int32: the members that take an element build its Python int first, then do what the
// untyped entry of the same name does with it (which takes the new reference over).

int32_t fn_clbk_pylist_1C150A13_get_item(PyObject* list, int32_t index, int32_t* out)
{
    return list_get<int32_t, fn_conv_py_long_to_clr_int32>(list, index, out);
}

int32_t fn_clbk_pylist_1C150A13_set_item(PyObject* list, int32_t index, int32_t value)
{
    PyObject* item = fn_write_py_long(value);
    return item != nullptr ? fn_clbk_olist_set_item(list, index, item) : -1;
}

int32_t fn_clbk_pylist_1C150A13_add(PyObject* list, int32_t value)
{
    PyObject* item = fn_write_py_long(value);
    if (item == nullptr)
        return -1;
    return fn_clbk_olist_add(list, item) >= 0 ? 0 : -1;
}

int32_t fn_clbk_pylist_1C150A13_insert(PyObject* list, int32_t index, int32_t value)
{
    PyObject* item = fn_write_py_long(value);
    return item != nullptr ? fn_clbk_olist_insert(list, index, item) : -1;
}

int32_t fn_clbk_pylist_1C150A13_remove(PyObject* list, int32_t value)
{
    PyOwned item(fn_write_py_long(value));
    return item ? list_ops::remove_if_present(list, item.get()) : -1;
}

int32_t fn_clbk_pylist_1C150A13_contains(PyObject* list, int32_t value)
{
    PyObject* item = fn_write_py_long(value);
    return item != nullptr ? fn_clbk_olist_contains(list, item) : -1;
}

int32_t fn_clbk_pylist_1C150A13_index_of(PyObject* list, int32_t value)
{
    PyObject* item = fn_write_py_long(value);
    return item != nullptr ? fn_clbk_olist_index_of(list, item) : -2;
}

int32_t fn_clbk_pyseq_1C150A13_get_item(PyObject* sequence, int32_t index, PyObject** item, int32_t* out)
{
    return seq_get<int32_t, fn_conv_py_long_to_clr_int32>(sequence, index, item, out);
}

int32_t fn_clbk_pyseq_1C150A13_contains(PyObject* sequence, int32_t value)
{
    PyObject* item = fn_write_py_long(value);
    return item != nullptr ? fn_clbk_oseq_contains(sequence, item) : -1;
}

int32_t fn_clbk_pyseq_1C150A13_index_of(PyObject* sequence, int32_t value)
{
    PyObject* item = fn_write_py_long(value);
    return item != nullptr ? fn_clbk_oseq_index_of(sequence, item) : -2;
}

int32_t fn_clbk_pyiter_1C150A13_iter_next(PyObject* iterator, PyObject** item, int32_t* out)
{
    return iter_next<int32_t, fn_conv_py_long_to_clr_int32>(iterator, item, out);
}

#define VELMOR_READ_ONLY_FAMILY(hash, type, read)                                                      \
    int32_t fn_clbk_pylist_##hash##_get_item(PyObject* list, int32_t index, type* out)                 \
    {                                                                                                  \
        return list_get<type, read>(list, index, out);                                                 \
    }                                                                                                  \
    int32_t fn_clbk_pyseq_##hash##_get_item(PyObject* sequence, int32_t index, PyObject** item, type* out) \
    {                                                                                                  \
        return seq_get<type, read>(sequence, index, item, out);                                        \
    }

VELMOR_READ_ONLY_FAMILY(422E2CC8, uint8_t, read_bool)
VELMOR_READ_ONLY_FAMILY(23DE84C0, double, fn_conv_py_float_to_clr_double)
VELMOR_READ_ONLY_FAMILY(FAEE3A42, int16_t, fn_conv_py_long_to_clr_int16)
VELMOR_READ_ONLY_FAMILY(A4A4219C, float, fn_conv_py_float_to_clr_float)
VELMOR_READ_ONLY_FAMILY(B3A70401, PyStringArg, fn_conv_py_string_to_clr_string)
VELMOR_READ_ONLY_FAMILY(4FC011C9, uint16_t, fn_conv_py_ulong_to_clr_uint16)
VELMOR_READ_ONLY_FAMILY(A987E49E, uint32_t, fn_conv_py_ulong_to_clr_uint32)

#undef VELMOR_READ_ONLY_FAMILY
