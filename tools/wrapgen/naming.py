"""The naming engine: every name the generated code, the managed side and Python agree on.

Each function here turns facts of one managed type (its namespace, simple name, hash, members and
overloads) into the names that follow from them by rule. The description never spells out a name
that one of these rules gives; it holds only what no rule derives.
"""

import re

import cast_block

# Root of every managed wrapper type name, and the prefix of each namespace segment below it.
MANAGED_ROOT = "WrpNs_Velmor.WrpNs_Polyra."
PYTHON_ROOT = "velmor.polyra"
_CUT = 8

# Type operations bound last, per kind of type, in binding order (a value type binds "CastFrom"
# only when it declares cast_from): the cast block's table.
TYPE_OPERATIONS = {kind: tuple(op.stem for op in cast_block.ops_of(kind, cast_from=True))
                   for kind in cast_block.KIND_LETTERS}

# Managed parameter and method names that are Python keywords or would shadow one.
_RENAMED = {"from": "from_address"}


def _word_breaks(name):
    """Positions before which a snake-case word break falls."""
    breaks = []
    n = len(name)
    for i in range(1, n):
        c, p = name[i], name[i - 1]
        if c == "_" or p == "_":
            continue
        nxt = name[i + 1] if i + 1 < n else ""
        if c.isupper():
            if p.islower():
                breaks.append(i)
            elif (p.isupper() or p.isdigit()) and nxt.islower():
                breaks.append(i)
        elif c.isdigit() and p.islower():
            end = i
            while end < n and name[end].isdigit():
                end += 1
            if end < n and name[end].isalpha():
                breaks.append(i)
    return breaks


def _split_words(name):
    pieces, start = [], 0
    for b in _word_breaks(name):
        pieces.append(name[start:b])
        start = b
    pieces.append(name[start:])
    return pieces


def snake_case(name):
    """The Python name of a managed member or parameter ("ReadFVector3" -> "read_f_vector3")."""
    if name in ("From", "from"):
        return _RENAMED["from"]
    return "_".join(_split_words(name)).lower()


def upper_snake_case(name):
    """The Python name of an enumeration member ("TriangleFan" -> "TRIANGLE_FAN")."""
    return "_".join(_split_words(name)).upper()


def managed_wrapper_type(namespace, simple_name, hash_):
    """The managed type on which every entry of a class host binds.

    `namespace` is the sequence of managed segments below the root (() for the root,
    ("Formats", "GLTF") for the glTF namespace); a nested class passes its own simple name.
    """
    segments = "".join("WrpNs_%s." % seg for seg in namespace)
    return "%s%sWrpCs_%s_%s" % (MANAGED_ROOT, segments, simple_name[:_CUT], hash_)


def python_module(module):
    """The Python module of a submodule path ("" for the root, "formats.gltf")."""
    return PYTHON_ROOT + ("." + module if module else "")


def python_type_name(namespace, simple_name, owner=None):
    """tp_name of a wrapper type ("velmor.polyra.formats.gltf.StructuralMetadata+ClassType");
    `namespace` is the managed segments below the root, whose lower-case forms are the module."""
    module = python_module(".".join(seg.lower() for seg in namespace))
    short = simple_name if owner is None else "%s+%s" % (owner, simple_name)
    return "%s.%s" % (module, short)


def host_class_name(hash_, simple_name):
    return "PyHost_cs_%s_%s" % (hash_, simple_name)


# The native value type of an enumeration, by the width its description gives (int32 unless
# it says otherwise).
ENUM_VALUE_TYPES = {"int32": "int32_t", "uint8": "uint8_t"}


def enum_value_type(width=None):
    return ENUM_VALUE_TYPES[width or "int32"]


def stem(hash_, simple_name):
    """The stem every generated name of one described type carries ("5537FA29_Node")."""
    return "%s_%s" % (hash_, simple_name)


# The exported names of a described type, from its stem: what its section defines and what the
# other sources, the registration list and the member kinds link against.
def info_record(stem_):
    return "wrpPy_info_" + stem_


def type_object(stem_):
    return "wrpPy_tyds_" + stem_


def converter_to_managed(stem_):
    return "wrpPy_conv_py_to_clr_" + stem_


def converter_to_python(stem_):
    return "wrpPy_conv_clr_to_py_" + stem_


def installer(stem_):
    return "wrpPy_eypi_" + stem_


def host_state(stem_):
    return "wrpPy_uafn_%s_get_aggregate_host_state" % stem_


def nullable_converter_to_managed(record_hash):
    return "wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_" + record_hash


def nullable_converter_to_python(record_hash):
    return "wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_" + record_hash


def member_function(prefix, stem_, python_name, index=0):
    """A member's exported function ("wrpPy_mtfn_5537FA29_Node_000_get_child"); the prefix says
    its form (mtfn, mgfn, hgfn, htgn, pafn, phfn, spvg)."""
    return "wrpPy_%s_%s_%03d_%s" % (prefix, stem_, index, python_name)


def accessor_function(prefix, stem_, python_name, setter=False):
    """A property's getter or setter ("wrpPy_pafn_5537FA29_Node_000_get_visible")."""
    return member_function(prefix, stem_, "%s_%s" % ("set" if setter else "get", python_name))


def reverse_function(stem_, what, overload, python_name):
    """The reverse call of an implementable interface's member: a method overload's, or a
    property's getter or setter (`what` "method", "get" or "set")."""
    if what == "method":
        return "rwpPy_" + member_function("mtfn", stem_, python_name, overload)[len("wrpPy_"):]
    return "rwpPy_" + accessor_function("pafn", stem_, python_name, what == "set")[len("wrpPy_"):]


def reverse_member_name(name_hash):
    """The module's interned member name a reverse call looks up."""
    return "PyWrpIdUcsO_" + name_hash


def managed_class_name(namespace, simple_name, owner=None):
    """The managed class a described type stands for ("Velmor.Polyra.Entities.Camera",
    "Velmor.Polyra.Formats.GLTF.StructuralMetadata+ClassType")."""
    name = "%s+%s" % (owner, simple_name) if owner else simple_name
    return ".".join((MANAGED_NAMESPACE,) + tuple(namespace) + (name,))


MANAGED_NAMESPACE = "Velmor.Polyra"


def namespace_source(module):
    """The generated source of one submodule's types ("polyra_formats_gltf.cpp")."""
    return "polyra_%s.cpp" % (module.replace(".", "_") if module else "root")


# Submodule path -> the module index of the 3D module's tree.
MODULE_INDEX = {
    "": "kModRoot", "animation": "kModAnimation", "deformers": "kModDeformers",
    "entities": "kModEntities", "formats": "kModFormats", "formats.gltf": "kModGltf",
    "profiles": "kModProfiles", "render": "kModRender", "shading": "kModShading",
    "utilities": "kModUtilities", "_loomix._generic": "kModGeneric",
}


def generic_host_class(kind_word, tag_hash):
    """The host class of a generic tag's host ("PyHost_gn_IList_1C150A13")."""
    return "PyHost_gn_%s_%s" % (kind_word, tag_hash)


def generic_function(prefix, tag_hash, word, what):
    """A function over one generic tag, by its form, the host or type it serves and what it does
    ("wrpPygn_uafn_1C150A13_ilist_invalidate", "wrpPygn_bltp_1C150A13_iterable_tp_iter")."""
    return "wrpPygn_%s_%s_%s_%s" % (prefix, tag_hash, word, what)


def generic_types(tag_hash):
    """The table of a tag's Python wrapper types."""
    return "wrpPygn_types_" + tag_hash


def getter_entry(name):
    return "get_" + name


def setter_entry(name):
    return "set_" + name


def static_entry(name):
    return "getsa_" + name


def type_op_entry(op):
    return cast_block.entry_name(op)


def ctor_entry(index, class_name):
    return "ctor_%03d_%s" % (index, class_name)


def call_entry(index, method_name):
    return "call_%03d_%s" % (index, method_name)


def binding_order(kind, class_name, constructors=0, methods=(), properties=(), statics=(),
                  indexer=None, cast_from=False):
    """Entry names of one host in binding order.

    constructors: the number of constructor overloads.
    methods: (managed name, overload count) in declaration order.
    properties: (managed name, has setter) in declaration order.
    statics: managed names of static properties and fields in declaration order.
    indexer: None, "get" or "get_set".
    cast_from: a value type's cast block binds "btp_CastFrom" (the vector types).
    """
    entries = [ctor_entry(i, class_name) for i in range(constructors)]
    overloaded = [(m, n) for m, n in methods if n >= 2]
    single = [(m, n) for m, n in methods if n < 2]
    for method, count in overloaded + single:
        entries.extend(call_entry(i, method) for i in range(max(count, 1)))
    for prop, has_setter in properties:
        entries.append(getter_entry(prop))
        if has_setter:
            entries.append(setter_entry(prop))
    entries.extend(static_entry(name) for name in statics)
    if indexer is not None:
        entries.append(type_op_entry("SqGetItem"))
        if indexer == "get_set":
            entries.append(type_op_entry("SqSetItem"))
    entries.extend(type_op_entry(op) for op in TYPE_OPERATIONS[kind] if op != "CastFrom" or cast_from)
    return entries


def behaviour_scope(hash_, simple_name):
    """The namespace of a type's stand-in behaviours (standin::behaviour::Node_5537FA29)."""
    return "%s_%s" % (simple_name, hash_)


def generic_behaviour_scope(kind, tag_hash):
    """The namespace of a generic host's stand-in behaviours (standin::behaviour::gn_Iterable_E2EB6BB6)."""
    return "gn_%s_%s" % (kind, tag_hash)


def overload_behaviour(role, member_name, param_types):
    """The stand-in behaviour of an overload told apart from a sibling of the same native
    signature by its described parameter types, not by its position: ("call", "Save",
    ["Stream", "FileFormat"]) -> call_Save__Stream__FileFormat (`[]` spells array, `?` opt)."""
    def spell(text):
        return "_".join({"[]": "array", "?": "opt"}.get(w, w) for w in re.findall(r"\w+|\[\]|\?", text))
    return "__".join(["%s_%s" % (role, member_name)] + [spell(t) for t in param_types])
