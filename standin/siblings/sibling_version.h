// The version type of a sibling module: the same layout as the runtime's version objects
// (object header, four 32-bit components, display string), a type of the module's own.
#pragma once

#include "sibling_controls.h"
#include "sibling_python.h"

namespace sibling {

struct VersionObject {
    PyObject_HEAD int32_t major;
    int32_t minor;
    int32_t patch;
    int32_t sub;
    PyObject* view;
};

// Names the type "<module_name>._ModuleVersionType" and readies it; 0 or -1.
int ready_version_type(const char* module_name);
PyTypeObject* version_type();
PyObject* new_version(const Version& version);

// Adds _ModuleVersionType, VERSION and _BACKWARD_COMPATIBILITY_THRESHOLD to the module, as the
// controls say. 0, or -1 with an exception.
int add_version_attributes(PyObject* module, const char* module_name, const Controls& controls, const Version& version,
                           const Version& threshold);

}  // namespace sibling
