"""Emission of the generic instantiations: for every ready tag of generics.api, its hosts (aliases
of the kind templates of polyra/generic over the tag's element category), the per-tag functions
the wrapper types and converters link against, and the table the diagnostics read. The
instantiations are spread over a few sources so that a build compiles them in parallel."""

import cast_block
import emit_support
import generics
import naming

# Sources the instantiations are spread over (the module's, compiled once per interpreter, and
# the stand-in adapters', compiled once, whose per-entry templates weigh more).
GROUPS = 4
STANDIN_GROUPS = 8

# Host kinds whose validity query asks the host alone (the array and list queries read the
# type's state).
_HOST_QUERIES = {"IList": "ilist", "ICol": "icol", "Iterable": "iterable", "Iter": "iter"}


def _source_header(desc):
    return emit_support.header({"polyra/api/generics.api"})


def decls_header(desc):
    """The functions of every ready tag that other generated code calls (the class members'
    converters, the wrapper types' slots), without the host classes."""
    out = [_source_header(desc).rstrip("\n"), "#pragma once", "", "#ifndef PY_SSIZE_T_CLEAN",
           "#define PY_SSIZE_T_CLEAN", "#endif", "#include <Python.h>", "", "#include <string>", "",
           '#include "host_state.h"', '#include "variant_arg.h"', "",
           "// The wrapper types over one tag, filled when `_loomix._generic` registers them (null for a",
           "// kind the tag has no Python type of, and before registration).",
           "struct PyShGnTypes {", "    PyTypeObject* ilist;", "    PyTypeObject* list;", "    PyTypeObject* array;",
           "    PyTypeObject* icol;", "    PyTypeObject* iter;", "};", ""]
    for tag in generics.ready(desc):
        out.append("// %s: %s (%s)" % (tag.hash, tag.python_element(), tag.category))
        out.append('extern "C" PyShGnTypes %s;' % naming.generic_types(tag.hash))
        for host in tag.host_list():
            query = _HOST_QUERIES.get(host.kind)
            if query:
                out.append('extern "C" bool %s(std::string& message);'
                           % naming.generic_function("bltp", tag.hash, query, "is_not_valid"))
        out.extend(_runtime_declarations(tag))
        out.append("")
    return "\n".join(out) + "\n"


def tag_header(desc):
    tags = generics.ready(desc)
    out = [_source_header(desc).rstrip("\n"), "#pragma once", "",
           '#include "generated_types.h"', '#include "generic_decls.h"', '#include "generic_elements.h"',
           '#include "generic_host_kinds.h"', ""]
    for tag in tags:
        for host in tag.host_list():
            out.append("extern const char %s[];" % host.type_constant)
    out.append("")
    for tag in tags:
        out.append("// %s: %s (%s)" % (tag.hash, tag.python_element(), tag.category))
        for host in tag.host_list():
            out.append("using %s = %s;" % (host.name, host.template()))
        out.append("struct %s {" % naming.generic_tag_traits(tag.hash))
        out.append("    typedef %s Cat;" % tag.cpp_category())
        for host in tag.host_list():
            out.append("    typedef %s %s;" % (host.name, host.kind + ("_" + host.variant if host.variant else "")))
        out.append("    static PyShGnTypes& types() { return %s; }" % naming.generic_types(tag.hash))
        out.append("};")
        out.append("")
    return "\n".join(out) + "\n"


# How the entry tables spell an element: given to an entry, an item out-pointer, and the
# "SqGetItemNoCheck" result.
_CATEGORY_SPELLING = {"T": "typename Cat::In", "O*": "typename Cat::Out*", "R": "typename Cat::Ret"}


def host_kinds_header(desc):
    """The host template of every kind and variant, from generics.ENTRY_TABLES: its entry names
    in binding order, and one forwarding member per entry, which calls the entry's slot with its
    own arguments and returns the slot's result (the collection handle first; nothing checked,
    nothing converted)."""
    out = [emit_support.header({"tools/wrapgen/generics.py"}).rstrip("\n"), "#pragma once", "",
           '#include "generic_hosts.h"', '#include "module_internal.h"', "", "VELMOR_INTERNAL_BEGIN"]
    tables = {}
    for key, template in generics.TEMPLATES.items():
        name = template.partition("<")[0]
        entries = generics.ENTRY_TABLES[key]
        if tables.setdefault(name, (key, entries))[1] != entries:
            raise ValueError("%s serves %s and %s with different entries" % (name, tables[name][0], key))
    for name, (key, entries) in tables.items():
        with_cat = "{cat}" in generics.TEMPLATES[key]
        names = naming.generic_kind_entries(name)
        out.append("inline constexpr const char* %s[] = {%s};" % (names, ", ".join('"%s"' % e[0] for e in entries)))
        kinds = [k for k, t in generics.TEMPLATES.items() if t.partition("<")[0] == name]
        out.append("// %s: %s" % (", ".join("%s%s" % (k, "/" + v if v else "") for k, v in kinds),
                                  naming.generic_managed_type(generics.KINDS[key[0]][0], "<tag>")))
        out.append("template <%sconst char* Type>" % ("class Cat, " if with_cat else ""))
        out.append("class %s : public PyShGnHostBase<%s<%sType>, %d> {" % (name, name, "Cat, " if with_cat else "",
                                                                         len(entries)))
        out.append("    VELMOR_GN_HOST_COMMON(%s, %s)" % (name, names))
        if with_cat:
            out.append("    typedef Cat Element;")
        for slot, (entry, member, result, args) in enumerate(entries):
            result = _CATEGORY_SPELLING.get(result, result)
            types = [_CATEGORY_SPELLING.get(a, a) for a in args]
            params = ["%s a%d" % (t, i) for i, t in enumerate(types)]
            call = "fn<%s (*)(%s)>(%d)(%s)" % (result, ", ".join(types), slot,
                                              ", ".join("a%d" % i for i in range(len(types))))
            out.append("    %s %s(%s) const { %s%s; }" % (result, member, ", ".join(params),
                                                         "" if result == "void" else "return ", call))
        out.append("};")
        out.append("")
    out += ["VELMOR_INTERNAL_END", ""]
    return "\n".join(out)


def group_source(desc, group, tags):
    out = [_source_header(desc).rstrip("\n"), '#include "generic_tags.h"', '#include "generic_runtime.h"', ""]
    for tag in tags:
        out.append("// %s: %s" % (tag.hash, tag.python_element()))
        for host in tag.host_list():
            out.append('extern const char %s[] = "%s";' % (host.type_constant, host.managed_type))
        out.append('extern "C" { PyShGnTypes %s = {}; }' % naming.generic_types(tag.hash))
        for host in tag.host_list():
            query = _HOST_QUERIES.get(host.kind)
            if query:
                out.append("bool %s(std::string& message)" % naming.generic_function("bltp", tag.hash, query, "is_not_valid"))
                out.append("{")
                out.append("    return fn_gn_host_failed<%s>(message);" % host.name)
                out.append("}")
        out.extend(_runtime_definitions(tag))
        out.append("")
    return "\n".join(out) + "\n"


# The per-tag functions of the wrapper types and the converters, by what exists over the tag.
_COLLECTION_FUNCTIONS = (
    ("sq_length", "Py_ssize_t", "PyObject* self", "self"),
    ("length", "PyObject*", "PyObject* self, void* closure", "self, closure"),
    ("append", "PyObject*", "PyObject* self, PyObject* value", "self, value"),
    ("remove", "PyObject*", "PyObject* self, PyObject* value", "self, value"),
    ("clear", "PyObject*", "PyObject* self, PyObject* unused", "self, unused"),
    ("sq_contains", "int", "PyObject* self, PyObject* value", "self, value"),
    ("contains", "PyObject*", "PyObject* self, PyObject* value", "self, value"),
    ("count", "PyObject*", "PyObject* self, PyObject* value", "self, value"),
    ("extend", "PyObject*", "PyObject* self, PyObject* other", "self, other"),
    ("copy", "PyObject*", "PyObject* self, PyObject* unused", "self, unused"),
    ("sq_concat", "PyObject*", "PyObject* self, PyObject* other", "self, other"),
    ("sq_repeat", "PyObject*", "PyObject* self, Py_ssize_t count", "self, count"),
    ("sq_inplace_concat", "PyObject*", "PyObject* self, PyObject* other", "self, other"),
    ("sq_inplace_repeat", "PyObject*", "PyObject* self, Py_ssize_t count", "self, count"),
)
# The Python type slot of the tag's types per kind ("ilist" ... "iter").
_TYPE_SLOT = {"IList": "ilist", "List": "list", "Array": "array", "ICol": "icol", "Iter": "iter"}


def _states(tag):
    """(state kind, own host, [referenced queries]) of the validity states of the tag."""
    h = tag.hash
    states = []
    iterable = naming.generic_function("bltp", h, "iterable", "is_not_valid") if "Iterable" in tag.kinds else None
    for host in tag.host_list():
        refs = []
        if host.kind == "Array":
            if host.full:
                refs = ["fn_gn_array_protocol_failed"] + ([iterable] if iterable else [])
            states.append(("array", host, refs))
        elif host.kind == "List":
            states.append(("list", host, [iterable] if host.full and iterable else []))
        elif host.kind == "IList":
            refs = ([naming.generic_function("bltp", h, "icol", "is_not_valid")] if "ICol" in tag.kinds else []) + (
                [iterable] if iterable else [])
            states.append(("ilist", host, refs))
        elif host.kind == "ICol" and host.full:
            states.append(("icol", host, [iterable] if iterable else []))
        elif host.kind == "Iter":
            states.append(("iter", host, ["fn_gn_disposable_failed"]))
        elif host.kind == "Iterable" and host.variant in ("arg", "assignable"):
            states.append(("iterable", host, []))
    return states


def _runtime_declarations(tag):
    h = tag.hash
    out = ['extern "C" {']
    for kind, host, _ in _states(tag):
        out.append("const PyHostState* %s();" % naming.generic_function("uafn", h, kind, "get_aggregate_host_state"))
        if kind != "iterable":
            out.append("bool %s();" % naming.generic_function("uafn", h, kind, "invalidate"))
        if kind in ("array", "list"):
            out.append("bool %s(std::string& message);" % naming.generic_function("bltp", h, kind, "is_not_valid"))
    for host in tag.host_list():
        if host.python_type():
            out.append("PyObject* %s(PyTypeObject* type, PyObject* args, PyObject* kwds);"
                       % naming.generic_function("tpsb", h, _TYPE_SLOT[host.kind], "tp_new"))
    iterable = tag.host("Iterable")
    if iterable is not None and iterable.variant != "arg":
        out.append("PyObject* %s(PyObject* self);" % naming.generic_function("bltp", h, "iterable", "tp_iter"))
    if "Iter" in tag.kinds:
        out.append("PyObject* %s(PyObject* self);" % naming.generic_function("bltp", h, "iter", "tp_iter"))
        out.append("PyObject* %s(PyObject* self);" % naming.generic_function("bltp", h, "iter", "tp_iternext"))
    if "ICol" in tag.kinds:
        for name, result, params, _ in _COLLECTION_FUNCTIONS:
            out.append("%s %s(%s);" % (result, naming.generic_function("bltp", h, "icol", name), params))
    for kind, word in (("List", "list"), ("Array", "array"), ("IList", "ilist")):
        if kind in tag.kinds:
            out.append("int %s(PyObject* obj, VariantArg* out);" % naming.generic_converter(False, word, h))
    if tag.kinds.get("Iterable") in ("arg", "assignable"):
        out.append("int %s(PyObject* obj, VariantArg* out);" % naming.generic_converter(False, "iterable", h))
    for host in tag.host_list():
        if not host.python_type() or host.kind == "Iter":
            continue
        word = _TYPE_SLOT[host.kind]
        arg = "const VariantArg& value" if host.kind in ("IList", "ICol") else "void* handle"
        out.append("PyObject* %s(%s);" % (naming.generic_converter(True, word, h), arg))
    out.append('}  // extern "C"')
    return out


def _runtime_definitions(tag):
    h = tag.hash
    out = ['extern "C" {']
    w = out.append
    for kind, host, refs in _states(tag):
        fill = naming.generic_state_filler(kind, h)
        w("static PyHostState %s()" % fill)
        w("{")
        w("    return fn_gn_state(fn_gn_host_failed<%s>, {%s});" % (host.name, ", ".join(refs)))
        w("}")
        w("const PyHostState* %s()" % naming.generic_function("uafn", h, kind, "get_aggregate_host_state"))
        w("{")
        w("    return PyShGn_State<%s>();" % fill)
        w("}")
        if kind != "iterable":
            w("bool %s()" % naming.generic_function("uafn", h, kind, "invalidate"))
            w("{")
            w("    return fn_gn_gate(%s());" % naming.generic_function("uafn", h, kind, "get_aggregate_host_state"))
            w("}")
        if kind in ("array", "list"):
            w("bool %s(std::string& message)" % naming.generic_function("bltp", h, kind, "is_not_valid"))
            w("{")
            w("    const PyHostState* state = PyShGn_State<%s>();" % fill)
            w("    if (state == nullptr || !state->invalid)")
            w("        return false;")
            w("    message = state->message;")
            w("    return true;")
            w("}")
    for host in tag.host_list():
        if host.python_type():
            slot = _TYPE_SLOT[host.kind]
            w("PyObject* %s(PyTypeObject* type, PyObject*, PyObject*)" % naming.generic_function("tpsb", h, slot, "tp_new"))
            w("{")
            w("    return fn_gn_tp_new(%s, type);" % naming.generic_function("uafn", h, slot, "invalidate"))
            w("}")
    iterable = tag.host("Iterable")
    if iterable is not None and iterable.variant != "arg":
        w("PyObject* %s(PyObject* self)" % naming.generic_function("bltp", h, "iterable", "tp_iter"))
        w("{")
        w('    return PyShGn_IterableIter<%s>(self, %s.iter, "%s");' % (
            iterable.name, naming.generic_types(h), naming.generic_wrapper_type(generics.KINDS["Iter"][2], h)))
        w("}")
    if "Iter" in tag.kinds:
        w("PyObject* %s(PyObject* self)" % naming.generic_function("bltp", h, "iter", "tp_iter"))
        w("{")
        w("    return fn_gn_iter_self(self);")
        w("}")
        w("PyObject* %s(PyObject* self)" % naming.generic_function("bltp", h, "iter", "tp_iternext"))
        w("{")
        w("    return PyShGn_IterNext<%s>(self);" % tag.host("Iter").name)
        w("}")
    col = tag.host("ICol")
    if col is not None:
        for name, result, params, args in _COLLECTION_FUNCTIONS:
            w("%s %s(%s)" % (result, naming.generic_function("bltp", h, "icol", name), params))
            w("{")
            w("    return PyShGnCollection<%s>::%s(%s);" % (col.name, name, args))
            w("}")
    for kind, word, handle_form in (("List", "list", True), ("Array", "array", True), ("IList", "ilist", False)):
        host = tag.host(kind)
        if host is None:
            continue
        own = "&%s.%s" % (naming.generic_types(h), word) if host.full else "nullptr"
        call = ("PyShGn_Instance<%s>()->btp_IsAssignable(value->value)" if handle_form
                else "PyShGn_Instance<%s>()->btp_IsAssignable(value)") % host.name
        w("static int32_t %s(VariantArg* value)" % naming.generic_assignable(word, h))
        w("{")
        w("    return %s;" % call)
        w("}")
        w("int %s(PyObject* obj, VariantArg* out)" % naming.generic_converter(False, word, h))
        w("{")
        w('    static const PyShGnTarget target = {"%s", %s, %s, %s, %s};'
          % (kind, own, naming.generic_function("uafn", h, word, "invalidate"), "true" if handle_form else "false",
             naming.generic_assignable(word, h)))
        w("    return fn_gn_to_managed(target, obj, out);")
        w("}")
    if tag.kinds.get("Iterable") in ("arg", "assignable"):
        w("static int32_t %s(VariantArg* value)" % naming.generic_assignable("iterable", h))
        w("{")
        w("    return PyShGn_Instance<%s>()->btp_IsAssignable(value);" % iterable.name)
        w("}")
        w("int %s(PyObject* obj, VariantArg* out)" % naming.generic_converter(False, "iterable", h))
        w("{")
        w("    return fn_gn_to_managed_iterable(%s, "
          "%s, obj, out);" % (naming.generic_function("uafn", h, "iterable", "get_aggregate_host_state"),
                              naming.generic_assignable("iterable", h)))
        w("}")
    for host in tag.host_list():
        if not host.python_type() or host.kind == "Iter":
            continue
        word = _TYPE_SLOT[host.kind]
        name = host.python_type()
        if host.kind in ("IList", "ICol"):
            w("PyObject* %s(const VariantArg& value)" % naming.generic_converter(True, word, h))
            w("{")
            w('    return fn_gn_variant_result(value, %s.%s, "%s");' % (naming.generic_types(h), word, name))
        else:
            w("PyObject* %s(void* handle)" % naming.generic_converter(True, word, h))
            w("{")
            w('    return fn_gn_wrap(handle, %s.%s, "%s");' % (naming.generic_types(h), word, name))
        w("}")
    w('}  // extern "C"')
    return out


def probe_source(desc):
    """The host table the diagnostics read: every generic host by its class name."""
    out = [_source_header(desc).rstrip("\n"), '#include "generic_tags.h"', '#include "thread_exit.h"', "",
           "#include <cstring>", "", "namespace {", "", "struct GnHostRow {", "    const char* name;",
           "    const HostRecordBase* (*record)();", "};", ""]
    rows = []
    for host in generics.hosts_of(desc):
        fn = naming.generic_record_reader(host.name)
        out.append("const HostRecordBase* %s() { return &%s::get_instance()->record(); }" % (fn, host.name))
        rows.append('    {"%s", %s},' % (host.name, fn))
    out.append("")
    out.append("const GnHostRow kRows[] = {")
    out.extend(rows)
    out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("// The state of one generic host, building it on first use: 0 valid, 1 not valid (its message")
    out.append("// copied into `message`), -1 no such host, -2 building it failed. `bound` receives the number")
    out.append("// of bound slots. Read by the diagnostics and the tests (through ctypes); it runs no Python code.")
    out.append('extern "C" __attribute__((visibility("default"))) int velmor_polyra_generic_host_state(')
    out.append("    const char* host, char* message, size_t size, int* bound)")
    out.append("{")
    out.append("    for (const GnHostRow& row : kRows) {")
    out.append("        if (std::strcmp(row.name, host) != 0)")
    out.append("            continue;")
    out.append("        try {")
    out.append("            const HostRecordBase* record = row.record();")
    out.append("            if (bound)")
    out.append("                *bound = static_cast<int>(record->bound_count());")
    out.append("            if (message && size) {")
    out.append("                std::strncpy(message, record->error_msg().c_str(), size - 1);")
    out.append("                message[size - 1] = 0;")
    out.append("            }")
    out.append("            return record->is_not_valid() ? 1 : 0;")
    out.append("        } catch (...) {")
    out.append("            if (PyShThreadExit_Caught())")
    out.append("                throw;")
    out.append("            return -2;")
    out.append("        }")
    out.append("    }")
    out.append("    return -1;")
    out.append("}")
    return "\n".join(out) + "\n"


def hooks_source(desc):
    """The element conversions that the runtime's callback tables of the module's element types
    use, handed to the runtime before the start-up."""
    out = [_source_header(desc).rstrip("\n"), '#include "generic_tags.h"', '#include "generic_element_hooks.h"', "",
           "namespace {", "", "const PyShGnElementHook kHooks[] = {"]
    tags = generics.hooked(desc)
    for tag in tags:
        cat = "%s::Cat" % naming.generic_tag_traits(tag.hash)
        build = "PyShGnHookBuild<%s>" % cat if tag.category != "derivable" else "nullptr"
        out.append('    {"%s", PyShGnHookRead<%s>, %s},' % (tag.hash, cat, build))
    out.append("    {nullptr, nullptr, nullptr},")
    out += ["};", "", "static_assert(%d == kGnHookCount, \"a hook for every element the runtime hooks\");" % len(tags),
            "", "}  // namespace", "",
            "// 0, or -1 with SystemError set when the runtime refuses the hooks.",
            'extern "C" int %s()' % naming.ELEMENT_HOOKS_SETTER, "{",
            "    return PyShGn_SetElementHooks(kHooks, %d);" % len(tags), "}"]
    return "\n".join(out) + "\n"


def files(desc):
    tags = generics.ready(desc)
    out = {"generic/generic_tags.h": tag_header(desc), "generic/generic_decls.h": decls_header(desc),
           "generic/generic_host_kinds.h": host_kinds_header(desc),
           "generic/generic_probe.cpp": probe_source(desc), "generic/generic_callbacks.cpp": hooks_source(desc)}
    for group in range(GROUPS):
        chunk = tags[group::GROUPS]
        out[naming.generic_hosts_source(group)] = group_source(desc, group, chunk)
    return out


# ---- The stand-in adapters ----

def _managed_element(tag):
    if tag.target is None:
        return generics.CATEGORIES[tag.category].managed
    owner = tag.target.get("owner")
    return naming.managed_class_name(tag.target.namespace.managed, tag.target.name,
                                     owner.rpartition(".")[2] if owner else None)


def _standin_signature(tag, entry):
    """(result, [arguments]) of an adapter in the stand-in's spelling."""
    category = generics.CATEGORIES[tag.category]
    spell = {}
    if category.types is not None:
        t, o, r = category.types
        spell = {"T": category.standin_in or emit_support.standin_type(t), "O*": emit_support.standin_out(o),
                 "R": emit_support.standin_type(r)}
    name, _, result, args = entry
    args = [spell[a] if a in spell else emit_support.standin_type(a) for a in args]
    if name == "GetEnumerator":
        args[1] = "standin::VariantValue*"  # the enumerator's out value
    return spell.get(result) or emit_support.standin_type(result), args


# The shared adapters of the cast entries, by the entry's native arguments (the cast block's
# form): the type, the assignability test (of a variant or a handle), and the casts.
_CAST_ADAPTERS = {
    ("void**",): "standin::gn::type_of({tag}, {kind}, a0)",
    ("VariantArg*",): "standin::gn::is_assignable({tag}, {kind}, a0)",
    ("void*",): "standin::gn::is_assignable_handle({tag}, {kind}, a0)",
    ("VariantArg*", "void**"): 'standin::gn::cast({tag}, {kind}, "{entry}", a0, a1)',
    ("void*", "void**"): 'standin::gn::cast_handle({tag}, {kind}, "{entry}", a0, a1, {reinterpret})',
}


def _adapter_body(tag, host, entry, nargs):
    name, _, _, args = entry
    kind = "standin::gn::Kind::" + host.kind
    a = ["a%d" % i for i in range(nargs)]
    tag_ref, type_ref = naming.standin_tag_info(tag.hash), host.type_constant
    if name == "GetEnumerator":
        return "standin::gn::get_enumerator(%s, %s, %s)" % (tag_ref, type_ref, ", ".join(a))
    op = cast_block.BY_ENTRY.get(name)
    if op is not None:
        # Reinterpreting is what interfaces do not bind: it takes the handle as it is.
        return _CAST_ADAPTERS[tuple(args)].format(tag=tag_ref, kind=kind, entry=name,
                                                  reinterpret="false" if "i" in op.kinds else "true")
    extra = [", true" if host.kind == "List" else ", false"] if name == "MpRemoveItems" else [""]
    return "standin::gn::Entries<%s>::%s(%s, %s, %s%s)" % (naming.standin_category(tag.hash), name, tag_ref, type_ref,
                                                         ", ".join(a), extra[0])


def standin_group(desc, group, tags):
    adder = naming.standin_generic_adder(group)
    out = [_source_header(desc).rstrip("\n"), "#include <vector>", "", '#include "generic_behaviours.h"',
           '#include "generic_containers.h"',
           '#include "standin_abi.h"', "", "namespace {", ""]
    registrations = []
    for tag in tags:
        cat = naming.standin_category(tag.hash)
        out.append("// %s: %s" % (tag.hash, tag.python_element()))
        out.append('const standin::gn::TagInfo %s = {"%s", "%s"};' % (naming.standin_tag_info(tag.hash), tag.hash,
                                                                    _managed_element(tag)))
        out.append("typedef standin::%s %s;" % (generics.CATEGORIES[tag.category].standin, cat))
        out.append("void* %s(const standin::gn::TagInfo& tag, bool array, int32_t length)"
                   % naming.standin_container_maker(tag.hash))
        out.append("{")
        out.append("    return standin::gn::new_container<%s>(tag, array, length);" % cat)
        out.append("}")
        for host in tag.host_list():
            out.append('const char %s[] = "%s";' % (host.type_constant, host.managed_type))
            for entry in generics.ENTRY_TABLES[(host.kind, host.variant)]:
                result, args = _standin_signature(tag, entry)
                fn = naming.standin_generic_adapter(host.kind, tag.hash, entry[0])
                params = ", ".join("%s a%d" % (t, i) for i, t in enumerate(args))
                body = _adapter_body(tag, host, entry, len(args))
                # The default, bound where the library gives the entry no behaviour.
                out.append("%s %s(%s)" % (result, fn, params))
                out.append("{")
                out.append("    %s%s;" % ("" if result == "void" else "return ", body))
                out.append("}")
                registrations.append('{"%s", "%s", standin::bind<&standin::behaviour::%s::%s, &%s>()}' % (
                    host.managed_type, entry[0], naming.generic_behaviour_scope(host.kind, tag.hash), entry[0], fn))
        out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("void %s(std::vector<StandinEntry>& table)" % adder)
    out.append("{")
    if group == 0:
        out.append("    standin::gn::add_generic_fixture_entries(table);")
    for tag in tags:
        cat = naming.standin_category(tag.hash)
        out.append("    standin::gn::register_tag(%s, %s, standin::gn::container_from_python<%s>,"
                   % (naming.standin_tag_info(tag.hash), naming.standin_container_maker(tag.hash), cat))
        out.append("                              standin::gn::edit_python<%s>);" % cat)
    if registrations:
        out.append("    static const StandinEntry entries[] = {")
        out.extend("        %s," % r for r in registrations)
        out.append("    };")
        out.append("    table.insert(table.end(), std::begin(entries), std::end(entries));")
    out.append("}")
    return adder, "\n".join(out) + "\n"


def standin_files(desc):
    """{path: text} of the stand-in adapters and the names of their adder functions."""
    tags = generics.ready(desc)
    files, adders = {}, []
    for group in range(STANDIN_GROUPS):
        adder, text = standin_group(desc, group, tags[group::STANDIN_GROUPS])
        files[naming.standin_generic_source(group)] = text
        adders.append(adder)
    # The typed functions through which the library gives a generic entry behaviour.
    decl = [_source_header(desc).rstrip("\n"), "#pragma once", "", '#include "behaviour_seam.h"',
            '#include "generic_containers.h"', "",
            "namespace standin {", "namespace behaviour {", ""]
    for tag in tags:
        for host in tag.host_list():
            decl.append("namespace %s {" % naming.generic_behaviour_scope(host.kind, tag.hash))
            for entry in generics.ENTRY_TABLES[(host.kind, host.variant)]:
                result, args = _standin_signature(tag, entry)
                decl.append("STANDIN_BEHAVIOUR %s %s(%s);" % (result, entry[0], ", ".join(
                    "%s a%d" % (t, i) for i, t in enumerate(args))))
            decl.append("}")
    decl += ["", "}  // namespace behaviour", "}  // namespace standin", ""]
    files["standin/generic_behaviours.h"] = "\n".join(decl)
    return files, adders
