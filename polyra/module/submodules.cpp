/*
 * Defines the Python module objects' static side for velmor.polyra: one PyModuleDef per module and
 * the kPolyraModules table that places each under its parent. The root definition carries the one
 * function, which hands PyInstaller hook directories back through a shared helper; the submodule
 * definitions have empty method tables. init_module creates the root from the first row, and
 * build_submodules then walks the remaining rows in order, attaching each module to one already
 * created.
 */
#include "submodules.h"

#include "pyinstaller_hooks.h"

namespace {

const char* kHookNames[] = {"polyra", "brenlow", "quenda", "tivorn"};

// Declared ahead because the references form a circle: the method table points at this function,
// the root definition at the table, and the function body at the root definition.
PyObject* wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs(PyObject*, PyObject*);

PyMethodDef wrpPy_mlmd_1A881341_polyra[] = {
    {"get_pyinstaller_hook_dirs", wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs, METH_NOARGS,
     PyShPyInstaller_HookDirsDoc},
    {nullptr, nullptr, 0, nullptr},
};

// The submodules have no functions.
#define VELMOR_SUBMODULE_DEF(hash, short_name, full_name)                                                              \
    PyMethodDef wrpPy_mlmd_##hash##_##short_name[] = {{nullptr, nullptr, 0, nullptr}};                                 \
    PyModuleDef wrpPy_mlds_##hash##_##short_name = {PyModuleDef_HEAD_INIT,                                             \
                                                    full_name,                                                         \
                                                    nullptr,                                                           \
                                                    -1,                                                                \
                                                    wrpPy_mlmd_##hash##_##short_name,                                  \
                                                    nullptr,                                                           \
                                                    nullptr,                                                           \
                                                    nullptr,                                                           \
                                                    nullptr};

// The size of -1 tells Python that the module keeps its state in globals, so it does not support
// sub-interpreters.
PyModuleDef wrpPy_mlds_1A881341_polyra = {
    PyModuleDef_HEAD_INIT, "velmor.polyra", nullptr, -1, wrpPy_mlmd_1A881341_polyra, nullptr, nullptr, nullptr, nullptr,
};
// Each use pastes hash and name into two symbols, so 125A0692 with animation gives
// wrpPy_mlds_125A0692_animation. A name that starts with an underscore yields a double one, as in
// wrpPy_mlds_42FF4D4F__loomix, and the table below must spell it that way.
VELMOR_SUBMODULE_DEF(125A0692, animation, "velmor.polyra.animation")
VELMOR_SUBMODULE_DEF(17B07203, deformers, "velmor.polyra.deformers")
VELMOR_SUBMODULE_DEF(81369BA2, entities, "velmor.polyra.entities")
VELMOR_SUBMODULE_DEF(D4ABE66F, formats, "velmor.polyra.formats")
VELMOR_SUBMODULE_DEF(13F5C316, gltf, "velmor.polyra.formats.gltf")
VELMOR_SUBMODULE_DEF(B4B6D298, profiles, "velmor.polyra.profiles")
VELMOR_SUBMODULE_DEF(961AB3D2, render, "velmor.polyra.render")
VELMOR_SUBMODULE_DEF(CAFA0E85, shading, "velmor.polyra.shading")
VELMOR_SUBMODULE_DEF(0A2EC8A4, utilities, "velmor.polyra.utilities")
VELMOR_SUBMODULE_DEF(42FF4D4F, _loomix, "velmor.polyra._loomix")
VELMOR_SUBMODULE_DEF(400AC73D, _interop, "velmor.polyra._loomix._interop")
VELMOR_SUBMODULE_DEF(32BE1615, _generic, "velmor.polyra._loomix._generic")

PyObject* wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs(PyObject*, PyObject*)
{
    // The 4 is the length of kHookNames and has to change together with that array.
    return fn_get_pyinstaller_hook_dirs(&wrpPy_mlds_1A881341_polyra, kHookNames, 4, "__pyinstaller");
}

}  // namespace

// Rows are found by position, so their order must match the PolyraModule enumeration. A parent
// must also come before its children, because build_submodules reads modules[spec.parent] while
// filling the array: gltf is row 5 and its parent formats is row 4, already created by then.
const PolyraModuleSpec kPolyraModules[kModCount] = {
    {&wrpPy_mlds_1A881341_polyra, -1, nullptr, "velmor.polyra", true},
    {&wrpPy_mlds_125A0692_animation, kModRoot, "animation", "velmor.polyra", false},
    {&wrpPy_mlds_17B07203_deformers, kModRoot, "deformers", "velmor.polyra", false},
    {&wrpPy_mlds_81369BA2_entities, kModRoot, "entities", "velmor.polyra", false},
    {&wrpPy_mlds_D4ABE66F_formats, kModRoot, "formats", "velmor.polyra.formats", true},
    {&wrpPy_mlds_13F5C316_gltf, kModFormats, "gltf", "velmor.polyra.formats", false},
    {&wrpPy_mlds_B4B6D298_profiles, kModRoot, "profiles", "velmor.polyra", false},
    {&wrpPy_mlds_961AB3D2_render, kModRoot, "render", "velmor.polyra", false},
    {&wrpPy_mlds_CAFA0E85_shading, kModRoot, "shading", "velmor.polyra", false},
    {&wrpPy_mlds_0A2EC8A4_utilities, kModRoot, "utilities", "velmor.polyra", false},
    {&wrpPy_mlds_42FF4D4F__loomix, kModRoot, "_loomix", "velmor.polyra", false},
    {&wrpPy_mlds_400AC73D__interop, kModLoomix, "_interop", "velmor.polyra._loomix", false},
    {&wrpPy_mlds_32BE1615__generic, kModLoomix, "_generic", "velmor.polyra._loomix", false},
};
