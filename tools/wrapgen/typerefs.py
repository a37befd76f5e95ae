"""Member types: how a declared managed type crosses, as a parameter and as a result.

A type expression of the description ("string", "Node", "Axis", "List<Node>", "double") resolves
to a TypeRef that knows its native argument and result kinds, its converter, the cheap argument
check of overload dispatch, and the code that turns a native result into a Python object. Types
whose machinery does not exist yet (undescribed types, some nullable and by-reference values)
resolve as pending: their entries still bind, but no Python member is made.
"""

import os
import re

_API_LISTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "runtime", "marshal",
                          "api_lists.def")


def nullable_records():
    """Element name -> (record hash, whether the runtime converts it itself) of the runtime's
    nullable records."""
    found = re.findall(r'^VELMOR_NULLABLE\((\w+), "(\w+)",[^,]+,[^,]+,\s*(NATIVE|PENDING)', open(_API_LISTS).read(), re.M)
    return {element: (hash_, state == "NATIVE") for hash_, element, state in found}


# The further managed scalars: (native argument, native result, local, local initialiser, converter,
# result expression of `r`, dispatch check). Integers cross as themselves; date-time and time-span
# results come as the Python objects the managed side built; decimal, GUID and version values cross
# as the runtime's records (by address as arguments, by value as results).
WIDE_SCALARS = {
    "int8": ("int8_t", "int8_t", "int8_t", "0", "fn_conv_py_long_to_clr_int8", "PyLong_FromLong(%s)", "kArgInt"),
    "uint8": ("uint8_t", "uint8_t", "uint8_t", "0", "fn_conv_py_ulong_to_clr_uint8", "PyLong_FromUnsignedLong(%s)",
              "kArgInt"),
    "int16": ("int16_t", "int16_t", "int16_t", "0", "fn_conv_py_long_to_clr_int16", "PyLong_FromLong(%s)", "kArgInt"),
    "uint16": ("uint16_t", "uint16_t", "uint16_t", "0", "fn_conv_py_ulong_to_clr_uint16",
               "PyLong_FromUnsignedLong(%s)", "kArgInt"),
    "int64": ("int64_t", "int64_t", "int64_t", "0", "fn_conv_py_long_to_clr_int64", "PyLong_FromLongLong(%s)",
              "kArgInt"),
    "uint64": ("uint64_t", "uint64_t", "uint64_t", "0", "fn_conv_py_ulong_to_clr_uint64",
               "PyLong_FromUnsignedLongLong(%s)", "kArgInt"),
    "char": ("uint16_t", "uint16_t", "uint16_t", "0", "fn_conv_py_string_to_clr_char",
             "fn_conv_clr_char_to_py_string(%s)", "kArgStr"),
    "DateTime": ("int64_t", "PyObject*", "int64_t", "0", "fn_conv_py_datetime_to_clr_datetime",
                 "PyShClass_ReadyResult(%s)", "kArgAny"),
    "TimeSpan": ("int64_t", "PyObject*", "int64_t", "0", "fn_conv_py_datetimedelta_to_clr_timespan",
                 "PyShClass_ReadyResult(%s)", "kArgAny"),
    "decimal": ("const PyShDecimalArg*", "PyShDecimalArg", "PyShDecimalArg", "{}", "PyShDecimal_Converter",
                "fn_conv_clr_decimal_to_py_decimal(%s.d)", "kArgAny"),
    "Guid": ("const PyShGuidArg*", "PyShGuidArg", "PyShGuidArg", "{}", "PyShGuid_Converter",
             "fn_conv_clr_guid_to_py_uuid(%s.g)", "kArgAny"),
    "Version": ("const PySysVersionArg*", "PySysVersionArg", "PySysVersionArg", "{-1, 0, 0, 0, 0}",
                "fn_conv_py_tuple_to_clr_version", "fn_write_py_sysversion(&%s)", "kArgTupleOrNone"),
}


class TypeRef:
    def __init__(self, text, kind, target=None, pending=None, element=None, record=None):
        self.element = element    # nullable values: the TypeRef of the value
        self.record = record      # nullable values: the hash of the runtime's record pair
        self.text = text          # as written in the description
        self.kind = kind          # bool int32 uint32 float double string bytes object enum class pending
        self.target = target      # the TypeDescription of an enum or class
        self.pending = pending    # why no Python member can use it yet

    # Native kinds (the entry's C++ signature).
    def native_arg(self):
        if self.kind in WIDE_SCALARS:
            return WIDE_SCALARS[self.kind][0]
        if self.kind == "nullable":
            return "NullBlittPyToCsArg_" + self.record
        if self.kind == "out":
            return self.element.native_result() + "*"
        return {
            "bool": "bool", "int32": "int32_t", "uint32": "uint32_t", "float": "float",
            "double": "double", "string": "PyStringArg*", "bytes": "PyBytesArg*",
            "object": "VariantArg*", "class": "void*", "enum": self._enum_value(), "Type": "void*",
            "Stream": "VariantArg*", "struct": "VariantArg*", "interface": "VariantArg*",
        }.get(self.kind, "void*")

    def native_result(self):
        if self.kind in WIDE_SCALARS:
            return WIDE_SCALARS[self.kind][1]
        if self.kind == "nullable":
            return "NullBlittCsToPyArg_" + self.record
        return {
            "bool": "bool", "int32": "int32_t", "uint32": "uint32_t", "float": "float",
            "double": "double", "string": "PyObject*", "bytes": "PyObject*", "object": "PyObject*",
            "class": "void*", "enum": self._enum_value(), "Type": "void*", "Stream": "VariantArg",
            "interface": "VariantArg",
        }.get(self.kind, "void*")

    def native_result_element(self):
        """Nullable values: the C type of the result record's element."""
        found = re.search(r'^VELMOR_NULLABLE\(%s, "\w+", ([^,]+), ([^,]+),' % self.record, open(_API_LISTS).read(), re.M)
        return found.group(2).strip() if found else None

    def _enum_value(self):
        if self.target is None:
            return "int32_t"
        return "uint8_t" if self.target.get("width", "int32") == "uint8" else "int32_t"

    # Parameters: the local record, its converter, and what dispatch can test without converting.
    def local(self):
        if self.kind in WIDE_SCALARS:
            return WIDE_SCALARS[self.kind][2]
        if self.kind == "nullable":
            if self.element.kind == "struct":
                return "PyShNullableValueArg<NullBlittPyToCsArg_%s>" % self.record
            return "PyShNullableArg<NullBlittPyToCsArg_%s>" % self.record
        return {
            "bool": "bool", "int32": "int32_t", "uint32": "uint32_t", "float": "float",
            "double": "double", "string": "PyStringArg", "bytes": "PyBytesArg",
            "object": "VariantArg", "class": "void*", "enum": self._enum_value(), "Type": "PyEphObjArg",
            "Stream": "VariantArg", "struct": "VariantArg", "interface": "VariantArg", "out": "PyObject*",
        }[self.kind]

    def local_init(self):
        if self.kind in WIDE_SCALARS:
            return WIDE_SCALARS[self.kind][3]
        if self.kind == "nullable":
            return "{}"
        return {"string": "{-1, 0, nullptr}", "object": "{0, nullptr}", "class": "nullptr",
                "bytes": "{}", "Type": "{nullptr, nullptr}", "Stream": "{0, nullptr}", "struct": "{0, nullptr}",
                "interface": "{0, nullptr}", "out": "nullptr"}.get(self.kind, "0")

    def argument(self, local):
        """How the converted local is passed to the entry."""
        if self.kind == "nullable":
            return local + ".pass()"
        if self.kind in ("string", "bytes", "object", "Stream", "struct", "interface") or \
                self.native_arg().startswith("const Py"):
            return "&" + local
        if self.kind == "out":
            return "&o" + local[1:]  # the output beside the list
        if self.kind == "Type":
            return local + ".handle"
        return local

    def release(self, local):
        """What a converted local holds past the call (run after the call and after a failed parse)."""
        if self.kind == "bytes":
            return "fn_release_py_bytes_arg(&%s);" % local
        if self.kind == "Type":
            return "Py_XDECREF(%s.temp);" % local
        return None

    def passes_address(self):
        """Records passed to the entry by address (the entry signature takes a pointer)."""
        return self.kind in ("string", "bytes", "object", "struct", "interface")

    def converter(self):
        if self.kind in WIDE_SCALARS:
            return WIDE_SCALARS[self.kind][4]
        if self.kind == "nullable":
            e = self.element
            if e.kind == "enum":
                return "PyShNullable_EnumConverter<NullBlittPyToCsArg_%s, &wrpPy_info_%s_%s>" % (
                    self.record, e.target.get("hash"), e.target.name)
            if e.kind == "struct":
                return "PyShNullable_ValueConverter<NullBlittPyToCsArg_%s, wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_%s>" % (
                    self.record, self.record)
            return "PyShNullable_Converter<NullBlittPyToCsArg_%s, wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_%s>" % (
                self.record, self.record)
        if self.kind == "enum":
            return "wrpPy_conv_py_to_clr_%s_%s" % (self.target.get("hash"), self.target.name)
        if self.kind in ("class", "struct"):
            return "wrpPy_conv_py_to_clr_%s_%s" % (self.target.get("hash"), self.target.name)
        if self.kind == "interface":
            return "PyShIface_Converter<&wrpPy_info_%s_%s>" % (self.target.get("hash"), self.target.name)
        if self.kind == "out":
            return "fn_conv_py_orefpar_to_clr_orefpar"
        return {
            "bool": "fn_conv_py_bool_to_clr_bool", "int32": "fn_conv_py_long_to_clr_int32",
            "uint32": "fn_conv_py_ulong_to_clr_uint32", "float": "fn_conv_py_float_to_clr_float",
            "double": "fn_conv_py_float_to_clr_double", "string": "fn_conv_py_string_to_clr_string",
            "bytes": "fn_conv_py_bytes_to_clr_bytes", "object": "fn_conv_py_variant_to_clr_variant",
            "Type": "wrpPye_conv_py_to_clr_FFFFFFF_Type", "Stream": "wrpPye_conv_py_to_clr_stream",
        }[self.kind]

    def arg_check(self):
        if self.kind in WIDE_SCALARS:
            return "{%s, nullptr}" % WIDE_SCALARS[self.kind][6]
        if self.kind == "enum":
            return "{kArgEnum, &wrpPy_tyds_%s_%s}" % (self.target.get("hash"), self.target.name)
        check = {"bool": "kArgBool", "int32": "kArgInt", "uint32": "kArgInt", "float": "kArgFloat",
                 "double": "kArgFloat", "string": "kArgStrOrNone",
                 "Stream": "kArgNotScalar", "struct": "kArgValue", "out": "kArgList"}.get(self.kind, "kArgAny")
        return "{%s, nullptr}" % check

    def needs_release(self):
        return self.kind == "bytes"

    # Results: an expression of the native result `r` that makes the new reference.
    def to_python(self, r):
        if self.kind in WIDE_SCALARS:
            return WIDE_SCALARS[self.kind][5] % r
        if self.kind == "nullable":
            e = self.element
            if e.kind == "enum":
                return "PyShNullable_EnumToPy(wrpPy_info_%s_%s, %s.has_value, %s.value)" % (
                    e.target.get("hash"), e.target.name, r, r)
            return "wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_%s(%s)" % (self.record, r)
        if self.kind == "bool":
            return "PyBool_FromLong((%s) & 0xFF)" % r
        if self.kind == "int32":
            return "PyLong_FromLong(%s)" % r
        if self.kind == "uint32":
            return "PyLong_FromUnsignedLong(%s)" % r
        if self.kind in ("float", "double"):
            return "PyFloat_FromDouble(%s)" % r
        if self.kind in ("string", "bytes", "object"):
            return "PyShClass_ReadyResult(%s)" % r
        if self.kind == "Type":
            return "wrpPye_tran_clr_to_py_FFFFFFF_Type(%s)" % r
        if self.kind == "Stream":
            return "wrpPye_conv_clr_to_py_stream(%s)" % r
        if self.kind == "enum":
            return "wrpPy_conv_clr_to_py_%s_%s(%s)" % (self.target.get("hash"), self.target.name, r)
        if self.kind == "class":
            return "PyShClass_ToPy(wrpPy_info_%s_%s, %s)" % (self.target.get("hash"), self.target.name, r)
        if self.kind == "struct":
            return "PyShValue_ToPy(wrpPy_info_%s_%s, %s)" % (self.target.get("hash"), self.target.name, r)
        if self.kind == "interface":
            return "PyShIface_VariantToPy(wrpPy_info_%s_%s, %s)" % (self.target.get("hash"), self.target.name, r)
        raise ValueError(self.kind)


SCALARS = ("bool", "int32", "uint32", "float", "double", "string", "bytes", "object", "Type", "Stream") + tuple(
    WIDE_SCALARS)
_GENERIC = re.compile(r"^(List|IList|ICollection|IEnumerable|IEnumerator|Array)<(.+)>$")


def parse(text, resolve):
    """The TypeRef of a type expression; `resolve(name)` gives (TypeDescription or None, pending
    reason or None) for a type name, and raises DescriptionError for a name nobody lists."""
    text = text.strip()
    if text in SCALARS:
        return TypeRef(text, text)
    if text.endswith("?"):
        element = parse(text[:-1], resolve)
        if element.pending:
            return TypeRef(text, "pending", pending=element.pending)
        records = nullable_records()
        name = element.target.name if element.target is not None else element.kind
        if name not in records:
            return TypeRef(text, "pending", pending="nullable %s values" % name)
        record, native = records[name]
        if element.kind not in ("enum", "struct") and not native:
            return TypeRef(text, "pending", pending="nullable %s values" % name)
        return TypeRef(text, "nullable", element=element, record=record)
    if text.startswith("out "):
        element = parse(text[4:], resolve)
        if element.pending:
            return TypeRef(text, "pending", pending=element.pending)
        if element.kind not in ("double", "float", "int32", "bool", "struct"):
            return TypeRef(text, "pending", pending="out %s parameters" % element.kind)
        return TypeRef(text, "out", element=element)
    if text.startswith("ref "):
        return TypeRef(text, "pending", pending="by-reference parameters")
    if text.endswith("[]") or _GENERIC.match(text):
        return GenericRef.parse(text, resolve)
    target, pending = resolve(text)
    if pending:
        return TypeRef(text, "pending", pending=pending)
    if target.kind == "enum":
        needed = "in"
        return TypeRef(text, "enum", target)
    if target.kind == "class":
        return TypeRef(text, "class", target)
    if target.kind == "struct":
        return TypeRef(text, "struct", target)
    if target.kind == "interface":
        return TypeRef(text, "interface", target)
    return TypeRef(text, "pending", target, pending="%s types" % target.kind)


# The collection kinds of the generic member types, by how the description writes them.
GENERIC_KINDS = {"List": "List", "IList": "IList", "ICollection": "ICol", "IEnumerable": "Iterable",
                 "IEnumerator": "Iter", "Array": "Array"}


class GenericRef(TypeRef):
    """A generic collection member type (List<T>, IList<T>, ICollection<T>, IEnumerable<T>,
    IEnumerator<T>, T[]). It waits until the description's generic tags are bound to its uses
    (generics.bind_members): a parameter needs the tag's argument converter of its kind, a result
    the result converter of a full host."""

    def __init__(self, text, collection, element):
        TypeRef.__init__(self, text, "pending", pending="generic collections")
        self.collection, self.element_ref = collection, element
        self.tag = None

    @staticmethod
    def parse(text, resolve):
        if text.endswith("[]"):
            collection, inner = "Array", text[:-2]
        else:
            m = _GENERIC.match(text)
            collection, inner = GENERIC_KINDS[m.group(1)], m.group(2)
        return GenericRef(text, collection, parse(inner, resolve))

    def word(self):
        return {"List": "list", "IList": "ilist", "ICol": "icol", "Array": "array", "Iterable": "iterable"}[
            self.collection]

    def native_arg(self):
        return "VariantArg*"

    def native_result(self):
        return "VariantArg" if self.collection in ("IList", "ICol") else "void*"

    def local(self):
        return "VariantArg"

    def local_init(self):
        return "{0, nullptr}"

    def argument(self, local):
        return "&" + local

    def release(self, local):
        return None

    def passes_address(self):
        return True

    def converter(self):
        return "wrpPygn_conv_py_to_clr_%s_%s" % (self.word(), self.tag.hash)

    def arg_check(self):
        return "{kArgAny, nullptr}"

    def needs_release(self):
        return False

    def to_python(self, r):
        return "wrpPygn_conv_clr_to_py_%s_%s(%s)" % (self.word(), self.tag.hash, r)
