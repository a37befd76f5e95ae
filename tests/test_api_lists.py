"""The API's lists the runtime holds by position, generated from polyra/api/lists.api: entry for
entry the lists the managed side counts on; a broken line stops the generator with the file and
the line; the module interns the member names its reverse calls read, and the runtime refuses
element hooks that do not match its list."""
import ctypes
import re
import sys

import pytest

import velmor.polyra as polyra
import velmor_callback_probe as probe
from test_wrapgen_description import GOOD_ENUM, ROOT, make_tree, run_wrapgen

# The typed collection callbacks' elements in table order: (hash, element, members, iterator,
# state, native element, reader, writer).
ELEMENTS = [
    ("289FE3BD", "EnumValue", "ITEM", "NO_ITER", "HOOKED", "void*", "-", "-"),
    ("3F98BF94", "Property", "ITEM", "NO_ITER", "HOOKED", "void*", "-", "-"),
    ("BA8236A1", "Node", "FULL", "ITER_FIRST", "HOOKED", "void*", "-", "-"),
    ("269F2716", "ITextureDecoder", "ITEM", "NO_ITER", "HOOKED", "VariantArg", "-", "-"),
    ("E4E20762", "ITextureEncoder", "ITEM", "NO_ITER", "HOOKED", "VariantArg", "-", "-"),
    ("FFF3AE3D", "FVector2", "ITEM", "NO_ITER", "HOOKED", "VariantArg", "-", "-"),
    ("BEE56651", "FVector3", "ITEM", "NO_ITER", "HOOKED", "VariantArg", "-", "-"),
    ("F99DC78D", "FVector4", "ITEM", "NO_ITER", "HOOKED", "VariantArg", "-", "-"),
    ("690D13E3", "Vector2", "ITEM", "ITER_FIRST", "HOOKED", "VariantArg", "-", "-"),
    ("A8761733", "Vector3", "ITEM", "ITER_FIRST", "HOOKED", "VariantArg", "-", "-"),
    ("6FDAD6C7", "Vector4", "FULL", "ITER_FIRST", "HOOKED", "VariantArg", "-", "-"),
    ("422E2CC8", "bool", "ITEM", "NO_ITER", "NATIVE", "uint8_t", "fn_conv_py_bool_to_clr_byte", "-"),
    ("23DE84C0", "double", "ITEM", "NO_ITER", "NATIVE", "double", "fn_conv_py_float_to_clr_double", "-"),
    ("FAEE3A42", "int16", "ITEM", "NO_ITER", "NATIVE", "int16_t", "fn_conv_py_long_to_clr_int16", "-"),
    ("1C150A13", "int32", "FULL", "ITER_AFTER", "NATIVE", "int32_t", "fn_conv_py_long_to_clr_int32",
     "fn_write_py_long"),
    ("E2EB6BB6", "int32[]", "FULL", "ITER_FIRST", "HOOKED", "VariantArg", "-", "-"),
    ("A4A4219C", "float", "ITEM", "NO_ITER", "NATIVE", "float", "fn_conv_py_float_to_clr_float", "-"),
    ("B3A70401", "string", "ITEM", "NO_ITER", "NATIVE", "PyStringArg", "fn_conv_py_string_to_clr_string", "-"),
    ("4FC011C9", "uint16", "ITEM", "NO_ITER", "NATIVE", "uint16_t", "fn_conv_py_ulong_to_clr_uint16", "-"),
    ("A987E49E", "uint32", "ITEM", "NO_ITER", "NATIVE", "uint32_t", "fn_conv_py_ulong_to_clr_uint32", "-"),
]

# (hash, element, argument element, result element, state, converter, builder).
NULLABLES = [
    ("1C150A13", "int32", "int32_t", "int32_t", "NATIVE", "fn_conv_py_long_to_clr_int32", "fn_write_py_long"),
    ("422E2CC8", "bool", "uint8_t", "uint8_t", "NATIVE", "fn_conv_py_bool_to_clr_byte", "fn_write_py_bool"),
    ("67DCD58E", "DateTime", "int64_t", "PyObject*", "NATIVE", "fn_conv_py_datetime_to_clr_datetime",
     "fn_take_py_nullable_object"),
    ("99E25633", "Axis", "int32_t", "int32_t", "PENDING", "-", "-"),
    ("458639EC", "CoordinateSystem", "int32_t", "int32_t", "PENDING", "-", "-"),
    ("690D13E3", "Vector2", "VariantArg*", "void*", "PENDING", "-", "-"),
    ("A8761733", "Vector3", "VariantArg*", "void*", "PENDING", "-", "-"),
    ("6FDAD6C7", "Vector4", "VariantArg*", "void*", "PENDING", "-", "-"),
    ("2D01B8A1", "Matrix4", "VariantArg*", "void*", "PENDING", "-", "-"),
]

# The reverse-call table, position by position (from 0).
REVERSE_CALLS = [
    "rwpPy_pafn_EA872FA4_INamedObject_000_get_name",
    "rwpPy_pafn_B5CE5189_IIndexedVertexElement_000_get_indices",
    "rwpPy_mtfn_22AF51A0_IMeshConvertible_000_to_mesh",
    "rwpPy_pafn_9D78FD0F_IOrientable_000_get_direction",
    "rwpPy_pafn_9D78FD0F_IOrientable_000_set_direction",
    "rwpPy_pafn_9D78FD0F_IOrientable_000_get_target",
    "rwpPy_pafn_9D78FD0F_IOrientable_000_set_target",
    "rwpPy_mtfn_39C38BC9_ICommandList_000_bind_pipeline",
    "rwpPy_mtfn_39C38BC9_ICommandList_000_bind_vertex_buffer",
    "rwpPy_mtfn_39C38BC9_ICommandList_000_bind_index_buffer",
    "rwpPy_mtfn_39C38BC9_ICommandList_000_bind_descriptor_set",
    "rwpPy_mtfn_39C38BC9_ICommandList_000_draw",
    "rwpPy_mtfn_39C38BC9_ICommandList_001_draw",
    "rwpPy_mtfn_39C38BC9_ICommandList_000_draw_index",
    "rwpPy_mtfn_39C38BC9_ICommandList_001_draw_index",
    "rwpPy_mtfn_39C38BC9_ICommandList_000_push_constants",
    "rwpPy_mtfn_39C38BC9_ICommandList_001_push_constants",
    "rwpPy_mtfn_57FFB281_IRenderQueue_000_add",
    "rwpPy_mtfn_75AC1BD5_ITextureCodec_000_get_decoders",
    "rwpPy_mtfn_75AC1BD5_ITextureCodec_000_get_encoders",
    "rwpPy_mtfn_4DC0613B_ITextureDecoder_000_decode",
    "rwpPy_mtfn_EFB2BAB9_ITextureEncoder_000_encode",
    "rwpPy_pafn_EFB2BAB9_ITextureEncoder_000_get_file_extension",
]

# The module's interned names, in the order it makes them: its dependencies, the classes of
# "velmor.brenlow", then the member names the reverse calls look up.
INTERNED = [
    ("C6067AD5", "velmor.brenlow"), ("15FC0AB4", "velmor.quenda"), ("1DFEF1EF", "Type"), ("E80999FE", "Object"),
    ("BEAD0F5C", "Enum"), ("C22C1F54", "name"), ("8AFFC383", "indices"), ("8A17BCC3", "to_mesh"),
    ("98BB0B47", "direction"), ("B400BD67", "target"), ("19F21125", "bind_pipeline"),
    ("FCF21BA2", "bind_vertex_buffer"), ("0260A5B0", "bind_index_buffer"), ("B5AA1AEE", "bind_descriptor_set"),
    ("9DC6F508", "draw"), ("B4418D04", "draw_index"), ("911FFC82", "push_constants"), ("E4E8820A", "add"),
    ("B1E7EE3A", "get_decoders"), ("739475D0", "get_encoders"), ("317CAEB9", "decode"), ("C3B770C2", "encode"),
    ("F5216B0F", "file_extension"),
]


@pytest.fixture(scope="module")
def lists(tmp_path_factory):
    """{macro: [argument tuples]} of the list file generated from the project's description."""
    out = tmp_path_factory.mktemp("lists")
    done = run_wrapgen(ROOT / "polyra" / "api", out)
    assert done.returncode == 0, done.stderr
    found = {}
    for macro, args in re.findall(r"^(VELMOR_\w+)\((.*)\)$", (out / "lists" / "api_lists.def").read_text(), re.M):
        found.setdefault(macro, []).append(tuple(a.strip().strip('"') for a in args.split(",")))
    return found


def test_the_generated_lists_are_the_managed_sides(lists):
    assert lists["VELMOR_GENERIC_ELEMENT"] == ELEMENTS
    assert lists["VELMOR_NULLABLE"] == NULLABLES
    assert [call for (call,) in lists["VELMOR_REVERSE_CALL"]] == REVERSE_CALLS
    assert lists["VELMOR_REVERSE_NAME"] == INTERNED[5:]


def test_the_module_interns_the_names_its_reverse_calls_read():
    lib = ctypes.PyDLL(polyra.__file__)
    for h, text in INTERNED:
        assert ctypes.py_object.in_dll(lib, "PyWrpIdUcsO_" + h).value is sys.intern(text), text


# A tree with a tag, an enumeration, a value type and an implementable interface to refer to.
LIST_TREE = GOOD_ENUM + """struct Point
  hash 00000004
  converters in out
interface INamed
  hash 0000000A
  converters none
  implementable
  property Name: string get
"""
GENERICS = ("generics collections\n  tag 1C150A13 int32: IList Iterable Iter\n  tag 0000000B INamed: Array Iterable Iter\n"
            "  tag 0000001B bytes: IList Iterable Iter\n")
NAME_CALL = "reverse calls\n  call INamed 0000000A get name 00000010\n"


@pytest.mark.parametrize("text, line, message", [
    (NAME_CALL + "callbacks elements\n  element 1C150A13 int32: full iterator/sideways\n", 4, "the shape is"),
    (NAME_CALL + "callbacks elements\n  element 12345678 int32\n", 4, "no tag 12345678 in generics.api"),
    (NAME_CALL + "callbacks elements\n  element 1C150A13 uint32\n", 4, "tag 1C150A13 is over int32"),
    (NAME_CALL + "callbacks elements\n  element 1C150A13 int32\n  element 1C150A13 int32\n", 5,
     "element 1C150A13 given twice"),
    (NAME_CALL + "callbacks elements\n  element 0000000B INamed: full\n", 4, "build no INamed elements"),
    (NAME_CALL + "callbacks elements\n  element 0000001B bytes\n", 4, "the collection callbacks take no bytes elements"),
    (NAME_CALL + "nullables records\n  nullable 0000000C Axis\n  nullable 0000000D Axis\n", 5,
     "element Axis has a record above"),
    (NAME_CALL + "nullables records\n  nullable 99999999 int32\n", 4, "int32 has the tag 1C150A13"),
    (NAME_CALL + "nullables records\n  nullable 0000000E INamed\n", 4, "INamed is an interface: nullable elements are"),
    (NAME_CALL + "nullables records\n  nullable 0000000F Nowhere\n", 4, "type 'Nowhere' is neither described"),
    (NAME_CALL + "nullables records\n  nullable 0000000F\n", 4, "a nullable line is 'HASH element'"),
    (NAME_CALL + "  call INamed 0000000A get name 00000010\n", 3, "given twice (first at line 2)"),
    ("reverse calls\n  call INamed 00000001 get name 00000010\n", 2, "INamed has the hash 0000000A"),
    ("reverse calls\n  call Axis DE37D4F2 get name 00000010\n", 2, "Axis is no implementable interface"),
    (NAME_CALL + "  call Other 00000011 get name 00000012\n", 3, "member name name is interned as 00000010"),
    (NAME_CALL + "  call Other 00000011 get text 00000010\n", 3, "name hash 00000010 names name above"),
    (NAME_CALL + "  call Other 00000011 fetch text 00000012\n", 3, "a call line is"),
    (NAME_CALL + "  call Other 00000011 method/0 text 00000012\n", 3, "the first overload is written 'method'"),
    (NAME_CALL + "  entry Other 00000011 get text 00000012\n", 3, "unknown key 'entry'"),
    (NAME_CALL + "reverse calls\n", 3, "given twice (first at line 1)"),
    (NAME_CALL + "generics collections\n", 3, "only the callbacks, nullables and reverse records"),
])
def test_broken_lists_name_the_file_and_line(tmp_path, text, line, message):
    api = make_tree(tmp_path, enums=LIST_TREE, registration="module root\n  types Axis Point INamed Other\n")
    (api / "generics.api").write_text(GENERICS)
    (api / "lists.api").write_text(text)
    done = run_wrapgen(api, tmp_path / "out")
    assert done.returncode == 1
    assert "%s:%d:" % (api / "lists.api", line) in done.stderr and message in done.stderr, done.stderr


def test_the_runtime_takes_element_hooks_only_as_its_list_gives_them():
    hooked = [row for row in ELEMENTS if row[4] == "HOOKED"]
    assert probe.hooked_elements() == [row[0] for row in hooked]
    full = [(h, True, members == "FULL") for h, _, members, *_ in hooked]
    for hooks, what in [
        (full[1:], "no hook for 289FE3BD"),
        (full + [("12345678", True, True)], "no hooked element 12345678"),
        (full + [full[0]], "two hooks for 289FE3BD"),
        (full[:2] + [("BA8236A1", True, False)] + full[3:], "an incomplete hook for BA8236A1"),
        ([("289FE3BD", False, False)] + full[1:], "an incomplete hook for 289FE3BD"),
        (full + [(None, True, True)], "no hooked element (null)"),
    ]:
        rc, error = probe.set_element_hooks(hooks)
        assert rc == -1 and type(error) is SystemError, what
        assert str(error).endswith(what)
