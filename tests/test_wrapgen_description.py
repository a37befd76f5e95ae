"""The generator's description loader and its outputs: broken descriptions stop it with the file,
the line and the record; the listing of a few types matches their published entry tables; a
second run rewrites nothing."""
import os
import pathlib
import re
import shutil
import sys
import sysconfig

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[1]
WRAPGEN = ROOT / "tools" / "wrapgen" / "wrapgen.py"
sys.path.insert(0, str(WRAPGEN.parent))
import description  # noqa: E402
from isolated import run_child  # noqa: E402

GOOD_ENUM = "enum Axis\n  hash DE37D4F2\n  converters in out\n  members X_AXIS 0, Y_AXIS 1\n"


def make_tree(tmp_path, enums=GOOD_ENUM, registration="module root\n  types Axis\n",
              namespace="namespace .\n"):
    api = tmp_path / "polyra" / "api"
    (api / "root").mkdir(parents=True)
    (api / "root" / "namespace.api").write_text(namespace)
    (api / "root" / "enums.api").write_text(enums)
    (api / "registration.api").write_text(registration)
    return api


def test_a_good_tree_loads(tmp_path):
    desc = description.load(str(make_tree(tmp_path)))
    assert desc.registration == [("", "Axis")]
    assert desc.types[("", "Axis")].get("members") == [("X_AXIS", 0), ("Y_AXIS", 1)]


@pytest.mark.parametrize("enums, line, message", [
    (GOOD_ENUM + "  colour red\n", 5, "enum 'Axis': unknown key 'colour'"),
    ("enum Axis\n  converters in\n  members X_AXIS 0\n", 1, "enum 'Axis': missing key 'hash'"),
    (GOOD_ENUM.replace("DE37D4F2", "de37d4f2"), 2, "hash must be eight"),
    (GOOD_ENUM + "  hash DE37D4F2\n", 5, "key 'hash' given twice"),
    (GOOD_ENUM.replace("X_AXIS 0, Y_AXIS 1", "X_AXIS 0, X_AXIS 1"), 4, "member X_AXIS given twice"),
    (GOOD_ENUM.replace("X_AXIS 0", "X_AXIS"), 4, "a member is 'NAME value'"),
    (GOOD_ENUM.replace("in out", "both"), 3, "converters are"),
    (GOOD_ENUM + "  flags yes\n", 5, "a flag takes no value"),
    (GOOD_ENUM + "union Node\n", 5, "unknown record kind 'union'"),
    ("  hash DE37D4F2\n", 1, "field outside a record"),
])
def test_broken_records_name_the_file_line_and_record(tmp_path, enums, line, message):
    api = make_tree(tmp_path, enums=enums)
    with pytest.raises(description.DescriptionError) as error:
        description.load(str(api))
    assert "%s:%d:" % (api / "root" / "enums.api", line) in str(error.value)
    assert message in str(error.value)


@pytest.mark.parametrize("registration, enums, message", [
    ("module root\n  types Other\n", GOOD_ENUM, "enum 'Axis': not in the registration list"),
    ("module root\n  types Axis\nmodule shapes\n  types Box\n", GOOD_ENUM,
     "module 'shapes': no namespace folder describes this module"),
    ("module root\n  types Axis Axis\n", GOOD_ENUM, "listed twice: Axis"),
])
def test_broken_references_fail(tmp_path, registration, enums, message):
    api = make_tree(tmp_path, enums=enums, registration=registration)
    with pytest.raises(description.DescriptionError) as error:
        description.load(str(api))
    assert message in str(error.value)


@pytest.mark.parametrize("interface, line, message", [
    # A reverse call has its fixed place in the runtime's table, or the managed side cannot reach it.
    ("interface INamedObject\n  hash EA872FA4\n  converters none\n  implementable\n"
     "  method Rename(new_name: string)\n", 5,
     "rwpPy_mtfn_EA872FA4_INamedObject_000_rename has no place in the reverse-call table"),
    # A reverse call hands Python only values it can make objects of.
    ("interface ICommandList\n  hash 39C38BC9\n  converters none\n  implementable\n"
     "  method BindPipeline(pipeline: string)\n", 5, "reverse calls cannot take string arguments yet"),
])
def test_reverse_calls_are_checked_when_the_description_loads(tmp_path, interface, line, message):
    name = interface.split()[1]
    api = make_tree(tmp_path, enums=GOOD_ENUM + interface, registration="module root\n  types Axis %s\n" % name)
    # The interface's places in the reverse-call table (lists.api); Rename has none.
    place = {"INamedObject": "get name C22C1F54", "ICommandList": "method bind_pipeline 19F21125"}[name]
    (api / "lists.api").write_text("reverse calls\n  call %s %s %s\n" % (name, interface.split()[3], place))
    with pytest.raises(description.DescriptionError) as error:
        description.load(str(api))
    assert "%s:%d:" % (api / "root" / "enums.api", line + 4) in str(error.value)
    assert message in str(error.value)


def test_bases_and_owners_come_first_in_the_registration_sequence(tmp_path):
    classes = ("class Inner\n  hash 00000001\n  owner Outer\n  converters none\n"
               "class Derived\n  hash 00000002\n  base Outer\n  converters none\n"
               "class Outer\n  hash 00000003\n  converters none\n")
    api = make_tree(tmp_path, enums=GOOD_ENUM + classes,
                    registration="module root\n  types Axis Outer Inner Derived\n")
    assert description.load(str(api)).registration == [("", "Axis"), ("", "Outer"), ("", "Inner"), ("", "Derived")]
    # Within one submodule the list's own order stands: a nested type listed before its owner
    # cannot be placed.
    wrong = make_tree(tmp_path / "w", enums=GOOD_ENUM + classes,
                      registration="module root\n  types Inner Derived Axis Outer\n")
    with pytest.raises(description.DescriptionError, match="no order puts every type after its base and owner"):
        description.load(str(wrong))
    broken = make_tree(tmp_path / "b", enums=GOOD_ENUM + "class Inner\n  hash 00000001\n  owner Axis\n  converters none\n",
                       registration="module root\n  types Axis Inner\n")
    with pytest.raises(description.DescriptionError, match="owner 'Axis' is no described class"):
        description.load(str(broken))


def test_a_class_implements_described_interfaces_only(tmp_path):
    types = ("interface IAimed\n  hash 00000005\n  converters none\n"
             "class Aimed\n  hash 00000006\n  converters none\n  implements IAimed\n")
    api = make_tree(tmp_path, enums=GOOD_ENUM + types, registration="module root\n  types Axis IAimed Aimed\n")
    desc = description.load(str(api))
    assert desc.types[("", "Aimed")].implements_keys == [("", "IAimed")]
    for name in ("Axis", "Missing"):
        broken = make_tree(tmp_path / name, enums=GOOD_ENUM + types.replace("implements IAimed", "implements " + name),
                           registration="module root\n  types Axis IAimed Aimed Missing\n")
        with pytest.raises(description.DescriptionError) as error:
            description.load(str(broken))
        assert "enums.api:11: class 'Aimed': implements %r, which is no described interface" % name in str(error.value)


def test_an_interface_extends_an_interface_python_cannot_implement(tmp_path):
    types = ("interface IBase\n  hash 00000007\n  converters none\n  disposable\n"
             "interface IDerived\n  hash 00000008\n  base IBase\n  converters none\n  disposable\n"
             "interface IOpen\n  hash 00000009\n  converters none\n  implementable\n"
             "class Plain\n  hash 0000000A\n  converters none\n")
    listed = "module root\n  types Axis IBase IDerived IOpen Plain\n"
    desc = description.load(str(make_tree(tmp_path, enums=GOOD_ENUM + types, registration=listed)))
    assert desc.types[("", "IDerived")].base_key == ("", "IBase")
    for n, (old, new, message) in enumerate([
            ("base IBase", "base IOpen", "interface 'IDerived': base 'IOpen' is no described sealed interface"),
            ("base IBase", "base Plain", "interface 'IDerived': base 'Plain' is no described sealed interface"),
            ("implementable", "implementable\n  base IBase", "interface 'IOpen': an implementable interface takes no 'base'"),
            ("implementable", "implementable\n  disposable", "interface 'IOpen': an implementable interface takes no 'disposable'")]):
        api = make_tree(tmp_path / str(n), enums=GOOD_ENUM + types.replace(old, new), registration=listed)
        with pytest.raises(description.DescriptionError) as error:
            description.load(str(api))
        assert message in str(error.value)


_TWO_AREAS = "  method Area() -> double\n  method Area(scale: double) -> double\n"


@pytest.mark.parametrize("middle, leaf, message", [
    # A base interface's method that a derived one overloads is the routine of a single overload.
    ("  method Area(x: int32) -> double\n", "", "enums.api:8: interface 'IBase': Area is overloaded below"),
    # A derived interface's method tries the nearest base's of its name: it has a single overload.
    ("", "  method Area(x: int32) -> double\n",
     "enums.api:8: interface 'ILeaf': Area overloads Area of IBase, which has several overloads"),
    ("", "", None),
])
def test_shared_interface_methods_are_checked_when_loading(tmp_path, middle, leaf, message):
    """What sealed interfaces share is checked by the loader: a fault stops the load with the file
    and the line, before anything is emitted."""
    types = ("interface IBase\n  hash 00000007\n  converters none\n" + _TWO_AREAS +
             "interface IMid\n  hash 00000008\n  base IBase\n  converters none\n" + middle +
             "interface ILeaf\n  hash 00000009\n  base IMid\n  converters none\n" + leaf)
    api = make_tree(tmp_path, enums=GOOD_ENUM + types, registration="module root\n  types Axis IBase IMid ILeaf\n")
    if message is None:
        assert description.load(str(api)).types[("", "ILeaf")].base_key == ("", "IMid")
        return
    with pytest.raises(description.DescriptionError) as error:
        description.load(str(api))
    assert message in str(error.value)
    assert str(error.value).endswith("only a single inherited overload is tried")


def test_value_types_and_out_parameters(tmp_path):
    import emit_listing
    structs = ("struct Point\n  hash 00000004\n  converters in out\n  ctor x: double\n"
               "  method Split(a: out double, b: out Point, c: out string) -> bool\n"
               "  property X: double get set\n")
    desc = description.load(str(make_tree(tmp_path, enums=GOOD_ENUM + structs,
                                           registration="module root\n  types Axis Point\n")))
    listing = emit_listing.listing(desc)
    # A value type binds the value cast block; an out list of a scalar or a value type crosses,
    # one of any other kind stays pending.
    assert "call_000_Split bool(void*, double*, void**, void*)  (no Python member yet: out string parameters)" in listing
    block = listing.split("PyHost_cs_00000004_Point")[1].splitlines()[1:]
    assert [line.split()[1] for line in block] == [
        "ctor_000_Point", "call_000_Split", "get_X", "set_X", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj",
        "btp_CastAs", "btp_IsAssignable", "btp_GetTpExtraBind", "btp_GetTpExtraTie"]
    broken = make_tree(tmp_path / "b", enums=GOOD_ENUM + "struct Point\n  hash 00000004\n  base Axis\n"
                       "  converters none\n", registration="module root\n  types Axis Point\n")
    with pytest.raises(description.DescriptionError, match="struct 'Point': unknown key 'base'"):
        description.load(str(broken))


def _generic_tree(tmp_path, classes, tags):
    api = make_tree(tmp_path, enums=GOOD_ENUM + classes, registration="module root\n  types Axis Holder Other\n")
    (api / "generics.api").write_text("generics collections\n" + "".join("  tag %s\n" % t for t in tags))
    return api


INT_TAGS = ("1C150A13 int32: IList Array Iterable Iter", "E2EB6BB6 int32[]: IList Array Iterable Iter")


def test_iterable_scalar_elements_and_array_outputs(tmp_path):
    import emit_listing
    classes = ("class Holder\n  hash 00000005\n  converters none\n  iterable int32[]\n"
               "  method Fill(result: out int32[])\n  method Pairs(result: out int32[][])\n"
               "  method Later(result: out Other[])\n")
    desc = description.load(str(_generic_tree(tmp_path, classes, INT_TAGS)))
    holder = desc.types[("", "Holder")]
    # Instances iterate through the enumerable host over the element's tag, as a described
    # element's would.
    assert holder.iterable_tag.hash == "E2EB6BB6"
    listing = emit_listing.listing(desc)
    # An output array is a pointer to the handle the entry fills; it crosses once its tag has a
    # full host of its kind, and waits with its element otherwise.
    assert "   0 call_000_Fill void(void*, void**)\n" in listing
    assert "   1 call_000_Pairs void(void*, void**)\n" in listing
    assert "call_000_Later void(void*, void*)  (no Python member yet: Other is not described yet)" in listing
    fill = holder.members.methods[0].overloads[0].params[0].type
    assert fill.holder() == "PyShArgOut<PyShResGenericHandle<wrpPygn_conv_clr_to_py_array_1C150A13>>"


@pytest.mark.parametrize("iterable, message", [
    ("int32[x]", "expected an element type, got 'int32[x]'"),
    ("double", "no generic instantiation with a full Iterable host over double"),
])
def test_iterable_elements_are_checked(tmp_path, iterable, message):
    classes = "class Holder\n  hash 00000005\n  converters none\n  iterable %s\n" % iterable
    with pytest.raises(description.DescriptionError, match=re.escape(message)):
        description.load(str(_generic_tree(tmp_path, classes, INT_TAGS)))


def test_listed_but_undescribed_types_are_not_an_error(tmp_path):
    desc = description.load(str(make_tree(tmp_path, registration="module root\n  types Axis Node\n")))
    assert desc.undescribed == [("", "Node")]


def run_wrapgen(api, out):
    return run_child([sys.executable, str(WRAPGEN), "--api", str(api), "--out", str(out)])


def test_the_generator_reports_a_broken_description_and_fails(tmp_path):
    api = make_tree(tmp_path, enums=GOOD_ENUM + "  colour red\n")
    done = run_wrapgen(api, tmp_path / "out")
    assert done.returncode == 1
    assert "unknown key 'colour'" in done.stderr and "enums.api:5" in done.stderr
    assert not (tmp_path / "out").exists()


# Entry tables of a few enumerations, written out from the published host tables.
def enum_host(host, managed, value="int32_t"):
    return [host + " " + managed] + ["  %2d %s" % (i, e) for i, e in enumerate([
        "btp_TypeOf int32_t(void**)",
        "btp_CastTo int32_t(VariantArg*, %s*)" % value,
        "btp_ReInterpretObj int32_t(void*, %s*)" % value,
        "btp_AsUniEnum int32_t(%s, void**)" % value,
        "btp_CastAs int32_t(void*, %s*)" % value,
        "btp_IsAssignable int32_t(void*)",
        "btp_GetType int32_t(%s, void**)" % value])]


EXPECTED_HOSTS = [
    enum_host("PyHost_cs_DE37D4F2_Axis", "WrpNs_Velmor.WrpNs_Polyra.WrpCs_Axis_DE37D4F2"),
    enum_host("PyHost_cs_25C382EF_PropertyFlags", "WrpNs_Velmor.WrpNs_Polyra.WrpCs_Property_25C382EF",
              "uint8_t"),
    enum_host("PyHost_cs_6427E3F6_StepMode",
              "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Animation.WrpCs_StepMode_6427E3F6"),
    enum_host("PyHost_cs_C63F6ED0_ApertureMode",
              "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Entities.WrpCs_Aperture_C63F6ED0"),
    enum_host("PyHost_cs_50E2C36F_BoneLinkMode",
              "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Deformers.WrpCs_BoneLink_50E2C36F"),
    enum_host("PyHost_cs_1C350515_EntityRendererFeatures",
              "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Render.WrpCs_EntityRe_1C350515", "uint8_t"),
]


def test_listing_matches_the_published_entry_tables(tmp_path):
    out = tmp_path / "out"
    done = run_wrapgen(ROOT / "polyra" / "api", out)
    assert done.returncode == 0, done.stderr
    listing = (out / "listing.txt").read_text().splitlines()
    for expected in EXPECTED_HOSTS:
        start = listing.index(expected[0])
        assert listing[start:start + len(expected)] == expected


def _generated_lines(out):
    """{file: lines} of the generated sources (the listing numbers its entries, so it is left out)."""
    found = {}
    for path in sorted(out.rglob("*")):
        if path.is_file() and path.suffix in (".cpp", ".h"):
            found[str(path.relative_to(out))] = path.read_text().splitlines()
    return found


def test_a_new_method_adds_only_its_own_lines(tmp_path):
    """One more method of a described class is one description line, and the generated sources
    change by the lines of that member alone: no other member's line is touched."""
    api = tmp_path / "polyra" / "api"
    shutil.copytree(ROOT / "polyra" / "api", api)
    before, after = tmp_path / "before", tmp_path / "after"
    assert run_wrapgen(api, before).returncode == 0
    node = api / "root" / "node.api"
    text = node.read_text()
    anchor = "  method AddChildNode(node: Node)\n"
    node.write_text(text.replace(anchor, anchor + "  method Frobnicate(level: int32) -> bool\n"))
    done = run_wrapgen(api, after)
    assert done.returncode == 0, done.stderr
    old, new = _generated_lines(before), _generated_lines(after)
    assert sorted(old) == sorted(new)
    added = []
    for name in old:
        remaining = list(old[name])
        for line in new[name]:
            if line in remaining:
                remaining.remove(line)
            elif not name.startswith("standin"):  # the stand-in's adapter is a function of its own
                added.append(line)
        assert remaining == [], "%s lost or changed lines: %s" % (name, remaining[:5])
    assert added, "the member generated nothing"
    unrelated = [line for line in added if "Frobnicate" not in line and "frobnicate" not in line
                 and "kKw_level[]" not in line and line.strip() not in ("{", "};")]
    assert unrelated == [], unrelated


def test_a_new_member_with_stand_in_behaviour_adds_its_declaration_row_and_typed_function(tmp_path):
    """One more method with stand-in behaviour is its description line and one typed function of the
    library: the stand-in's generated sources gain the method's declaration and its adapter row alone,
    and the library's definition binds in place of the default with nothing registered by name."""
    compiler = shutil.which("g++")
    if compiler is None:
        pytest.skip("no C++ compiler")
    api = tmp_path / "polyra" / "api"
    shutil.copytree(ROOT / "polyra" / "api", api)
    before, after = tmp_path / "before", tmp_path / "after"
    assert run_wrapgen(api, before).returncode == 0
    node = api / "root" / "node.api"
    anchor = "  method AddChildNode(node: Node)\n"
    node.write_text(node.read_text().replace(anchor, anchor + "  method Frobnicate(level: int32) -> bool\n"))
    assert run_wrapgen(api, after).returncode == 0
    old, new = _generated_lines(before / "standin"), _generated_lines(after / "standin")
    assert sorted(old) == sorted(new)
    added = {}
    for name in old:
        remaining = list(old[name])
        for line in new[name]:
            if line in remaining:
                remaining.remove(line)
            else:
                added.setdefault(name, []).append(line.strip())
        assert remaining == [], "%s lost or changed lines: %s" % (name, remaining[:5])
    assert added == {"behaviours.h": ["STANDIN_BEHAVIOUR bool call_000_Frobnicate(void* a0, int32_t a1);"],
                     "polyra_root.cpp": ['row<&b::call_000_Frobnicate>(I, "call_000_Frobnicate"),']}

    # The library's one typed function compiles against the new declarations alone, as a strong
    # definition (the link binds it; a second definition would fail to link).
    includes = ["-I" + str(after / "standin"), "-I" + str(ROOT / "standin" / "assemblies"),
                "-I" + str(ROOT / "standin" / "coreclr")]
    behaviour = tmp_path / "frobnicate.cpp"
    behaviour.write_text('#include "behaviours.h"\n\nnamespace standin {\n\n'
                         "bool behaviour::Node_5537FA29::call_000_Frobnicate(void* node, int32_t level) "
                         "{ return level > 0; }\n\n}  // namespace standin\n")
    obj = tmp_path / "frobnicate.o"
    built = run_child([compiler, "-std=c++17", "-c", "-o", str(obj)] + includes + [str(behaviour)])
    assert built.returncode == 0, built.stderr
    listed = run_child(["nm", "-C", str(obj)])
    assert listed.returncode == 0, listed.stderr
    symbols = listed.stdout
    assert " T standin::behaviour::Node_5537FA29::call_000_Frobnicate(void*, int)" in symbols, symbols
    refused = run_child([compiler, "-std=c++17", "-fsyntax-only", "-I" + str(before / "standin")] + includes[1:]
                        + [str(behaviour)])
    assert refused.returncode != 0 and "call_000_Frobnicate" in refused.stderr
    adapters = run_child([compiler, "-std=c++17", "-fsyntax-only", "-DSTANDIN_BINDS_BEHAVIOURS"] + includes
                         + [str(after / "standin" / "polyra_root.cpp")])
    assert adapters.returncode == 0, adapters.stderr


def _save_rows(out):
    """{entry: the behaviour its row binds} of the scene's overloads of Save."""
    rows = re.findall(r'row<&b::(\w+)[,>].*\(I, "(call_00\d_Save)"', (out / "standin" / "polyra_root.cpp").read_text())
    return {entry: behaviour for behaviour, entry in rows}


def test_reordered_overloads_of_one_native_signature_keep_their_behaviours(tmp_path):
    """Save(stream, format) and Save(stream, options) cross with one native signature: swapped in
    the description, each keeps the behaviour its parameter types name, now at the other's index."""
    api = tmp_path / "polyra" / "api"
    shutil.copytree(ROOT / "polyra" / "api", api)
    assert run_wrapgen(api, tmp_path / "before").returncode == 0
    scene = api / "root" / "scene.api"
    first, second = "  method Save(stream: Stream, format: FileFormat)\n", "  method Save(stream: Stream, options: SaveOptions)\n"
    text = scene.read_text()
    assert first + second in text
    scene.write_text(text.replace(first + second, second + first))
    assert run_wrapgen(api, tmp_path / "after").returncode == 0
    before, after = _save_rows(tmp_path / "before"), _save_rows(tmp_path / "after")
    assert before["call_000_Save"] == after["call_001_Save"] == "call_Save__Stream__FileFormat"
    assert before["call_001_Save"] == after["call_000_Save"] == "call_Save__Stream__SaveOptions"
    # Overloads of distinct native signatures keep the entry's own name.
    assert after["call_002_Save"] == "call_002_Save"


@pytest.mark.parametrize("overloads", [
    "  method Frobnicate(level: int32)\n  method Frobnicate(level: int32)\n",
    "  method Frobnicate(points: IList<int32[]>)\n  method Frobnicate(points: IList<int32>[])\n",
])
def test_overloads_their_parameter_types_cannot_tell_apart_stop_the_generator(tmp_path, overloads):
    api = tmp_path / "polyra" / "api"
    shutil.copytree(ROOT / "polyra" / "api", api)
    node = api / "root" / "node.api"
    anchor = "  method AddChildNode(node: Node)\n"
    node.write_text(node.read_text().replace(anchor, anchor + overloads))
    done = run_wrapgen(api, tmp_path / "out")
    assert done.returncode == 1
    assert "node.api" in done.stderr and "call_000_Frobnicate and call_001_Frobnicate" in done.stderr, done.stderr
    assert "one stand-in behaviour name call_Frobnicate__" in done.stderr, done.stderr


def test_a_second_run_rewrites_nothing(tmp_path):
    out = tmp_path / "out"
    assert run_wrapgen(ROOT / "polyra" / "api", out).returncode == 0
    # Every file is dated long ago, so that a rewrite shows however soon after the first run it comes.
    stamps = {p: 1 for p in out.rglob("*") if p.is_file() and p.name != "wrapgen.stamp"}
    for path in stamps:
        os.utime(path, ns=(1, 1))
    assert run_wrapgen(ROOT / "polyra" / "api", out).returncode == 0
    assert {p: p.stat().st_mtime_ns for p in stamps} == stamps


def test_every_registered_type_is_described_or_generated():
    """The generic wrapper types the registration list names are exactly those the generator makes
    from the generic tags; every other registered type is described."""
    import generics
    desc = description.load(str(ROOT / "polyra" / "api"))
    registered_generic = {n for m, n in desc.undescribed if m == "_loomix._generic"}
    generated = {h.python_type() for h in generics.hosts_of(desc) if h.python_type()}
    assert not [t.hash for t in desc.generics if t.pending]
    assert sorted(registered_generic - generated) == []
    assert sorted(generated - registered_generic) == []
    undescribed = {"%s.%s" % (m or "root", n) for m, n in desc.undescribed if m != "_loomix._generic"}
    assert sorted(undescribed) == []
    assert len(desc.undescribed) + len(desc.registration) == 391


def test_no_member_of_the_built_listing_waits_on_a_type():
    from conftest import BUILD_DIR
    listing = (BUILD_DIR / "generated" / "polyra" / "listing.txt").read_text().splitlines()
    assert [line for line in listing if "no Python member yet" in line] == []


WIDE_PROBE = """class Probe
  hash 0000ABCD
  converters none
  ctor small: int8, stamp: DateTime
  property Small: int8 get set
  property Byte: uint8 get set
  property Short: int16 get set
  property Word: uint16 get set
  property Long: int64 get set
  property Quad: uint64 get set
  property Letter: char get set
  property Amount: decimal get set
  property Stamp: DateTime get set
  property Span: TimeSpan get set
  property Id: Guid get set
  property Release: Version get set
  property Optional: DateTime? get set
  method Shift(by: TimeSpan, id: Guid, v: Version, c: char) -> uint64
  method Shift(by: int64) -> decimal
  method Round(a: decimal, b: uint16) -> Version
"""


def test_wide_scalars_cross_as_arguments_results_and_properties(tmp_path):
    """Every further managed scalar gets its Python member, through its kind's argument holder and
    result trait, and the native wrappers and the stand-in adapters generated for them compile."""
    api = make_tree(tmp_path, enums=GOOD_ENUM + WIDE_PROBE, registration="module root\n  types Axis Probe\n")
    (api / "lists.api").write_text("nullables records\n  nullable 67DCD58E DateTime\n")
    out = tmp_path / "out"
    done = run_wrapgen(api, out)
    assert done.returncode == 0, done.stderr
    listing = (out / "listing.txt").read_text()
    assert "no Python member yet" not in listing
    block = listing[listing.index("PyHost_cs_0000ABCD_Probe"):]
    for line in ("call_000_Shift uint64_t(void*, int64_t, const PyShGuidArg*, const PySysVersionArg*, uint16_t)",
                 "call_001_Shift PyShDecimalArg(void*, int64_t)",
                 "get_Stamp PyObject*(void*)", "set_Stamp void(void*, int64_t)",
                 "get_Optional NullBlittCsToPyArg_67DCD58E(void*)"):
        assert line in block
    native = (out / "polyra_root.cpp").read_text()
    for kind in ("PyShArgInt8", "PyShArgUInt8", "PyShArgInt16", "PyShArgUInt16", "PyShArgInt64", "PyShArgUInt64",
                 "PyShArgChar", "PyShArgDateTime", "PyShArgTimeSpan", "PyShArgVersion", "PyShArgGuid",
                 "PyShArgDecimal", "PyShResDecimal", "PyShResGuid", "PyShResVersion", "PyShResChar",
                 "PyShResUInt64"):
        assert kind in native, kind
    compiler = shutil.which("g++")
    if compiler is None:
        pytest.skip("no C++ compiler")
    include = sysconfig.get_paths()["include"]
    runtime = ["-I" + str(ROOT / d) for d in ("runtime/host", "runtime/marshal", "runtime/startup",
                                              "runtime/protocol", "polyra/module", "polyra/lists")]
    # A runtime layer's rooms (its sub-folders) are on its include path too.
    runtime += ["-I" + str(room) for layer in ("host", "marshal", "startup", "protocol")
                for room in sorted((ROOT / "runtime" / layer).iterdir()) if room.is_dir()]
    # The module's list headers (polyra/lists) hold the records of the API's own lists.
    assert run_wrapgen(ROOT / "polyra" / "api", tmp_path / "api_out").returncode == 0
    runtime.append("-I" + str(tmp_path / "api_out" / "lists"))
    for source, flags in ((out / "polyra_root.cpp", ["-I" + include] + runtime + ["-I" + str(out)]),
                          (out / "standin" / "polyra_root.cpp",
                           ["-I" + str(ROOT / "standin" / "assemblies"), "-I" + str(ROOT / "standin" / "coreclr"),
                            "-I" + str(out / "standin")])):
        built = run_child([compiler, "-std=c++17", "-fsyntax-only"] + flags + [str(source)])
        assert built.returncode == 0, built.stderr


# The one Python name each member of a type takes: a second member of that name, in the type or
# in a base it would hide, stops the loader at the later line, naming the first.
HOLDER = ("class Holder\n  hash 0000000B\n  converters none\n  method Clear()\n  method Clear(level: int32)\n"
          "  property Count: int32 get\n")
INNER = "class Inner\n  hash 0000000C\n  owner Holder\n  converters none\n"
DERIVED = "class Derived\n  hash 0000000D\n  base Holder\n  converters none\n"


@pytest.mark.parametrize("holder, derived, line, message", [
    # Line 11 of the file is the first line after HOLDER.
    (HOLDER + "  property Clear: int32 get\n", "", 11,
     "class 'Holder': property Clear takes the Python name 'clear' of method Clear (%s:8)"),
    (HOLDER + "  property Count: int32 get set\n", "", 11, "class 'Holder': property Count described twice (first at %s:10)"),
    (HOLDER + "  static Zero ZERO: int32\n  static Zero ZERO: int32\n", "", 12,
     "class 'Holder': static Zero described twice (first at %s:11)"),
    (HOLDER + "  static Both count: int32\n", "", 11,
     "class 'Holder': static Both takes the Python name 'count' of property Count (%s:10)"),
    (HOLDER + "  method count_() -> int32\n  method Count_() -> int32\n", "", 12,
     "class 'Holder': method Count_ takes the Python name 'count_' of method count_ (%s:11)"),
    # A nested type is an attribute of its owner, named as the type.
    (HOLDER + "  static Default Inner: Holder\n", "", 11,
     "class 'Holder': static Default takes the Python name 'Inner' of nested type Inner (%s:12)"),
    # The type's built-ins are Python names of it as well.
    (HOLDER + "  method GetType() -> int32\n", "", 11,
     "class 'Holder': method GetType takes the Python name 'get_type' of the built-in get_type"),
    # A derived type's member would hide its base's of another kind.
    (HOLDER, "  property Clear: bool get\n", 19,
     "class 'Derived': property Clear takes the Python name 'clear' of method Clear of its base Holder (%s:8)"),
    (HOLDER, "  method Count() -> int32\n", 19,
     "class 'Derived': method Count takes the Python name 'count' of property Count of its base Holder (%s:10)"),
    # A Python keyword is no Python name, a member's or a parameter's ("from" alone has a rename).
    (HOLDER + "  method Import()\n", "", 11, "class 'Holder': method Import takes the Python keyword 'import' as its name"),
    (HOLDER + "  static Any global: int32\n", "", 11, "class 'Holder': static Any takes the Python keyword 'global' as its name"),
    (HOLDER + "  method Frobnicate(class: string)\n", "", 11,
     "class 'Holder': parameter class is a Python keyword, which no keyword argument can name"),
    (HOLDER + "  ctor lambda: int32\n", "", 11,
     "class 'Holder': parameter lambda is a Python keyword, which no keyword argument can name"),
    (HOLDER + "  method Shift(from: int32, from_address: int32)\n", "", 11,
     "class 'Holder': parameter from_address given twice"),
], ids=["property-method", "property-twice", "static-twice", "static-property", "two-methods", "static-nested",
        "built-in", "base-method", "base-property", "keyword-method", "keyword-static", "keyword-parameter",
        "keyword-ctor-parameter", "renamed-parameter-twice"])
def test_members_of_one_python_name_stop_the_loader_at_both_lines(tmp_path, holder, derived, line, message):
    api = make_tree(tmp_path, enums=GOOD_ENUM + holder + INNER + DERIVED + derived,
                    registration="module root\n  types Axis Holder Inner Derived\n")
    path = api / "root" / "enums.api"
    with pytest.raises(description.DescriptionError) as error:
        description.load(str(api))
    assert str(error.value) == "%s:%d: %s" % (path, line, message.replace("%s", str(path)))


def test_overrides_overloads_and_the_renamed_keyword_load(tmp_path):
    """A derived type's member of its base's kind overrides it; the overloads of a method are one
    member; a parameter "from" is the Python keyword "from_address" in every keyword list."""
    derived = "  method Clear()\n  property Count: int32 get\n  method Lerp(from: double, to: double) -> double\n"
    api = make_tree(tmp_path, enums=GOOD_ENUM + HOLDER + INNER + DERIVED + derived,
                    registration="module root\n  types Axis Holder Inner Derived\n")
    desc = description.load(str(api))
    lerp = desc.types[("", "Derived")].members.methods[1]
    assert [p.keyword for p in lerp.overloads[0].params] == ["from_address", "to"]
    out = tmp_path / "out"
    done = run_wrapgen(api, out)
    assert done.returncode == 0, done.stderr
    native = (out / "polyra_root.cpp").read_text()
    assert 'const char* const kKw_from_address__to[] = {"from_address", "to", nullptr};' in native
    assert '"from"' not in native


@pytest.mark.parametrize("path, anchor, added, message", [
    ("root/scene.api", "  method Clear()\n", "  property Clear: int32 get\n",
     "class 'Scene': property Clear takes the Python name 'clear' of method Clear ({path}:{first})"),
    ("root/scene.api", "  property RootNode: Node get\n", "  property RootNode: Node get\n",
     "class 'Scene': property RootNode described twice (first at {path}:{first})"),
    ("root/node.api", "  method AddChildNode(node: Node)\n", "  method Frobnicate(class: string)\n",
     "class 'Node': parameter class is a Python keyword"),
], ids=["property-method", "property-twice", "keyword-parameter"])
def test_the_generator_stops_at_a_clash_in_the_description(tmp_path, path, anchor, added, message):
    """The clashes a build once lost a member to, or failed on far away in a generated source."""
    api = tmp_path / "polyra" / "api"
    shutil.copytree(ROOT / "polyra" / "api", api)
    edited = api / path
    text = edited.read_text()
    assert text.count(anchor) == 1
    first = text[:text.index(anchor)].count("\n") + 1
    edited.write_text(text.replace(anchor, anchor + added))
    done = run_wrapgen(api, tmp_path / "out")
    assert done.returncode == 1
    assert "%s:%d: %s" % (edited, first + 1, message.format(path=edited, first=first)) in done.stderr, done.stderr
    assert not (tmp_path / "out").exists()
