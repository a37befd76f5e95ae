"""The reference pages against the built modules: every name a page lists exists with the kind the
page gives it, and every public name of a module and of its types is on a page. The 3D module's
pages are generated; the core module's (velmor.tivorn.md) is written by hand and copied beside them."""
import enum
import re
import types

import pytest

from conftest import BUILD_DIR

REFERENCE = BUILD_DIR / "generated" / "polyra" / "reference"
# What every class, value type and interface has; the index page says it once.
COMMON = {"get_type"}

_TYPE = re.compile(r"^## `([\w.]+)`$")
_ATTR = re.compile(r"^- (constant|function|submodule) `(\w+)[`(]")
_FROM = r"( \(from `[\w.]+`\))?$"
_METHOD = re.compile(r"^- (static )?`([\w.]+)\((.*)\)( -> .+)?`" + _FROM)
_PROPERTY = re.compile(r"^- property `(\w+): .+`, (read-only|read-write)" + _FROM)
_CONSTANT = re.compile(r"^- constant `(\w+): .+`$")
_MEMBER = re.compile(r"^- member `(\w+) = (-?\d+)`$")
_KIND = re.compile(r"^(class|static class|value type|interface|interface, implementable in Python|"
                   r"enumeration|flag enumeration) `([\w.+]+)`")


class Page:
    def __init__(self, path):
        self.module = path.name[:-len(".md")]
        self.attrs = {}   # module attribute -> kind
        self.types = {}   # name -> {"kind", "tp_name", "ctors", "methods", "properties", "constants", "members"}
        current = None
        for line in path.read_text(encoding="utf-8").splitlines():
            m = _TYPE.match(line)
            if m:
                current = self.types[m.group(1)] = {"ctors": [], "methods": {}, "properties": {},
                                                    "constants": set(), "members": {}, "also": ""}
                continue
            if current is None:
                m = _ATTR.match(line)
                if m:
                    self.attrs[m.group(2)] = m.group(1)
                continue
            if line.startswith("Also: "):
                current["also"] = line
                continue
            for rx, field in ((_KIND, "kind"), (_PROPERTY, "properties"), (_CONSTANT, "constants"),
                              (_MEMBER, "members"), (_METHOD, "methods")):
                m = rx.match(line)
                if not m:
                    continue
                if field == "kind":
                    current["kind"], current["tp_name"] = m.group(1), m.group(2)
                elif field == "properties":
                    current["properties"][m.group(1)] = m.group(2)
                elif field == "constants":
                    current["constants"].add(m.group(1))
                elif field == "members":
                    current["members"][m.group(1)] = int(m.group(2))
                elif m.group(2) == _page_type(current, self.types):
                    current["ctors"].append(m.group(3))
                else:
                    current["methods"].setdefault(m.group(2), set()).add(bool(m.group(1)))
                break
            else:
                assert not line.startswith("- "), "a line of %s no rule reads: %r" % (path.name, line)


def _page_type(current, found):
    return next(name for name, t in found.items() if t is current)


def _pages():
    assert REFERENCE.is_dir(), "%s is missing: the build did not run" % REFERENCE
    return sorted(p for p in REFERENCE.glob("velmor.*.md"))


@pytest.fixture(scope="module", params=_pages(), ids=lambda p: p.name[:-3])
def page(request):
    return Page(request.param)


def test_the_index_links_every_page():
    index = (REFERENCE / "index.md").read_text(encoding="utf-8")
    linked = set(re.findall(r"\]\((velmor[\w.]*\.md)\)", index))
    assert linked == {p.name for p in _pages()} and "velmor.tivorn.md" in linked


def test_a_module_has_exactly_the_names_its_page_lists(page):
    module = _module(page.module)
    public = {n for n in vars(module) if not n.startswith("_")}
    assert public == {n for n in page.types if "." not in n} | set(page.attrs)
    for name, kind in page.attrs.items():
        value = getattr(module, name)
        assert {"submodule": isinstance(value, types.ModuleType), "function": callable(value),
                "constant": not callable(value) and not isinstance(value, types.ModuleType)}[kind], name
    for name in page.types:
        assert isinstance(_attr(module, name), type), name


def _module(dotted):
    """A module of the page's name: submodules are attributes of the module, not imports."""
    if dotted == "velmor.tivorn":
        import velmor.tivorn
        return velmor.tivorn
    import velmor.polyra
    found = velmor.polyra
    for part in dotted.split(".")[2:]:
        found = getattr(found, part)
    return found


def _attr(module, path):
    for part in path.split("."):
        module = getattr(module, part)
    return module


def _unbound(cls):
    """An instance that no managed object backs, where the type lets one be made."""
    try:
        return cls.__new__(cls)
    except TypeError:
        return None


def _own(cls, name):
    """The attribute as the class or a base defines it (no descriptor call)."""
    for klass in cls.__mro__:
        if name in vars(klass):
            return vars(klass)[name]
    raise AssertionError("%s has no %s" % (cls.__name__, name))


def test_each_type_has_exactly_the_members_its_page_lists(page):
    module = _module(page.module)
    for name, t in page.types.items():
        cls = _attr(module, name)
        assert "%s.%s" % (cls.__module__, cls.__qualname__) == t["tp_name"] or \
            (cls.__name__ == name and t["kind"].endswith("enumeration")), (name, t["tp_name"])
        if t["kind"].endswith("enumeration"):
            assert issubclass(cls, enum.Flag if t["kind"] == "flag enumeration" else enum.IntEnum), name
            assert {k: m.value for k, m in cls.__members__.items()} == t["members"], name
            continue
        for method, static in t["methods"].items():
            raw = _own(cls, method)
            assert callable(getattr(cls, method)), (name, method)
            assert static == {isinstance(raw, staticmethod) or type(raw).__name__ == "builtin_function_or_method"}, \
                (name, method)
        blank = _unbound(cls)
        for prop, access in t["properties"].items():
            descriptor = _own(cls, prop)
            assert type(descriptor).__name__ == "getset_descriptor", (name, prop)
            if blank is not None:
                # Deleting is refused either way; a property without a setter says so first.
                with pytest.raises(AttributeError) as refused:
                    descriptor.__delete__(blank)
                assert ("is not writable" in str(refused.value)) == (access == "read-only"), (name, prop)
        for const in t["constants"]:
            getattr(cls, const)
        # Item access as the page says it, both ways; a value type's section says it either way.
        assert ("`obj[i]` reads" in t["also"]) == hasattr(cls, "__getitem__"), name
        assert ("sets items" in t["also"]) == hasattr(cls, "__setitem__"), name
        if t["kind"] == "value type":
            assert "`==` and `!=` compare" in t["also"] and "`obj[i]`" in t["also"], name
        nested = {n.rpartition(".")[2] for n in page.types if n.startswith(name + ".")}
        listed = set(t["methods"]) | set(t["properties"]) | t["constants"] | COMMON | nested
        public = {n for n in vars(cls) if not n.startswith("_")}
        assert public <= listed, (name, sorted(public - listed))


def _bytes_properties(page_path):
    """(type, property, the line after it) of every property a page types `bytes`."""
    found, current = [], None
    lines = page_path.read_text(encoding="utf-8").splitlines()
    for i, line in enumerate(lines):
        m = _TYPE.match(line)
        if m:
            current = m.group(1)
        m = _PROPERTY.match(line)
        if m and ": bytes`" in line:
            found.append((current, m.group(1), lines[i + 1]))
    return found


def test_a_property_typed_bytes_says_it_reads_back_as_a_bytearray():
    import velmor.polyra
    seen = [(page, row) for page in _pages() for row in _bytes_properties(page)]
    assert seen
    for page, (name, prop, note) in seen:
        assert note.strip().startswith("reads back as a new `bytearray`"), (page.name, name, prop)
    # What the note says, on properties of each shape (read-only, read-write, on a value of bytes).
    render, shading = velmor.polyra.render, velmor.polyra.shading
    texture = shading.Texture()
    texture.content = memoryview(b"abc")
    data = render.TextureData(1, 1, 4, 4, render.PixelFormat.R8G8B8A8, b"abcd")
    for value, expected in ((texture.content, b"abc"), (data.data, b"abcd")):
        assert type(value) is bytearray and value == expected
    value = texture.content
    value[0] = 0
    assert texture.content == b"abc"
