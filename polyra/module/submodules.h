// The module tree of velmor.polyra: the root and its twelve submodules, which exist only as
// attributes of their parent (never entered in sys.modules).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

enum PolyraModule {
    kModRoot,
    kModAnimation,
    kModDeformers,
    kModEntities,
    kModFormats,
    kModGltf,
    kModProfiles,
    kModRender,
    kModShading,
    kModUtilities,
    kModLoomix,
    kModInterop,
    kModGeneric,
    kModCount,
};

struct PolyraModuleSpec {
    PyModuleDef* def;
    int parent;  // -1 for the root
    const char* attribute;  // name under the parent
    const char* package;  // __package__
    bool has_path;  // gets an empty __path__
};

extern const PolyraModuleSpec kPolyraModules[kModCount];
