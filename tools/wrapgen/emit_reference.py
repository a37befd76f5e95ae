"""The reference a user reads: a page per submodule of the 3D module, made from the description.

Each page lists the submodule's types in name order, and for each type what Python sees: its kind,
its base, its constructor overloads, its methods with their overloads, parameter names and types,
its properties (read-only or not), its class constants and, for an enumeration, its members.
Members that wait on a type nobody describes yet have no Python member, and no line here.

The pages are documentation only. Their lines keep one shape, so a test can read them back and
compare them with the built modules:
    ## `Camera`                               a type (its attribute path in the module)
    - `move_forward(distance: float)`         a method overload (a sealed interface's own and, marked
                                              "(from `IBase`)", its base interfaces')
    - property `aspect: float`, read-write     a property (marked as methods are)
    - constant `FBX6100ASCII: FileFormat`     a class constant
    - member `TRIANGLE_FAN = 2`               an enumeration member
"""

import hosts
import naming

PACKAGE = naming.PYTHON_ROOT

# What a value of each scalar kind is on the Python side.
_SCALARS = {
    "int8": "int", "uint8": "int", "int16": "int", "uint16": "int", "int32": "int", "uint32": "int",
    "int64": "int", "uint64": "int", "float": "float", "double": "float", "bool": "bool",
    "char": "str", "string": "str", "bytes": "bytes", "object": "object",
    "DateTime": "datetime.datetime", "TimeSpan": "datetime.timedelta", "decimal": "decimal.Decimal",
    "Guid": "uuid.UUID", "Version": "tuple", "Type": "type", "Stream": "binary stream",
}

_COLLECTIONS = {"List": "list of %s", "IList": "list of %s", "ICol": "collection of %s",
                "Array": "array of %s", "Iterable": "iterable of %s", "Iter": "iterator of %s"}

# Module attributes the module's own code adds beside the described types: (name, kind, text).
MODULE_EXTRAS = {
    "": [("VERSION", "constant", "the module's version text"),
         ("get_pyinstaller_hook_dirs", "function", "the folders of the module's packaging hooks")],
}


# The core module's page is written by hand (tivorn/reference.md); the build puts it beside these.
CORE_MODULE = "velmor.tivorn"
CORE_PAGE = "velmor.tivorn.md"


def page_name(module):
    return "%s.md" % naming.python_module(module)


def attr_path(t):
    """The type's attribute path in its module: a nested type is an attribute of its owner."""
    owner = _owner_name(t)
    return "%s.%s" % (owner, t.name) if owner else t.name


def _type_name(t, here):
    """A described type as a page in module `here` names it."""
    module = t.namespace.module
    return attr_path(t) if module == here or not module else "%s.%s" % (module, attr_path(t))


def py_type(ref, here):
    """The Python form of a member type, as the page of module `here` writes it."""
    if ref.kind in _SCALARS:
        return _SCALARS[ref.kind]
    if ref.kind == "nullable":
        return "%s or None" % py_type(ref.element, here)
    if ref.kind == "out":
        return "list receiving %s" % py_type(ref.element, here)
    if ref.element_ref is not None:
        return _COLLECTIONS[ref.collection] % py_type(ref.element_ref, here)
    if ref.target is not None:
        return _type_name(ref.target, here)
    return ref.text


def _params(params, here):
    return ", ".join("%s: %s" % (p.keyword, py_type(p.type, here)) for p in params)


def _kind_text(t):
    if t.kind == "enum":
        return "flag enumeration" if t.get("flags") else "enumeration"
    if t.kind == "struct":
        return "value type"
    if t.kind == "interface":
        return "interface, implementable in Python" if t.get("implementable") else "interface"
    if t.get("type_of_only"):
        return "static class"
    return "class"


def _type_section(desc, t, here):
    out = ["## `%s`" % attr_path(t), ""]
    facts = ["%s `%s`" % (_kind_text(t), naming.python_type_name(t.namespace.managed, t.name,
                                                                   _owner_name(t)))]
    if t.base_key:
        facts.append("base `%s`" % _type_name(desc.types[t.base_key], here))
    for key in t.implements_keys:
        facts.append("implements `%s`" % _type_name(desc.types[key], here))
    out += [", ".join(facts) + ".", ""]
    if t.kind == "enum":
        out += ["- member `%s = %d`" % (n, v) for n, v in t.get("members")]
        return out + [""]
    m = t.members
    ctors = [o for o in m.ctors if not o.pending()]
    if ctors:
        out.append("Constructors:")
        out += ["- `%s(%s)`" % (attr_path(t), _params(o.params, here)) for o in ctors]
        out.append("")
    elif t.kind == "class" and not t.get("type_of_only"):
        out += ["No constructor: the library hands instances out.", ""]
    # (method, overload, the base interface it comes from or None), in the order a call tries them.
    # A method of the type's own that waits on a type hides a base interface's of its name.
    rows, taken = [], set(method.name for method in m.methods)
    for method in m.methods:
        if any(o.pending() for o in method.overloads):
            continue
        rows += [(method, o, None) for o in method.overloads]
        inherited = hosts.inherited_method(t, method, desc)
        if inherited:
            rows.append((inherited[1], inherited[1].overloads[0], inherited[0]))
    props = [(p, None) for p in m.properties if not p.type.pending]
    # A sealed interface is flat: it lists the members of its base interfaces as its own.
    base = hosts.interface_base(t, desc)
    while base is not None:
        for method in base.members.methods:
            if method.name not in taken and not any(o.pending() for o in method.overloads):
                taken.add(method.name)
                rows += [(method, o, base) for o in method.overloads]
        props += [(p, base) for p in base.members.properties if not p.type.pending]
        base = hosts.interface_base(base, desc)
    if rows:
        out.append("Methods:")
        for method, o, owner in rows:
            result = " -> %s" % py_type(o.result, here) if o.result is not None else ""
            static = "static " if method.static else ""
            out.append("- %s`%s(%s)%s`%s" % (static, method.python_name, _params(o.params, here), result,
                                             _from(owner, here)))
        out.append("")
    if props:
        out.append("Properties:")
        for p, owner in props:
            out.append("- property `%s: %s`, %s%s" % (p.python_name, py_type(p.type, here),
                                                      "read-write" if p.settable else "read-only", _from(owner, here)))
            if p.type.kind == "bytes":
                out.append("  " + _BYTES_READ + (_BYTES_SET if p.settable else "."))
        out.append("")
    statics = [s for s in m.statics if not s.type.pending]
    if statics:
        out.append("Class constants (a new object at every read):")
        out += ["- constant `%s: %s`" % (s.python_name, py_type(s.type, here)) for s in statics]
        out.append("")
    usage = _usage(desc, t, here)
    if usage:
        out += ["Also: " + "; ".join(usage) + ".", ""]
    return out


def _from(owner, here):
    return " (from `%s`)" % _type_name(owner, here) if owner is not None else ""


def _owner_name(t):
    owner = t.get("owner")
    return owner.rpartition(".")[2] if owner else None


# A byte array the library hands back crosses as a new bytearray (bytes_convert.h).
_BYTES_READ = "reads back as a new `bytearray`, a copy: changing it changes nothing until it is assigned back"
_BYTES_SET = "; takes any contiguous bytes-like object, or None."

# What the value types' shared slots give every value type (value_pattern.cpp, base_slots.cpp).
_VALUE_COMPARISONS = ("`==` and `!=` compare the managed values (two objects holding equal values are equal); "
                      "`<`, `<=`, `>` and `>=` raise `TypeError`; `hash(obj)` is the managed value's hash "
                      "(equal values hash alike, and changing the value changes it)")


def _usage(desc, t, here):
    """The Python protocols a type's flags give its instances."""
    found = [_VALUE_COMPARISONS] if t.kind == "struct" else []
    ix = t.members.indexer
    if ix is not None and not ix.type.pending:
        found.append("`obj[i]` reads%s items of type `%s`" % (" and sets" if ix.settable else "",
                                                             py_type(ix.type, here)))
        if t.kind == "struct":
            found[-1] += (" from index 0 (an index out of range, a negative one included, raises `IndexError`); "
                          "there is no `len(obj)`, and iterating reads the items in order")
    elif t.kind == "struct":
        found.append("no item access (`obj[i]` raises `TypeError`)")
    key = t.iterable_key
    if key in desc.types:
        found.append("iterating gives `%s` items" % _type_name(desc.types[key], here))
    elif isinstance(key, str) and key.endswith("[]"):
        # An element that is an array of a scalar kind (a mesh's polygons).
        found.append("iterating gives `array of %s` items" % _SCALARS.get(key[:-2], key[:-2]))
    if t.get("disposable"):
        found.append("a context manager (`with`) that disposes of the object at the end")
    return found


def _modules(desc):
    """Module path -> its described types in name order."""
    mods = {module: [] for module in sorted(desc.namespaces)}
    for key in desc.registration:
        t = desc.types[key]
        mods.setdefault(t.namespace.module, []).append(t)
    for types in mods.values():
        types.sort(key=attr_path)
    return mods


def page(desc, module, types):
    name = naming.python_module(module)
    out = ["# `%s`" % name, ""]
    subs = sorted(m for m in desc.namespaces if m and m.rpartition(".")[0] == module)
    extras = MODULE_EXTRAS.get(module, [])
    if extras or subs:
        out.append("Module attributes besides the types:")
        out += ["- %s `%s`: %s" % (kind, attr, text) for attr, kind, text in extras]
        out += ["- submodule `%s` ([its page](%s))" % (s.rpartition(".")[2], page_name(s)) for s in subs]
        out.append("")
    out += ["Types: " + ", ".join("`%s`" % attr_path(t) for t in types) + ".", ""] if types else []
    for t in types:
        out += _type_section(desc, t, module)
    return "\n".join(out).rstrip("\n") + "\n"


def index(desc, mods):
    out = ["# The reference of `%s`" % PACKAGE, "",
           "A page per module, made from the API description when the module is built. Each page",
           "lists the module's types: constructors, methods with their overloads and parameter",
           "types, properties and class constants. Parameters are taken by position or by their",
           "keyword; a call that fits no overload raises TypeError listing why each one failed.", "",
           "Every class, value type and interface also has `get_type()` (the managed type of an",
           "instance) and the cast built-ins `_type_of()`, `_cast_to(obj)`, `_cast_as(obj)`,",
           "`_cast_from(obj)`, `_is_assignable(obj)` and `_reinterpret_obj(obj)`.", "",
           "A value typed `bytes` that the library hands back (a property, a result) is a new",
           "`bytearray` holding a copy; a parameter or property typed `bytes` takes any contiguous",
           "bytes-like object. Each page says so at every property typed `bytes`.", "",
           "Value types (vectors, matrices, boxes, ...) compare with `==` and `!=` by their managed",
           "values and hash by them; ordering comparisons raise `TypeError`. Each value type's",
           "section says whether it has item access (`obj[i]`). Instances of classes compare with",
           "`==` and `!=` by the managed object's own equality (two wrappers of one object are equal)",
           "and hash by it.", ""]
    for module, types in mods.items():
        out.append("- [`%s`](%s): %d types" % (naming.python_module(module), page_name(module), len(types)))
    out.append("- [`%s`](%s): the core module, its casting functions and `BytesAsStream` (a page written by"
               % (CORE_MODULE, CORE_PAGE))
    out.append("  hand, kept beside the module's sources and copied here by the build)")
    return "\n".join(out) + "\n"


def files(desc):
    mods = _modules(desc)
    found = {"reference/index.md": index(desc, mods)}
    for module, types in mods.items():
        found["reference/" + page_name(module)] = page(desc, module, types)
    return found
