"""The stand-ins of the sibling modules velmor.brenlow and velmor.quenda: version objects,
handle wrappers, the _C_APIF capsule and the test controls that drive the dependency check."""
import os
import sys
import textwrap

import pytest

from conftest import built_interpreters, require_manifest
from isolated import run_child, run_python

import velmor_support_probe as probe
import velmor.brenlow as brenlow
import velmor.quenda as quenda

DEP = "Unable to import module dependencies. Cannot import the {0} module. "


def run_isolated(code, **controls):
    """Runs code in a fresh interpreter (each module imports once per process) with the given
    VELMOR_STANDIN_* controls; returns its standard output."""
    done = run_python(textwrap.dedent(code), **{"VELMOR_STANDIN_" + k: v for k, v in controls.items()})
    assert done.returncode == 0, done.stderr
    return done.stdout


CHECK = """
    import velmor_support_probe as probe
    try:
        probe.import_ref_module({name!r}, (25, 7, 0, 0))
        print("accepted")
    except ImportError as e:
        print(e)
        print(repr(e.__cause__))
"""


# ---- defaults

@pytest.mark.parametrize("module", [brenlow, quenda])
def test_default_versions_accept_the_referenced_version(module):
    assert str(module.VERSION) == "25.7.0.0"
    assert str(module._BACKWARD_COMPATIBILITY_THRESHOLD) == "22.6.0.0"
    assert type(module.VERSION) is module._ModuleVersionType
    assert type(module.VERSION).__module__ + "." + type(module.VERSION).__name__ == (
        module.__name__ + "._ModuleVersionType")
    assert probe.import_ref_module(module.__name__, (25, 7, 0, 0)) is module
    with pytest.raises(TypeError):
        module._ModuleVersionType()


def test_brenlow_wrapper_classes_keep_and_release_their_handle():
    for cls in (brenlow.Type, brenlow.Object, brenlow.Enum):
        handle = 0x5000 + id(cls) % 0x1000
        obj = probe.new_with_handle(cls, handle)
        assert type(obj) is cls
        assert probe.first_field_handle(obj) == handle == obj._handle
        assert brenlow._standin_released()[-1:] != [handle]
        del obj
        assert brenlow._standin_released()[-1] == handle
    empty = brenlow.Object()
    assert empty._handle == 0
    count = len(brenlow._standin_released())
    del empty
    assert len(brenlow._standin_released()) == count  # a null handle is not released
    with pytest.raises(TypeError):
        brenlow.Type(1)


def test_brenlow_subclass_instances_release_too():
    Sub = type("Sub", (brenlow.Object,), {})
    obj = probe.new_with_handle(Sub, 0x7777)
    del obj
    assert brenlow._standin_released()[-1] == 0x7777


def test_cast_operation_result():
    value = object()
    before = sys.getrefcount(value)
    result = probe.cast_result_new(3, value)
    assert probe.is_cast_result(result) is True
    assert probe.cast_result_fields(result) == (3, value)
    assert result.status == 3 and result.value is value
    del result
    assert sys.getrefcount(value) == before
    failed = probe.cast_result_new(0, None)
    assert probe.cast_result_fields(failed) == (0, None)
    for other in (None, 3, object(), quenda.VERSION):
        assert probe.is_cast_result(other) is False


def test_safe_target_handle_owns_its_handle():
    safe = probe.safe_handle_new(0x4242, brenlow.Object)
    assert probe.is_safe_handle(safe) is True
    assert probe.first_field_handle(safe) == 0x4242
    assert safe._type is brenlow.Object
    assert probe.is_safe_handle(probe.cast_result_new(1, None)) is False
    assert probe.is_safe_handle(brenlow.Object()) is False
    del safe
    assert quenda._standin_released()[-1] == 0x4242
    null_safe = probe.safe_handle_new(0, None)
    assert probe.first_field_handle(null_safe) == 0
    count = len(quenda._standin_released())
    del null_safe
    assert len(quenda._standin_released()) == count


# ---- test controls, each in its own process

@pytest.mark.parametrize("name, word", [("velmor.brenlow", "BRENLOW"), ("velmor.quenda", "QUENDA")])
def test_control_another_version(name, word):
    out = run_isolated(CHECK.format(name=name), **{word + "_VERSION": "25.6.9.9"})
    assert out.splitlines()[0] == DEP.format(name) + (
        "The %s module found has a version ('25.6.9.9') that is lower than the referenced version of that "
        "module ('25.7.0.0')." % name)
    out = run_isolated(CHECK.format(name=name), **{word + "_THRESHOLD": "25.7.0.1"})
    assert out.splitlines()[0].endswith("not compatible with the module versions < '25.7.0.1'.")
    out = run_isolated(CHECK.format(name=name), **{word + "_VERSION": "25.7.0.0", word + "_THRESHOLD": "25.7.0.0"})
    assert out.splitlines()[0] == "accepted"


@pytest.mark.parametrize("attr, text", [
    ("VERSION", "VERSION"),
    ("_BACKWARD_COMPATIBILITY_THRESHOLD", "BACKWARD_COMPATIBILITY_THRESHOLD"),
])
def test_control_lack_an_attribute(attr, text):
    out = run_isolated(CHECK.format(name="velmor.brenlow"), BRENLOW_OMIT="Enum," + attr)
    assert out.splitlines() == [
        DEP.format("velmor.brenlow") + "The velmor.brenlow module found does not have '%s' attribute to check "
        "version compatibility." % text, "None"]


def test_control_lack_a_class():
    out = run_isolated("""
        import velmor.brenlow as b
        print(hasattr(b, "Type"), hasattr(b, "Object"), hasattr(b, "Enum"))
    """, BRENLOW_OMIT="Object")
    assert out.split() == ["True", "False", "True"]


def test_control_fail_to_import():
    out = run_isolated(CHECK.format(name="velmor.quenda"), QUENDA_FAIL_IMPORT="1")
    lines = out.splitlines()
    assert lines[0] == DEP.format("velmor.quenda") + "The module not found or errors occurred while initializing it."
    assert "import refused by VELMOR_STANDIN_QUENDA_FAIL_IMPORT" in lines[1]


def test_control_lack_the_capsule():
    out = run_isolated("""
        import velmor_support_probe as probe
        import velmor.quenda
        print(hasattr(velmor.quenda, "_C_APIF"))
        try:
            probe.is_cast_result(None)
        except Exception as e:
            print(type(e).__name__)
    """, QUENDA_NO_CAPSULE="1")
    assert out.split() == ["False", "AttributeError"]


def test_control_with_a_malformed_version_fails_the_import():
    out = run_isolated("""
        try:
            import velmor.brenlow
        except ImportError as e:
            print(e)
    """, BRENLOW_VERSION="25.7.x")
    assert out.strip() == "VELMOR_STANDIN_BRENLOW_VERSION: '25.7.x' is not a version a.b.c.d"


# ---- every interpreter the build found

@pytest.mark.parametrize("tag, version, exe", built_interpreters())
def test_siblings_import_on_every_interpreter(tag, version, exe):
    require_manifest(exe)
    env = {k: v for k, v in os.environ.items() if not k.startswith("VELMOR_STANDIN_")}
    code = ("import velmor.brenlow as b, velmor.quenda as q; "
            "print(b.VERSION, q._BACKWARD_COMPATIBILITY_THRESHOLD, b.Type.__name__, type(q._C_APIF).__name__)")
    done = run_child([exe, "-c", code], env=env)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["25.7.0.0", "22.6.0.0", "Type", "PyCapsule"]
