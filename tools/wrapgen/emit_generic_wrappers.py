"""Emission of the generic wrapper types of `_loomix._generic`: for every such type of the
registration list whose tag is ready (generics.api), its instance table (what the kind template
of polyra/generic/wrapper_kinds.h needs of the tag) and its type object, and the registration
record that fills the tag's type table. The kinds differ only in their template; a type whose tag
waits (its element type is not described yet) is left out, as undescribed types are. The types
are spread over a few sources so that a build compiles their instantiations in parallel."""

import emit_support
import generics
import naming

# Sources the types are spread over (each kind's types dealt in turn, so every source gets its
# share of the heavier kinds).
GROUPS = 6

# Interface style: the type's own gate function; class style: the type's state record.
INTERFACE_STYLE = ("ilist", "icol", "iter")

# The collection functions of a tag, in CollectionFunctions order, with their C signatures.
COLLECTION_FUNCTIONS = [
    ("sq_length", "Py_ssize_t %s(PyObject* self)"),
    ("length", "PyObject* %s(PyObject* self, void* closure)"),
    ("sq_contains", "int %s(PyObject* self, PyObject* value)"),
    ("contains", "PyObject* %s(PyObject* self, PyObject* value)"),
    ("append", "PyObject* %s(PyObject* self, PyObject* value)"),
    ("remove", "PyObject* %s(PyObject* self, PyObject* value)"),
    ("clear", "PyObject* %s(PyObject* self, PyObject* unused)"),
    ("count", "PyObject* %s(PyObject* self, PyObject* value)"),
    ("extend", "PyObject* %s(PyObject* self, PyObject* other)"),
    ("copy", "PyObject* %s(PyObject* self, PyObject* unused)"),
    ("sq_concat", "PyObject* %s(PyObject* self, PyObject* other)"),
    ("sq_repeat", "PyObject* %s(PyObject* self, Py_ssize_t count)"),
    ("sq_inplace_concat", "PyObject* %s(PyObject* self, PyObject* other)"),
    ("sq_inplace_repeat", "PyObject* %s(PyObject* self, Py_ssize_t count)"),
]


def header(desc):
    """What the registration list uses of the types."""
    out = [emit_support.header({"polyra/api/generics.api", "polyra/api/registration.api"}).rstrip("\n"),
           "#pragma once", "", "#ifndef PY_SSIZE_T_CLEAN", "#define PY_SSIZE_T_CLEAN", "#endif", "#include <Python.h>",
           "", 'extern "C" {']
    for w in generics.wrapper_types(desc).values():
        out.append("extern PyTypeObject %s;" % w.type_object)
        out.append("int %s(PyTypeObject* type);" % w.installer)
    out += ['}  // extern "C"', ""]
    return "\n".join(out)


def _traits(w):
    h = w.hash
    host = naming.generic_host_class(w.kind, h)
    out = ["// %s: %s of %s" % (w.full_name, w.template, w.tag.python_element()),
           "struct %s {" % w.traits,
           "    typedef %s::Cat Cat;" % naming.generic_tag_traits(h),
           "    typedef %s Host;" % host,
           "    static PyTypeObject* type() { return &%s; }" % w.type_object]
    out.append("    static bool gate() { return %s(); }" % naming.generic_function("uafn", h, w.word, "invalidate"))
    if w.word not in INTERFACE_STYLE:
        out.append("    static const PyHostState* state() { return %s(); }"
                   % naming.generic_function("uafn", h, w.word, "get_aggregate_host_state"))
    out.append("    static constexpr newfunc tp_new = %s;" % naming.generic_function("tpsb", h, w.word, "tp_new"))
    if w.word == "iter":
        out.append("    static constexpr getiterfunc tp_iter = %s;" % naming.generic_function("bltp", h, "iter", "tp_iter"))
        out.append("    static constexpr iternextfunc tp_iternext = %s;"
                   % naming.generic_function("bltp", h, "iter", "tp_iternext"))
    else:
        out.append("    static constexpr getiterfunc tp_iter = %s;" % naming.generic_function("bltp", h, "iterable", "tp_iter"))
    if w.word in ("ilist", "icol"):
        fns = ", ".join(naming.generic_function("bltp", h, "icol", op) for op, _ in COLLECTION_FUNCTIONS)
        out.append("    static constexpr generic_wrappers::CollectionFunctions col = {%s};" % fns)
        out.append("    typedef %s Col;" % w.tag.host("ICol").name)
    out.append("};")
    return out


def _definitions(w):
    out = ['PyTypeObject %s = generic_wrappers::%s<%s>::type_object("%s");'
           % (w.type_object, w.template, w.traits, w.full_name)]
    out.append("int %s(PyTypeObject* type)" % w.installer)
    out.append("{")
    out.append("    %s.%s = type;" % (naming.generic_types(w.hash), w.field))
    out.append("    return 0;")
    out.append("}")
    return out


def groups(desc):
    """The wrapper types of each source, GROUPS lists."""
    out = [[] for _ in range(GROUPS)]
    dealt = 0
    for template in [k[2] for k in generics.WRAPPER_KINDS.values()]:
        for w in generics.wrapper_types(desc).values():
            if w.template == template:
                out[dealt % GROUPS].append(w)
                dealt += 1
    return out


def source(desc, types):
    out = [emit_support.header({"polyra/api/generics.api", "polyra/api/registration.api"}).rstrip("\n"),
           '#include "generic_wrappers.h"', '#include "generic_tags.h"', '#include "wrapper_kinds.h"', "",
           "// What each type's kind template takes of it (internal, like every instantiation over it).",
           "namespace {", ""]
    for w in types:
        out += _traits(w)
        out.append("")
    out += ["}  // namespace", "", 'extern "C" {', ""]
    for w in types:
        out += _definitions(w)
        out.append("")
    out += ['}  // extern "C"', ""]
    return "\n".join(out)


def files(desc):
    out = {"generic/generic_wrappers.h": header(desc)}
    for group, types in enumerate(groups(desc)):
        out[naming.generic_wrappers_source(group)] = source(desc, types)
    return out
