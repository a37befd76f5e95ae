"""The members of a described class: constructors, methods, properties and statics.

Member lines, in managed declaration order:
    ctor name: string, entity: Entity          (a constructor overload; "ctor" alone: no parameters)
    method CreateChildNode(node_name: string) -> Node
    method static Open(file_name: string) -> Scene
    property Visible: bool get set              (or "get" alone for a read-only property)
    static FBX6100ASCII FBX6100ASCII: FileFormat  (managed name, Python name, type)
Parameter names are the Python keywords ("from" is renamed by naming's rule, any other Python
keyword refused); managed method and property names give the Python names and the entry names by
rule.
"""

import re

import naming
import typerefs as wtypes

_PARAM = re.compile(r"^([a-z_][a-z0-9_]*)\s*:\s*(.+)$")
_METHOD = re.compile(r"^(static\s+)?([A-Za-z_][A-Za-z0-9_]*)\((.*)\)\s*(?:->\s*(.+))?$")
_PROPERTY = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)\s*:\s*(.+?)\s+(get|get set)$")
_STATIC = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)\s+([A-Za-z_][A-Za-z0-9_]*)\s*:\s*(.+)$")


class Param:
    def __init__(self, keyword, type_ref):
        self.keyword, self.type = keyword, type_ref


class Overload:
    """A constructor or method overload: its index, parameters and result."""

    def __init__(self, name, index, params, result, static=False, line=None):
        self.name, self.index, self.params, self.result, self.static = name, index, params, result, static
        self.line = line

    def pending(self):
        reasons = [p.type.pending for p in self.params if p.type.pending]
        if self.result is not None and self.result.pending:
            reasons.append(self.result.pending)
        return reasons[0] if reasons else None


class Method:
    def __init__(self, name, static):
        self.name, self.static, self.overloads = name, static, []
        self.python_name = naming.snake_case(name)


class Property:
    def __init__(self, name, type_ref, settable, line=None):
        self.name, self.type, self.settable, self.line = name, type_ref, settable, line
        self.python_name = naming.snake_case(name)


class Static:
    def __init__(self, name, python_name, type_ref, line=None):
        self.name, self.python_name, self.type, self.line = name, python_name, type_ref, line


def _split_params(text):
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur)
    return [p.strip() for p in parts]


def _params(record, text, line, resolve, lists, tags):
    params, seen = [], set()
    for part in _split_params(text):
        m = _PARAM.match(part)
        if not m:
            record.fail("a parameter is 'keyword: type', got %r" % part, line)
        keyword = naming.python_keyword(m.group(1))
        if keyword is None:
            record.fail("parameter %s is a Python keyword, which no keyword argument can name" % m.group(1), line)
        if keyword in seen:
            record.fail("parameter %s given twice" % keyword, line)
        seen.add(keyword)
        params.append(Param(keyword, wtypes.parse(m.group(2), lambda n: resolve(n, line), lists, _IN, tags)))
    return params


class Indexer:
    """Integer indexing of the instances: the element type, and whether items can be set."""

    def __init__(self, type_ref, settable):
        self.type, self.settable = type_ref, settable


class ClassMembers:
    def __init__(self):
        self.ctors = []        # [Overload]
        self.methods = []      # [Method] in declaration order
        self.properties = []   # [Property]
        self.statics = []      # [Static]
        self.indexer = None    # Indexer


# The uses of a member type: a parameter's, a result's, and a settable property's or indexer's.
_IN, _OUT, _IN_OUT = ("in",), ("out",), ("out", "in")


def parse(record, resolve, lists, tags):
    """The members of a class record; `resolve(name, line)` resolves a type name, `lists` are the
    API's lists (the nullable records), `tags` the generic tags by element (generics.tag_key)."""
    out = ClassMembers()
    by_name = {}

    def type_ref(text, line, uses):
        return wtypes.parse(text, lambda n: resolve(n, line), lists, uses, tags)

    for key, value, line in record.repeated:
        if key == "ctor":
            out.ctors.append(Overload(record.name, len(out.ctors), _params(record, value, line, resolve, lists, tags),
                                      None))
        elif key == "method":
            m = _METHOD.match(value)
            if not m:
                record.fail("a method is 'Name(params) -> type', got %r" % value, line)
            static, name, params, result = bool(m.group(1)), m.group(2), m.group(3), m.group(4)
            method = by_name.get(name)
            if method is None:
                method = by_name[name] = Method(name, static)
                out.methods.append(method)
            elif method.static != static:
                record.fail("overloads of %s differ in being static" % name, line)
            res = type_ref(result, line, _OUT) if result else None
            method.overloads.append(Overload(name, len(method.overloads),
                                             _params(record, params, line, resolve, lists, tags), res, static, line))
        elif key == "property":
            m = _PROPERTY.match(value)
            if not m:
                record.fail("a property is 'Name: type get [set]', got %r" % value, line)
            settable = m.group(3) == "get set"
            out.properties.append(Property(m.group(1), type_ref(m.group(2), line, _IN_OUT if settable else _OUT),
                                           settable, line))
        elif key == "static":
            m = _STATIC.match(value)
            if not m:
                record.fail("a static is 'ManagedName python_name: type', got %r" % value, line)
            out.statics.append(Static(m.group(1), m.group(2), type_ref(m.group(3), line, _OUT), line))
    if "indexer" in record.values:
        value, line = record.values["indexer"]
        m = re.match(r"^(.+?)\s+(get|get set)$", value)
        if not m:
            record.fail("an indexer is 'type get [set]', got %r" % value, line)
        settable = m.group(2) == "get set"
        out.indexer = Indexer(type_ref(m.group(1), line, _IN_OUT if settable else _OUT), settable)
    return out
