"""Module support: type importers, the dependency check, the raisers and their chaining,
adding types, type marks, capability tests, interned names and the hook folders."""
import collections
import os
import sys
import types

import pytest

import velmor_support_probe as probe

MODULE_ERR = ("Unable to import the specified module {0}. The module not found or errors occurred "
              "while initializing it.")
TYPE_ERR = ("Unable to import the specified type {0} from the module {1}. The type not found or errors "
            "occurred while initializing it.")
FUNC_ERR = "Unable to import the specified function {0} from the module {1}. The function not found."
DEP = "Unable to import module dependencies. Cannot import the {0} module. "


def assert_chained_onto(error, pending_type):
    assert isinstance(error.__cause__, pending_type)
    assert error.__context__ is error.__cause__


# ---- importers

def test_import_type_returns_the_type_anew_each_call():
    assert probe.import_type("decimal", "Decimal") is __import__("decimal").Decimal
    assert probe.import_type("collections", "OrderedDict") is collections.OrderedDict


@pytest.mark.parametrize("module, name, exc, text, cause", [
    ("velmor_no_such_module", "X", ImportError, MODULE_ERR.format("velmor_no_such_module"), ImportError),
    ("decimal", "NoSuchType", ImportError, TYPE_ERR.format("NoSuchType", "decimal"), AttributeError),
    ("decimal", "getcontext", TypeError, "Attribute must be type object, not 'builtin_function_or_method'", None),
])
def test_import_type_failures(module, name, exc, text, cause):
    with pytest.raises(exc) as info:
        probe.import_type(module, name)
    assert str(info.value) == text
    if cause is None:
        assert info.value.__cause__ is None
    else:
        assert_chained_onto(info.value, cause)


def test_import_type_ex_walks_nested_types():
    class Outer:
        class Middle:
            class Inner:
                pass
        not_a_type = 3

    holder = types.ModuleType("velmor_test_nested_holder")
    holder.Outer = Outer
    sys.modules[holder.__name__] = holder
    try:
        assert probe.import_type_ex([holder.__name__, "Outer"]) is Outer
        assert probe.import_type_ex([holder.__name__, "Outer", "Middle", "Inner"]) is Outer.Middle.Inner
        with pytest.raises(ImportError) as info:
            probe.import_type_ex([holder.__name__, "Outer", "Middle", "Missing"])
        assert str(info.value) == "%s does not contain nested type Missing" % Outer.Middle.__name__
        assert_chained_onto(info.value, AttributeError)
        with pytest.raises(TypeError, match=r"^Attribute must be type object, not 'int'$"):
            probe.import_type_ex([holder.__name__, "Outer", "not_a_type"])
        with pytest.raises(ImportError, match="type Nope from the module"):
            probe.import_type_ex([holder.__name__, "Nope", "Middle"])
    finally:
        del sys.modules[holder.__name__]


def test_import_function():
    assert probe.import_function("os.path", "join") is os.path.join
    with pytest.raises(ImportError) as info:
        probe.import_function("os.path", "no_such_function")
    assert str(info.value) == FUNC_ERR.format("no_such_function", "os.path")
    assert_chained_onto(info.value, AttributeError)
    with pytest.raises(TypeError, match=r"^Attribute must be a callable object, not 'str'$"):
        probe.import_function("os.path", "sep")
    with pytest.raises(ImportError, match=r"^Unable to import the specified module velmor_nope\."):
        probe.import_function("velmor_nope", "f")


# ---- dependency import with the two-way version check

@pytest.fixture
def fake_dependency():
    """Installs a module named velmor_fake_dep whose version objects the test sets."""
    module = types.ModuleType("velmor_fake_dep")
    sys.modules[module.__name__] = module

    def install(version=None, threshold=None):
        for attr, value in (("VERSION", version), ("_BACKWARD_COMPATIBILITY_THRESHOLD", threshold)):
            if value is None:
                module.__dict__.pop(attr, None)
            elif isinstance(value, tuple):
                setattr(module, attr, probe.make_version(*value, ".".join(map(str, value))))
            else:
                setattr(module, attr, value)
        return module

    yield install
    del sys.modules[module.__name__]


REF = (25, 7, 0, 0)


@pytest.mark.parametrize("version, threshold, referenced", [
    ((25, 7, 0, 0), (25, 7, 0, 0), REF),          # equality at both ends
    ((26, 0, 0, 0), (22, 6, 0, 0), (25, 9, 9, 9)),  # the first difference decides
    ((25, 7, 0, 1), (25, 6, 99, 99), REF),
    ((25, 7, 0, 0), (-1, 0, 0, 0), REF),
])
def test_dependency_accepted(fake_dependency, version, threshold, referenced):
    module = fake_dependency(version, threshold)
    before = sys.getrefcount(module)
    result = probe.import_ref_module("velmor_fake_dep", referenced)
    assert result is module
    del result
    assert sys.getrefcount(module) == before


def test_dependency_lower_than_referenced(fake_dependency):
    fake_dependency((25, 6, 9, 9), (22, 6, 0, 0))
    with pytest.raises(ImportError) as info:
        probe.import_ref_module("velmor_fake_dep", REF)
    assert str(info.value) == DEP.format("velmor_fake_dep") + (
        "The velmor_fake_dep module found has a version ('25.6.9.9') that is lower than the referenced "
        "version of that module ('25.7.0.0').")


def test_dependency_threshold_above_referenced(fake_dependency):
    fake_dependency((26, 0, 0, 0), (25, 7, 0, 1))
    with pytest.raises(ImportError) as info:
        probe.import_ref_module("velmor_fake_dep", REF)
    assert str(info.value) == DEP.format("velmor_fake_dep") + (
        "The installed version of the module ('26.0.0.0') is not compatible with the referenced version of "
        "the module ('25.7.0.0'). The installed version of the module is not compatible with the module "
        "versions < '25.7.0.1'.")


@pytest.mark.parametrize("version, threshold, attr", [
    (None, (22, 6, 0, 0), "VERSION"),
    ((25, 7, 0, 0), None, "BACKWARD_COMPATIBILITY_THRESHOLD"),
])
def test_dependency_missing_attribute_replaces_the_attribute_error(fake_dependency, version, threshold, attr):
    fake_dependency(version, threshold)
    with pytest.raises(ImportError) as info:
        probe.import_ref_module("velmor_fake_dep", REF)
    assert str(info.value) == DEP.format("velmor_fake_dep") + (
        "The velmor_fake_dep module found does not have '%s' attribute to check version compatibility." % attr)
    assert info.value.__cause__ is None and info.value.__context__ is None


class _LookAlike:
    """A Python object that merely resembles a version object."""
    major, minor, patch, sub, view = 99, 0, 0, 0, "99.0.0.0"


def _lookalikes():
    import velmor.quenda
    return [
        ("25.7.0.0", "str"),
        ((25, 7, 0, 0), "tuple"),
        (_LookAlike(), "_LookAlike"),
        (velmor.quenda.VERSION, "velmor.quenda._ModuleVersionType"),
    ]


@pytest.mark.parametrize("attr", ["VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD"])
def test_dependency_version_attribute_must_be_a_version_object(fake_dependency, attr):
    for value, type_name in _lookalikes():
        good = (25, 7, 0, 0)
        module = fake_dependency(good, good)
        setattr(module, attr, value)
        with pytest.raises(ImportError) as info:
            probe.import_ref_module("velmor_fake_dep", REF)
        assert str(info.value) == DEP.format("velmor_fake_dep") + (
            "The '%s' attribute of the velmor_fake_dep module found is not a version object ('%s')."
            % (attr.lstrip("_"), type_name))


def test_dependency_that_cannot_be_imported():
    with pytest.raises(ImportError) as info:
        probe.import_ref_module("velmor_no_such_dependency", REF)
    assert str(info.value) == DEP.format("velmor_no_such_dependency") + (
        "The module not found or errors occurred while initializing it.")
    assert_chained_onto(info.value, ModuleNotFoundError)


def test_dependency_check_against_the_sibling_modules():
    import velmor.brenlow
    import velmor.quenda
    assert probe.import_ref_module("velmor.brenlow", REF) is velmor.brenlow
    assert probe.import_ref_module("velmor.quenda", REF) is velmor.quenda


# ---- raisers and the chaining rule

RAISERS = [
    (("UnableToImportModule", "m"), ImportError, MODULE_ERR.format("m")),
    (("UnableToImportFunction", "f", "m"), ImportError, FUNC_ERR.format("f", "m")),
    (("UnableToImportType", "T", "m"), ImportError, TYPE_ERR.format("T", "m")),
    (("UnableToImportNestedType", "Outer", "N"), ImportError, "Outer does not contain nested type N"),
    (("DependencyImportError", "dep"), ImportError,
     DEP.format("dep") + "The module not found or errors occurred while initializing it."),
    (("ModulePyInitError", "velmor.polyra", -1009), ImportError,
     "One or more errors occurred while loading the module 'velmor.polyra' (-1009)"),
    (("ModuleInitializationInternalError", -1003), ImportError, "Module initialization internal error (-1003)"),
    (("ModuleInitializationInternalError", -1003, "a"), ImportError,
     "Module initialization internal error (-1003) <a>"),
    (("ModuleInitializationInternalError", -1002, "a", "b"), ImportError,
     "Module initialization internal error (-1002) <a,b>"),
    (("TypeInitializationInternalError", -1015, "T"), ImportError, "Type initialization internal error (-1015) <T>"),
    (("TypeInitializationInternalError", -1014, "m", "T"), ImportError,
     "Type initialization internal error (-1014) <m,T>"),
    (("CapsuleImportError", "velmor.quenda._C_APIF"), ImportError, "can't import capsule 'velmor.quenda._C_APIF'"),
    (("ChainFormat", ValueError, "fixed %s text"), ValueError, "fixed %s text"),
    (("ChainOrFormat", KeyError, "key text"), KeyError, "'key text'"),
]


@pytest.mark.parametrize("call, exc, text", RAISERS, ids=[r[0][0] + str(len(r[0])) for r in RAISERS])
def test_raiser_without_pending_exception(call, exc, text):
    with pytest.raises(exc) as info:
        probe.raise_error(None, *call)
    assert type(info.value) is exc
    assert str(info.value) == text
    assert info.value.__cause__ is None and info.value.__context__ is None


@pytest.mark.parametrize("call, exc, text", RAISERS, ids=[r[0][0] + str(len(r[0])) for r in RAISERS])
def test_raiser_chains_onto_the_pending_exception(call, exc, text):
    try:
        raise LookupError("first")
    except LookupError as first:
        pending = first
    with pytest.raises(exc) as info:
        probe.raise_error(pending, *call)
    assert str(info.value) == text
    assert info.value.__cause__ is pending and info.value.__context__ is pending
    # The pending exception keeps its traceback.
    assert pending.__traceback__ is not None


def test_pending_exception_is_normalised_before_chaining():
    # An exception set as a bare value (not yet an instance) is normalised into one.
    with pytest.raises(ImportError) as info:
        probe.raise_error(OSError(2, "missing"), "CapsuleImportError", "c")
    cause = info.value.__cause__
    assert isinstance(cause, FileNotFoundError) and cause.errno == 2


def test_enum_type_initialization_always_chains():
    with pytest.raises(TypeError) as info:
        probe.raise_error(None, "EnumTypeInitialization", "host message", "FillMode")
    assert str(info.value) == "enum type 'FillMode' is not initialized"
    first = info.value.__cause__
    assert type(first) is TypeError and str(first) == "host message"
    assert info.value.__context__ is first


# ---- adding types

def test_add_type_readies_and_adds():
    target = types.ModuleType("velmor_add_target")
    probe.add_type(target, "sample", "Sample")
    assert target.Sample.__name__ == "Sample"
    assert isinstance(target.Sample(), target.Sample)


def test_add_type_failures_carry_their_codes():
    target = types.ModuleType("velmor_add_target")
    with pytest.raises(ImportError) as info:
        probe.add_type(target, "unready", "Bad", type("HeapBase", (), {}))
    assert str(info.value) == "Type initialization internal error (-1015) <velmor_support_probe.Unreadiable>"
    assert_chained_onto(info.value, TypeError)
    assert not hasattr(target, "Bad")
    with pytest.raises(ImportError) as info:
        probe.add_type(object(), "sample", "Sample")
    assert str(info.value) == "Type initialization internal error (-1014) <?,velmor_support_probe.Sample>"
    assert_chained_onto(info.value, TypeError)  # the refusal of PyModule_AddObject


# ---- marks and capability tests

def test_marks_live_in_the_type_own_dictionary():
    class Ref:
        pass

    class Val:
        pass

    class DerivedFromRef(Ref):
        pass

    class Handled:
        pass

    assert probe.set_mark("reference", Ref) is True
    assert probe.set_mark("value", Val) is True
    assert probe.set_mark("handle", Handled) == 0
    assert Ref.__dict__["_velmor_clr_host"] is None
    assert Val.__dict__["_velmor_clr_host"] is Ellipsis
    assert Handled.__dict__["_vlmsc2p_handle"] is Ellipsis
    assert Ref()._velmor_clr_host is None  # the lookup cache sees the new attribute

    assert probe.is_refobj_marked(Ref()) is True
    assert probe.is_refobj_marked(Val()) is False
    assert probe.is_refobj_marked(DerivedFromRef()) is False  # bases are not read
    assert probe.instance_mark(Ref()) == 0
    assert probe.instance_mark(Val()) == 1
    assert probe.instance_mark(DerivedFromRef()) is None
    assert probe.instance_mark(Handled()) is None


def test_instance_mark_ignores_other_values():
    class Other:
        _velmor_clr_host = 0

    assert probe.instance_mark(Other()) is None
    assert probe.is_refobj_marked(Other()) is False
    assert probe.instance_mark(42) is None


@pytest.mark.parametrize("obj, length, iterable", [
    ([], True, True),
    ({}, True, True),
    ("abc", True, True),
    (b"", True, True),
    (iter([]), False, True),
    (range(3), True, True),
    (42, False, False),
    (None, False, False),
    (type("SeqOnly", (), {"__getitem__": lambda self, i: i})(), False, True),
])
def test_capability_tests(obj, length, iterable):
    assert probe.has_length(obj) is length
    assert probe.has_iter(obj) is iterable


# ---- interned names

def test_interned_names_in_their_order():
    names = probe.interned_names()
    assert len(names) == 75
    assert names[0] == "" and names[1] == "write" and names[11] == "truncate"
    assert names[40:44] == ["format_exception", "format_exception_only", "FormatCallbackException", "<unknown>"]
    assert names[46:48] == ["VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD"]
    assert names[55:63] == ["enum", "uuid", "decimal", "io", "datetime", "pathlib", "velmor.tivorn", "weakref"]
    assert names[-1] == "os.path"
    for name in names:
        assert sys.intern(name) is name
    assert probe.interned_global("PyWrpIdTraceBack_Unknown") == "<unknown>"
    assert probe.interned_global("PyWrpIdTraceBack_FormatExceptionWarning") == "FormatCallbackException"
    assert probe.interned_global("PyWrpIdMarkattr_Handle") == "_vlmsc2p_handle"


# ---- PyInstaller hook folders

def test_hook_dirs_of_the_core_module_names():
    folder = os.path.dirname(probe.__file__)
    assert probe.get_pyinstaller_hook_dirs() == [
        os.path.join(folder, "__pyinstaller"),
        os.path.join(folder, "tivorn", "__pyinstaller"),
        os.path.join(folder, "quenda", "__pyinstaller"),
    ]
    assert probe.get_pyinstaller_hook_dirs.__doc__ == (
        "Function required by PyInstaller. Returns paths to module\nPyInstaller hooks. Not intended to be "
        "called explicitly.\n\n")


def test_hook_dirs_of_the_3d_module_names():
    folder = os.path.dirname(probe.__file__)
    dirs = probe.get_polyra_hook_dirs()
    assert dirs[0] == os.path.join(folder, "__pyinstaller")
    assert dirs[1:] == [os.path.join(folder, n, "__pyinstaller") for n in ("polyra", "brenlow", "quenda", "tivorn")]


# ---- references: every path releases what it took

def test_importers_and_the_dependency_check_leak_no_references(fake_dependency):
    import decimal
    module = fake_dependency((25, 6, 0, 0), (22, 6, 0, 0))
    low_version = module.VERSION
    watched = [decimal, decimal.Decimal, os.path, os.path.join, module, low_version]
    before = [sys.getrefcount(o) for o in watched]
    for _ in range(50):
        probe.import_type("decimal", "Decimal")
        probe.import_function("os.path", "join")
        for call in (lambda: probe.import_type("decimal", "Nope"),
                     lambda: probe.import_type("decimal", "getcontext"),
                     lambda: probe.import_function("os.path", "sep"),
                     lambda: probe.import_ref_module("velmor_fake_dep", REF)):
            with pytest.raises((ImportError, TypeError)):
                call()
    assert [sys.getrefcount(o) for o in watched] == before
