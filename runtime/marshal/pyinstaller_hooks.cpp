/*
 * Builds the list of hook folders that PyInstaller asks a package for. One function finds the
 * module's folder from its file name with the os.path functions, then passes that folder and the
 * join function to the other, which makes the paths. A failure at any step returns null, and the
 * references held so far are released on the way out.
 */
#include "pyinstaller_hooks.h"

#include "error_raisers.h"
#include "interned_ids.h"

const char PyShPyInstaller_HookDirsDoc[] =
    "Function required by PyInstaller. Returns paths to module\nPyInstaller hooks. Not intended to be called "
    "explicitly.\n\n";

namespace {

// Owns one reference for the length of a function body.
struct Ref {
  PyObject* p;
  explicit Ref(PyObject* obj = nullptr) : p(obj) {}
  ~Ref() { Py_XDECREF(p); }
  // A copy would release the same reference a second time.
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  explicit operator bool() const { return p != nullptr; }
  PyObject* release() {
    PyObject* obj = p;
    p = nullptr;
    return obj;
  }
};

}  // namespace

PyObject* fn_create_pyinstaller_hook_dirs(PyObject* module_folder, const char** names, long count,
                                          PyObject* folder_name, PyObject* join) {
  // A negative count is treated as zero, which leaves just the module folder's own entry.
  if (count < 0) count = 0;
  Ref list(PyList_New(count + 1));
  if (!list) return nullptr;
  PyObject* first = PyObject_CallFunctionObjArgs(join, module_folder, folder_name, nullptr);
  if (first == nullptr) return nullptr;
  PyList_SET_ITEM(list.p, 0, first);
  for (long i = 0; i < count; ++i) {
    Ref name(PyUnicode_FromString(names[i]));
    if (!name) return nullptr;
    PyObject* path = PyObject_CallFunctionObjArgs(join, module_folder, name.p, folder_name, nullptr);
    if (path == nullptr) return nullptr;
    // The list takes over the reference to path. With count 2 there are 3 slots, and i = 1 fills
    // slot 2 from names[1]. An early return leaves later slots null, which the list's release
    // tolerates.
    PyList_SET_ITEM(list.p, i + 1, path);
  }
  return list.release();
}

PyObject* fn_get_pyinstaller_hook_dirs(PyModuleDef* def, const char** names, long count, const char* folder_name) {
  if (PyWrpIdModuleName_OsPath == nullptr && fn_intern_static_ucso() < 0) return nullptr;
  PyObject* module = PyState_FindModule(def);  // borrowed
  if (module == nullptr) {
    // The lookup can return null without an exception, and a null result from here must carry one.
    if (!PyErr_Occurred())
      PyErr_Format(PyExc_SystemError, "module '%s' is not initialized", def->m_name != nullptr ? def->m_name : "?");
    return nullptr;
  }
  Ref file_name(PyModule_GetFilenameObject(module));
  if (!file_name) return nullptr;
  Ref os_path(PyImport_Import(PyWrpIdModuleName_OsPath));
  if (!os_path) {
    PyShlErr_UnableToImportModule(PyWrpIdModuleName_OsPath);
    return nullptr;
  }
  Ref dirname(PyObject_GetAttr(os_path.p, PyWrpIdOsPath_DirName));
  if (!dirname) return nullptr;
  Ref module_folder(PyObject_CallFunctionObjArgs(dirname.p, file_name.p, nullptr));
  if (!module_folder) return nullptr;
  Ref join(PyObject_GetAttr(os_path.p, PyWrpIdOsPath_Join));
  if (!join) return nullptr;
  Ref folder(PyUnicode_FromString(folder_name));
  if (!folder) return nullptr;
  return fn_create_pyinstaller_hook_dirs(module_folder.p, names, count, folder.p, join.p);
}
