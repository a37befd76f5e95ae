"""The naming engine: every name the generated code, the managed side and Python agree on.

Each function here turns facts of one managed type (its namespace, simple name, hash, members and
overloads) into the names that follow from them by rule. The description never spells out a name
that one of these rules gives; it holds only what no rule derives, and no emitter or model module
builds a name of its own.

The exported names of the 3D module start with "wrpPy_" (a described type's, with its stem
"<hash>_<name>"), "wrpPygn_" (a generic tag's, with its hash) or "rwpPy_" (a reverse call); a
short word after the prefix says what the name is:
    info  the type's info record               tyds  its type object
    tymd  its method table                      typd  its property (get/set) table
    tysd  its sequence methods                  spec  an interface's type spec
    tpsb  a type slot (tp_new, tp_init)         bltp  a built-in slot or validity query
    blts  a named built-in (_cast_to, ...)      amml  an enumeration's method table
    uafn  a utility: host state, invalidation   eypi  the installer of class constants
    sgsf  a class constant's get/set record     conv  a converter (py_to_clr, clr_to_py)
    mtfn  a method of one overload              mgfn  a method of several overloads
    hgfn  a base interface's shared method      htgn  its inherited-overload routine
    pafn  a property accessor                   phfn  a base interface's shared accessor
    spvg  a class constant's getter             types a tag's Python wrapper types
    wrap  a generic wrapper type's traits
The stand-in's generated names (standin_class_, kRows_, kGnTag_, ...) and the names local to one
generated file (t_<stem>, kOv_, kKw_, ...) are made here too.
"""

import keyword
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

# Managed parameter and method names that are Python keywords or would shadow one. Any other
# Python keyword has no Python name: the loader refuses it (python_keyword, is_python_keyword).
_RENAMED = {"from": "from_address"}


def is_python_keyword(name):
    return keyword.iskeyword(name)


def python_keyword(name):
    """The Python keyword of a described parameter: its name, renamed where it is a Python keyword
    that has a rule ("from" -> "from_address"); None for a Python keyword without one, which no
    keyword argument could name."""
    name = _RENAMED.get(name, name)
    return None if is_python_keyword(name) else name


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


def _prefixed(prefix, doc=None):
    """A rule that names a thing by a fixed prefix and what it belongs to."""
    def name(part):
        return prefix + part
    name.__doc__ = doc
    return name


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
EXPORT = "wrpPy_"          # a described type's exported names
GENERIC_EXPORT = "wrpPygn_"  # a generic tag's
REVERSE_EXPORT = "rwpPy_"    # a reverse call's


def _exported(word, stem_, rest=None):
    return "%s%s_%s%s" % (EXPORT, word, stem_, "" if rest is None else "_" + rest)


def info_record(stem_):
    return _exported("info", stem_)


def type_object(stem_):
    return _exported("tyds", stem_)


def converter_to_managed(stem_):
    return _exported("conv", "py_to_clr", stem_)


def converter_to_python(stem_):
    return _exported("conv", "clr_to_py", stem_)


def installer(stem_):
    return _exported("eypi", stem_)


def host_state(stem_):
    return _exported("uafn", stem_, "get_aggregate_host_state")


def invalidator(stem_):
    """The gate a type's built-ins and converters pass first."""
    return _exported("uafn", stem_, "invalidate")


def set_dict(stem_):
    """The __dict__ setter of an implementable interface's Python classes."""
    return _exported("uafn", stem_, "GenericSetDict")


def method_table(stem_):
    return _exported("tymd", stem_)


def property_table(stem_):
    return _exported("typd", stem_)


def sequence_methods(stem_):
    return _exported("tysd", stem_)


def type_spec(stem_):
    return _exported("spec", stem_)


def enum_method_table(stem_):
    return _exported("amml", stem_)


def type_slot(stem_, slot):
    """A type slot's function ("wrpPy_tpsb_5537FA29_Node_tp_init")."""
    return _exported("tpsb", stem_, slot)


def builtin_slot(stem_, slot):
    """A built-in slot's function ("wrpPy_bltp_5537FA29_Node_sq_item")."""
    return _exported("bltp", stem_, slot)


def static_record(stem_, python_name):
    """The get/set record of a class constant."""
    return member_function("sgsf", stem_, python_name)


nullable_argument_record = _prefixed("NullBlittPyToCsArg_",
                                     "The record in which a nullable value crosses as an argument.")
nullable_result_record = _prefixed("NullBlittCsToPyArg_")


def nullable_converter_to_managed(record_hash):
    return "%sconv_py_to_clr_%s" % (GENERIC_EXPORT, nullable_argument_record(record_hash))


def nullable_converter_to_python(record_hash):
    return "%sconv_clr_to_py_%s" % (GENERIC_EXPORT, nullable_result_record(record_hash))


# The function that hands the runtime the module's element conversions (polyra_module.cpp calls it).
ELEMENT_HOOKS_SETTER = GENERIC_EXPORT + "set_element_hooks"

# The validity query of the managed IDisposable, which the runtime exports.
DISPOSABLE_QUERY = "wrpPye_bltp_idisposable_is_not_valid"


def member_function(prefix, stem_, python_name, index=0):
    """A member's exported function ("wrpPy_mtfn_5537FA29_Node_000_get_child"); the prefix says
    its form (mtfn, mgfn, hgfn, htgn, pafn, phfn, spvg, sgsf)."""
    return "%s%s_%s_%03d_%s" % (EXPORT, prefix, stem_, index, python_name)


def member_name_macros():
    """The C++ macros that paste the exported names the shared rows of member_rows.h and
    type_builtins.h define, by the rules of member_function and info_record."""
    return ["#define PYSH_MEMBER_NAME_(prefix, stem, rest) %s##prefix##_##stem##_000_##rest" % EXPORT,
            "#define PYSH_BLTS_NAME_(stem, op) %sblts_##stem##_000_##op" % EXPORT,
            "#define PYSH_INFO_NAME_(stem) %sinfo_##stem" % EXPORT]


def accessor_function(prefix, stem_, python_name, setter=False):
    """A property's getter or setter ("wrpPy_pafn_5537FA29_Node_000_get_visible")."""
    return member_function(prefix, stem_, "%s_%s" % ("set" if setter else "get", python_name))


def reverse_function(stem_, what, overload, python_name):
    """The reverse call of an implementable interface's member: a method overload's, or a
    property's getter or setter (`what` "method", "get" or "set")."""
    if what == "method":
        return REVERSE_EXPORT + member_function("mtfn", stem_, python_name, overload)[len(EXPORT):]
    return REVERSE_EXPORT + accessor_function("pafn", stem_, python_name, what == "set")[len(EXPORT):]


reverse_member_name = _prefixed("PyWrpIdUcsO_", "The module's interned member name a reverse call looks up.")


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


def generic_type_constant(kind, tag_hash):
    """The constant holding the managed type of a generic tag's host ("kGnType_IList_1C150A13")."""
    return "kGnType_%s_%s" % (kind, tag_hash)


GENERIC_NAMESPACE = "Velmor.Loomix.Generic."


def generic_managed_type(kind_word, tag_hash):
    """The managed type of a generic tag's host ("Velmor.Loomix.Generic.SiApiCntList_1C150A13")."""
    return "%s%s_%s" % (GENERIC_NAMESPACE, kind_word, tag_hash)


generic_tag_traits = _prefixed("PyShGnTag_",
                               "The struct of a tag's element category and hosts (PyShGnTag_1C150A13).")


def generic_kind_entries(template):
    """The entry names of a generic host template ("PyShGnIListHost" -> "kGnIListEntries")."""
    return "kGn%sEntries" % template[len("PyShGn"):-len("Host")]


def generic_converter(to_python, word, tag_hash):
    """A generic collection's argument or result converter ("wrpPygn_conv_py_to_clr_list_1C150A13")."""
    return "%sconv_%s_%s_%s" % (GENERIC_EXPORT, "clr_to_py" if to_python else "py_to_clr", word, tag_hash)


def generic_wrapper_type(prefix, tag_hash):
    """The Python name of a generic wrapper type ("_IListWrapper_1C150A13")."""
    return prefix + tag_hash


def generic_wrapper_object(tag_hash, suffix):
    return "%styds_%s_%s" % (GENERIC_EXPORT, tag_hash, suffix)


def generic_wrapper_traits(tag_hash, word):
    return "%swrap_%s_%s" % (GENERIC_EXPORT, tag_hash, word)


def generic_wrapper_installer(tag_hash, word):
    return "%seypi_%s_%s" % (GENERIC_EXPORT, tag_hash, word)


def generic_state_filler(kind, tag_hash):
    """The function that computes a generic host's validity state (local to its source)."""
    return "fill_%s_%s" % (kind, tag_hash)


def generic_assignable(word, tag_hash):
    """The assignability test a generic argument converter makes (local to its source)."""
    return "assignable_%s_%s" % (word, tag_hash)


generic_record_reader = _prefixed("record_",
                                  "The diagnostics' reader of a generic host's record (local to the probe source).")


def generic_hosts_source(group):
    return "generic/generic_hosts_%d.cpp" % group


def generic_wrappers_source(group):
    return "generic/generic_wrappers_%d.cpp" % group


def generic_function(prefix, tag_hash, word, what):
    """A function over one generic tag, by its form, the host or type it serves and what it does
    ("wrpPygn_uafn_1C150A13_ilist_invalidate", "wrpPygn_bltp_1C150A13_iterable_tp_iter")."""
    return "wrpPygn_%s_%s_%s_%s" % (prefix, tag_hash, word, what)


generic_types = _prefixed("wrpPygn_types_", "The table of a tag's Python wrapper types.")
getter_entry = _prefixed("get_")
setter_entry = _prefixed("set_")
static_entry = _prefixed("getsa_")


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


# Names local to one generated file.
section_scope = _prefixed("t_", "The namespace of a type's section in its namespace source (t_5537FA29_Node).")
overload_table = _prefixed("kOv_")
statics_table = _prefixed("kStatics_")


def keyword_list(words):
    """A keyword list, named by its contents ("kKw_name__value")."""
    return "kKw_" + "__".join(words)


reverse_placement = _prefixed("placed_", "The static that places a reverse call in the runtime's table.")


# The stand-in's generated names.
standin_info = _prefixed("standin_class_", "The stand-in's info record of a class, value type or interface.")
standin_implements = _prefixed("kImplements_")
standin_rows = _prefixed("kRows_", "The adapter rows of an enumeration.")
standin_class_scope = _prefixed("s_", "The namespace of a class's adapter rows (its kRows).")
standin_enum = _prefixed("kEnum_")
standin_enum_members = _prefixed("kMembers_")
standin_tag = _prefixed("kGnTag_", "The constant naming a generic tag in the stand-in's class adapters.")


def standin_statics(hash_, python_name):
    """The constants a static collection of the stand-in lists."""
    return "kStatics_%s_%s" % (hash_, python_name)


def standin_adder(source):
    """The function that adds the adapters of one generated stand-in source."""
    return "add_%s_entries" % source[: -len(".cpp")]


def standin_generic_adder(group):
    return "add_generic_adapters_%d" % group


def standin_generic_source(group):
    return "standin/generic_adapters_%d.cpp" % group


standin_tag_info = _prefixed("kTag_", "The stand-in's record of a generic tag in the generic adapters.")
standin_category = _prefixed("Cat_", "The stand-in's element category of a tag.")
standin_container_maker = _prefixed("make_")


def standin_generic_adapter(kind, tag_hash, entry):
    """The default adapter of one entry of a generic host ("wrp_gn_IList_1C150A13_SqGetItem")."""
    return "wrp_gn_%s_%s_%s" % (kind, tag_hash, entry)
