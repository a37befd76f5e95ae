"""The API's lists that the runtime holds by position (lists.api): the element types of the typed
collection callbacks, the nullable records and the reverse calls.

The loader checks each line against the rest of the description, and reads the lists before the
members, so that the type parser can ask for the nullable records; emit_lists writes them in the
form the module (polyra/lists) and the stand-in expand (lists/api_lists.def in the build tree).
"""

import os
import re

import generics
import naming

# Module categories whose hooks build no element (a Python implementation is handed through).
_READ_ONLY_HOOKS = ("derivable",)

# The nullable elements whose converter pair the runtime has: (argument element, result element,
# argument converter, result builder). The DateTime result is the datetime the managed side built.
NULLABLE_SCALARS = {
    "int32": ("int32_t", "int32_t", "fn_conv_py_long_to_clr_int32", "fn_write_py_long"),
    "bool": ("uint8_t", "uint8_t", "fn_conv_py_bool_to_clr_byte", "fn_write_py_bool"),
    "DateTime": ("int64_t", "PyObject*", "fn_conv_py_datetime_to_clr_datetime", "fn_take_py_nullable_object"),
}

_HASH = r"[0-9A-F]{8,9}"
_ELEMENT = re.compile(r"^(%s)\s+(\S+?)(?::\s*(.*))?$" % _HASH)
_NULLABLE = re.compile(r"^(%s)\s+(\S+)$" % _HASH)
_CALL = re.compile(r"^(\S+)\s+(%s)\s+(get|set|method(?:/(\d+))?)\s+([a-z_][a-z0-9_]*)\s+(%s)$" % (_HASH, _HASH))


class CallbackElement:
    def __init__(self, tag, full, iterator, line):
        self.tag, self.full, self.iterator, self.line = tag, full, iterator, line
        self.hash = tag.hash
        self.type, self.reader, self.writer = generics.CATEGORIES[tag.category].callback
        self.native = self.reader is not None

    def label(self):
        return self.tag.target.name if self.tag.target is not None else self.tag.element


class NullableRecord:
    def __init__(self, key, line, hash_, label, argument, result, converter=None, builder=None):
        self.key, self.line = key, line   # the element as generics.py keys its tags
        self.hash, self.label = hash_, label
        self.argument, self.result = argument, result
        self.converter, self.builder = converter, builder
        self.native = converter is not None


class ReverseCall:
    def __init__(self, interface, hash_, what, overload, python_name, name_hash):
        self.interface, self.hash, self.what, self.overload = interface, hash_, what, overload
        self.python_name, self.name_hash = python_name, name_hash

    def function(self):
        return naming.reverse_function(naming.stem(self.hash, self.interface), self.what, self.overload,
                                       self.python_name)


class Lists:
    def __init__(self):
        self.callbacks = []      # CallbackElement, in table order (bound after the generic tags)
        self.nullables = []      # NullableRecord, in file order
        self.reverse = []        # ReverseCall, in table order
        self.records = {}        # kind -> the Record of lists.api

    def nullable_records(self):
        return {r.label: (r.hash, r.native) for r in self.nullables}

    def nullable(self, hash_):
        return next((r for r in self.nullables if r.hash == hash_), None)

    def nullable_of(self, label):
        """The record over an element (a scalar's name or a described type's), or None."""
        return next((r for r in self.nullables if r.label == label), None)

    def reverse_name(self, function):
        """The name hash of the member a reverse call looks up."""
        return next(c.name_hash for c in self.reverse if c.function() == function)

    def reverse_positions(self):
        return {call.function(): i for i, call in enumerate(self.reverse)}

    def reverse_names(self):
        """(name hash, Python name) of the interned member names, in the order of first use."""
        seen, names = set(), []
        for call in self.reverse:
            if call.name_hash not in seen:
                seen.add(call.name_hash)
                names.append((call.name_hash, call.python_name))
        return names


def load(desc, path, parse_file, resolve):
    """Reads lists.api (empty lists when there is none) and checks its nullable records and
    reverse calls; the callback elements wait for the generic tags (bind_generics).
    `resolve(record, name, line)` gives the (module, name) key of a listed type and whether it is
    described, and fails for a name nobody lists."""
    lists = Lists()
    if not os.path.exists(path):
        return lists
    records = lists.records
    for record in parse_file(path):
        if record.kind not in ("callbacks", "nullables", "reverse"):
            record.fail("only the callbacks, nullables and reverse records belong in %s" % path)
        if record.kind in records:
            record.fail("given twice (first at line %d)" % records[record.kind].line)
        records[record.kind] = record
    if "nullables" in records:
        _load_nullables(desc, records["nullables"], lists, resolve)
    if "reverse" in records:
        _load_reverse(desc, records["reverse"], lists, resolve)
    return lists


def _load_nullables(desc, record, lists, resolve):
    seen, labels = {}, set()
    for _, value, line in record.repeated:
        m = _NULLABLE.match(value)
        if not m:
            record.fail("a nullable line is 'HASH element', got %r" % value, line)
        hash_, element = m.groups()
        if hash_ in seen:
            record.fail("record %s given twice (first at line %d)" % (hash_, seen[hash_]), line)
        seen[hash_] = line
        if element in NULLABLE_SCALARS:
            entry = NullableRecord(element, line, hash_, element, *NULLABLE_SCALARS[element])
        else:
            key, described = resolve(record, element, line)
            if not described:
                record.fail("%s is not described yet: its record's layout follows from its kind" % element, line)
            t = desc.types[key]
            if t.kind == "enum":
                value_type = naming.enum_value_type(t.get("width"))
                entry = NullableRecord(key, line, hash_, t.name, value_type, value_type)
            elif t.kind == "struct":
                # The argument passes the address of the element's VariantArg; the result is a
                # value handle owned by the receiver.
                entry = NullableRecord(key, line, hash_, t.name, "VariantArg*", "void*")
            else:
                record.fail("%s is %s %s: nullable elements are %s, enumerations and value types"
                            % (element, "an" if t.kind[0] in "aeiou" else "a", t.kind, ", ".join(NULLABLE_SCALARS)),
                            line)
        if entry.label in labels:
            record.fail("element %s has a record above" % entry.label, line)
        labels.add(entry.label)
        lists.nullables.append(entry)


def _load_reverse(desc, record, lists, resolve):
    functions, names, hashes = {}, {}, {}
    for _, value, line in record.repeated:
        m = _CALL.match(value)
        if not m:
            record.fail("a call line is 'interface HASH get|set|method[/N] python_name NAME_HASH', got %r"
                        % value, line)
        interface, hash_, what, overload, python_name, name_hash = m.groups()
        key, described = resolve(record, interface, line)
        if described:
            t = desc.types[key]
            if t.kind != "interface" or not t.get("implementable"):
                record.fail("%s is no implementable interface" % interface, line)
            if t.get("hash") != hash_:
                record.fail("%s has the hash %s" % (interface, t.get("hash")), line)
        if what.startswith("method/") and overload == "0":
            record.fail("the first overload is written 'method'", line)
        call = ReverseCall(key[1], hash_, what.partition("/")[0], int(overload or 0), python_name, name_hash)
        name = call.function()
        if name in functions:
            record.fail("%s given twice (first at line %d)" % (name, functions[name]), line)
        functions[name] = line
        if names.setdefault(python_name, name_hash) != name_hash:
            record.fail("member name %s is interned as %s above" % (python_name, names[python_name]), line)
        if hashes.setdefault(name_hash, python_name) != python_name:
            record.fail("name hash %s names %s above" % (name_hash, hashes[name_hash]), line)
        lists.reverse.append(call)


def bind_generics(desc, lists):
    """Binds the callback elements to their generic tags (each tag learns it has tables), and
    checks that a nullable record over a tag's element takes the tag's hash."""
    by_key = {generics.tag_key(t): t for t in desc.generics}
    for r in lists.nullables:
        tag = by_key.get(r.key)
        if tag is not None and tag.hash != r.hash:
            lists.records["nullables"].fail("%s has the tag %s in generics.api" % (r.label, tag.hash), r.line)
    record = lists.records.get("callbacks")
    if record is None:
        return
    tags = {t.hash: t for t in desc.generics}
    for _, value, line in record.repeated:
        m = _ELEMENT.match(value)
        if not m:
            record.fail("an element line is 'HASH element[: full] [iterator/before|iterator/after]', got %r"
                        % value, line)
        hash_, element, shape = m.groups()
        tag = tags.get(hash_)
        if tag is None:
            record.fail("no tag %s in generics.api" % hash_, line)
        if tag.element != element:
            record.fail("tag %s is over %s" % (hash_, tag.element), line)
        if tag.callbacks is not None:
            record.fail("element %s given twice (first at line %d)" % (hash_, tag.callbacks.line), line)
        if tag.pending:
            record.fail("%s: the runtime's tables need the element's conversions" % tag.pending, line)
        if generics.CATEGORIES[tag.category].callback is None:
            record.fail("the collection callbacks take no %s elements" % element, line)
        words = (shape or "").split()
        unknown = [w for w in words if w not in ("full", "iterator/before", "iterator/after")]
        if unknown or len(set(words)) != len(words) or ("iterator/before" in words and "iterator/after" in words):
            record.fail("the shape is 'full', 'iterator/before' or 'iterator/after', got %r" % shape, line)
        iterator = next((w.partition("/")[2] for w in words if w.startswith("iterator/")), None)
        entry = CallbackElement(tag, "full" in words, iterator, line)
        if entry.full and (entry.writer is None if entry.native else tag.category in _READ_ONLY_HOOKS):
            record.fail("the callbacks build no %s elements: its tables take get_item alone" % element, line)
        tag.callbacks = entry
        lists.callbacks.append(entry)
