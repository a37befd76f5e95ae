"""The generic instantiations: the tags of generics.api, their element categories and hosts.

A tag line ("tag 1C150A13 int32: IList Array ICol/ops Iterable Iter") names the element type
and the hosts over it. The element type gives the category (how one element crosses a host
slot), and the kinds give the hosts with their entries in binding order. Everything the
generated code, the stand-in adapters and the listing say about a generic host comes from here.
"""

import re

import cast_block
import naming

# Host kinds: (managed kind word, host class kind, Python wrapper type prefix or None).
KINDS = {
    "IList": ("SiApiCntList", "IList", "_IListWrapper_"),
    "List": ("SiApiList", "List", "_ListWrapper_"),
    "Array": ("SiApiArray", "Array", "_ArrayWrapper_"),
    "ICol": ("SiApiCntCollection", "ICol", "_IColWrapper_"),
    "Iterable": ("SiApiEnumerable", "Iterable", None),
    "Iter": ("SiApiEnumerator", "Iter", "_IterWrapper_"),
}
# The variants a kind may take after "/": argument-only, operations-only, with the cast entry.
VARIANTS = {"List": ("arg",), "Array": ("arg",), "ICol": ("ops",), "Iterable": ("arg", "assignable")}
# The order in which a tag's hosts are listed and generated.
KIND_ORDER = ("IList", "List", "Array", "ICol", "Iterable", "Iter")

class Category:
    """How one element category crosses a generic host's slots, and how the stand-in and the
    runtime's collection callbacks hold it.

    element: the description's spelling of a scalar element (None for the described kinds).
    types: the element as an entry is given it (T), what an item out-pointer receives (O) and what
        "SqGetItemNoCheck" returns (R), in C++ spelling; None for the categories whose elements no
        entry passes (argument-only hosts only).
    cpp: the module's category type ({info} the element's info record, {to_managed} and
        {to_python} its converters).
    managed: the managed element type of a scalar category.
    standin: the stand-in's category type; standin_in its spelling of T where the shared
        spelling of stand-in types does not give it.
    callback: (native element, runtime reader, runtime builder) of the typed collection callbacks:
        for the categories whose conversions the runtime has itself, its reader and the builder of
        an element (None: the runtime builds none, so its tables take get_item alone); the others'
        callbacks convert through the hooks the module hands the runtime. None: no callbacks.
    """

    def __init__(self, name, element, types, cpp, managed, standin, callback, standin_in=None):
        self.name, self.element, self.types, self.cpp = name, element, types, cpp
        self.managed, self.standin, self.callback, self.standin_in = managed, standin, callback, standin_in

    @property
    def arg_only(self):
        return self.types is None


_CATEGORY_ROWS = (
    Category("int32", "int32", ("int32_t", "int32_t", "int32_t"), "PyShGnCatInt32", "System.Int32",
             "gn::NumberCat<int32_t>", ("int32_t", "fn_conv_py_long_to_clr_int32", "fn_write_py_long")),
    Category("uint16", "uint16", ("uint16_t", "uint16_t", "uint16_t"), "PyShGnCatUInt16", "System.UInt16",
             "gn::NumberCat<uint16_t>", ("uint16_t", "fn_conv_py_ulong_to_clr_uint16", None)),
    Category("double", "double", ("double", "double", "double"), "PyShGnCatDouble", "System.Double",
             "gn::NumberCat<double>", ("double", "fn_conv_py_float_to_clr_double", None)),
    Category("string", "string", ("PyStringArg*", "PyObject*", "PyObject*"), "PyShGnCatString", "System.String",
             "gn::TextCat", ("PyStringArg", "fn_conv_py_string_to_clr_string", None)),
    Category("bytes", "bytes", ("PyBytesArg*", "PyObject*", "PyObject*"), "PyShGnCatBytes", "System.Byte[]",
             "gn::BytesCat", None, standin_in="const void*"),
    Category("object", "object", ("VariantArg*", "PyObject*", "PyObject*"), "PyShGnCatObject", "System.Object",
             "gn::ObjectCat", None),
    Category("bool", "bool", None, "PyShGnCatBool", "System.Boolean", "gn::NumberCat<uint8_t>",
             ("uint8_t", "fn_conv_py_bool_to_clr_byte", None)),
    Category("int16", "int16", None, "PyShGnCatInt16", "System.Int16", "gn::NumberCat<int16_t>",
             ("int16_t", "fn_conv_py_long_to_clr_int16", None)),
    Category("uint32", "uint32", None, "PyShGnCatUInt32", "System.UInt32", "gn::NumberCat<uint32_t>",
             ("uint32_t", "fn_conv_py_ulong_to_clr_uint32", None)),
    Category("float32", "float", None, "PyShGnCatFloat32", "System.Single", "gn::NumberCat<float>",
             ("float", "fn_conv_py_float_to_clr_float", None)),
    Category("int32array", "int32[]", ("VariantArg*", "void*", "void*"), "PyShGnCatInt32Array", "System.Int32[]",
             "gn::ArrayCat", ("VariantArg", None, None)),
    Category("class", None, ("void*", "void*", "void*"), "PyShGnCatClass<&{info}>", None, "gn::ClassCat",
             ("void*", None, None)),
    Category("interface", None, ("VariantArg*", "void*", "void*"), "PyShGnCatInterface<&{info}>", None,
             "gn::InterfaceCat", ("VariantArg", None, None)),
    Category("struct", None, ("VariantArg*", "void*", "void*"),
             "PyShGnCatStruct<{to_managed}, {to_python}, &{info}>", None, "gn::ValueCat", ("VariantArg", None, None)),
    Category("derivable", None, ("VariantArg*", "VariantArg", "VariantArg"), "PyShGnCatDerivable<&{info}>", None,
             "gn::DerivableCat", ("VariantArg", None, None)),
)
CATEGORIES = {c.name: c for c in _CATEGORY_ROWS}
# The categories of scalar element types, by the description's spelling.
SCALAR_CATEGORIES = {c.element: c.name for c in _CATEGORY_ROWS if c.element is not None}

# Entry tables: (entry, host member, result, arguments) with T, O* and R standing for the
# category's types.
_ITEMS = [
    ("SqGetItem", "sq_item", "int32_t", ["void*", "int32_t", "O*"]),
    ("SqGetItemNoCheck", "sq_item_nocheck", "R", ["void*", "int32_t"]),
    ("SqSetItem", "sq_ass_item", "int32_t", ["void*", "int32_t", "T"]),
    ("SqSetItemNoChek", "sq_ssitem_nocheck", "void", ["void*", "int32_t", "T"]),
]
_RESIZE = [
    ("Insert", "insert", "void", ["void*", "int32_t", "T"]),
    ("RemoveAt", "remove_at", "int32_t", ["void*", "int32_t"]),
    ("Pop", "pop", "int32_t", ["void*", "int32_t", "int32_t", "O*"]),
    ("SqInplaceConcat", "sq_inplace_concat", "int32_t", ["void*", "VariantArg*"]),
    ("SqInplaceRepeat", "sq_inplace_repeat", "void", ["void*", "int32_t"]),
    ("MpSetItems", "mp_subscript", "int32_t", ["void*", "VariantArg*", "int32_t", "int32_t", "int32_t"]),
    ("MpRemoveItems", "mp_remove", "void", ["void*", "int32_t", "int32_t", "int32_t"]),
]
_ORDER = [
    ("Reverse", "reverse", "void", ["void*"]),
    ("Sort", "sort", "void", ["void*", "int32_t"]),
    ("IndexBy", "index_by", "int32_t", ["void*", "int32_t", "int32_t", "int32_t", "int32_t", "T"]),
    ("CountOf", "count_of", "int32_t", ["void*", "T"]),
]
_VARIANT_CASTS = [(op.entry, op.entry, result, args) for op, (result, args) in cast_block.runtime_host_casts(False)]
_HANDLE_CASTS = [(op.entry, op.entry, result, args) for op, (result, args) in cast_block.runtime_host_casts(True)]
_LENGTH = ("SqLength", "sq_length", "int32_t", ["void*"])
_CONTAINS = ("SqContains", "sq_contains", "int32_t", ["void*", "T"])
_ICOL_OPS = [
    _LENGTH,
    ("Add", "add", "void", ["void*", "T"]),
    ("Remove", "remove", "int32_t", ["void*", "T"]),
    ("Clear", "clear", "void", ["void*"]),
    ("SqInplaceConcat", "sq_inplace_concat", "int32_t", ["void*", "VariantArg*"]),
    ("SqInplaceRepeat", "sq_inplace_repeat", "void", ["void*", "int32_t"]),
    _CONTAINS,
    ("CountOf", "count_of", "int32_t", ["void*", "T"]),
]
_GET_ENUMERATOR = ("GetEnumerator", "get_enumerator", "int32_t", ["void*", "VariantArg*"])

# The entry tables of every kind and variant, in binding order: the host templates
# (generic/generic_host_kinds.h, generated from these) forward each entry through its slot, and
# the stand-in's adapters implement them. Notes on results: "GetEnumerator" is negative on
# failure, the enumerator arriving as a lent Python object (kind 2) or an owned handle;
# "MoveNext" gives 0 with an element in the out value, 1 at the end, anything else is a failure
# with the error set.
ENTRY_TABLES = {
    ("IList", None): _ITEMS + _RESIZE + _ORDER + _VARIANT_CASTS,
    ("List", None): [_LENGTH, ("Add", "add", "void", ["void*", "T"]), ("Remove", "remove", "int32_t", ["void*", "T"]),
                     ("Clear", "clear", "void", ["void*"]), _CONTAINS] + _ITEMS + _RESIZE + _ORDER
                    + [("EnsureCapacity", "ensure_capacity", "void", ["void*", "int32_t"])] + _HANDLE_CASTS,
    ("List", "arg"): [_HANDLE_CASTS[-1]],
    ("Array", None): [_LENGTH, _CONTAINS] + _ITEMS
                     + [("MpSetItems", "mp_subscript", "int32_t",
                         ["void*", "VariantArg*", "int32_t", "int32_t", "int32_t"])] + _ORDER + _HANDLE_CASTS,
    ("Array", "arg"): [_HANDLE_CASTS[-1]],
    ("ICol", None): _ICOL_OPS + _VARIANT_CASTS,
    ("ICol", "ops"): _ICOL_OPS,
    ("Iterable", None): [_GET_ENUMERATOR],
    ("Iterable", "assignable"): [_GET_ENUMERATOR, _VARIANT_CASTS[-1]],
    ("Iterable", "arg"): [_VARIANT_CASTS[-1]],
    ("Iter", None): [("MoveNext", "move_next", "int32_t", ["void*", "O*"])] + _VARIANT_CASTS,
}

# The host templates per kind and variant; "{cat}" and "{type}" are filled in. Kinds that share a
# template share its entry table.
TEMPLATES = {
    ("IList", None): "PyShGnIListHost<{cat}, {type}>",
    ("List", None): "PyShGnListHost<{cat}, {type}>",
    ("List", "arg"): "PyShGnArgHandleHost<{type}>",
    ("Array", None): "PyShGnArrayHost<{cat}, {type}>",
    ("Array", "arg"): "PyShGnArgHandleHost<{type}>",
    ("ICol", None): "PyShGnIColHost<{cat}, {type}>",
    ("ICol", "ops"): "PyShGnIColOpsHost<{cat}, {type}>",
    ("Iterable", None): "PyShGnIterableHost<{type}>",
    ("Iterable", "assignable"): "PyShGnIterableAssignableHost<{type}>",
    ("Iterable", "arg"): "PyShGnIterableArgHost<{type}>",
    ("Iter", None): "PyShGnIterHost<{cat}, {type}>",
}


class GenericEntry:
    def __init__(self, name, member, result, args):
        self.name, self.member, self.result, self.args = name, member, result, tuple(args)

    def signature(self):
        return "%s(%s)" % (self.result, ", ".join(self.args))


class GenericHost:
    """One host of a tag: its kind and variant, class and managed type names, entries."""

    def __init__(self, tag, kind, variant):
        self.tag, self.kind, self.variant = tag, kind, variant
        word = KINDS[kind][0]
        self.name = naming.generic_host_class(KINDS[kind][1], tag.hash)
        self.managed_type = naming.generic_managed_type(word, tag.hash)
        self.type_constant = naming.generic_type_constant(kind, tag.hash)
        t, o, r = CATEGORIES[tag.category].types or ("", "", "")
        spell = {"T": t, "O*": o + "*", "R": r}
        self.entries = [GenericEntry(n, m, spell.get(res, res), [spell.get(a, a) for a in args])
                        for n, m, res, args in ENTRY_TABLES[(kind, variant)]]

    @property
    def full(self):
        return self.variant is None

    def python_type(self):
        """The short name of the Python wrapper type of a full host, None for the others."""
        prefix = KINDS[self.kind][2]
        return naming.generic_wrapper_type(prefix, self.tag.hash) if prefix and self.variant is None else None

    def template(self):
        return TEMPLATES[(self.kind, self.variant)].format(cat=self.tag.cpp_category(), type=self.type_constant)


class Tag:
    def __init__(self, hash_, element, kinds, line):
        self.hash, self.element, self.kinds, self.line = hash_, element, kinds, line
        # The element's typed collection callbacks (an api_lists.CallbackElement) when the managed
        # side reads Python lists, sequences and iterables of it item by item, else None.
        self.callbacks = None
        self.category = None
        self.target = None        # the TypeDescription of a class, interface or value element
        self.pending = None       # why the tag's hosts are not generated yet
        self.hosts = {}           # kind -> GenericHost, in KIND_ORDER (made once the category is known)

    def host_list(self):
        return list(self.hosts.values())

    def host(self, kind):
        return self.hosts.get(kind)

    def stem(self):
        """The element's info stem ("5537FA29_Node") of a described element type."""
        return self.target.stem

    def cpp_category(self):
        fields = {}
        if self.target is not None:
            fields = {"info": naming.info_record(self.stem()), "to_managed": naming.converter_to_managed(self.stem()),
                      "to_python": naming.converter_to_python(self.stem())}
        return CATEGORIES[self.category].cpp.format(**fields)

    def python_element(self):
        """The element's Python type name, or the scalar it stands for."""
        if self.target is None:
            return self.element
        return naming.python_type_name(self.target.namespace.managed, self.target.name)


_TAG = re.compile(r"^([0-9A-F]{8})\s+(\S+?):\s*(.+)$")


def parse_tags(record, resolve):
    """The Tag list of a generics record; `resolve(name, line)` gives (TypeDescription or None,
    pending reason or None) and fails for a name nobody lists."""
    tags, seen = [], set()
    for key, value, line in record.repeated:
        m = _TAG.match(value)
        if not m:
            record.fail("a tag line is 'HASH element: kinds', got %r" % value, line)
        hash_, element, kinds_text = m.groups()
        if hash_ in seen:
            record.fail("tag %s given twice" % hash_, line)
        seen.add(hash_)
        kinds = {}
        for word in kinds_text.split():
            kind, _, variant = word.partition("/")
            if kind not in KINDS:
                record.fail("unknown host kind %r" % word, line)
            if variant and variant not in VARIANTS.get(kind, ()):
                record.fail("host kind %s has no variant %r" % (kind, variant), line)
            if kind in kinds:
                record.fail("host kind %s given twice" % kind, line)
            kinds[kind] = variant or None
        tag = Tag(hash_, element, kinds, line)
        if element in SCALAR_CATEGORIES:
            tag.category = SCALAR_CATEGORIES[element]
        else:
            target, pending = resolve(element, line)
            if pending:
                tag.pending = pending
            elif target.kind == "class":
                tag.category, tag.target = "class", target
            elif target.kind == "interface":
                tag.category = "derivable" if target.get("implementable") else "interface"
                tag.target = target
            elif target.kind == "struct":
                tag.category, tag.target = "struct", target
                if target.get("converters") != frozenset(("in", "out")):
                    tag.pending = "%s has no converters in and out" % element
            else:
                record.fail("%s elements cannot be held by a generic collection" % target.kind, line)
        if tag.category is not None and CATEGORIES[tag.category].arg_only and any(v is None for v in kinds.values()):
            record.fail("%s elements have argument-only hosts only" % element, line)
        if tag.category is not None:
            tag.hosts = {k: GenericHost(tag, k, kinds[k]) for k in KIND_ORDER if k in kinds}
        tags.append(tag)
    return tags


def ready(desc):
    """The tags whose hosts are generated."""
    return [t for t in desc.generics if t.pending is None]


def hooked(desc):
    """The ready tags whose callback conversions the module hands to the runtime."""
    return [t for t in ready(desc) if t.callbacks is not None and not t.callbacks.native]


def hosts_of(desc):
    return [h for t in ready(desc) for h in t.host_list()]


def tag_key(tag):
    """The element of a tag as member types name it: (module, name) of a described type, else
    the scalar's spelling."""
    if tag.target is not None:
        return (tag.target.namespace.module, tag.target.name)
    if tag.element == "int32[]":
        return "int32[]"
    return tag.element


def iterable_tag(desc, t):
    """The generic tag whose enumerable host iterates the instances ("iterable Element"): the tag
    over the named element type, once its hosts exist."""
    for tag in desc.generics:
        if tag_key(tag) == t.iterable_key and tag.pending is None and tag.kinds.get("Iterable", "missing") is None:
            return tag
    t.record.fail("no generic instantiation with a full Iterable host over %s" % t.get("iterable"),
                  t.record.fields["iterable"][1])


# ---- The generic wrapper types of `_loomix._generic` ----

# The module of the generic wrapper types, and its Python name.
WRAPPER_MODULE = "_loomix._generic"
WRAPPER_PYTHON_MODULE = naming.python_module(WRAPPER_MODULE)

# Type name prefix -> (host kind, function word, kind template, type object suffix, PyShGnTypes field).
WRAPPER_KINDS = {
    "_IListWrapper_": ("IList", "ilist", "IListKind", "IListWrapper", "ilist"),
    "_ListWrapper_": ("List", "list", "ListKind", "ListWrapper", "list"),
    "_ArrayWrapper_": ("Array", "array", "ArrayKind", "ArrayWrapper", "array"),
    "_IColWrapper_": ("ICol", "icol", "ColKind", "IColWrapper", "icol"),
    "_IterWrapper_": ("Iter", "iter", "IterKind", "IterWrapper", "iter"),
}


class WrapperType:
    def __init__(self, name, prefix, tag):
        self.name, self.prefix, self.tag = name, prefix, tag
        self.kind, self.word, self.template, self.suffix, self.field = WRAPPER_KINDS[prefix]
        self.hash = tag.hash

    @property
    def type_object(self):
        return naming.generic_wrapper_object(self.hash, self.suffix)

    @property
    def traits(self):
        return naming.generic_wrapper_traits(self.hash, self.word)

    @property
    def installer(self):
        return naming.generic_wrapper_installer(self.hash, self.word)

    @property
    def full_name(self):
        return "%s.%s" % (WRAPPER_PYTHON_MODULE, self.name)


def wrapper_types(desc):
    """{name: WrapperType} of the `_loomix._generic` types that can be built now."""
    ready_tags = {t.hash: t for t in ready(desc)}
    found = {}
    for module, names in desc.modules:
        if module != WRAPPER_MODULE:
            continue
        for name in names:
            prefix = next((p for p in WRAPPER_KINDS if name.startswith(p)), None)
            if prefix is None:
                continue
            tag = ready_tags.get(name[len(prefix):])
            if tag is None or tag.kinds.get(WRAPPER_KINDS[prefix][0], "missing") is not None:
                continue
            found[name] = WrapperType(name, prefix, tag)
    return found
