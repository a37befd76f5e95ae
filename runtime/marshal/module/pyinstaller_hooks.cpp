/*
 * Builds the list of hook folder paths that PyInstaller asks a module for. The outer function
 * finds the module through its definition, takes the folder of its file and fetches the join
 * function from the path module; the inner one calls join once for the module folder and once per
 * name.
 */
#include "pyinstaller_hooks.h"

#include "error_raisers.h"
#include "interned_ids.h"
#include "py_owned.h"

const char PyShPyInstaller_HookDirsDoc[]
    = "Function required by PyInstaller. Returns paths to module\nPyInstaller hooks. Not intended to be called "
      "explicitly.\n\n";

PyObject* fn_create_pyinstaller_hook_dirs(PyObject* module_folder, const char** names, long count,
                                          PyObject* folder_name, PyObject* join)
{
    // A negative count is treated as no names, which leaves the list with its first path alone.
    if (count < 0)
        count = 0;
    // The slots start as null and are filled in order. On an early return PyOwned frees the partly
    // filled list, which list deallocation tolerates. With count = 2 there are three slots: 0 for
    // the module folder, 1 and 2 for the names.
    PyOwned list(PyList_New(count + 1));
    if (!list)
        return nullptr;
    PyObject* first = PyObject_CallFunctionObjArgs(join, module_folder, folder_name, nullptr);
    if (first == nullptr)
        return nullptr;
    // PyList_SET_ITEM steals the reference, so first and each later path are not released here.
    PyList_SET_ITEM(list.get(), 0, first);
    for (long i = 0; i < count; ++i) {
        PyOwned name(PyUnicode_FromString(names[i]));
        if (!name)
            return nullptr;
        PyObject* path = PyObject_CallFunctionObjArgs(join, module_folder, name.get(), folder_name, nullptr);
        if (path == nullptr)
            return nullptr;
        PyList_SET_ITEM(list.get(), i + 1, path);
    }
    return list.release();
}

PyObject* fn_get_pyinstaller_hook_dirs(PyModuleDef* def, const char** names, long count, const char* folder_name)
{
    if (PyWrpIdModuleName_OsPath == nullptr && fn_intern_static_ucso() < 0)
        return nullptr;
    // Finds the module only once it is registered with the current interpreter, which is why null
    // may come without an exception.
    PyObject* module = PyState_FindModule(def);  // borrowed
    if (module == nullptr) {
        if (!PyErr_Occurred())
            PyErr_Format(PyExc_SystemError, "module '%s' is not initialized",
                         def->m_name != nullptr ? def->m_name : "?");
        return nullptr;
    }
    PyOwned file_name(PyModule_GetFilenameObject(module));
    if (!file_name)
        return nullptr;
    PyOwned os_path(PyImport_Import(PyWrpIdModuleName_OsPath));
    if (!os_path) {
        // Some pending errors must reach the caller unchanged; the others are reported as a failed
        // import.
        if (!PyShlErr_PendingMustPropagate())
            PyShlErr_UnableToImportModule(PyWrpIdModuleName_OsPath);
        return nullptr;
    }
    PyOwned dirname(PyObject_GetAttr(os_path.get(), PyWrpIdOsPath_DirName));
    if (!dirname)
        return nullptr;
    PyOwned module_folder(PyObject_CallFunctionObjArgs(dirname.get(), file_name.get(), nullptr));
    if (!module_folder)
        return nullptr;
    PyOwned join(PyObject_GetAttr(os_path.get(), PyWrpIdOsPath_Join));
    if (!join)
        return nullptr;
    PyOwned folder(PyUnicode_FromString(folder_name));
    if (!folder)
        return nullptr;
    return fn_create_pyinstaller_hook_dirs(module_folder.get(), names, count, folder.get(), join.get());
}
