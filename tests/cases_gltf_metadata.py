"""The glTF structural metadata from Python: a schema class with its properties (each overload of
add_property), an enumeration with its values, a property table filled and read back, a root
attached to a scene and found again, the nested types' names, the strict conversions of the
schema types, and the handles given back (a case file, see isolated.py)."""
import gc

import pytest

import velmor.polyra as p

import velmor_probe as ledger_probe
from protocol_helpers import call_log

SM = p.formats.gltf.StructuralMetadata
Vector3 = p.utilities.Vector3


def schema():
    metadata = SM()
    building = metadata.create_class("building")
    kind = metadata.create_enum("kind")
    kind.add_value("house", 1)
    kind.add_value("shed", 2)
    return metadata, building, kind


def names(items):
    return [item.name for item in items]


def test_the_nested_types_keep_their_owners_name():
    metadata, building, kind = schema()
    table = metadata.create_property_table("t", building)
    for obj, name in [(building, "ClassType"), (kind, "EnumType"), (kind.values[0], "EnumValue"),
                      (building.add_property("h", Vector3), "Property"), (table, "PropertyTable")]:
        assert type(obj) is getattr(SM, name)
        assert repr(type(obj)) == "<class 'velmor.polyra.formats.gltf.StructuralMetadata+%s'>" % name
    assert repr(SM) == "<class 'velmor.polyra.formats.gltf.StructuralMetadata'>"


def test_a_class_type_with_properties():
    metadata, building, kind = schema()
    assert (building.name, building.display_name, building.description) == ("building", None, None)
    building.display_name, building.description = "Building", "a house or a shed"
    assert (building.display_name, building.description) == ("Building", "a house or a shed")
    with call_log() as calls:
        height = building.add_property("height", Vector3)
        kind_of = building.add_property("kind", kind, False, None)
        tags = building.add_property("tags", "Tags", "free text", kind, True, 4)
        weight = building.add_property("weight", "Weight", "kg", Vector3, True, None)
        assert building.add_property(SM.Property("levels", p.utilities.Vector2)) is None
    assert [m for m, _ in calls if m.startswith("call_")] == [
        "call_003_AddProperty", "call_000_AddProperty", "call_001_AddProperty", "call_002_AddProperty",
        "call_004_AddProperty"]
    assert names(building.properties) == ["height", "kind", "tags", "weight", "levels"]
    assert type(height.type).__name__ == "Type" and height.enum_type is None
    assert kind_of.enum_type.name == "kind" and kind_of.type is None and kind_of.count is None
    assert (tags.display_name, tags.description, tags.count) == ("Tags", "free text", 4)
    assert (weight.normalized, weight.count, weight.enum_type) == (True, None, None)
    with pytest.raises(RuntimeError, match="already has a property named 'kind'"):
        building.add_property("kind", Vector3)
    assert len(building.properties) == 5  # the refused property is not in the list


def test_add_property_refusals_list_five_messages():
    _, building, kind = schema()
    with pytest.raises(TypeError) as raised:
        building.add_property("x", kind)  # an EnumType is no managed type for the fourth overload
    messages = raised.value.args[0]
    assert len(messages) == 5 and messages[3] == "can't build Type value from " \
        "'velmor.polyra.formats.gltf.StructuralMetadata+EnumType'"
    with pytest.raises(TypeError) as raised:
        building.add_property(5)
    assert len(raised.value.args[0]) == 5 and raised.value.args[0][4] == "can't build Property value from 'int'"


def test_an_enum_type_with_values():
    metadata, _, kind = schema()
    first, again = kind.add_value("barn", 3), None
    assert (first.name, first.value) == ("barn", 3)
    assert [(v.name, v.value) for v in kind.values] == [("house", 1), ("shed", 2), ("barn", 3)]
    assert kind.values is not kind.values  # a new list wrapper on every read
    with pytest.raises(RuntimeError, match="already has a value named 'barn'"):
        kind.add_value("barn", 4)
    made = SM.EnumType("colour", [SM.EnumValue("red", 0), SM.EnumValue("green", -1)])
    assert [(v.name, v.value) for v in made.values] == [("red", 0), ("green", -1)]
    assert names(SM.EnumType("empty", ()).values) == []
    with pytest.raises(TypeError) as raised:
        SM.EnumType("x", 5)
    assert str(raised.value) == "can't build List value from 'int'"
    with pytest.raises(RuntimeError, match="can't build EnumValue value from 'int'"):
        SM.EnumType("x", [5])  # the managed side reads the items through the element's converter
    del again


@pytest.mark.parametrize("value, error, text", [
    (2 ** 31, OverflowError, "value '2147483648' is out of the INT32 range"),
    (1.0, TypeError, "integer argument expected, got 'float'"),
    (True, TypeError, "integer argument expected, got 'bool'"),
])
def test_enum_values_are_int32(value, error, text):
    with pytest.raises(error) as raised:
        SM.EnumValue("v", value)
    assert str(raised.value) == text


def test_a_property_table_filled_and_read_back():
    metadata, building, kind = schema()
    height = building.add_property("height", Vector3)
    kind_of = building.add_property("kind", kind, False, None)
    building.add_property("note", Vector3)
    table = metadata.create_property_table("houses", building)
    assert (table.name, table.meta_class.name) == ("houses", "building")
    with call_log() as calls:
        table.add_value(height, 12.5)
        table.add_value("kind", 2)
        table.add_value(prop_name="note", value=[1, "two"])
    assert [s for m, s in calls if m.endswith("_AddValue")] == ["kind=6", "kind=5", "kind=14"]
    assert [m for m, _ in calls if m.endswith("_AddValue")] == ["call_000_AddValue", "call_001_AddValue",
                                                              "call_001_AddValue"]
    assert (table.get_value("height"), table.get_value("kind"), table.get_value("note")) == (12.5, 2, [1, "two"])
    table.add_value(kind_of, 1)  # a value again replaces the first
    assert table.get_value("kind") == 1
    with pytest.raises(RuntimeError, match="7 is no value of the enumeration 'kind'"):
        table.add_value(kind_of, 7)
    assert table.get_value("kind") == 1
    with pytest.raises(RuntimeError, match="KeyNotFoundException.*no property 'depth'"):
        table.get_value("depth")
    other = SM().create_class("other").add_property("x", Vector3)
    with pytest.raises(RuntimeError, match="ArgumentException.*'x' is not one of the class"):
        table.add_value(other, 1)  # a property of another class
    with pytest.raises(RuntimeError, match="ArgumentNullException.*'prop'"):
        table.add_value(None, True)  # None is a null property: the first overload
    with pytest.raises(TypeError) as raised:
        table.add_value("height", {"a": 1})
    assert raised.value.args[0] == ["can't build Property value from 'str'", "unknown variant type"]
    fresh = SM.PropertyTable("made", building)
    assert fresh.meta_class.name == "building" and fresh.get_value("height") is None


def test_property_tables_and_the_scene_attachment():
    metadata, building, _ = schema()
    first = metadata.create_property_table("a", building)
    metadata.create_property_table(name="b", clazz=building)
    tables = metadata.property_tables
    assert names(tables) == ["a", "b"] and tables is not metadata.property_tables
    assert type(tables[0]) is SM.PropertyTable and tables[0] == first
    with pytest.raises(TypeError) as raised:
        tables.append(5)
    assert str(raised.value) == "can't build PropertyTable value from 'int'"
    with pytest.raises(TypeError) as raised:
        metadata.create_property_table("c", 5)
    assert str(raised.value) == "can't build ClassType value from 'int'"
    with pytest.raises(TypeError):
        SM.PropertyTable(name="c", clazz=building)  # the constructor's keyword is mclass
    scene = p.Scene()
    assert SM.from_address(scene) is None
    metadata.attach(scene)
    found = SM.from_address(scene=scene)
    assert type(found) is SM and found == metadata and names(found.property_tables) == ["a", "b"]
    with pytest.raises(RuntimeError, match="ArgumentNullException.*'scene'"):
        SM.from_address(None)


def test_property_constructors_and_the_nullable_count():
    _, _, kind = schema()
    with call_log() as calls:
        by_type = SM.Property("a", "A", "about a", None, False, None)  # None: the managed-type form first
        by_enum = SM.Property("b", "B", "about b", kind, True, 3)
        plain = SM.Property(name="c", type=Vector3)
    assert [m for m, _ in calls if m.startswith("ctor_")] == ["ctor_000_Property", "ctor_001_Property",
                                                              "ctor_002_Property"]
    assert (by_type.type, by_type.enum_type, by_type.normalized) == (None, None, False)
    assert (by_enum.enum_type.name, by_enum.count) == ("kind", 3)
    plain.count = 7
    assert plain.count == 7
    plain.count = None
    assert plain.count is None
    for value, error in [(1.5, TypeError), (2 ** 31, OverflowError)]:
        with pytest.raises(error):
            plain.count = value
    with pytest.raises(AttributeError) as raised:
        del plain.count
    assert str(raised.value).endswith("does not support deletion of 'count' property")
    with pytest.raises(TypeError) as raised:
        plain.normalized = 1
    assert str(raised.value) == "can't build bool from 'int'"
    plain.enum_type = kind
    assert plain.enum_type.name == "kind"
    with pytest.raises(AttributeError):
        plain.name = "renamed"  # read-only
    with pytest.raises(TypeError) as raised:
        SM.Property(1)
    assert len(raised.value.args[0]) == 3


def test_a_class_type_made_from_a_python_list():
    properties = [SM.Property("x", Vector3), SM.Property("y", Vector3)]
    made = SM.ClassType("point", "Point", None, properties)
    assert names(made.properties) == ["x", "y"]
    assert names(SM.ClassType("t", None, None, tuple(properties)).properties) == ["x", "y"]
    assert names(SM.ClassType("n", None, None, None).properties) == []
    with pytest.raises(TypeError) as raised:
        SM.ClassType("bad", None, None, 5)
    assert str(raised.value) == "can't build List value from 'int'"


gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()


def test_ledger_is_back_at_its_start():
    metadata, building, kind = schema()
    table = metadata.create_property_table("t", building)
    table.add_value(building.add_property("k", kind, False, 1), 2)
    metadata.attach(p.Scene())
    del metadata, building, kind, table
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
