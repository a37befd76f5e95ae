"""The naming engine: every name the generated code, the managed side and Python agree on.

Each function here turns facts of one managed type (its namespace, simple name, hash, members and
overloads) into the names that follow from them by rule. The description never spells out a name
that one of these rules gives; it holds only what no rule derives.
"""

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


def type_object_name(hash_, simple_name):
    return "wrpPy_tyds_%s_%s" % (hash_, simple_name)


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
        entries.append("get_" + prop)
        if has_setter:
            entries.append("set_" + prop)
    entries.extend("getsa_" + name for name in statics)
    if indexer is not None:
        entries.append("btp_SqGetItem")
        if indexer == "get_set":
            entries.append("btp_SqSetItem")
    entries.extend("btp_" + op for op in TYPE_OPERATIONS[kind] if op != "CastFrom" or cast_from)
    return entries
