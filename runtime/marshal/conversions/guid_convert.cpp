#include "guid_convert.h"

#include <cstring>

#include "interned_ids.h"
#include "py_owned.h"
#include "type_import.h"

namespace {

// 1 copied, 0 failed with an error set. Only 16 bytes are ever copied, so an
// attribute of another kind or size is refused rather than read.
int copy_bytes_le(PyObject* value, uint8_t g[16])
{
    PyOwned bytes_le(PyObject_GetAttr(value, PyWrpIdUuid_BytesLe));
    if (!bytes_le) {
        return 0;
    }
    if (!PyBytes_Check(bytes_le.get()) || PyBytes_GET_SIZE(bytes_le.get()) != 16) {
        PyErr_Format(PyExc_TypeError, "can't build Guid from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    std::memcpy(g, PyBytes_AS_STRING(bytes_le.get()), 16);
    return 1;
}

}  // namespace

int fn_conv_py_uuid_to_clr_guid(PyObject* value, uint8_t g[16])
{
    const int is_uuid = PyShImport_IsInstance(value, PyWrpIdModuleName_Uuid, PyWrpIdTypeName_Uuid);
    if (is_uuid < 0) {
        return 0;
    }
    if (!is_uuid) {
        PyErr_Format(PyExc_TypeError, "can't build Guid from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    return copy_bytes_le(value, g);
}

void fn_conv_py_uuid_to_clr_guid_value(PyObject* value, uint8_t g[16])
{
    copy_bytes_le(value, g);
}

void fn_read_py_guid(PyObject* value, uint8_t g[16])
{
    copy_bytes_le(value, g);
}

PyObject* fn_conv_clr_guid_to_py_uuid(const uint8_t g[16])
{
    PyOwned uuid_type(PyShImport_ImportType(PyWrpIdModuleName_Uuid, PyWrpIdTypeName_Uuid));
    if (!uuid_type) {
        return nullptr;
    }
    PyOwned bytes(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(g), 16));
    if (!bytes) {
        return nullptr;
    }
    PyOwned args(PyTuple_New(0));
    PyOwned kwargs(PyDict_New());
    if (!args || !kwargs || PyDict_SetItem(kwargs.get(), PyWrpIdUuid_BytesLe, bytes.get()) < 0) {
        return nullptr;
    }
    return PyObject_Call(uuid_type.get(), args.get(), kwargs.get());
}

PyObject* fn_write_py_guid(const uint8_t g[16])
{
    return fn_conv_clr_guid_to_py_uuid(g);
}
