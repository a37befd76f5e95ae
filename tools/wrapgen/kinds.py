"""The table of type kinds: how each kind of managed type crosses an entry slot.

One row per kind: the native argument and result types of the entry signature (Part of the
contract with the managed side, printed in the listing and used by the stand-in adapters), and
the C++ argument holder and result trait that the member templates instantiate
(polyra/module/member_kinds.h is the twin of this table). Spellings may use:
    {info}  the info record of the target type ("wrpPy_info_5537FA29_Node")
    {enum}  the native value type of the target enumeration (int32_t or uint8_t)
    {arg_record}, {result_record}
            the nullable record pair ("NullBlittPyToCsArg_..." and "NullBlittCsToPyArg_...")
    {to_managed}, {to_python}
            the converters of the nullable record pair, or of the generic collection
            ("wrpPygn_conv_py_to_clr_list_BA8236A1")
A kind without a holder cannot be a parameter, one without a result trait cannot be a result;
"reverse" marks the kinds a reverse call can hand to Python (they go through the result trait).

The stand-in column (standin/assemblies/adapter_kinds.h is its twin) names the default adapters of
an entry without behaviour: "get" the getter of a property of the kind (none: NotSupported),
"stored" the form in which an object keeps an argument of the kind (a constructor's or a setter's),
"set" the setter (Set<stored> unless given). Its spellings may also use:
    {sinfo} the stand-in's info record of the target type ("standin_class_5537FA29_Node")
    {array} whether a generic collection is an array ("true" or "false")
    {tag}   the constant of the generic collection's tag ("kGnTag_BA8236A1")
"""


class Kind:
    def __init__(self, native_arg, native_result, holder, result, reverse=False, get=None, stored="Plain", set=None):
        self.native_arg, self.native_result = native_arg, native_result
        self.holder, self.result = holder, result
        self.reverse = reverse
        self.standin = {"get": get, "stored": stored, "set": set or "Set<%s>" % stored}


_NUMBERS = {
    # kind: (native type, holder and result stem)
    "int8": ("int8_t", "Int8"), "uint8": ("uint8_t", "UInt8"), "int16": ("int16_t", "Int16"),
    "uint16": ("uint16_t", "UInt16"), "int32": ("int32_t", "Int32"), "uint32": ("uint32_t", "UInt32"),
    "int64": ("int64_t", "Int64"), "uint64": ("uint64_t", "UInt64"), "float": ("float", "Float"),
    "double": ("double", "Double"), "bool": ("bool", "Bool"),
}

KINDS = {kind: Kind(native, native, "PyShArg" + stem, "PyShRes" + stem, reverse=True,
                    get="GetDouble" if kind in ("float", "double") else "GetInt")
         for kind, (native, stem) in _NUMBERS.items()}
KINDS.update({
    "char": Kind("uint16_t", "uint16_t", "PyShArgChar", "PyShResChar", get="GetInt"),
    # Date-time and time-span results come as the Python objects the managed side built.
    "DateTime": Kind("int64_t", "PyObject*", "PyShArgDateTime", "PyShResReady", get="GetTime<false>"),
    "TimeSpan": Kind("int64_t", "PyObject*", "PyShArgTimeSpan", "PyShResReady", get="GetTime<true>"),
    # Decimal, GUID and version values cross as the runtime's records: by address as arguments,
    # by value as results.
    "decimal": Kind("const PyShDecimalArg*", "PyShDecimalArg", "PyShArgDecimal", "PyShResDecimal", get="GetBits",
                    stored="Bits"),
    "Guid": Kind("const PyShGuidArg*", "PyShGuidArg", "PyShArgGuid", "PyShResGuid", get="GetBits", stored="Bits"),
    "Version": Kind("const PySysVersionArg*", "PySysVersionArg", "PyShArgVersion", "PyShResVersion", get="GetBits",
                    stored="Bits"),
    "string": Kind("PyStringArg*", "PyObject*", "PyShArgString", "PyShResReady", get="GetText"),
    "bytes": Kind("PyBytesArg*", "PyObject*", "PyShArgBytes", "PyShResReady", reverse=True, get="GetObject",
                  stored="Bytes"),
    "object": Kind("VariantArg*", "PyObject*", "PyShArgObject", "PyShResReady", reverse=True, get="GetObject"),
    "Type": Kind("void*", "void*", "PyShArgType", "PyShResType", get="GetHandle", stored="Handle"),
    "Stream": Kind("VariantArg*", "VariantArg", "PyShArgStream", "PyShResStream", reverse=True),
    "enum": Kind("{enum}", "{enum}", "PyShArgEnum<{enum}, &{info}>", "PyShResEnum<{enum}, &{info}>", reverse=True,
                 get="GetInt"),
    "class": Kind("void*", "void*", "PyShArgClass<&{info}>", "PyShResClass<&{info}>", reverse=True, get="GetHandle",
                  stored="Handle"),
    "struct": Kind("VariantArg*", "void*", "PyShArgValue<&{info}>", "PyShResValue<&{info}>", reverse=True,
                   get="GetValue<{sinfo}>", stored="Value"),
    "interface": Kind("VariantArg*", "VariantArg", "PyShArgInterface<&{info}>", "PyShResInterface<&{info}>"),
    # An interface Python cannot implement: taken as a variant, returned as a handle that a new
    # wrapper of exactly the declared interface takes over.
    "sealed_interface": Kind("VariantArg*", "void*", "PyShArgInterface<&{info}>", "PyShResSealedInterface<&{info}>",
                             reverse=True, get="GetHandle", stored="Sealed"),
    # A managed System.Array (the protocol's array converter: arrays, lists and sized sequences).
    "Array": Kind("VariantArg*", "VariantArg", "PyShArgArray", None),
    # Nullable values, by what the value is: the record pair passes by value.
    "nullable_enum": Kind("{arg_record}", "{result_record}",
                          "PyShArgNullableEnum<{arg_record}, &{info}>",
                          "PyShResNullableEnum<{result_record}, &{info}>", get="GetOptional",
                          stored="Nullable"),
    "nullable_struct": Kind("{arg_record}", "{result_record}",
                            "PyShArgNullableValue<{arg_record}, {to_managed}>",
                            "PyShResNullableValue<{result_record}, {to_python}>",
                            get="GetNullableValue", stored="NullableValue"),
    "nullable_native": Kind("{arg_record}", "{result_record}",
                            "PyShArgNullable<{arg_record}, {to_managed}>",
                            "PyShResNullable<{result_record}, {to_python}>",
                            get="GetOptional", stored="Nullable"),
    # A nullable whose value is a Python object the managed side built (a date-time).
    "nullable_object": Kind("{arg_record}", "{result_record}",
                            "PyShArgNullable<{arg_record}, {to_managed}>",
                            "PyShResNullableObject<{result_record}, {to_python}>",
                            get="GetOptionalTime", stored="Nullable"),
    # Generic collections: the tag's converters; list interfaces and collections return a pair.
    "generic_variant": Kind("VariantArg*", "VariantArg", "PyShArgGeneric<{to_managed}>",
                            "PyShResGenericVariant<{to_python}>", get="GetCollectionVariant",
                            stored="Collection<{tag}>", set="SetCollection"),
    "generic_handle": Kind("VariantArg*", "void*", "PyShArgGeneric<{to_managed}>",
                           "PyShResGenericHandle<{to_python}>", get="GetCollection<{array}>",
                           stored="Collection<{tag}>", set="SetCollection"),
})

# The element kinds an out parameter can have: the entry fills a local of the element's native
# result kind. Arrays and collections are out elements too, once their generic tag binds.
OUT_ELEMENTS = ("double", "float", "int32", "bool", "struct")


def spell(template, fields):
    return template.format(**fields)
