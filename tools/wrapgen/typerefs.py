"""Member types: how a declared managed type crosses, as a parameter and as a result.

A type expression of the description ("string", "Node", "Axis", "List<Node>", "double") resolves
to a TypeRef: its kind, and through the table of type kinds (kinds.py) its native argument and
result types and the C++ holder and result trait the member templates take. Types whose machinery
does not exist yet (undescribed types, some nullable and by-reference values) resolve as pending:
their entries still bind, but no Python member is made.
"""

import re

import kinds
import naming


# What an entry of a member that waits for its type takes and gives.
_PENDING = kinds.Kind("void*", "void*", None, None)


class TypeRef:
    # Generic collections alone (GenericRef) have a collection kind, an element and a tag.
    collection = element_ref = tag = None

    def __init__(self, text, kind, target=None, pending=None, element=None, record=None):
        self.element = element    # nullable values and out parameters: the TypeRef of the value
        # Nullable values: the runtime's record pair (an api_lists.NullableRecord) and its hash.
        self.nullable = record
        self.record = record.hash if record is not None else None
        self.text = text          # as written in the description
        self.kind = kind          # a scalar kind, enum, class, struct, interface, nullable, out, generic, pending
        self.target = target      # the TypeDescription of an enum, class, value type or interface
        self.pending = pending    # why no Python member can use it yet

    def _enum_value(self):
        return naming.enum_value_type(self.target.get("width") if self.target is not None else None)

    def row(self):
        """The kind's row of the table of type kinds, and the fields its spellings take."""
        fields = {}
        if self.kind == "pending":
            return _PENDING, fields
        if self.target is not None:
            fields["info"] = naming.info_record(self.target.stem)
            fields["enum"] = self._enum_value()
        key = self.kind
        if self.kind == "nullable":
            fields.update(arg_record=naming.nullable_argument_record(self.record),
                          result_record=naming.nullable_result_record(self.record),
                          to_managed=naming.nullable_converter_to_managed(self.record),
                          to_python=naming.nullable_converter_to_python(self.record))
            e = self.element
            fields["info"] = naming.info_record(e.target.stem) if e.target else None
            fields["enum"] = e._enum_value()
            if e.kind in ("enum", "struct"):
                key = "nullable_" + e.kind
            else:
                key = "nullable_object" if self.native_result_element() == "PyObject*" else "nullable_native"
        return kinds.KINDS[key], fields

    # The entry signature (native kinds).
    def native_arg(self):
        if self.kind == "out":
            return self.element.native_result() + "*"
        row, fields = self.row()
        return kinds.spell(row.native_arg, fields)

    def native_result(self):
        row, fields = self.row()
        return kinds.spell(row.native_result, fields)

    def native_result_element(self):
        """Nullable values: the C type of the result record's element."""
        return self.nullable.result if self.nullable is not None else None

    # The C++ kinds (member_kinds.h).
    def holder(self):
        """The argument holder of a parameter of this type."""
        if self.kind == "out":
            return "PyShArgOut<%s>" % self.element.result_trait()
        row, fields = self.row()
        return kinds.spell(row.holder, fields)

    def result_trait(self):
        """The result trait of a result of this type."""
        row, fields = self.row()
        return kinds.spell(row.result, fields)

    def reverse_argument(self):
        """Whether a reverse call can hand a value of this type to Python."""
        return self.kind != "out" and self.kind != "nullable" and self.row()[0].reverse


SCALARS = tuple(k for k in kinds.KINDS if k not in ("enum", "class", "struct", "interface", "sealed_interface") and
                not k.startswith(("nullable_", "generic_")))
_GENERIC = re.compile(r"^(List|IList|ICollection|IEnumerable|IEnumerator|Array)<(.+)>$")


def parse(text, resolve, lists, uses=(), tags=None):
    """The TypeRef of a type expression; `resolve(name)` gives (TypeDescription or None, pending
    reason or None) for a type name, and raises DescriptionError for a name nobody lists; `lists`
    are the API's lists (api_lists.Lists), whose nullable records nullable values take. A member
    type says its uses ("in" a parameter, "out" a result) and gives the generic tags by element
    (generics.tag_key): a generic collection is bound to its tag as it is parsed."""
    text = text.strip()
    if text in SCALARS:
        return TypeRef(text, text)
    if text.endswith("?"):
        element = parse(text[:-1], resolve, lists)
        if element.pending:
            return TypeRef(text, "pending", pending=element.pending)
        name = element.target.name if element.target is not None else element.kind
        record = lists.nullable_of(name)
        if record is None:
            return TypeRef(text, "pending", pending="nullable %s values" % name)
        if element.kind not in ("enum", "struct") and not record.native:
            return TypeRef(text, "pending", pending="nullable %s values" % name)
        return TypeRef(text, "nullable", element=element, record=record)
    if text.startswith("out "):
        # An array or collection the entry makes crosses as a result does.
        element = parse(text[4:], resolve, lists, ("out",) if uses else (), tags)
        if isinstance(element, GenericRef) and not element.pending:
            return TypeRef(text, "out", element=element)
        if element.pending:
            return TypeRef(text, "pending", pending=element.pending)
        if element.kind not in kinds.OUT_ELEMENTS:
            return TypeRef(text, "pending", pending="out %s parameters" % element.kind)
        return TypeRef(text, "out", element=element)
    if text.startswith("ref "):
        return TypeRef(text, "pending", pending="by-reference parameters")
    if text.endswith("[]") or _GENERIC.match(text):
        return GenericRef.parse(text, resolve, lists, uses, tags)
    target, pending = resolve(text)
    if pending:
        return TypeRef(text, "pending", pending=pending)
    if target.kind == "enum":
        return TypeRef(text, "enum", target)
    if target.kind == "class":
        return TypeRef(text, "class", target)
    if target.kind == "struct":
        return TypeRef(text, "struct", target)
    if target.kind == "interface":
        return TypeRef(text, "interface" if target.get("implementable") else "sealed_interface", target)
    return TypeRef(text, "pending", target, pending="%s types" % target.kind)


# The collection kinds of the generic member types, by how the description writes them.
GENERIC_KINDS = {"List": "List", "IList": "IList", "ICollection": "ICol", "IEnumerable": "Iterable",
                 "IEnumerator": "Iter", "Array": "Array"}


# What a generic member type needs of its tag's hosts, per use: a parameter the argument
# converter of its kind (any variant), a result the result converter of a full host.
_IN_KINDS = {"List": ("List", None), "Array": ("Array", None), "IList": ("IList", None), "Iterable": ("Iterable", "enumerable")}
_OUT_KINDS = ("IList", "ICol", "List", "Array")


def element_key(ref):
    """The element of a member type as generics.tag_key keys the tags (None: no tag holds it)."""
    if isinstance(ref, GenericRef):
        if ref.collection == "Array" and ref.element_ref.kind == "int32":
            return "int32[]"
        return None
    if ref.target is not None:
        return (ref.target.namespace.module, ref.target.name)
    return ref.text


class GenericRef(TypeRef):
    """A generic collection member type (List<T>, IList<T>, ICollection<T>, IEnumerable<T>,
    IEnumerator<T>, T[]). A member type is bound to the description's generic tag over its
    element as it is parsed: a parameter needs the tag's argument converter of its kind, a result
    the result converter of a full host; until then (and inside another type) it waits."""

    def __init__(self, text, collection, element, uses=(), tags=None):
        TypeRef.__init__(self, text, "pending", pending="generic collections")
        self.collection, self.element_ref = collection, element
        if uses:
            why, tag = self._why_not(tags, uses)
            if why is None:
                self.kind, self.pending, self.tag = "generic", None, tag
            else:
                self.pending = why

    def _why_not(self, tags, uses):
        """(None, tag) when every use can cross, else (why it cannot, None)."""
        element = self.element_ref
        if element.pending and element_key(element) not in tags:
            return element.pending, None
        tag = tags.get(element_key(element))
        if tag is None:
            return "no generic instantiation over %s" % element.text, None
        if tag.pending:
            return tag.pending, None
        if "in" in uses:
            kind = _IN_KINDS.get(self.collection)
            variant = tag.kinds.get(self.collection, "missing") if kind else "missing"
            if kind is None or variant == "missing" or (kind[1] == "enumerable" and variant not in ("arg", "assignable")):
                return "%s parameters of %s elements" % (self.collection, element.text), None
        if "out" in uses:
            if self.collection not in _OUT_KINDS or tag.kinds.get(self.collection, "missing") is not None:
                return "%s results of %s elements" % (self.collection, element.text), None
        return None, tag

    @staticmethod
    def parse(text, resolve, lists, uses=(), tags=None):
        if text.endswith("[]"):
            collection, inner = "Array", text[:-2]
        else:
            m = _GENERIC.match(text)
            collection, inner = GENERIC_KINDS[m.group(1)], m.group(2)
        return GenericRef(text, collection, parse(inner, resolve, lists), uses, tags)

    def word(self):
        return {"List": "list", "IList": "ilist", "ICol": "icol", "Array": "array", "Iterable": "iterable"}[
            self.collection]

    def row(self):
        key = "generic_variant" if self.collection in ("IList", "ICol") else "generic_handle"
        h = self.tag.hash if self.tag else ""
        return kinds.KINDS[key], {"to_managed": naming.generic_converter(False, self.word(), h),
                                  "to_python": naming.generic_converter(True, self.word(), h)}
