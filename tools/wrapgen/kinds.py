"""The table of type kinds: how each kind of managed type crosses an entry slot.

One row per kind: the native argument and result types of the entry signature (Part of the
contract with the managed side, printed in the listing and used by the stand-in adapters), and
the C++ argument holder and result trait that the member templates instantiate
(polyra/module/member_kinds.h is the twin of this table). Spellings may use:
    {info}  the info record of the target type ("wrpPy_info_5537FA29_Node")
    {enum}  the native value type of the target enumeration (int32_t or uint8_t)
    {rec}   the hash of the nullable record pair
    {conv}  the generic collection's converter stem ("list_BA8236A1")
A kind without a holder cannot be a parameter, one without a result trait cannot be a result;
"reverse" marks the kinds a reverse call can hand to Python (they go through the result trait).
"""


class Kind:
    def __init__(self, native_arg, native_result, holder, result, reverse=False):
        self.native_arg, self.native_result = native_arg, native_result
        self.holder, self.result = holder, result
        self.reverse = reverse


_NUMBERS = {
    # kind: (native type, holder and result stem)
    "int8": ("int8_t", "Int8"), "uint8": ("uint8_t", "UInt8"), "int16": ("int16_t", "Int16"),
    "uint16": ("uint16_t", "UInt16"), "int32": ("int32_t", "Int32"), "uint32": ("uint32_t", "UInt32"),
    "int64": ("int64_t", "Int64"), "uint64": ("uint64_t", "UInt64"), "float": ("float", "Float"),
    "double": ("double", "Double"), "bool": ("bool", "Bool"),
}

KINDS = {kind: Kind(native, native, "PyShArg" + stem, "PyShRes" + stem, reverse=True)
         for kind, (native, stem) in _NUMBERS.items()}
KINDS.update({
    "char": Kind("uint16_t", "uint16_t", "PyShArgChar", "PyShResChar"),
    # Date-time and time-span results come as the Python objects the managed side built.
    "DateTime": Kind("int64_t", "PyObject*", "PyShArgDateTime", "PyShResReady"),
    "TimeSpan": Kind("int64_t", "PyObject*", "PyShArgTimeSpan", "PyShResReady"),
    # Decimal, GUID and version values cross as the runtime's records: by address as arguments,
    # by value as results.
    "decimal": Kind("const PyShDecimalArg*", "PyShDecimalArg", "PyShArgDecimal", "PyShResDecimal"),
    "Guid": Kind("const PyShGuidArg*", "PyShGuidArg", "PyShArgGuid", "PyShResGuid"),
    "Version": Kind("const PySysVersionArg*", "PySysVersionArg", "PyShArgVersion", "PyShResVersion"),
    "string": Kind("PyStringArg*", "PyObject*", "PyShArgString", "PyShResReady"),
    "bytes": Kind("PyBytesArg*", "PyObject*", "PyShArgBytes", "PyShResReady", reverse=True),
    "object": Kind("VariantArg*", "PyObject*", "PyShArgObject", "PyShResReady", reverse=True),
    "Type": Kind("void*", "void*", "PyShArgType", "PyShResType"),
    "Stream": Kind("VariantArg*", "VariantArg", "PyShArgStream", "PyShResStream", reverse=True),
    "enum": Kind("{enum}", "{enum}", "PyShArgEnum<{enum}, &{info}>", "PyShResEnum<{enum}, &{info}>", reverse=True),
    "class": Kind("void*", "void*", "PyShArgClass<&{info}>", "PyShResClass<&{info}>", reverse=True),
    "struct": Kind("VariantArg*", "void*", "PyShArgValue<&{info}>", "PyShResValue<&{info}>", reverse=True),
    "interface": Kind("VariantArg*", "VariantArg", "PyShArgInterface<&{info}>", "PyShResInterface<&{info}>"),
    # An interface Python cannot implement: taken as a variant, returned as a handle that a new
    # wrapper of exactly the declared interface takes over.
    "sealed_interface": Kind("VariantArg*", "void*", "PyShArgInterface<&{info}>", "PyShResSealedInterface<&{info}>",
                             reverse=True),
    # A managed System.Array (the protocol's array converter: arrays, lists and sized sequences).
    "Array": Kind("VariantArg*", "VariantArg", "PyShArgArray", None),
    # Nullable values, by what the value is: the record pair passes by value.
    "nullable_enum": Kind("NullBlittPyToCsArg_{rec}", "NullBlittCsToPyArg_{rec}",
                          "PyShArgNullableEnum<NullBlittPyToCsArg_{rec}, &{info}>",
                          "PyShResNullableEnum<NullBlittCsToPyArg_{rec}, &{info}>"),
    "nullable_struct": Kind("NullBlittPyToCsArg_{rec}", "NullBlittCsToPyArg_{rec}",
                            "PyShArgNullableValue<NullBlittPyToCsArg_{rec}, wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_{rec}>",
                            "PyShResNullableValue<NullBlittCsToPyArg_{rec}, wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_{rec}>"),
    "nullable_native": Kind("NullBlittPyToCsArg_{rec}", "NullBlittCsToPyArg_{rec}",
                            "PyShArgNullable<NullBlittPyToCsArg_{rec}, wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_{rec}>",
                            "PyShResNullable<NullBlittCsToPyArg_{rec}, wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_{rec}>"),
    # A nullable whose value is a Python object the managed side built (a date-time).
    "nullable_object": Kind("NullBlittPyToCsArg_{rec}", "NullBlittCsToPyArg_{rec}",
                            "PyShArgNullable<NullBlittPyToCsArg_{rec}, wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_{rec}>",
                            "PyShResNullableObject<NullBlittCsToPyArg_{rec}, wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_{rec}>"),
    # Generic collections: the tag's converters; list interfaces and collections return a pair.
    "generic_variant": Kind("VariantArg*", "VariantArg", "PyShArgGeneric<wrpPygn_conv_py_to_clr_{conv}>",
                            "PyShResGenericVariant<wrpPygn_conv_clr_to_py_{conv}>"),
    "generic_handle": Kind("VariantArg*", "void*", "PyShArgGeneric<wrpPygn_conv_py_to_clr_{conv}>",
                           "PyShResGenericHandle<wrpPygn_conv_clr_to_py_{conv}>"),
})

# The element kinds an out parameter can have: the entry fills a local of the element's native
# result kind. Arrays and collections are out elements too, once their generic tag binds.
OUT_ELEMENTS = ("double", "float", "int32", "bool", "struct")


def spell(template, fields):
    return template.format(**fields)
