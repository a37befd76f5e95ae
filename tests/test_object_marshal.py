"""Object marshalling without a started host: VariantArg kinds, the handle readers, wrapper and
proxy creation, the brenlow translations and the type-function callbacks.

Handles here are made-up numbers: nothing managed is called, and what owns them releases them
through the sibling modules (recorded by their `_standin_released`) or, for plain wrappers,
through the exchange host, which is not bound in this process."""
import datetime
import decimal
import enum
import gc
import sys
import types
import uuid

import pytest

import velmor.brenlow as brenlow
import velmor.quenda as quenda
import velmor_object_probe as probe
from isolated import run_python


def released_by(module, handle):
    return module._standin_released().count(handle)


class StrSub(str):
    pass


class BytesSub(bytes):
    pass


class FloatSub(float):
    pass


class DateTimeSub(datetime.datetime):
    pass


class Color(enum.IntEnum):
    RED = 1


class IntSub(int):
    pass


class Pair(tuple):
    pass


VARIANT_KINDS = [
    (True, 4), (False, 4), (1, 5), (1.0, 6), (FloatSub(2.5), 6),
    ("s", 2), (StrSub("s"), 2), (b"x", 3), (BytesSub(b"x"), 3), (bytearray(b"x"), 3), (memoryview(b"x"), 3),
    ([], 14), ((), 15),
    (decimal.Decimal("1.5"), 7), (decimal.Decimal("1.5").as_tuple(), 8),
    (datetime.datetime(2020, 1, 2), 9), (DateTimeSub(2020, 1, 2), 9), (datetime.date(2020, 1, 2), 10),
    (datetime.time(1, 2), 11), (datetime.timedelta(1), 12), (uuid.UUID(int=7), 13),
]


@pytest.mark.parametrize("value, kind", VARIANT_KINDS, ids=lambda v: type(v).__name__)
def test_variant_kind_and_value_is_the_object(value, kind):
    before = sys.getrefcount(value)
    assert probe.variant(value) == (kind, value)
    assert sys.getrefcount(value) == before


def test_variant_of_exact_builtin_types_imports_nothing(monkeypatch):
    # None of them can be a decimal, a UUID or a date-time; a subclass is still tested against
    # the imported types, and fails with their import.
    for name in ("decimal", "uuid", "datetime"):
        monkeypatch.setitem(sys.modules, name, None)
    for value, kind in [("s", 2), (b"x", 3), (bytearray(b"x"), 3), (memoryview(b"x"), 3), ([], 14), ((), 15)]:
        assert probe.variant(value) == (kind, value)
    for value in (StrSub("s"), BytesSub(b"x"), Pair((1,))):
        with pytest.raises(ImportError):
            probe.variant(value)


@pytest.mark.parametrize("value", ["\ud800", StrSub("a\udc00")], ids=repr)
def test_variant_refuses_a_str_with_a_surrogate(value):
    with pytest.raises(UnicodeEncodeError):
        probe.variant(value)


def test_variant_of_none_is_a_null_handle():
    assert probe.variant(None) == (0, None)


@pytest.mark.parametrize("value", [{}, set(), frozenset(), object(), Pair((1,)), Color.RED, IntSub(3)], ids=lambda v: type(v).__name__)
def test_variant_refuses_other_values(value):
    # Integer subclasses, enumeration members among them, are no integers here.
    with pytest.raises(TypeError, match="^unknown variant type$"):
        probe.variant(value)


def test_variant_of_wrappers_carries_kind_and_handle():
    ref = probe.RefWrapper.__new__(probe.RefWrapper)
    struct = probe.StructWrapper.__new__(probe.StructWrapper)
    assert probe.variant(ref) == (0, None)  # unbound: the type mark still makes it a wrapper
    probe.set_handle(ref, 0x51)
    probe.set_handle(struct, 0x52)
    try:
        assert probe.variant(ref) == (0, 0x51)
        assert probe.variant(struct) == (1, 0x52)
    finally:
        probe.set_handle(ref, None)
        probe.set_handle(struct, None)


@pytest.fixture
def bound():
    """A reference and a value-type wrapper holding made-up handles, unbound again afterwards."""
    ref = probe.RefWrapper.__new__(probe.RefWrapper)
    struct = probe.StructWrapper.__new__(probe.StructWrapper)
    probe.set_handle(ref, 0x61)
    probe.set_handle(struct, 0x62)
    yield ref, struct
    probe.set_handle(ref, None)
    probe.set_handle(struct, None)


def test_readers_on_wrappers(bound):
    ref, struct = bound
    assert probe.gen_not_null(ref) == (0, 0x61)
    assert probe.gen_not_null(struct) == (1, 0x62)
    assert probe.gen_handle(struct) == (1, 0x62)
    assert probe.refobj(ref) == (0x61,)
    assert probe.refobj(struct) is None  # value types are refused
    assert probe.from_attr(ref) is None  # an inline handle is no safe target handle


def test_readers_on_none():
    assert probe.gen_not_null(None) is None
    assert probe.gen_handle(None) == (0, None)
    assert probe.refobj(None) is None
    assert probe.from_attr(None) is None


def test_subclass_of_a_wrapper_type_is_read():
    class Derived(probe.RefWrapper):
        pass

    obj = Derived.__new__(Derived)
    probe.set_handle(obj, 0x71)
    try:
        # The type's own dictionary has no mark, so only the inherited Ellipsis attribute reads it.
        assert probe.gen_not_null(obj) == (0, 0x71)
        assert probe.refobj(obj) == (0x71,)
    finally:
        probe.set_handle(obj, None)


class MarkedPython:
    """Carries every marker attribute, but its instances hold no handle."""
    _vlmsc2p_handle = ...
    _velmor_clr_host = None


class MarkedValuePython:
    _velmor_clr_host = ...


class MarkedInstance:
    def __init__(self):
        self._vlmsc2p_handle = ...


@pytest.mark.parametrize("make", [MarkedPython, MarkedValuePython, MarkedInstance,
                                  lambda: probe.MarkedImpostor.__new__(probe.MarkedImpostor),
                                  lambda: probe.RefWrapper, lambda: probe.StructWrapper],
                         ids=["marks", "value-mark", "instance-mark", "static-same-size",
                              "wrapper-class-as-instance", "value-wrapper-class-as-instance"])
def test_marker_attributes_alone_make_no_wrapper(make):
    obj = make()
    assert probe.gen_not_null(obj) is None
    assert probe.gen_handle(obj) is None
    assert probe.refobj(obj) is None
    with pytest.raises(TypeError, match="unknown variant type"):
        probe.variant(obj)


def test_attribute_lookup_errors_read_as_no_handle_unless_they_must_end_the_call():
    class Raising:
        def __init__(self, error):
            self.error = error

        @property
        def _vlmsc2p_handle(self):
            raise self.error

    class Missing:
        def __getattr__(self, name):
            raise AttributeError(name)

    readers = (probe.gen_not_null, probe.refobj, probe.from_attr)
    for reader in readers:
        assert reader(Raising(RuntimeError("lookup fails"))) is None
        assert reader(Missing()) is None
        for error in (KeyboardInterrupt(), SystemExit(2), MemoryError(), RecursionError("deep")):
            with pytest.raises(type(error)) as raised:
                reader(Raising(error))
            assert raised.value is error
    assert probe.gen_handle(Raising(ValueError("lookup fails"))) is None
    with pytest.raises(TypeError, match="^unknown variant type$"):
        probe.variant(Raising(RuntimeError("lookup fails")))
    with pytest.raises(KeyboardInterrupt):
        probe.variant(Raising(KeyboardInterrupt()))


UNKEPT_READ = """
import sys, types
import velmor_object_probe as probe
handle = probe.safe_handle(0x91)
before = sys.getrefcount(handle)
assert probe.from_attr_unkept(types.SimpleNamespace(_vlmsc2p_handle=handle)) == 0x91
print(sys.getrefcount(handle) - before)
"""


def test_a_handle_read_outside_every_keep_is_kept_for_good_or_stops_the_sanitizer_build():
    done = run_python(UNKEPT_READ)
    if probe.SANITIZED:
        assert done.returncode != 0
        assert "fn_get_clr_obj_handle_from_attr read a handle outside every handle keep" in done.stderr
    else:
        assert (done.returncode, done.stdout.split()) == (0, ["1"]), done.stderr


def test_safe_target_handle_attribute():
    holder = types.SimpleNamespace(_vlmsc2p_handle=probe.safe_handle(0x81))
    assert probe.gen_not_null(holder) == (0, 0x81)
    assert probe.refobj(holder) == (0x81,)
    assert probe.from_attr(holder) == 0x81
    assert probe.variant(holder) == (0, 0x81)
    empty = types.SimpleNamespace(_vlmsc2p_handle=probe.safe_handle(None))
    assert probe.from_attr(empty) is None
    assert probe.gen_not_null(empty) is None
    del holder
    assert released_by(quenda, 0x81) == 1


def test_null_handle_gives_none_everywhere():
    for made in (probe.wrap(None, probe.RefWrapper), probe.proxy(None, probe.IProbe),
                 probe.twin(0, 0, None, probe.IProbe), probe.twin(1, 0, None, probe.RefWrapper),
                 probe.twin(2, 0, None, probe.RefWrapper), probe.sys_to_py("Type", None)):
        assert made is None


def test_wrap_stores_the_handle_in_a_new_wrapper_of_the_declared_type():
    obj = probe.wrap(0x91, probe.RefWrapper)
    assert type(obj) is probe.RefWrapper
    assert (obj._probe_handle, obj._probe_kind) == (0x91, 0)
    value = probe.wrap(0x92, probe.StructWrapper)
    assert (value._probe_handle, value._probe_kind) == (0x92, 1)
    probe.set_handle(obj, None)
    probe.set_handle(value, None)


def test_wrap_with_failing_allocation_raises():
    with pytest.raises(MemoryError, match="allocation refused"):
        probe.wrap(0x93, probe.FailingWrapper)


def test_proxy_is_an_exact_interface_instance_owning_the_handle():
    obj = probe.proxy(0xA1, probe.IProbe)
    assert type(obj) is probe.IProbe
    assert probe.from_attr(obj) == 0xA1
    assert released_by(quenda, 0xA1) == 0
    del obj
    assert released_by(quenda, 0xA1) == 1


def test_twin_forms_pass_python_objects_through():
    item = object()
    before = sys.getrefcount(item)
    for form in (0, 1, 2):
        for kind in (2, 6):  # lent, and owned (the probe hands over a reference of its own)
            assert probe.twin(form, kind, item, probe.RefWrapper) is item
    assert sys.getrefcount(item) == before


def test_twin_of_externtp_chooses_by_heap_type():
    proxied = probe.twin(1, 0, 0xB1, probe.IProbe)
    wrapped = probe.twin(1, 0, 0xB2, probe.RefWrapper)
    assert type(proxied) is probe.IProbe and probe.from_attr(proxied) == 0xB1
    assert type(wrapped) is probe.RefWrapper and wrapped._probe_handle == 0xB2
    probe.set_handle(wrapped, None)


def test_free_twin_drops_only_owned_python_references():
    item = object()
    before = sys.getrefcount(item)
    probe.free_twin(2, item)  # lent: nothing to release
    probe.free_twin(6, item)  # owned: the reference the probe handed over is dropped
    probe.free_twin(0, None)
    assert sys.getrefcount(item) == before


# ---- the brenlow translations

@pytest.mark.parametrize("which, cls, handle", [("Type", brenlow.Type, 0xC01), ("conv_Type", brenlow.Type, 0xC02),
                                                ("Object", brenlow.Object, 0xC03), ("sysobj", brenlow.Object, 0xC04),
                                                ("Enum", brenlow.Enum, 0xC05)])
def test_translation_to_python_makes_an_owning_instance(which, cls, handle):
    obj = probe.sys_to_py(which, handle)
    assert type(obj) is cls and obj._handle == handle
    del obj
    assert released_by(brenlow, handle) == 1


def test_translation_to_managed_accepts_exactly_the_class():
    obj = probe.sys_to_py("Type", 0xC11)

    class TypeSub(brenlow.Type):
        pass

    managed_object = probe.sys_to_py("Object", 0xC12)
    assert probe.sys_to_clr("Type", obj) == 0xC11
    assert probe.sys_to_clr("Type", None) is None
    assert probe.sys_to_clr("Object", managed_object) == 0xC12
    with pytest.raises(TypeError, match="^can't build Type value from 'TypeSub'$"):
        probe.sys_to_clr("Type", TypeSub())
    with pytest.raises(TypeError, match="^can't build Object value from 'velmor.brenlow.Type'$"):
        probe.sys_to_clr("Object", obj)


def test_brenlow_instances_read_as_reference_objects():
    obj = probe.sys_to_py("Type", 0xC21)
    assert probe.refobj(obj) == (0xC21,)
    assert probe.variant(obj) == (0, 0xC21)


@pytest.fixture
def replaced_brenlow(monkeypatch):
    """velmor.brenlow replaced in the module table by Python-made classes of the same names."""
    fake = types.ModuleType("velmor.brenlow")
    for name in ("Type", "Object", "Enum"):
        setattr(fake, name, type(name, (), {"_vlmsc2p_handle": ..., "_velmor_clr_host": None}))
    monkeypatch.setitem(sys.modules, "velmor.brenlow", fake)
    return fake


def test_replaced_brenlow_is_seen_and_its_classes_are_not_written(replaced_brenlow):
    with pytest.raises(TypeError, match="not the sibling module's wrapper class"):
        probe.sys_to_py("Type", 0xC31)
    impostor = replaced_brenlow.Object()
    with pytest.raises(TypeError, match="can't build Object value from 'Object'"):
        probe.sys_to_clr("Object", impostor)
    assert probe.refobj(impostor) is None


def test_missing_brenlow_fails_with_the_import_error(monkeypatch):
    monkeypatch.setitem(sys.modules, "velmor.brenlow", types.ModuleType("velmor.brenlow"))
    with pytest.raises(ImportError, match="specified type Type from the module velmor.brenlow"):
        probe.sys_to_py("Type", None)
    with pytest.raises(ImportError):
        probe.sys_to_clr("Type", None)


def make_wrapper_class(verdict, type_of):
    class Candidate:
        @classmethod
        def _vlmsc2p_asserttp(cls):
            if isinstance(verdict, Exception):
                raise verdict
            return verdict

        @classmethod
        def _type_of(cls):
            if isinstance(type_of, Exception):
                raise type_of
            return type_of

    return Candidate


def test_type_parameter_from_type_instances_and_wrapper_classes():
    managed_type = probe.sys_to_py("Type", 0xD01)

    class TypeSub(brenlow.Type):
        pass

    sub = TypeSub()
    assert probe.conv_type(None) == (None, None)
    assert probe.conv_type(managed_type) == (0xD01, None)
    assert probe.conv_type(sub) == (None, None)  # subclasses accepted; this one holds no handle
    gc.collect()
    before = sys.getrefcount(managed_type)
    for verdict in (True, ..., 1):
        handle, temp = probe.conv_type(make_wrapper_class(verdict, managed_type))
        assert (handle, temp) == (0xD01, managed_type)
        del temp
    castable = type("Castable", (), {"_velmor_clr_castable_obj": True,
                                     "_type_of": classmethod(lambda cls: managed_type)})
    assert probe.conv_type(castable)[0] == 0xD01
    del castable
    gc.collect()  # the candidate classes hold the Type instance until they go
    assert sys.getrefcount(managed_type) == before


@pytest.mark.parametrize("verdict, type_of", [(False, None), (RuntimeError("assert"), None),
                                              (True, RuntimeError("type_of"))],
                         ids=["not-a-wrapper", "assert-raises", "type_of-raises"])
def test_type_parameter_refusals_name_the_class(verdict, type_of):
    with pytest.raises(TypeError, match="^can't build Type value from 'type'$") as info:
        probe.conv_type(make_wrapper_class(verdict, type_of))
    assert info.value.__cause__ is None  # the cleared exceptions do not linger


def test_type_parameter_refuses_other_objects():
    with pytest.raises(TypeError, match="^can't build Type value from 'int'$"):
        probe.conv_type(5)


def test_type_parameter_from_a_wrapper_needs_the_type_test_host():
    # No host is started here, so the System.Type test host cannot have bound.
    ref = probe.RefWrapper.__new__(probe.RefWrapper)
    probe.set_handle(ref, 0xD11)
    try:
        with pytest.raises(TypeError, match="WrpQr_Type_1DFEF1EF.*'btp_IsAssignable' not found"):
            probe.conv_type(ref)
    finally:
        probe.set_handle(ref, None)


# ---- the type-function callbacks

class Extras:
    @classmethod
    def make(cls, result):
        def method(klass):
            if isinstance(result, Exception):
                raise result
            return result() if callable(result) else result
        return type("Extra", (), {"_vlmsc2p_gettpextratie": classmethod(method),
                                  "_vlmsc2p_gettpextrabind": classmethod(method)})


@pytest.fixture
def fixture_module(monkeypatch):
    module = types.ModuleType("velmor_om_fixture")
    module.Good = Extras.make(lambda: probe.safe_handle(0xE01))
    module.Null = Extras.make(lambda: probe.safe_handle(None))
    module.Wrong = Extras.make(5)
    module.Raising = Extras.make(RuntimeError("extra fails"))
    module.Color = Color
    module.Plain = type("Plain", (), {})
    monkeypatch.setitem(sys.modules, "velmor_om_fixture", module)
    yield module
    probe.set_names_table(None)


EXTRA_CASES = [
    # type, flag, handle, out is a safe target handle, exception type
    ("Good", 0, 0xE01, True, None),
    ("Good", 1, 0xE01, True, None),
    ("Null", 0, None, True, None),
    ("Null", 1, None, True, ValueError),
    ("Wrong", 0, None, False, TypeError),
    ("Wrong", 1, None, False, None),
    ("Raising", 0, None, None, RuntimeError),
    ("Raising", 1, None, None, None),
    ("Missing", 0, None, None, ImportError),
    ("Missing", 1, None, None, None),
]


@pytest.mark.parametrize("name, flag, handle, safe, error", EXTRA_CASES)
def test_extra_tie(fixture_module, name, flag, handle, safe, error):
    got_handle, out, exc = probe.extra_tie(["velmor_om_fixture", name], flag)
    assert got_handle == handle
    if safe is None:
        assert out is None
    elif safe:
        assert type(out).__name__ == "_SafeTargetHandle"
    else:
        assert out == 5
    assert type(exc) is type(None) if error is None else isinstance(exc, error)


def test_extra_texts(fixture_module):
    _, _, null_error = probe.extra_tie(["velmor_om_fixture", "Null"], 1)
    assert str(null_error) == ("The method '_vlmsc2p_gettpextratie' returned a handle that is not set to an "
                               "object instance (NULL)")
    _, _, wrong_error = probe.extra_tie(["velmor_om_fixture", "Wrong"], 0)
    assert str(wrong_error) == ("The _vlmsc2p_gettpextratie method is expected to return a target object safe "
                                "handle, not 'int'")


def test_extra_bind_reads_only_listed_indexes(fixture_module):
    _, _, error = probe.extra_bind(0, 0)  # no table at all
    assert isinstance(error, IndexError)
    assert probe.extra_bind(0, 1) == (None, None, None)
    probe.set_names_table([["velmor_om_fixture", "Good"]])
    handle, out, error = probe.extra_bind(0, 0)
    assert (handle, error) == (0xE01, None)
    for index in (1, 2, -1):
        assert isinstance(probe.extra_bind(index, 0)[2], IndexError)
        assert probe.extra_bind(index, 1) == (None, None, None)


def test_from_obj_and_pytype(fixture_module):
    item = object()
    assert probe.from_obj(["velmor_om_fixture", "Plain"], 2, item) is item
    assert probe.from_obj(["velmor_om_fixture", "Plain"], 6, item) is item
    wrapped = probe.from_obj(["velmor_object_probe", "RefWrapper"], 0, 0xE11)
    assert type(wrapped) is probe.RefWrapper and wrapped._probe_handle == 0xE11
    probe.set_handle(wrapped, None)
    proxied = probe.from_obj(["velmor_object_probe", "IProbe"], 0, 0xE12)
    assert type(proxied) is probe.IProbe and probe.from_attr(proxied) == 0xE12
    assert probe.from_obj(["velmor_object_probe", "RefWrapper"], 0, None) is None


def test_from_obj_refuses_to_store_a_handle_in_a_non_wrapper_type(fixture_module):
    with pytest.raises(TypeError, match="'int' is not a wrapper type"):
        probe.from_obj(["builtins", "int"], 0, 0xE21)


def test_from_obj_import_failure_releases_what_the_value_owns(fixture_module):
    item = object()
    before = sys.getrefcount(item)
    with pytest.raises(ImportError):
        probe.from_obj(["velmor_om_fixture", "Missing"], 6, item)
    assert sys.getrefcount(item) == before


def test_from_enum_and_pytype(fixture_module):
    number = 1000001
    before = sys.getrefcount(number)
    assert probe.from_enum(["velmor_om_fixture", "Color"], number - 1000000) is Color.RED
    with pytest.raises(ValueError):
        probe.from_enum(["velmor_om_fixture", "Color"], number)
    with pytest.raises(ImportError):
        probe.from_enum(["velmor_om_fixture", "Missing"], number)
    gc.collect()  # older interpreters keep the raised errors' frames in cycles until then
    assert sys.getrefcount(number) == before


# ---- host state

@pytest.mark.parametrize("own, ref, text, chained", [
    ((False, ""), (False, ""), None, None),
    ((True, "own failed"), (True, "ref failed"), "own failed", None),
    ((False, ""), (True, "ref failed"), "one or more refereced type is not initialized", "ref failed"),
])
def test_host_state_check(own, ref, text, chained):
    if text is None:
        assert probe.host_state(*own, *ref) is None
        return
    with pytest.raises(TypeError) as info:
        probe.host_state(*own, *ref)
    assert str(info.value) == text
    if chained is None:
        assert info.value.__cause__ is None
    else:
        assert isinstance(info.value.__cause__, TypeError) and str(info.value.__cause__) == chained
