"""The API description: reading and checking the files under polyra/api.

A description file holds records. A record starts at column 0 with its kind and name
("enum LightType"); its fields follow, indented by two spaces ("  hash 03C36DD2"); a line indented
further continues the field above it. Blank lines and lines starting with "#" are ignored. Each
folder below the description root is one managed namespace, named by its "namespace" record.

The loader is strict: an unknown kind or key, a missing or repeated field, a malformed value, a
reference to a type nobody describes or a Python name a type would give twice stops the build with
the file, the line and the record.
"""

import os
import re

import api_lists
import cast_block
import generics
import hosts
import members
import naming

__all__ = ["DescriptionError", "load"]


class DescriptionError(Exception):
    pass


class Record:
    def __init__(self, kind, name, path, line):
        self.kind, self.name, self.path, self.line = kind, name, path, line
        self.fields = {}        # key -> (value, line)
        self.repeated = []      # (key, value, line) of the member lines, in order

    def where(self, line=None):
        return "%s:%d: %s '%s'" % (self.path, line or self.line, self.kind, self.name)

    def fail(self, message, line=None):
        raise DescriptionError("%s: %s" % (self.where(line), message))


# Field schema per record kind: key -> (required, parser). A parser takes the record, the raw
# value and its line, and returns the checked value.
def _word(record, value, line):
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.]*", value):
        record.fail("expected a name, got %r" % value, line)
    return value


def _element(record, value, line):
    """An element type as generics.api writes it: a type name, or a scalar or "int32[]"."""
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.]*(\[\])?", value):
        record.fail("expected an element type, got %r" % value, line)
    return value


def _hash(record, value, line):
    if not re.fullmatch(r"[0-9A-F]{8,9}", value):
        record.fail("hash must be eight (or nine) upper-case hexadecimal digits, got %r" % value,
                    line)
    return value


def _flag(record, value, line):
    if value:
        record.fail("a flag takes no value, got %r" % value, line)
    return True


def _choice(*allowed):
    def parse(record, value, line):
        if value not in allowed:
            record.fail("expected one of %s, got %r" % (", ".join(allowed), value), line)
        return value
    return parse


def _converters(record, value, line):
    words = value.split()
    if words == ["none"]:
        return frozenset()
    if not words or any(w not in ("in", "out") for w in words) or len(set(words)) != len(words):
        record.fail("converters are 'in', 'out', 'in out' or 'none', got %r" % value, line)
    return frozenset(words)


def _members(record, value, line):
    members, seen = [], set()
    for item in (part.strip() for part in value.split(",")):
        m = re.fullmatch(r"([A-Z][A-Z0-9_]*) (-?[0-9]+)", item)
        if not m:
            record.fail("a member is 'NAME value', got %r" % item, line)
        if m.group(1) in seen:
            record.fail("member %s given twice" % m.group(1), line)
        seen.add(m.group(1))
        members.append((m.group(1), int(m.group(2))))
    return members


def _names(record, value, line):
    names = value.split()
    for n in names:
        _word(record, n, line)
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        record.fail("listed twice: %s" % ", ".join(sorted(dup)), line)
    return names


SCHEMA = {
    "namespace": {"managed": (False, _word)},
    "enum": {
        "hash": (True, _hash),
        "flags": (False, _flag),
        "width": (False, _choice("int32", "uint8")),
        "converters": (True, _converters),
        "members": (True, _members),
    },
    "module": {"types": (True, _names)},
    "class": {
        "hash": (True, _hash),
        "base": (False, _word),
        "converters": (True, _converters),
        "disposable": (False, _flag),
        "type_of_only": (False, _flag),
        "iterable": (False, _element),
        "indexer": (False, lambda record, value, line: (value, line)),
        "owner": (False, _word),
        # The described interfaces the managed class implements (the stand-in's type hierarchy).
        "implements": (False, _names),
    },
}

# A value type: its instances hold a boxed copy of the managed value. `cast_from`: the cast
# block binds "btp_CastFrom"; `indexer`: the item slots, as for classes.
SCHEMA["struct"] = {
    "hash": (True, _hash),
    "converters": (True, _converters),
    "cast_from": (False, _flag),
    "indexer": (False, lambda record, value, line: (value, line)),
}

# An interface: `implementable` ones are heap types that Python classes derive from; the others
# are sealed static types, which may name a base interface and be disposable.
SCHEMA["interface"] = {
    "hash": (True, _hash),
    "converters": (True, _converters),
    "implementable": (False, _flag),
    "base": (False, _word),
    "disposable": (False, _flag),
}

# Member lines of a class: one per constructor, method, property and static, in managed order.
REPEATABLE = ("ctor", "method", "property", "static")

# Kinds that describe a wrapper type (as opposed to namespaces and the registration list).
TYPE_KINDS = ("enum", "class", "interface", "struct")


def _parse_file(path):
    records, current, last_key = [], None, None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            text = raw.rstrip("\n")
            stripped = text.strip()
            if not stripped or stripped.startswith("#"):
                continue
            if "\t" in text[: len(text) - len(text.lstrip())]:
                raise DescriptionError("%s:%d: indent with spaces, not tabs" % (path, number))
            indent = len(text) - len(text.lstrip(" "))
            if indent == 0:
                parts = stripped.split()
                if parts[0] not in SCHEMA:
                    raise DescriptionError("%s:%d: unknown record kind %r" % (path, number, parts[0]))
                if len(parts) != 2:
                    raise DescriptionError("%s:%d: a record starts with its kind and one name"
                                           % (path, number))
                current, last_key = Record(parts[0], parts[1], path, number), None
                records.append(current)
            elif current is None:
                raise DescriptionError("%s:%d: field outside a record" % (path, number))
            elif indent == 2 and current.kind in LINE_RECORDS:
                key, _, value = stripped.partition(" ")
                if key != LINE_RECORDS[current.kind]:
                    current.fail("unknown key %r" % key, number)
                current.repeated.append((key, value.strip(), number))
                last_key = None
            elif indent == 2:
                key, _, value = stripped.partition(" ")
                if key in REPEATABLE and current.kind in ("class", "interface", "struct"):
                    pass
                elif key not in SCHEMA[current.kind]:
                    current.fail("unknown key %r" % key, number)
                if key in REPEATABLE:
                    current.repeated.append((key, value.strip(), number))
                    last_key = None
                    continue
                if key in current.fields:
                    current.fail("key %r given twice" % key, number)
                current.fields[key] = (value.strip(), number)
                last_key = key
            else:
                if last_key is None:
                    current.fail("continuation line without a field", number)
                value, line = current.fields[last_key]
                current.fields[last_key] = ((value + " " + stripped).strip(), line)
    return records


def _check_fields(record):
    schema = SCHEMA[record.kind]
    for key, (required, _) in schema.items():
        if required and key not in record.fields:
            record.fail("missing key %r" % key)
    checked = {}
    for key, (value, line) in record.fields.items():
        checked[key] = schema[key][1](record, value, line)
    record.values = checked


class Namespace:
    def __init__(self, module, managed, folder):
        self.module = module                  # "" for the root, else "entities", "formats.gltf"
        self.managed = tuple(managed.split(".")) if managed else ()
        self.folder = folder


class TypeDescription:
    """One described wrapper type, with the namespace it lives in."""

    def __init__(self, record, namespace):
        self.record = record
        self.kind = record.kind
        self.name = record.name
        self.namespace = namespace
        self.values = record.values
        # The stem of every generated name of the type.
        self.stem = naming.stem(self.values.get("hash"), self.name)
        # What the loader resolves of a class, value type or interface (_resolve_members): the
        # keys of the types it names, the generic tag its instances iterate, its members.
        self.base_key = self.owner_key = self.iterable_key = None
        self.implements_keys = []
        self.iterable_tag = None
        self.members = None
        self.host = None          # its hosts.Host (description.load)

    def get(self, key, default=None):
        return self.values.get(key, default)

    def depends(self):
        """(module, name) of the types that must be registered before this one."""
        keys = [k for k in (self.base_key, self.owner_key) if k]
        return tuple(keys)


class Description:
    def __init__(self):
        self.namespaces = {}      # module path -> Namespace
        self.types = {}           # (module path, name) -> TypeDescription
        self.modules = []         # [(module path, [names])] in merge order
        self.registration = []    # [(module path, name)] described types in registration order
        self.undescribed = []     # [(module path, name)] listed but not described yet


def _module_of(root, folder):
    rel = os.path.relpath(folder, root)
    return "" if rel == "root" else rel.replace(os.sep, ".")


def load(root):
    """Reads every description file below `root` and returns the checked Description."""
    desc = Description()
    desc.root = root
    registration_file = os.path.join(root, "registration.api")
    for folder, dirs, files in sorted(os.walk(root)):
        dirs.sort()
        api_files = sorted(f for f in files if f.endswith(".api"))
        if folder == root:
            if set(api_files) - {"registration.api", "generics.api", "lists.api"}:
                raise DescriptionError("%s: only registration.api, generics.api and lists.api live at "
                                       "the top; types go into their namespace folder" % root)
            continue
        if not api_files:
            continue
        records = []
        for name in api_files:
            records.extend(_parse_file(os.path.join(folder, name)))
        for r in records:
            _check_fields(r)
        spaces = [r for r in records if r.kind == "namespace"]
        if len(spaces) != 1:
            raise DescriptionError("%s: a namespace folder holds exactly one namespace record, "
                                   "found %d" % (folder, len(spaces)))
        module = _module_of(root, folder)
        expected = module.rsplit(".", 1)[-1] if module else "."
        if spaces[0].name != expected:
            spaces[0].fail("the folder names namespace %r" % expected)
        if module and "managed" not in spaces[0].values:
            spaces[0].fail("missing key 'managed'")
        if not module and "managed" in spaces[0].values:
            spaces[0].fail("the root namespace has no managed segment")
        ns = Namespace(module, spaces[0].values.get("managed"), folder)
        desc.namespaces[module] = ns
        for r in records:
            if r.kind == "module":
                r.fail("registration lists belong in %s" % registration_file)
            if r.kind in LINE_RECORDS:
                r.fail("belongs at the top of the description, beside registration.api")
            if r.kind in TYPE_KINDS:
                key = (module, r.name)
                if key in desc.types:
                    r.fail("described twice (first at %s)" % desc.types[key].record.where())
                desc.types[key] = TypeDescription(r, ns)
    if not os.path.exists(registration_file):
        raise DescriptionError("%s: missing" % registration_file)
    records = _parse_file(registration_file)
    listed = set()
    for r in records:
        _check_fields(r)
        if r.kind != "module":
            r.fail("only module records belong in the registration list")
        module = "" if r.name == "root" else r.name
        if module not in desc.namespaces and not module.startswith("_"):
            r.fail("no namespace folder describes this module")
        for name in r.values["types"]:
            listed.add((module, name))
        desc.modules.append((module, r.values["types"]))
    for key, t in sorted(desc.types.items()):
        if key not in listed:
            t.record.fail("not in the registration list")
    for module, names in desc.modules:
        desc.undescribed.extend((module, n) for n in names if (module, n) not in desc.types)
    def resolve(record, name, line):
        found, described = _find(desc, listed, "", name)
        if found is None:
            record.fail("type %r is neither described nor registered" % name, line)
        return found, described
    # The nullable records come first: the member types read them.
    desc.lists = api_lists.load(desc, os.path.join(root, "lists.api"), _parse_and_check, resolve)
    # The generic tags come before the members, whose generic collections are bound to them.
    desc.generics = _load_generics(desc, listed, os.path.join(root, "generics.api"))
    api_lists.bind_generics(desc, desc.lists)
    _resolve_members(desc, listed)
    _check_python_names(desc)
    desc.registration = _merge(desc)
    # Each type's host and its entries, made once: the emitters and the checks below read them.
    for t in desc.types.values():
        t.host = hosts.host_of(t)
    _check_reverse_calls(desc)
    _check_shared_members(desc)
    return desc


# The built-ins of each kind of wrapper type (the cast block's table), by the letter it gives them.
_BUILT_IN_LETTERS = {"class": "c", "struct": "v", "interface": "i"}


def _check_python_names(desc):
    """Each Python name of a class, value type or interface is one member's: a method (its overloads
    are one member), a property, a class constant, a nested type or a built-in; none is a Python
    keyword. A member of a base's Python name overrides it when it is of the same kind; of another
    kind it would hide it, and is refused. The later line stops the load, naming the first."""
    nested = {}
    for key, t in sorted(desc.types.items()):
        if t.owner_key:
            nested.setdefault(t.owner_key, []).append(t)

    def names(key):
        """(Python name, kind, managed name, path, line) of what a type defines: its nested types
        first, then its members in line order."""
        t = desc.types[key]
        m, path = t.members, t.record.path
        members = ([(x.python_name, "method", x.name, path, x.overloads[0].line) for x in m.methods]
                   + [(x.python_name, "property", x.name, path, x.line) for x in m.properties]
                   + [(x.python_name, "static", x.name, path, x.line) for x in m.statics])
        return ([(n.name, "nested type", n.name, n.record.path, n.record.line) for n in nested.get(key, [])]
                + sorted(members, key=lambda found: found[4]))

    def fail(t, found, message):
        _, kind, name, path, line = found
        raise DescriptionError("%s:%d: %s '%s': %s %s %s" % (path, line, t.kind, t.name, kind, name, message))

    for key in sorted(desc.types):
        t = desc.types[key]
        if t.members is None:
            continue
        seen = {b: None for b in cast_block.built_ins(_BUILT_IN_LETTERS[t.kind])}
        for found in names(key):
            py, kind, name = found[:3]
            if naming.is_python_keyword(py):
                fail(t, found, "takes the Python keyword %r as its name" % py)
            if py in seen:
                first = seen[py]
                if first is None:
                    fail(t, found, "takes the Python name %r of the built-in %s" % (py, py))
                if first[1:3] == (kind, name):
                    fail(t, found, "described twice (first at %s:%d)" % first[3:])
                fail(t, found, "takes the Python name %r of %s %s (%s:%d)" % ((py,) + first[1:]))
            seen[py] = found
        base_key = t.base_key
        while base_key is not None:
            for inherited in names(base_key):
                found = seen.get(inherited[0])
                if found is not None and found[1] != inherited[1]:
                    fail(t, found, "takes the Python name %r of %s %s of its base %s (%s:%d)"
                         % ((inherited[0], inherited[1], inherited[2], base_key[1]) + inherited[3:]))
            base_key = desc.types[base_key].base_key


def _check_reverse_calls(desc):
    """Every reverse call of an implementable interface has its place in the reverse-call table,
    and hands Python only kinds of values a reverse call can make."""
    positions = desc.lists.reverse_positions()
    for key in sorted(desc.types):
        t = desc.types[key]
        for name, _, op, _, _, (refs, line) in hosts.reverse_functions(t):
            if name not in positions:
                t.record.fail("%s has no place in the reverse-call table" % name, line)
            for ref in refs if op != "Get" else ():
                if not ref.reverse_argument():
                    t.record.fail("reverse calls cannot take %s arguments yet" % ref.text, line)


def _check_shared_members(desc):
    """A method that sealed interfaces share tries a single inherited overload: a derived
    interface's method may overload a base's only when the base's has one overload."""
    for key in sorted(desc.types):
        t = desc.types[key]
        if t.kind != "interface":
            continue
        derived = hosts.derived_interfaces(t, desc)
        for method in t.members.methods:
            if not hosts.live(method):
                continue
            found = hosts.inherited_method(t, method, desc)
            if found is not None and len(found[1].overloads) != 1:
                base, m = found
                t.record.fail("%s overloads %s of %s, which has several overloads: only a single inherited "
                              "overload is tried" % (method.name, m.name, base.name), m.overloads[0].line)
            if derived and hosts.overloaded_below(t, method, desc) and len(method.overloads) != 1:
                t.record.fail("%s is overloaded below: only a single inherited overload is tried" % method.name,
                              method.overloads[0].line)


def _parse_and_check(path):
    records = _parse_file(path)
    for r in records:
        _check_fields(r)
    return records


def _load_generics(desc, listed, path):
    """The generic tags of generics.api (an empty list when there is none)."""
    if not os.path.exists(path):
        return []
    records = _parse_file(path)
    if len(records) != 1 or records[0].kind != "generics":
        raise DescriptionError("%s: holds exactly one generics record" % path)
    record = records[0]
    _check_fields(record)

    def resolve(name, line):
        found, described = _find(desc, listed, "", name)
        if found is None:
            record.fail("type %r is neither described nor registered" % name, line)
        if not described:
            return None, "%s is not described yet" % name
        return desc.types[found], None
    return generics.parse_tags(record, resolve)


def _find(desc, listed, module, name):
    """The (module, name) key a type name in `module` refers to, and whether it is described.
    A dotted name ("entities.Mesh") names its module; a bare one is looked up in the module itself,
    then in the root, then anywhere it is unique."""
    known = set(desc.types) | set(listed)
    if "." in name:
        mod, _, short = name.rpartition(".")
        near = [(mod, short)]
    else:
        near = [(module, name)] + ([("", name)] if module else [])
    for key in near:
        if key in known:
            return key, key in desc.types
    if "." not in name:
        far = sorted(k for k in known if k[1] == name)
        if len(far) == 1:
            return far[0], far[0] in desc.types
    return None, False


def _resolve_members(desc, listed):
    tags = {generics.tag_key(tag): tag for tag in desc.generics}
    for key, t in sorted(desc.types.items()):
        if t.kind not in ("class", "interface", "struct"):
            continue
        r = t.record
        base = t.get("base")
        owner = t.get("owner")
        if owner:
            found, described = _find(desc, listed, key[0], owner)
            if found is None or not described or desc.types[found].kind != "class":
                r.fail("owner %r is no described class" % owner, r.fields["owner"][1])
            t.owner_key = found
        if t.get("iterable"):
            element = t.get("iterable")
            if element in generics.SCALAR_CATEGORIES:
                t.iterable_key = element  # a scalar or int32[] element, keyed as its tag is
            else:
                found, described = _find(desc, listed, key[0], element)
                if found is None or not described:
                    r.fail("iterable element %r is not described" % element, r.fields["iterable"][1])
                t.iterable_key = found
        for name in t.get("implements", []):
            found, described = _find(desc, listed, key[0], name)
            if found is None or not described or desc.types[found].kind != "interface":
                r.fail("implements %r, which is no described interface" % name, r.fields["implements"][1])
            t.implements_keys.append(found)
        if t.kind == "interface" and t.get("implementable"):
            for flag in ("base", "disposable"):
                if flag in r.fields:
                    r.fail("an implementable interface takes no %r" % flag, r.fields[flag][1])
        if base:
            found, described = _find(desc, listed, key[0], base)
            want = "class" if t.kind == "class" else "interface"
            if (found is None or not described or desc.types[found].kind != want
                    or (want == "interface" and desc.types[found].get("implementable"))):
                r.fail("base %r is no described %s" % (base, "class" if want == "class" else "sealed interface"),
                       r.fields["base"][1])
            t.base_key = found

        def resolve(name, line, module=key[0], record=r):
            found, described = _find(desc, listed, module, name)
            if found is None:
                record.fail("type %r is neither described nor registered" % name, line)
            if not described:
                return None, "%s is not described yet" % name
            return desc.types[found], None
        t.members = members.parse(r, resolve, desc.lists, tags)
        if t.get("iterable") is not None:
            t.iterable_tag = generics.iterable_tag(desc, t)


def _merge(desc):
    """One registration sequence from the per-module lists: each list keeps its order, and a
    type is taken only once the types it depends on (its base, its owner) are placed; the earliest
    module in the list whose next type is ready goes first."""
    heads = {m: 0 for m, _ in desc.modules}
    placed, sequence = set(), []
    total = sum(len(names) for _, names in desc.modules)
    while len(sequence) < total:
        for module, names in desc.modules:
            i = heads[module]
            if i == len(names):
                continue
            key = (module, names[i])
            t = desc.types.get(key)
            if t is not None and any(dep not in placed for dep in t.depends()):
                continue
            heads[module] = i + 1
            placed.add(key)
            sequence.append(key)
            break
        else:
            stuck = [(m, names[heads[m]]) for m, names in desc.modules if heads[m] < len(names)]
            raise DescriptionError("registration.api: no order puts every type after its base "
                                   "and owner; waiting: %s" % ", ".join("%s.%s" % k for k in stuck))
    # Every listed type in order, described or not: the generic wrapper types are known by their
    # names alone.
    desc.registration_all = sequence
    return [key for key in sequence if key in desc.types]


# Records made of one kind of line, in order: the generic instantiations (generics.api) and the
# lists the runtime holds by position (lists.api: the callback elements, the nullable records
# and the reverse calls). Record kind -> the key of its lines.
LINE_RECORDS = {"generics": "tag", "callbacks": "element", "nullables": "nullable", "reverse": "call"}
SCHEMA.update((kind, {}) for kind in LINE_RECORDS)
