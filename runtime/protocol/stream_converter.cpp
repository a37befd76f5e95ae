#include "stream_converter.h"

#include "class_casts.h"
#include "interned_ids.h"
#include "protocol_hosts.h"
#include "py_owned.h"
#include "stream_wrapper.h"
#include "type_import.h"

namespace {

// 1 an instance, 0 not, -1 with the error set (import or test failure). Imported on every
// call, so a module that is missing only matters to the objects that reach its test.
int is_instance_of(PyObject* obj, PyObject* module, PyObject* name)
{
    PyOwned type(PyShImport_ImportType(module, name));
    if (!type)
        return -1;
    return PyObject_IsInstance(obj, type.get());
}

}  // namespace

int wrpPye_conv_py_to_clr_stream(PyObject* obj, VariantArg* out)
{
    int managed = class_casts::param_managed<stream_wrapper::StreamTraits>(obj, out);
    if (managed >= 0)
        return managed;
    PyObject* const candidates[][2] = {
        {PyWrpIdModuleName_Io, PyWrpIdTypeName_RawIOBase},
        {PyWrpIdModuleName_Io, PyWrpIdTypeName_BufferedIOBase},
        {PyWrpIdModuleName_VelmorTivorn, PyWrpIdTypeName_BytesAsStream},
    };
    for (const auto& candidate : candidates) {
        int found = is_instance_of(obj, candidate[0], candidate[1]);
        if (found < 0)
            return 0;
        if (found) {
            *out = VariantArg {kParamPyObject, obj};
            return 1;
        }
    }
    PyErr_Format(PyExc_TypeError, "can't build Stream from '%s'", Py_TYPE(obj)->tp_name);
    return 0;
}
