"""Instances of every generated type for the fuzz driver (tests/fuzz_driver.py), and what can be
done to them.

Everything here is derived from two sources, so that a type added to the API description later
is reached without new code: what velmor.polyra exposes (its types, their members, slots and
constants) and the API description it was generated from (polyra/api: constructors, member
parameter and result types, implementable interfaces, generic element tags). From them:

- makers: for each Python type, the recipes that give an instance of it: a constructor with
  valid arguments, a class constant, a property or a method result of another made instance
  (static methods on the class), an item of a collection, an iterator over one, the stand-in
  collections of the generic types, Python implementations of the implementable interfaces,
  and an unbound instance made by `__new__` alone;
- valid values of every parameter type (scalars, enumerations, made instances, lists of them,
  out lists, streams);
- operations on an instance: every method (with valid or hostile arguments, by position or by
  keyword), every property (read, assignment of a valid or hostile value, deletion), the
  re-initialisation through `__init__`, the core module's casting functions over it, and, for a
  Python implementation, the managed side calling it back.

A made instance is sometimes given a state first (a few of its own members called with valid
arguments), and the instances a target was made from (the node whose child list it is) are kept
beside it, for the driver to operate on too.

Hand-written knowledge is kept to tables: SCALARS (valid values per scalar type), _EDGES
(values at the edge of each kind of type), LIST_PROTOCOL (the parameters of the generic
wrappers' list methods), BEHAVIOURS (how an implementation misbehaves), REVERSE_CALLS (the
stand-in's test entries that make the managed side call an implementation back) and UNMADE
(the types no recipe makes bound, and why).
"""
import ctypes
import datetime
import decimal
import io
import pathlib
import random
import re
import sys
import uuid

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tools" / "wrapgen"))
import description  # noqa: E402

import velmor.polyra as polyra  # noqa: E402
import velmor.tivorn as tivorn  # noqa: E402
import velmor_gn_hosts_probe as gn_probe  # noqa: E402

GENERIC = polyra._loomix._generic
DESC = description.load(str(ROOT / "polyra" / "api"))

# A maker nests at most this deep (an argument of an argument of ...); deeper, class-typed values
# are None and value types are made by their parameterless constructor.
MAX_DEPTH = 3


# One row per scalar type: values a sound call takes.
SCALARS = {
    "bool": [True, False],
    "int8": [0, 1, -1], "uint8": [0, 1, 200], "int16": [0, 2, -3], "uint16": [0, 2, 9],
    "int32": [0, 1, 2, 3, -1], "uint32": [0, 1, 7], "int64": [0, 1, 1 << 40], "uint64": [0, 5],
    "float": [0.0, 1.5, -2.0, 0.25], "double": [0.0, 1.5, -2.0, 0.25, 3.0],
    "string": ["n", "a", "", "n", "a"], "char": ["c", "x"], "bytes": [b"ab", b""],
    "object": [1, "x", 2.5, True, None, b"o"],
    "decimal": [decimal.Decimal("1.5"), decimal.Decimal(0)],
    "DateTime": [datetime.datetime(2020, 1, 2, 3, 4, 5), datetime.datetime(1, 1, 1)],
    "TimeSpan": [datetime.timedelta(seconds=3), datetime.timedelta(0)],
    "Guid": [uuid.UUID(int=5), uuid.UUID(int=0)],
    "Version": [(1, 2, 3, 4), (0, 1)],
}
GENERIC_KINDS = {"IList": "IList", "List": "List", "array": "Array", "ICollection": "ICol",
                 "IEnumerator": "Iter", "IEnumerable": "Iterable"}
# The generic wrapper kinds the generic probe makes stand-in collections of.
PROBE_KINDS = {"IList": "ilist", "List": "list", "Array": "array", "ICol": "icol"}
gn_probe.start(polyra.__file__)


# ---------------------------------------------------------------------------------------------
# Type references of the description.

def resolve_name(name, module):
    """The (module, name) key a described type name in `module` refers to, or None: a dotted name
    names its module; a bare one is looked up in the module, the root, then anywhere unique."""
    if "." in name:
        mod, _, short = name.rpartition(".")
        return (mod, short) if (mod, short) in DESC.types else None
    for key in ((module, name), ("", name)):
        if key in DESC.types:
            return key
    found = [k for k in DESC.types if k[1] == name]
    return found[0] if len(found) == 1 else None


def parse_type(text, module):
    """A type reference as a tuple: ("scalar", name), ("described", key), ("nullable", ref),
    ("out", ref), ("ref", ref), (a generic kind, ref), ("stream",), ("type",), ("unknown", text)."""
    text = text.strip()
    for word in ("out", "ref"):
        if text.startswith(word + " "):
            return (word, parse_type(text[len(word) + 1:], module))
    if text.endswith("?"):
        return ("nullable", parse_type(text[:-1], module))
    if text.endswith("[]"):
        return ("array", parse_type(text[:-2], module))
    generic = re.fullmatch(r"(\w+)<(.+)>", text)
    if generic and generic.group(1) in GENERIC_KINDS:
        return (generic.group(1), parse_type(generic.group(2), module))
    if text in SCALARS:
        return ("scalar", text)
    if text == "Stream":
        return ("stream",)
    if text == "Type":
        return ("type",)
    key = resolve_name(text, module)
    return ("described", key) if key else ("unknown", text)


def _generic_tags():
    """element reference -> tag, from the generics table (element types are read from the root)."""
    tags = {}
    for line in (ROOT / "polyra" / "api" / "generics.api").read_text().splitlines():
        match = re.match(r"\s+tag ([0-9A-F]{8}) ([^:]+):", line)
        if match:
            tags[parse_type(match.group(2), "")] = match.group(1)
    return tags


TAGS = _generic_tags()


def python_class(key):
    """The Python type of a described type, or None when the module has none."""
    if key is None or key not in DESC.types:
        return None
    module, name = key
    owner = DESC.types[key].get("owner")
    if owner:
        return getattr(python_class(resolve_name(owner, module)), name, None)
    where = polyra
    for part in module.split(".") if module else ():
        where = getattr(where, part, None)
    return getattr(where, name, None)


def python_type_of(ref):
    """The Python type a value of the reference arrives as, when it is a generated type."""
    kind = ref[0]
    if kind in ("nullable", "out", "ref"):
        return python_type_of(ref[1])
    if kind == "described":
        cls = python_class(ref[1])
        return cls if isinstance(cls, type) and not hasattr(cls, "__members__") else None
    if kind in GENERIC_KINDS and ref[1] in TAGS:
        return getattr(GENERIC, "_%sWrapper_%s" % (GENERIC_KINDS[kind], TAGS[ref[1]]), None)
    return None


def describe(ref):
    kind = ref[0]
    if kind == "scalar":
        return ref[1]
    if kind == "described":
        return ".".join(p for p in ref[1] if p)
    if kind in ("nullable",):
        return describe(ref[1]) + "?"
    if kind in ("out", "ref"):
        return kind + " " + describe(ref[1])
    if kind in GENERIC_KINDS:
        return "%s<%s>" % (kind, describe(ref[1]))
    return kind if len(ref) == 1 else "%s %s" % ref


# ---------------------------------------------------------------------------------------------
# Members of the described types.

class Member:
    """One described member line with the Python name it has (None: no Python face yet)."""

    def __init__(self, kind, managed, py, params, result, static=False, settable=False):
        self.kind, self.managed, self.py, self.params = kind, managed, py, params
        self.result, self.static, self.settable = result, static, settable


def _norm(name):
    return name.replace("_", "").lower()


def _split_params(text, module):
    params, depth, start = [], 0, 0
    pieces = []
    for i, ch in enumerate(text):
        depth += ch == "<"
        depth -= ch == ">"
        if ch == "," and depth == 0:
            pieces.append(text[start:i])
            start = i + 1
    if text.strip():
        pieces.append(text[start:])
    for piece in pieces:
        name, _, typ = piece.partition(":")
        params.append((name.strip(), parse_type(typ, module)))
    return params


def members_of(key):
    t = DESC.types[key]
    cls = python_class(key)
    names = {_norm(n): n for n in (vars(cls) if isinstance(cls, type) else ()) if not n.startswith("__")}
    module = key[0]
    found = []
    for kind, text, _ in t.record.repeated:
        if kind == "ctor":
            found.append(Member("ctor", None, "__init__", _split_params(text, module), None))
        elif kind == "method":
            m = re.fullmatch(r"(static )?(\w+)\((.*)\)(?: -> (.+))?", text)
            result = parse_type(m.group(4), module) if m.group(4) else None
            found.append(Member("method", m.group(2), names.get(_norm(m.group(2))),
                                _split_params(m.group(3), module), result, static=bool(m.group(1))))
        elif kind == "property":
            m = re.fullmatch(r"(\w+): (.+?) get( set)?", text)
            found.append(Member("property", m.group(1), names.get(_norm(m.group(1))), [],
                                parse_type(m.group(2), module), settable=bool(m.group(3))))
        elif kind == "static":
            m = re.fullmatch(r"(\w+) (\w+): (.+)", text)
            found.append(Member("static", m.group(1), m.group(2), [], parse_type(m.group(3), module)))
    indexer = t.get("indexer")
    if indexer:
        found.append(Member("indexer", None, None, [("index", ("scalar", "int32"))],
                            parse_type(indexer[0].split(" get")[0], module), settable=" set" in indexer[0]))
    return found


TYPE_KEYS = {}      # Python type -> description key
MEMBERS = {}        # Python type -> [Member] of the type itself
for _key, _t in sorted(DESC.types.items()):
    if _t.kind in ("class", "struct", "interface"):
        _cls = python_class(_key)
        if isinstance(_cls, type):
            TYPE_KEYS[_cls] = _key
            MEMBERS[_cls] = members_of(_key)


def described_members(cls):
    """py name -> [Member] (overloads in order) of a type and its described bases."""
    table = {}
    for base in cls.__mro__:
        for member in MEMBERS.get(base, ()):
            if member.py and member.kind != "ctor":
                table.setdefault(member.py, [])
                if all(m is not member for m in table[member.py]):
                    if not table[member.py] or table[member.py][0].kind == member.kind:
                        table[member.py].append(member)
    return table


def implementable(cls):
    key = TYPE_KEYS.get(cls)
    return key is not None and DESC.types[key].kind == "interface" and bool(DESC.types[key].get("implementable"))


def generated_types():
    """Every generated wrapper type of the 3D module but the enumerations: the described classes,
    value types and interfaces, and the generic wrapper types."""
    found = set(TYPE_KEYS)
    found.update(getattr(GENERIC, n) for n in dir(GENERIC) if n.startswith("_") and n.endswith(n[-8:])
                 and re.fullmatch(r"_\w+Wrapper_[0-9A-F]{8}", n))
    return sorted(found, key=qualified)


def qualified(cls):
    return "%s.%s" % (cls.__module__, cls.__qualname__)


# ---------------------------------------------------------------------------------------------
# What the driver lends: its table of hostile values and its re-entry into the current target.

class Hooks:
    hostile = {}
    hostile_names = []

    @staticmethod
    def reenter(what):
        pass

    @staticmethod
    def finding(error, where):
        pass


HOOKS = Hooks()


class Current:
    """The call being built: its target and the instances the target was made from."""
    target = None
    companions = []


CURRENT = Current()


# ---------------------------------------------------------------------------------------------
# Makers.

class Recipe:
    """One way of making an instance; `sourced` recipes make another instance first."""

    def __init__(self, label, weight, make, sourced=False, bound=True):
        self.label, self.weight, self.make, self.sourced, self.bound = label, weight, make, sourced, bound


MAKERS = {cls: [] for cls in generated_types()}


def make(cls, rng, depth=0, hint=None, bound=False):
    """An instance of `cls` by one of its recipes (chosen by `rng`), and the recipe's label. A
    bound instance of a described type is sometimes given a state first: a few of its own
    members called with valid arguments (children added, properties set, ...); `hint`, the
    member that will be read from it, makes the members of the same words likelier."""
    recipes = [r for r in MAKERS[cls] if (depth < MAX_DEPTH or not r.sourced) and (r.bound or not bound)]
    if not recipes:
        raise LookupError("fuzz: no recipe makes a bound %s" % cls.__qualname__)
    recipe = rng.choices(recipes, [r.weight for r in recipes])[0]
    obj = recipe.make(rng, depth)
    if recipe.bound and depth < MAX_DEPTH and type(obj) in TYPE_KEYS and (hint or rng.random() < 0.5):
        populate(obj, rng, depth, hint)
    return obj, recipe.label


def made(cls, rng, depth, hint=None):
    return make(cls, rng, depth, hint)[0]


_SOURCES = []  # while a target is made: the instances its recipe made it from


def make_target(cls, rng):
    """An instance of `cls`, its recipe's label and the instances it was made from (the node
    whose child list it is, ...), which the driver keeps beside it and operates on too."""
    _SOURCES.append([])
    try:
        obj, label = make(cls, rng)
    finally:
        sources = _SOURCES.pop()
    if obj is None:
        raise LookupError("fuzz: the recipe gave None")
    return obj, label, sources


def make_unbound(cls):
    """An unbound instance of `cls` (made by `__new__` alone), its recipe's label and no sources."""
    recipe = next(r for r in MAKERS[cls] if not r.bound)
    return recipe.make(None, 0), recipe.label, []


def source(cls, rng, depth, hint=None):
    """A bound instance to make another one from (three tries: a recipe may give None)."""
    for attempt in range(3):
        try:
            obj = make(cls, rng, depth + 1, hint, bound=True)[0]
        except Exception:  # noqa: BLE001 - the last try's failure is the maker's
            if attempt == 2:
                raise
            continue
        if obj is not None:
            break
    else:
        raise LookupError("fuzz: the recipe's source is None")
    if _SOURCES:
        _SOURCES[-1].append(obj)
    return obj


# Words of member names that say what is done, not to what.
_VERBS = {"get", "set", "add", "create", "find", "remove", "select", "to", "from", "is", "can", "of"}


def _words(name):
    """The words of a member name in the singular ("meta_datas" -> {"meta", "data"})."""
    words = set()
    for word in name.split("_"):
        words.add(word[:-3] + "y" if word.endswith("ies") else word[:-1] if word.endswith("s") else word)
    return words - _VERBS


def populate(obj, rng, depth, hint=None):
    """Calls one to four of the object's described methods and property setters with valid
    arguments; what they raise is only judged."""
    members = [m for group in described_members(type(obj)).values() for m in group
               if (m.kind == "method" and not m.static) or (m.kind == "property" and m.settable)]
    weights = [6 if hint and _words(m.py) & _words(hint) else 1 for m in members]
    for _ in range(rng.randrange(1, 5) if members else 0):
        member = rng.choices(members, weights)[0]
        try:
            if member.kind == "method":
                getattr(obj, member.py)(*valid_args(member.params, rng, depth + 1))
            else:
                setattr(obj, member.py, valid(member.result, rng, depth + 1))
        except Exception as error:  # noqa: BLE001 - judged like every outcome
            HOOKS.finding(error, "giving a %s a state (%s)" % (type(obj).__qualname__, member.py))


def valid(ref, rng, depth):
    """A value of the reference that a sound call takes (a made instance for a generated type)."""
    kind = ref[0]
    if kind == "scalar":
        return rng.choice(SCALARS[ref[1]])
    if kind == "nullable":
        return None if rng.random() < 0.3 else valid(ref[1], rng, depth)
    if kind == "out":
        return []
    if kind == "ref":
        return [valid(ref[1], rng, depth)]
    if kind in GENERIC_KINDS:
        count = 0 if depth >= MAX_DEPTH else rng.randrange(3)
        return [valid(ref[1], rng, depth + 1) for _ in range(count)]
    if kind == "stream":
        return io.BytesIO(b"stream data\n") if rng.random() < 0.7 else tivorn.BytesAsStream(bytearray(32), "rw")
    if kind == "type":
        return rng.choice(TYPES_WITH_TYPE_OF)._type_of()
    if kind == "described":
        key = ref[1]
        cls = python_class(key)
        what = DESC.types[key].kind
        if what == "enum":
            return rng.choice(list(cls))
        if cls not in MAKERS:
            return None
        if depth >= MAX_DEPTH:
            return _plain(cls) if what == "struct" else None
        if what != "struct" and rng.random() < 0.15:
            return None
        return made(cls, rng, depth + 1)
    return None


def _plain(cls):
    """A value type made without arguments (the end of a nesting)."""
    try:
        return cls()
    except Exception:  # noqa: BLE001 - a value type without a parameterless constructor
        return cls.__new__(cls)


def valid_args(params, rng, depth):
    return [valid(ref, rng, depth) for _, ref in params]


def _ctor(cls, member):
    def make_it(rng, depth):
        return cls(*valid_args(member.params, rng, depth))
    return make_it


def _static(cls, name):
    return lambda rng, depth: getattr(cls, name)


def _property_of(cls, name):
    return lambda rng, depth: getattr(source(cls, rng, depth, name), name)


def _method_of(cls, member):
    if member.static:
        return lambda rng, depth: getattr(cls, member.py)(*valid_args(member.params, rng, depth + 1))
    return lambda rng, depth: getattr(source(cls, rng, depth, member.py), member.py)(
        *valid_args(member.params, rng, depth + 1))


def _params_text(params):
    return ", ".join("%s: %s" % (name, describe(ref)) for name, ref in params)


def _add(cls, recipe):
    if cls in MAKERS:
        MAKERS[cls].append(recipe)


for _cls, _members in sorted(MEMBERS.items(), key=lambda item: qualified(item[0])):
    for _m in _members:
        if _m.kind == "ctor":
            _add(_cls, Recipe("%s(%s)" % (_cls.__qualname__, _params_text(_m.params)), 4, _ctor(_cls, _m)))
        elif _m.kind == "static":
            _add(python_type_of(_m.result), Recipe("%s.%s" % (_cls.__qualname__, _m.py), 2, _static(_cls, _m.py)))
        elif _m.kind == "property" and _m.py:
            _add(python_type_of(_m.result), Recipe("<made %s>.%s" % (_cls.__qualname__, _m.py), 2,
                                                   _property_of(_cls, _m.py), sourced=True))
        elif _m.kind == "method" and _m.py and _m.result:
            _add(python_type_of(_m.result), Recipe("%s%s.%s(%s)" % ("" if _m.static else "<made ", _cls.__qualname__
                                                                    + ("" if _m.static else ">"), _m.py,
                                                                    _params_text(_m.params)),
                                                   2, _method_of(_cls, _m), sourced=not _m.static))

TAG_ELEMENTS = {tag: ref for ref, tag in TAGS.items()}


def _probe_collection(kind, tag):
    element = TAG_ELEMENTS.get(tag)

    def make_it(rng, depth):
        count = rng.randrange(4) if depth < MAX_DEPTH else 0
        if kind == "array":
            collection = gn_probe.new(kind, tag, count)
            for i in range(count):
                if rng.random() < 0.7:
                    collection[i] = valid(element, rng, depth + 1)
            return collection
        collection = gn_probe.new(kind, tag)
        add = getattr(collection, "append", None) or getattr(collection, "add", None)
        for _ in range(count if add else 0):
            add(valid(element, rng, depth + 1))
        return collection
    return make_it


def _iterator_over(cls):
    return lambda rng, depth: iter(source(cls, rng, depth, "items"))


def _first_item_of(cls):
    return lambda rng, depth: next(iter(source(cls, rng, depth, "items")))


for _cls in list(MAKERS):
    _match = re.fullmatch(r"_(\w+)Wrapper_([0-9A-F]{8})", _cls.__name__)
    if _match is None or _cls.__module__ != GENERIC.__name__:
        continue
    _kind, _tag = _match.groups()
    if _kind in PROBE_KINDS:
        _add(_cls, Recipe("generic probe %s of %s" % (PROBE_KINDS[_kind], _tag), 4,
                          _probe_collection(PROBE_KINDS[_kind], _tag)))
        _iter = getattr(GENERIC, "_IterWrapper_" + _tag, None)
        _add(_iter, Recipe("iter(<made %s>)" % _cls.__name__, 3, _iterator_over(_cls), sourced=True))
        _element = python_type_of(TAG_ELEMENTS.get(_tag, ("unknown",)))
        _add(_element, Recipe("next(iter(<made %s>))" % _cls.__name__, 1, _first_item_of(_cls), sourced=True))

# A described class that iterates its elements hands out the iterator type of their tag.
for _cls, _key in sorted(TYPE_KEYS.items(), key=lambda item: qualified(item[0])):
    _element = DESC.types[_key].get("iterable")
    if _element:
        _ref = parse_type(_element, _key[0])
        _iter = getattr(GENERIC, "_IterWrapper_" + TAGS.get(_ref, "-"), None)
        _add(_iter, Recipe("iter(<made %s>)" % _cls.__qualname__, 3, _iterator_over(_cls), sourced=True))
        _add(python_type_of(_ref), Recipe("next(iter(<made %s>))" % _cls.__qualname__, 1, _first_item_of(_cls),
                                          sourced=True))

# A base type's own wrapper: the core module's cast of a made instance of a derived type.
def _cast_of(base, derived):
    return lambda rng, depth: tivorn.cast(base, source(derived, rng, depth))


for _base in sorted(TYPE_KEYS, key=qualified):
    for _derived in sorted(TYPE_KEYS, key=qualified):
        if _derived is not _base and _base in _derived.__mro__:
            _add(_base, Recipe("tivorn.cast(%s, <made %s>)" % (_base.__qualname__, _derived.__qualname__), 2,
                               _cast_of(_base, _derived), sourced=True))

for _cls in MAKERS:
    _add(_cls, Recipe("%s.__new__(%s)" % (_cls.__qualname__, _cls.__qualname__), 1,
                      (lambda cls: lambda rng, depth: cls.__new__(cls))(_cls), bound=False))

TYPES_WITH_TYPE_OF = [cls for cls in MAKERS if hasattr(cls, "_type_of")]
UNBOUND_LABELS = {r.label for recipes in MAKERS.values() for r in recipes if not r.bound}


def generated_base(cls):
    """The generated type `cls` is or derives from (a Python implementation's interface), or None."""
    return next((base for base in getattr(cls, "__mro__", ()) if base in MAKERS), None)


# ---------------------------------------------------------------------------------------------
# Python implementations of the implementable interfaces.

class ImplementationError(Exception):
    pass


# name -> what a member of an implementation does when the managed side (or anyone) calls it.
def _behave_valid(member, ref, args):
    return None if ref is None else valid(ref, _Counter.rng(), MAX_DEPTH - 1)


def _behave_raises(member, ref, args):
    raise ImplementationError("fuzz: the implementation's %s raises" % member)


_WRONG = [5, "x", None, 2.5, 1 << 70, b"wrong", object, [1, 2], -1]


def _behave_wrong(member, ref, args):
    return _WRONG[_Counter.next() % len(_WRONG)]


def _behave_reenters(member, ref, args):
    HOOKS.reenter("implementation %s" % member)
    for arg in args:
        if type(arg) in MAKERS:
            reinit(arg, "implementation %s" % member)
    return _behave_valid(member, ref, args)


BEHAVIOURS = {"valid": _behave_valid, "raises": _behave_raises, "wrong type": _behave_wrong,
              "re-enters": _behave_reenters, "none": lambda member, ref, args: None}


class _Counter:
    """A deterministic source for the implementations' values (they keep no state of their own)."""
    count = 0

    @classmethod
    def next(cls):
        cls.count += 1
        return cls.count

    @classmethod
    def rng(cls):
        return random.Random(cls.next())


def interface_members(cls):
    """(name, "property" or "method") of the members an implementation of `cls` provides."""
    kinds = {"getset_descriptor": "property", "method_descriptor": "method"}
    return [(name, kinds[type(value).__name__]) for name, value in vars(cls).items()
            if not name.startswith("_") and name != "get_type" and type(value).__name__ in kinds]


def implementation_class(cls, behaviour):
    act = BEHAVIOURS[behaviour]
    declared = described_members(cls)
    namespace = {"__module__": __name__}
    for name, kind in interface_members(cls):
        found = declared.get(name)
        ref = found[0].result if found else None
        if kind == "property":
            namespace[name] = property(
                (lambda name, ref: lambda self: act(name, ref, ()))(name, ref),
                (lambda name: lambda self, value: act(name + " (set)", None, (value,)))(name))
        else:
            namespace[name] = (lambda name, ref: lambda self, *args: act(name, ref, args))(name, ref)
    return type("Fuzz%s_%s" % (cls.__name__, behaviour.replace(" ", "_").replace("-", "_")), (cls,), namespace)


IMPLEMENTATIONS = {}
for _cls in [c for c in MAKERS if implementable(c)]:
    for _behaviour in BEHAVIOURS:
        _impl = implementation_class(_cls, _behaviour)
        IMPLEMENTATIONS.setdefault(_cls, []).append(_impl)
        _add(_cls, Recipe("a Python %s (%s)" % (_cls.__qualname__, _behaviour), 3,
                          (lambda impl: lambda rng, depth: impl())(_impl)))


def reinit(obj, where):
    """Calls `__init__` again on a made instance, with the arguments of its first constructor."""
    ctors = [m for m in MEMBERS.get(type(obj), ()) if m.kind == "ctor"]
    if not ctors:
        return
    try:
        obj.__init__(*valid_args(ctors[0].params, random.Random(0), MAX_DEPTH))
    except Exception as error:  # noqa: BLE001 - judged like every outcome
        HOOKS.finding(error, "re-initialising a %s from %s" % (type(obj).__qualname__, where))


# The stand-in's test entries that make the managed side call a Python implementation back: one
# row per reverse call, keyed by the interface's qualified name.
_ASSEMBLY = ctypes.PyDLL(str(pathlib.Path(__import__("os").environ["NETCORE_WRAPPER_ASSEMBLY_DIR_velmor"])
                             / "santel" / "Haldex.Velmor.Polyra.so"))
for _name, _types in (("velmor_standin_string_of", [ctypes.py_object, ctypes.c_int32]),
                      ("velmor_standin_retarget", [ctypes.py_object, ctypes.c_char_p]),
                      ("velmor_standin_direction_of", [ctypes.py_object]),
                      ("velmor_standin_redirect", [ctypes.py_object, ctypes.c_int32] + [ctypes.c_double] * 3),
                      ("velmor_standin_command", [ctypes.py_object] + [ctypes.c_int32] * 4)):
    getattr(_ASSEMBLY, _name).argtypes = _types
    getattr(_ASSEMBLY, _name).restype = ctypes.py_object

REVERSE_CALLS = {
    "INamedObject": [("the managed side reads name", lambda obj: _ASSEMBLY.velmor_standin_string_of(obj, 0))],
    "ITextureEncoder": [("the managed side reads file_extension",
                         lambda obj: _ASSEMBLY.velmor_standin_string_of(obj, 22))],
    "IOrientable": [("the managed side sets target to a node and reads it",
                     lambda obj: _ASSEMBLY.velmor_standin_retarget(obj, b"aim")),
                    ("the managed side sets target to none and reads it",
                     lambda obj: _ASSEMBLY.velmor_standin_retarget(obj, None)),
                    ("the managed side reads direction", lambda obj: _ASSEMBLY.velmor_standin_direction_of(obj)),
                    ("the managed side sets direction to a vector",
                     lambda obj: _ASSEMBLY.velmor_standin_redirect(obj, 1, 0.5, -1.0, 2.0)),
                    ("the managed side sets direction to none",
                     lambda obj: _ASSEMBLY.velmor_standin_redirect(obj, 0, 0.0, 0.0, 0.0))],
    # 7 to 10 bind a new resource of the library (none with a first argument of 0).
    "ICommandList": [("the managed side calls command %d" % _p,
                      (lambda p: lambda obj: _ASSEMBLY.velmor_standin_command(obj, p, 1, 3, 2))(_p))
                     for _p in range(7, 17)]
    + [("the managed side binds none at %d" % _p,
        (lambda p: lambda obj: _ASSEMBLY.velmor_standin_command(obj, p, 0, 0, 0))(_p)) for _p in range(7, 11)],
    "IRenderQueue": [("the managed side adds an item",
                      lambda obj: _ASSEMBLY.velmor_standin_command(obj, 17, 4, 1, 1)),
                     ("the managed side adds an item without a pipeline",
                      lambda obj: _ASSEMBLY.velmor_standin_command(obj, 17, 0, -1, 0))],
}

# An entity renderer's hooks call back the queue and the command list they are given.
_FEATURES = polyra.render.EntityRendererFeatures
REVERSE_CALLS["IRenderQueue"] += [
    ("an entity renderer's frame_begin adds its item", lambda obj: polyra.render.EntityRenderer(
        "sky", _FEATURES.FRAME_BEGIN).frame_begin(polyra.render.Renderer.create_renderer(), obj)),
    ("an entity renderer's prepare_render_queue adds an entity", lambda obj: polyra.render.EntityRenderer(
        "box").prepare_render_queue(polyra.render.Renderer.create_renderer(), obj, None, polyra.entities.Camera("c")))]
REVERSE_CALLS["ICommandList"].append(
    ("an entity renderer's render_entity binds and draws", lambda obj: polyra.render.EntityRenderer(
        "box").render_entity(polyra.render.Renderer.create_renderer(), obj, None, None, 0)))

# The mesh interfaces' drivers: what the managed side reads of an implementation's indices, and
# the mesh its to_mesh gives.
for _name in ("velmor_standin_indices_of", "velmor_standin_mesh_of"):
    getattr(_ASSEMBLY, _name).argtypes = [ctypes.py_object]
    getattr(_ASSEMBLY, _name).restype = ctypes.py_object
REVERSE_CALLS.update({
    "IIndexedVertexElement": [("the managed side reads indices", lambda obj: _ASSEMBLY.velmor_standin_indices_of(obj))],
    "IMeshConvertible": [("the managed side converts it to a mesh", lambda obj: _ASSEMBLY.velmor_standin_mesh_of(obj))],
})

# The texture codecs: a codec registered once whose decoders and encoders a driver sets for one
# call, so that the managed side calls an implementation through the registry without keeping it;
# a Python codec's own members are called by a test entry, outside the registry.
_ASSEMBLY.velmor_standin_codec_parts.argtypes = [ctypes.py_object, ctypes.c_int32]
_ASSEMBLY.velmor_standin_codec_parts.restype = ctypes.py_object


class _CodecHarness(polyra.render.ITextureCodec):
    decoders = encoders = None

    def get_decoders(self):
        return self.decoders

    def get_encoders(self):
        return self.encoders


_HARNESS = _CodecHarness()
polyra.render.TextureCodec.register_codec(_HARNESS)
_TGA = bytes([0, 0, 3] + [0] * 9 + [1, 0, 1, 0, 8, 0x20, 7])


def _through_harness(call, decoders=None, encoders=None):
    _HARNESS.decoders, _HARNESS.encoders = decoders, encoders
    try:
        return call()
    finally:
        _HARNESS.decoders = _HARNESS.encoders = None


def _texture():
    return polyra.render.TextureData(1, 1, polyra.render.PixelFormat.L8)


def _decode_through(obj):
    return _through_harness(lambda: polyra.render.TextureCodec.decode(io.BytesIO(_TGA), True), decoders=[obj])


def _list_formats_through(obj):
    return _through_harness(lambda: list(polyra.render.TextureCodec.get_supported_encoder_formats()), encoders=(obj,))


def _encode_through(obj):
    return _through_harness(lambda: polyra.render.TextureCodec.encode(_texture(), io.BytesIO(), "tga"), encoders=[obj])


REVERSE_CALLS.update({
    "ITextureCodec": [("the managed side asks for its decoders",
                       lambda obj: _ASSEMBLY.velmor_standin_codec_parts(obj, 1)),
                      ("the managed side asks for its encoders",
                       lambda obj: _ASSEMBLY.velmor_standin_codec_parts(obj, 0))],
    "ITextureDecoder": [("the registry decodes through it", _decode_through)],
    "ITextureEncoder": [("the registry lists its format", _list_formats_through),
                        ("the registry encodes through it", _encode_through)],
})

# The objects of the stand-in's software render model, made by its test entry as the render
# factory (or the renderer) makes them (of random sizes), through the result converter of the
# declared type; the texture kinds are reached through a cast, as a user reaches them.
_ASSEMBLY.velmor_standin_render_object.argtypes = [ctypes.c_char_p, ctypes.c_int32, ctypes.c_int32]
_ASSEMBLY.velmor_standin_render_object.restype = ctypes.c_void_p
_MODULE = ctypes.PyDLL(polyra.__file__)
R = polyra.render


def _render_object(kind, cls):
    convert = getattr(_MODULE, "wrpPy_conv_clr_to_py_%s_%s" % (DESC.types[TYPE_KEYS[cls]].get("hash"), cls.__name__))
    convert.argtypes, convert.restype = [ctypes.c_void_p], ctypes.py_object
    return lambda rng, depth: convert(_ASSEMBLY.velmor_standin_render_object(
        kind.encode(), rng.randrange(1, 9), rng.randrange(1, 9)))


for _kind, _cls in (("render_texture", R.IRenderTarget), ("render_window", R.IRenderTarget),
                    ("render_texture", R.IRenderTexture), ("cube_render_texture", R.IRenderTexture),
                    ("render_window", R.IRenderWindow), ("texture_1d", R.ITextureUnit),
                    ("texture_2d", R.ITextureUnit), ("cubemap", R.ITextureUnit), ("buffer", R.IBuffer),
                    ("index_buffer", R.IIndexBuffer), ("vertex_buffer", R.IVertexBuffer),
                    ("descriptor_set", R.IDescriptorSet), ("pipeline", R.IPipeline),
                    ("renderer_variables", R.RendererVariableManager), ("post_processing", R.PostProcessing)):
    _add(_cls, Recipe("the stand-in's render %s" % _kind, 4, _render_object(_kind, _cls)))
for _kind, _cls in (("texture_1d", R.ITexture1D), ("texture_2d", R.ITexture2D), ("cubemap", R.ITextureCubemap)):
    _add(_cls, Recipe("%s._cast_as(<the stand-in's render %s>)" % (_cls.__name__, _kind), 3,
                      (lambda c, k: lambda rng, depth: c._cast_as(_render_object(k, R.ITextureUnit)(rng, depth)).value)(
                          _cls, _kind)))

# The registry seen as a codec, and the library's own decoder and encoder it lists last.
def _registry_codec(rng, depth):
    return R.ITextureCodec._cast_to(R.TextureCodec()).value


def _library_part(decoders):
    def make_it(rng, depth):
        codec = _registry_codec(rng, depth)
        parts = codec.get_decoders() if decoders else codec.get_encoders()
        return parts[len(parts) - 1]
    return make_it


_add(R.ITextureCodec, Recipe("ITextureCodec._cast_to(TextureCodec())", 3, _registry_codec))
_add(R.ITextureDecoder, Recipe("the library's decoder of the registry's codec", 3, _library_part(True)))
_add(R.ITextureEncoder, Recipe("the library's encoder of the registry's codec", 3, _library_part(False)))

# A font is read from a font file's bytes only, which no scalar of the tables is: the stand-in
# takes any data that starts with a font signature.
FONT_BYTES = b"OTTO" + bytes(12)
_add(polyra.profiles.FontFile, Recipe("FontFile.parse(<a font signature>)", 4,
                                      lambda rng, depth: polyra.profiles.FontFile.parse(FONT_BYTES)))


# ---------------------------------------------------------------------------------------------
# Operations on an instance: (name, builder); a builder takes the call's generator and the
# target and gives (run, argument labels, argument factories): the driver makes the arguments,
# then calls run(*arguments).

P_VALID, P_EDGE = 0.6, 0.25


def arg_for(ref, rng, depth=1):
    """For a parameter of type `ref`: a valid value most of the time, else a value at the edge
    of the type (EDGES), else any hostile value."""
    roll = rng.random()
    if ref is not None and roll < P_VALID:
        seed = rng.getrandbits(32)
        return "valid " + describe(ref), lambda: valid(ref, random.Random(seed), depth)
    if ref is not None and roll < P_VALID + P_EDGE:
        seed = rng.getrandbits(32)
        edges = edges_of(ref)
        label, make_edge = edges[random.Random(seed).randrange(len(edges))]
        return "%s for %s" % (label, describe(ref)), lambda: make_edge(ref, random.Random(seed), depth)
    name = rng.choice(HOOKS.hostile_names)
    return name, HOOKS.hostile[name]


def _const(value):
    return lambda ref, rng, depth: value


def _another_type(ref, rng, depth):
    cls = rng.choice(ALL_TYPES)
    return made(cls, rng, depth + 1)


def _unbound_of(ref, rng, depth):
    cls = python_type_of(ref)
    return cls.__new__(cls) if cls is not None else None


def _managed_collection(ref, rng, depth):
    """A managed collection of the right element type, in place of a Python list."""
    cls = python_type_of(ref)
    return made(cls, rng, depth + 1) if cls in MAKERS else valid(ref, rng, depth)


_INT_EDGES = [("2**31-1", (1 << 31) - 1), ("-2**31", -(1 << 31)), ("2**31", 1 << 31), ("2**32", 1 << 32),
              ("-1", -1), ("2**63", 1 << 63), ("-2**63-1", -(1 << 63) - 1), ("2**64", 1 << 64), ("True", True),
              ("1.0", 1.0)]
_OBJECT_EDGES = _INT_EDGES[:8] + [("nan", float("nan")), ("Decimal", decimal.Decimal("-1.25")),
                                  ("aware datetime", datetime.datetime(2020, 1, 2, tzinfo=datetime.timezone.utc)),
                                  ("timedelta", datetime.timedelta(days=-1)), ("UUID", uuid.UUID(int=7)),
                                  ("[1, 'a']", [1, "a"]), ("(1, 2)", (1, 2)), ("bytearray", bytearray(b"ab")),
                                  ("lone surrogate", "\udc80"), ("a dict", {1: 2})]
_EDGES = {
    "integer": [(label, _const(v)) for label, v in _INT_EDGES],
    "float": [(label, _const(v)) for label, v in (("nan", float("nan")), ("inf", float("inf")), ("-0.0", -0.0),
                                                  ("1e300", 1e300), ("5e-324", 5e-324), ("1", 1), ("True", True))],
    "string": [(label, _const(v)) for label, v in (("''", ""), ("lone surrogate", "\udc80"), ("'a\\0b'", "a\0b"),
                                                   ("'x' * 5000", "x" * 5000), ("b'n'", b"n"), ("1", 1))],
    "object": [(label, _const(v)) for label, v in _OBJECT_EDGES]
              + [("a made instance", _another_type), ("a Python implementation", lambda ref, rng, depth: rng.choice(
                  [impl for impls in IMPLEMENTATIONS.values() for impl in impls])())],
    "described": [("None", _const(None)), ("an unbound instance", _unbound_of),
                  ("the target itself", lambda ref, rng, depth: CURRENT.target),
                  ("an instance the target was made from", lambda ref, rng, depth: rng.choice(
                      CURRENT.companions or [CURRENT.target])),
                  ("an instance of a random type", _another_type), ("the type", lambda ref, rng, depth:
                                                                    python_type_of(ref))],
    "collection": [("[None]", _const([None])), ("a managed collection", _managed_collection),
                   ("[a valid item, None]", lambda ref, rng, depth: [valid(ref[1], rng, depth + 1), None]),
                   ("an item alone", lambda ref, rng, depth: valid(ref[1], rng, depth + 1)),
                   ("a generator", lambda ref, rng, depth: (valid(ref[1], rng, depth + 1) for _ in range(2))),
                   ("a set", _const({1, 2}))],
    "other": [("None", _const(None)), ("an instance of a random type", _another_type)],
}


def edges_of(ref):
    kind = ref[0]
    if kind in ("nullable", "ref"):
        return edges_of(ref[1])
    if kind == "scalar":
        name = ref[1]
        if name in ("float", "double"):
            return _EDGES["float"]
        if name in ("string", "char", "bytes"):
            return _EDGES["string"]
        if name == "object":
            return _EDGES["object"]
        if "int" in name:
            return _EDGES["integer"]
        return _EDGES["other"]
    if kind == "described":
        return _EDGES["described"]
    if kind in GENERIC_KINDS:
        return _EDGES["collection"]
    return _EDGES["other"]


def cast_arg(rng):
    """An argument of a cast built-in: a made instance, a generated type, None or a hostile value."""
    roll = rng.random()
    cls = rng.choice(ALL_TYPES)
    if roll < 0.4:
        seed = rng.getrandbits(32)
        return "a made %s" % cls.__qualname__, lambda: made(cls, random.Random(seed), 1)
    if roll < 0.55:
        return "the type %s" % cls.__qualname__, lambda: cls
    if roll < 0.6:
        return "None", lambda: None
    return arg_for(None, rng)


def _call_builder(name, overloads):
    def build(rng, target):
        fn = getattr(target, name)
        roll = rng.random()
        if overloads and roll < 0.8:
            overload = rng.choice(overloads)
            args = [arg_for(ref, rng) for _, ref in overload.params]
            if args and rng.random() < 0.2:
                keys = [p for p, _ in overload.params]
                return ((lambda *values: fn(**dict(zip(keys, values)))),
                        ["%s=%s" % (k, a[0]) for k, a in zip(keys, args)], [a[1] for a in args])
        elif not overloads and roll < 0.7:
            args = [cast_arg(rng) for _ in range(rng.choice([0, 1, 1, 1, 2]))]
        else:
            args = [arg_for(None, rng) for _ in range(rng.choice([0, 1, 1, 2, 3]))]
        return (lambda *values: fn(*values)), [a[0] for a in args], [a[1] for a in args]
    return build


def _get_builder(name):
    return lambda rng, target: ((lambda: getattr(target, name)), [], [])


def _set_builder(name, ref):
    def build(rng, target):
        label, factory = arg_for(ref, rng)
        return (lambda value: setattr(target, name, value)), [label], [factory]
    return build


def _del_builder(name):
    return lambda rng, target: ((lambda: delattr(target, name)), [], [])


def _init_builder(ctors):
    def build(rng, target):
        overload = rng.choice(ctors)
        args = [arg_for(ref, rng) for _, ref in overload.params]
        return (lambda *values: target.__init__(*values)), [a[0] for a in args], [a[1] for a in args]
    return build


def _indexer_builder(member, assign):
    def build(rng, target):
        index = arg_for(("scalar", "int32"), rng)
        if not assign:
            return (lambda i: target[i]), [index[0]], [index[1]]
        value = arg_for(member.result, rng)

        def run(i, v):
            target[i] = v
        return run, [index[0], value[0]], [index[1], value[1]]
    return build


CASTING_FUNCTIONS = {
    "cast": lambda cls, obj: tivorn.cast(cls, obj), "as_of": lambda cls, obj: tivorn.as_of(obj, cls),
    "is_assignable": lambda cls, obj: tivorn.is_assignable(cls, obj),
    "is_typeof_eq": lambda cls, obj: tivorn.is_typeof_eq(obj, cls), "type_of": lambda cls, obj: tivorn.type_of(cls),
}


def _casting_builder(name):
    def build(rng, target):
        cls = type(target) if rng.random() < 0.3 else rng.choice(ALL_TYPES)
        fn = CASTING_FUNCTIONS[name]
        return (lambda: fn(cls, target)), ["the type %s" % cls.__qualname__], []
    return build


def _reverse_builder(fn):
    return lambda rng, target: ((lambda: fn(target)), [], [])


_OPERATIONS = {}

# The list protocol of the generic wrapper types: parameter kinds of each method ("item": the
# element type of the wrapper's tag, "items": a list of it, "index": an int32).
LIST_PROTOCOL = {"append": ["item"], "add": ["item"], "insert": ["index", "item"], "extend": ["items"],
                 "remove": ["item"], "index": ["item"], "count": ["item"], "contains": ["item"],
                 "pop": ["index"], "__setitem__": ["index", "item"], "__contains__": ["item"]}


def element_of(cls):
    """The element type of a generic wrapper type, from its tag; None for any other type."""
    match = re.fullmatch(r"_\w+Wrapper_([0-9A-F]{8})", cls.__name__)
    return TAG_ELEMENTS.get(match.group(1)) if match and cls.__module__ == GENERIC.__name__ else None


def list_protocol_members(cls):
    """py name -> [Member] of the list protocol methods a generic wrapper type has."""
    element = element_of(cls)
    if element is None:
        return {}
    refs = {"item": element, "items": ("IList", element), "index": ("scalar", "int32")}
    return {name: [Member("method", name, name, [(kind, refs[kind]) for kind in kinds], None)]
            for name, kinds in LIST_PROTOCOL.items() if hasattr(cls, name)}


def operations(cls):
    """Every operation the driver can make on an instance of `cls`, in a fixed order."""
    if cls in _OPERATIONS:
        return _OPERATIONS[cls]
    declared = described_members(cls)
    protocol = list_protocol_members(cls)
    declared.update(protocol)
    ops = []
    for name in sorted(dir(cls)):
        if name.startswith("__"):
            continue
        try:
            attribute = next(vars(base)[name] for base in cls.__mro__ if name in vars(base))
        except StopIteration:
            continue
        kind = type(attribute).__name__
        found = declared.get(name, [])
        if kind == "getset_descriptor":
            ref = found[0].result if found else None
            ops += [("get " + name, _get_builder(name)), ("set " + name, _set_builder(name, ref)),
                    ("del " + name, _del_builder(name))]
        elif kind in ("_FieldDescrType", "ellipsis", "NoneType"):
            ops.append(("get " + name, _get_builder(name)))
        elif callable(getattr(cls, name, None)):
            ops.append(("call " + name, _call_builder(name, [m for m in found if m.kind == "method"])))
    ctors = [m for m in MEMBERS.get(cls, ()) if m.kind == "ctor"]
    if ctors:
        ops.append(("__init__ with constructor arguments", _init_builder(ctors)))
    for member in MEMBERS.get(cls, ()):
        if member.kind == "indexer":
            ops.append(("[i] of the indexer", _indexer_builder(member, False)))
            if member.settable:
                ops.append(("[i] = v of the indexer", _indexer_builder(member, True)))
    for name in ("__setitem__", "__contains__"):
        if name in protocol:
            ops.append(("%s with the element type" % name, _call_builder(name, protocol[name])))
    ops += [("tivorn." + name, _casting_builder(name)) for name in sorted(CASTING_FUNCTIONS)]
    for base in cls.__mro__:
        for label, fn in REVERSE_CALLS.get(base.__name__, ()) if base in IMPLEMENTATIONS and cls is not base else ():
            ops.append((label, _reverse_builder(fn)))
    _OPERATIONS[cls] = ops
    return ops


ALL_TYPES = sorted(MAKERS, key=qualified)


def class_operations(cls):
    """What can be done to the type object itself: its static methods, constants and cast
    built-ins, and calling it."""
    key = ("class", cls)
    if key in _OPERATIONS:
        return _OPERATIONS[key]
    declared = described_members(cls)
    ops = []
    for name in sorted(vars(cls)):
        if name.startswith("__"):
            continue
        kind = type(vars(cls)[name]).__name__
        found = [m for m in declared.get(name, []) if m.kind == "method"]
        if kind in ("staticmethod", "classmethod_descriptor", "classmethod"):
            ops.append(("call " + name, _call_builder(name, found)))
        elif kind == "_FieldDescrType":
            ops.append(("get " + name, _get_builder(name)))
    ctors = [m for m in MEMBERS.get(cls, ()) if m.kind == "ctor"]
    ops.append(("call the type", _call_builder_of_type(ctors)))
    _OPERATIONS[key] = ops
    return ops


def _call_builder_of_type(ctors):
    def build(rng, target):
        if ctors and rng.random() < 0.8:
            overload = rng.choice(ctors)
            args = [arg_for(ref, rng) for _, ref in overload.params]
        else:
            args = [arg_for(None, rng) for _ in range(rng.choice([0, 1, 2]))]
        return (lambda *values: target(*values)), [a[0] for a in args], [a[1] for a in args]
    return build


# The generated types that no recipe makes bound (or whose recipes give nothing bound on the
# stand-in today): the fuzz reaches them as unbound instances and through the type object alone.
# A type that lands here without a row fails the fuzz test: give it a recipe (its description's
# constructors and results usually do) or a row saying why.
UNMADE = {
    "velmor.polyra.utilities.IOExtension": "a class of static members",
    "velmor.polyra.utilities.MathUtils": "a class of static members",
    "velmor.polyra.utilities.Watermark": "a class of static members",
    "velmor.polyra.entities.PolygonModifier": "a class of static members",
    "velmor.polyra.render.RenderResource": "a disposable base without constructors; nothing hands one out yet",
}
# A window handle stands for a native window and is only cast from one.
UNMADE["velmor.polyra.render.WindowHandle"] = "no member of the library hands one out yet"


def made_bound(cls, tries=60):
    """Whether the type's recipes give a bound instance on the stand-in today, in a few tries of
    fixed seeds: a recipe can exist and still give nothing (an empty collection, a property that
    reads None, a member the stand-in does not compute)."""
    for seed in range(tries):
        _SOURCES.append([])
        try:
            obj = make(cls, random.Random(seed), bound=True)[0]
        except Exception as error:  # noqa: BLE001 - judged like every outcome
            HOOKS.finding(error, "making a bound %s" % cls.__qualname__)
            obj = None
        finally:
            _SOURCES.pop()
        if obj is not None:
            return True
    return False


def unmade():
    """The generated types of which no recipe makes a bound instance."""
    return sorted(qualified(cls) for cls, recipes in MAKERS.items()
                  if not any(r.bound for r in recipes) or not made_bound(cls))
