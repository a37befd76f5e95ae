"""The per-class wrapper pattern over the object base classes and Node, in a fresh interpreter that
imports velmor.polyra (a case file, see isolated.py). Expectations come from the published class
tables."""
import ctypes
import datetime
import gc
import io
import itertools
import random

import pytest

import velmor.brenlow as brenlow
import velmor.polyra as polyra
from velmor.polyra import Node, QorObject, SceneObject, Entity, CustomObject, Group

import velmor_probe as ledger_probe
from protocol_helpers import call_log, called, entries, standin_assembly
from protocol_helpers import LIB
from conftest import collector_held
from listing_support import CASTS

gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()


@pytest.mark.parametrize("make, entry", [
    (lambda: Node(), "ctor_000_Node"),
    (lambda: Node("n", None), "ctor_001_Node"),
    (lambda: Node("n"), "ctor_002_Node"),          # overload 0 takes none, overload 1 needs entity
    (lambda: Node(None), "ctor_002_Node"),
    (lambda: Node(name="n"), "ctor_002_Node"),
    (lambda: Node(entity=None, name="n"), "ctor_001_Node"),
    (lambda: QorObject(), "ctor_001_QorObject"),   # the named overload is tried first
    (lambda: QorObject(None), "ctor_000_QorObject"),
    (lambda: CustomObject(), "ctor_000_CustomObject"),
    (lambda: CustomObject("c"), "ctor_001_CustomObject"),
    (lambda: Group("g"), "ctor_000_Group"),
])
def test_constructor_overloads(make, entry):
    seen, outcome = called(make)
    assert not isinstance(outcome, Exception), outcome
    assert [e for e in seen if e.startswith("ctor_")] == [entry]


def test_no_constructor_parses():
    seen, error = called(lambda: Node(1))
    assert seen == []
    assert isinstance(error, TypeError) and isinstance(error.args[0], list)
    messages = error.args[0]
    assert len(messages) == 3
    assert "at most 0 arguments" in messages[0]
    assert messages[1:] == ["can't build String from 'int'"] * 2


def test_single_constructor_reports_the_parse_error_itself():
    with pytest.raises(TypeError) as error:
        Group()
    assert not isinstance(error.value.args[0], list)
    assert "'name'" in str(error.value)


@pytest.mark.parametrize("cls", [Entity, SceneObject])
def test_classes_without_constructors(cls):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        cls()


def test_constructor_arguments_that_name_properties_are_kept():
    assert Group("g").name == "g"
    assert QorObject("q").name == "q"
    assert QorObject().name is None


@pytest.mark.parametrize("args, entry", [
    ((0,), "call_000_GetChild"),
    (("a",), "call_001_GetChild"),
    ((None,), "call_001_GetChild"),
])
def test_method_overloads(args, entry):
    node = Node()
    seen, _ = called(lambda: node.get_child(*args))
    assert seen == [entry]


@pytest.mark.parametrize("arg, messages", [
    (True, ["integer argument expected, got 'bool'", "can't build String from 'bool'"]),
    (1.5, ["integer argument expected, got 'float'", "can't build String from 'float'"]),
])
def test_no_method_overload_parses(arg, messages):
    node = Node()
    seen, error = called(lambda: node.get_child(arg))
    assert seen == [] and isinstance(error, TypeError)
    assert error.args[0] == messages


def test_a_managed_failure_in_the_chosen_overload_is_final():
    node = Node()
    seen, error = called(lambda: node.get_child(0))   # a node without children
    assert seen == ["call_000_GetChild"]
    assert isinstance(error, RuntimeError)
    assert str(error).startswith("Proxy error(System.ArgumentOutOfRangeException): ")


def test_members_without_managed_behaviour_name_themselves():
    node = Node()
    seen, error = called(lambda: node.select_single_object("a/b"))
    assert seen == ["call_000_SelectSingleObject"]
    assert isinstance(error, RuntimeError)
    assert str(error) == ("Proxy error(System.NotSupportedException): Velmor.Polyra.Node.SelectSingleObject "
                          "is not supported by the stand-in.")


def _outcome(fn):
    # No collection runs while the log is open, so the garbage of earlier calls is never freed
    # inside it: what it logs belongs to this call on both paths. (A full collection per call
    # would cost more than the calls themselves.)
    gc.disable()
    try:
        with call_log() as calls:
            try:
                value = fn()
                result = ("ok", type(value).__name__)
            except Exception as error:  # noqa: BLE001
                result = ("error", type(error).__name__, str(error))
    finally:
        gc.enable()
    return entries(calls), result


def test_pre_checked_dispatch_chooses_and_reports_as_parsing_every_overload(tmp_path):
    """Every combination of a few argument kinds, through the fast and the parse-every path
    (Scene.save: stream and file-name overloads, where scalars are refused before converting)."""
    parse_every = ctypes.c_bool.in_dll(LIB, "PyShDispatch_ParseEvery")
    node = Node()
    scene = polyra.Scene()
    values = [None, 0, "s", 1.5, True, node, 2 ** 40]
    save_values = [None, 0, str(tmp_path / "out"), 1.5, True, io.BytesIO(), polyra.FileFormat.COLLADA]
    with pytest.raises(TypeError):  # the hosts the stream converter uses start before the log opens
        scene.save(0, 0)
    calls = []
    for n in range(3):
        for args in itertools.product(values, repeat=n):
            calls.append(("Node", lambda a=args: Node(*a)))
            calls.append(("get_child", lambda a=args: node.get_child(*a)))
        for args in itertools.product(save_values, repeat=n):
            calls.append(("save", lambda a=args: scene.save(*a)))
    calls.append(("kw", lambda: Node(entity=None, name="x")))
    calls.append(("bad kw", lambda: Node(nom="x")))
    calls.append(("kw twice", lambda: Node("x", name="y")))
    fast = [(name, _outcome(fn)) for name, fn in calls]
    parse_every.value = True
    try:
        slow = [(name, _outcome(fn)) for name, fn in calls]
    finally:
        parse_every.value = False
    assert fast == slow


def test_arguments_given_by_position_convert_as_the_parser_converts_keywords():
    """Calls that give every argument by position run the converters directly; the same values
    by keyword go through the interpreter's parser: both must end the same way."""
    scene = polyra.Scene()
    point = polyra.animation.BindPoint(scene, None)
    seq = polyra.animation.KeyframeSequence()
    values = [None, 0, "s", 1.5, True, seq, b"x", 2 ** 40]
    checks = []
    for v in values:
        checks.append((lambda v=v: scene.get_animation_clip(v), lambda v=v: scene.get_animation_clip(name=v)))
        for w in values:
            checks.append((lambda v=v, w=w: point.bind_keyframe_sequence(v, w),
                           lambda v=v, w=w: point.bind_keyframe_sequence(channel_name=v, sequence=w)))
            checks.append((lambda v=v, w=w: polyra.animation.KeyFrame(v, w),
                           lambda v=v, w=w: polyra.animation.KeyFrame(curve=v, time=w)))
    for by_position, by_keyword in checks:
        assert _outcome(by_position)[1] == _outcome(by_keyword)[1]


def test_property_conversions_and_deletion():
    node = Node()
    assert node.visible is True      # the library's nodes start visible
    node.visible = False
    assert node.visible is False
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        node.visible = 1
    with pytest.raises(AttributeError) as error:
        del node.visible
    assert str(error.value) == "'velmor.polyra.Node' object does not support deletion of 'visible' property"
    node.name = "root"
    assert node.name == "root"
    node.name = None
    assert node.name is None
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        node.name = 3


def test_class_typed_properties_give_a_new_wrapper_each_read():
    parent, child = Node("p"), Node("c")
    child.parent_node = parent
    first, second = child.parent_node, child.parent_node
    assert type(first) is Node and first is not second
    assert first == second == parent
    assert first.name == "p"
    child.parent_node = None
    assert child.parent_node is None


def test_class_converter():
    node = Node()
    with pytest.raises(TypeError) as error:
        node.parent_node = Group("g")
    assert str(error.value) == "can't build Node value from 'velmor.polyra.Group'"
    with pytest.raises(TypeError, match="^can't build Node value from 'int'$"):
        node.parent_node = 5


def test_cast_built_ins():
    node = Node("n")
    assert isinstance(Node._type_of(), brenlow.Type)
    assert isinstance(node.get_type(), brenlow.Type)
    up = QorObject._cast_to(node)
    assert up.status == 1 and type(up.value) is QorObject and up.value == node
    down = Node._cast_to(up.value)
    assert down.status == 1 and type(down.value) is Node
    assert (Node._cast_to(Group("g")).status, Node._cast_to(Group("g")).value) == (0, None)
    assert (Node._cast_to(5).status, Node._cast_to(5).value) == (0, None)
    assert Node._is_assignable(node) is True and Node._is_assignable(Group("g")) is False
    assert Node._is_assignable(5) is False
    result = node._cast_from(node)
    assert (result.status, result.value) == (0, None)
    assert Node._vlmsc2p_asserttp() is True
    with pytest.raises(TypeError) as error:
        Node._reinterpret_obj(5)
    assert str(error.value) == "_reinterpret_obj() expects a .Net Object argument, got a int object"


def test_casts_that_need_no_managed_call():
    seen, result = called(lambda: Node._cast_as(None))
    assert seen == [] and (result.status, result.value) == (0, None)
    seen, result = called(lambda: Node._cast_to(None))
    assert seen == ["btp_CastTo"]


# Node's method and property tables in their published order; members whose types have no Python
# face yet are missing, but the order of those present and the cast built-ins after the methods hold.
NODE_METHODS = ["create_child_node", "get_child", "merge", "evaluate_global_transform", "get_bounding_box",
                "add_entity", "add_child_node", "select_single_object", "select_objects"]
NODE_PROPERTIES = ["asset_info", "visible", "child_nodes", "entity", "excluded", "entities", "meta_datas",
                   "materials", "material", "parent_node", "transform", "global_transform"]


def test_method_and_property_tables_in_order():
    names = [k for k in vars(Node) if not k.startswith("__")]
    order = NODE_METHODS + CASTS + NODE_PROPERTIES + ["_velmor_clr_host", "_vlmsc2p_handle"]
    present = [n for n in order if n in names]
    assert names == present
    assert names[names.index("_type_of"):][:len(CASTS)] == CASTS
    assert {"get_child", "merge", "visible", "parent_node"} <= set(names)


def test_an_instance_made_without_a_constructor_is_refused():
    bare = Node.__new__(Node)
    with pytest.raises(ValueError, match="not bound to a managed object"):
        bare.visible


def test_the_call_log_holds_the_blocks_calls_whatever_the_collector_does():
    # A wrapper left in a cycle before the block, and a collector that runs at the block's first
    # allocation: its release is not one of the block's calls. The collector's state outlives
    # the log, off or on.
    node = Node("n")
    cycle = [Node("left in a cycle")]
    cycle.append(cycle)
    del cycle
    thresholds = gc.get_threshold()
    try:
        with call_log() as calls:
            gc.set_threshold(1)
            assert node.name == "n"
            [[] for _ in range(10)]
    finally:
        gc.set_threshold(*thresholds)
    assert [member for member, _ in calls] == ["get_Name"]
    gc.disable()
    try:
        assert called(lambda: node.name) == (["get_Name"], "n")
        assert not gc.isenabled()
    finally:
        gc.enable()


def test_a_second_init_replaces_and_releases_the_handle():
    gc.collect()
    before = ledger_probe.ledger()["live"]
    node = Node("first")
    node.__init__("second")
    assert node.name == "second"
    assert ledger_probe.ledger()["live"] == before + 1
    del node
    gc.collect()
    assert ledger_probe.ledger()["live"] == before


def test_the_types_cannot_be_subclassed():
    with pytest.raises(TypeError):
        type("Sub", (Node,), {})


@pytest.mark.parametrize("value", [True, 7, -2.5, "text", None])
def test_dynamic_properties_keep_their_values(value):
    obj = CustomObject("c")
    obj.set_property("p", value)
    assert obj.get_property("p") == value and type(obj.get_property("p")) is type(value)


def test_property_collections_list_an_objects_properties():
    from velmor.polyra import Property, PropertyCollection
    obj = CustomObject("owner")
    obj.set_property("a", 1)
    obj.set_property("b", "text")
    obj.set_property("a", 2.5)  # an existing property keeps its place
    props = obj.properties
    assert type(props) is PropertyCollection and props.count == 2
    items = list(props)
    assert [type(p) for p in items] == [Property, Property]
    assert [(p.name, p.value) for p in items] == [("a", 2.5), ("b", "text")]
    assert type(iter(props)).__name__ == "_IterWrapper_DD1D9FC2"
    assert props[1].name == "b" and props.get("b") == "text" and props.get("none") is None
    with pytest.raises(IndexError, match="^list index out of range$"):
        props[2]
    with pytest.raises(TypeError):
        len(props)  # no length slot: the count is `count`
    found = obj.find_property("b")
    assert found.owner.name == "owner" and obj.find_property("none") is None
    found.value = 7
    assert obj.get_property("b") == 7 and props.find_property("b").value == 7
    assert props.remove_property("a") is True and props.remove_property("a") is False
    assert obj.remove_property(found) is True and obj.properties.count == 0 and found.owner is None
    assert obj.get_property("b") is None


def test_a_property_looked_for_adds_nothing_to_its_object():
    slots_made = standin_assembly().velmor_standin_slots_made
    slots_made.argtypes, slots_made.restype = [], ctypes.c_uint64
    obj, other = CustomObject("c"), CustomObject("o")
    other.set_property("p", 1)
    found = other.find_property("p")
    before = slots_made()
    assert obj.find_property("p") is None and obj.get_property("p") is None
    assert obj.remove_property("p") is False and obj.remove_property(found) is False
    assert slots_made() == before


def test_dynamic_property_values_must_have_a_variant_kind():
    with pytest.raises(TypeError, match="^unknown variant type$"):
        CustomObject().set_property("p", object())
    assert CustomObject().get_property("missing") is None


def test_nullable_values():
    info = polyra.AssetInfo()
    assert info.up_vector is None and info.coordinate_system is None
    info.up_vector = polyra.Axis.Y_AXIS
    assert info.up_vector is polyra.Axis.Y_AXIS
    info.coordinate_system = polyra.CoordinateSystem.LEFT_HANDED
    assert info.coordinate_system is polyra.CoordinateSystem.LEFT_HANDED
    info.up_vector = None
    assert info.up_vector is None
    with pytest.raises(TypeError, match="^can't build Axis value from 'int'$"):
        info.up_vector = 1


UTC = datetime.timezone.utc
PLUS_ONE = datetime.timezone(datetime.timedelta(hours=1))


@pytest.mark.parametrize("value, read", [
    (datetime.datetime(2000, 1, 1, 12, 30, 5, 123456), datetime.datetime(2000, 1, 1, 12, 30, 5, 123456)),
    # An aware value is kept as its UTC instant and comes back marked as UTC.
    (datetime.datetime(2000, 1, 1, tzinfo=PLUS_ONE), datetime.datetime(1999, 12, 31, 23, tzinfo=UTC)),
    (datetime.datetime(9999, 12, 31, 23, 59, 59, 999999), datetime.datetime(9999, 12, 31, 23, 59, 59, 999999)),
    (datetime.date(1970, 1, 1), datetime.datetime(1970, 1, 1)),        # a date: its midnight
    (datetime.datetime(1, 1, 1), datetime.datetime(1, 1, 1)),
    (None, None),
])
def test_date_time_properties_keep_their_values(value, read):
    info = polyra.AssetInfo()
    assert info.creation_time is None and info.modification_time is None
    info.creation_time = value
    got = info.creation_time
    assert got == read and type(got) is type(read)
    assert got is None or got.tzinfo is read.tzinfo
    assert info.modification_time is None


@pytest.mark.parametrize("value, error, text", [
    (5, TypeError, "can't build DateTime from 'int'"),
    ("2000-01-01", TypeError, "can't build DateTime from 'str'"),
    (datetime.timedelta(1), TypeError, "can't build DateTime from 'datetime.timedelta'"),
    # Before tick 0 once moved to UTC.
    (datetime.datetime(1, 1, 1, tzinfo=PLUS_ONE), OverflowError, "value too large or too small for .Net DateTime"),
])
def test_date_time_properties_refuse_other_values(value, error, text):
    info = polyra.AssetInfo()
    info.modification_time = datetime.datetime(2020, 5, 6)
    with pytest.raises(error) as caught:
        info.modification_time = value
    assert str(caught.value) == text
    assert info.modification_time == datetime.datetime(2020, 5, 6)    # unchanged
    with pytest.raises(AttributeError, match="does not support deletion of 'modification_time' property$"):
        del info.modification_time


@pytest.mark.parametrize("args, entry", [
    ((polyra.CoordinateSystem.RIGHT_HANDED, polyra.Axis.Y_AXIS, polyra.Axis.Z_AXIS), "ctor_000_AxisSystem"),
    ((polyra.CoordinateSystem.RIGHT_HANDED, polyra.Axis.Y_AXIS), "ctor_001_AxisSystem"),
    ((polyra.Axis.Y_AXIS, polyra.Axis.Z_AXIS), "ctor_002_AxisSystem"),   # overload 1 wants a system first
    ((polyra.Axis.Y_AXIS, None), "ctor_002_AxisSystem"),
    ((None, polyra.Axis.Y_AXIS, None), "ctor_003_AxisSystem"),
])
def test_nullable_parameters_in_dispatch(args, entry):
    seen, outcome = called(lambda: polyra.AxisSystem(*args))
    assert not isinstance(outcome, Exception), outcome
    assert seen == [entry]


@pytest.mark.parametrize("make, entry", [
    (lambda: polyra.Scene(), "ctor_000_Scene"),
    (lambda: polyra.Scene(None), "ctor_001_Scene"),        # a null entity
    (lambda: polyra.Scene(polyra.Scene(), "sub"), "ctor_002_Scene"),
])
def test_scene_constructors(make, entry):
    seen, outcome = called(make)
    assert not isinstance(outcome, Exception), outcome
    assert seen[-1] == entry


def test_a_scene_made_with_a_parent_is_one_of_its_sub_scenes():
    parent = polyra.Scene()
    first, second = polyra.Scene(parent, "first"), polyra.Scene(parent, "second")
    assert [s.name for s in parent.sub_scenes] == ["first", "second"] and parent.sub_scenes[0] == first
    assert len(first.sub_scenes) == 0


def test_argument_reference_counts_are_unchanged():
    import sys
    name, node, other = "a name not interned " + str(id(object())), Node("n"), Node("o")
    watched = (name, node, other)
    gc.collect()
    before = [sys.getrefcount(o) for o in watched]
    for _ in range(3):
        node.get_child(name)
        node.name = name
        other.parent_node = node
        other.parent_node = None
        node.set_property(name, name)
        node.get_property(name)
        for bad in (lambda: node.get_child(1.5), lambda: Node(node), lambda: node.merge(name)):
            with pytest.raises(TypeError):
                bad()
    node.set_property(name, None)
    node.name = None
    gc.collect()
    assert [sys.getrefcount(o) for o in watched] == before


def test_animation_clips_of_a_scene():
    scene = polyra.Scene()
    walk = scene.create_animation_clip("walk")
    run = scene.create_animation_clip("run")
    assert type(walk) is polyra.animation.AnimationClip and walk.name == "walk"
    assert scene.get_animation_clip("run") == run and scene.get_animation_clip("jump") is None
    scene.current_animation_clip = run
    assert scene.current_animation_clip == run
    walk.start, walk.stop = 0.0, 2.5
    assert (walk.start, walk.stop) == (0.0, 2.5)
    legs = walk.create_animation_node("legs")
    assert type(legs) is polyra.animation.AnimationNode and legs.name == "legs"
    scene.root_node.add_child_node(Node("x"))
    scene.clear()
    assert scene.get_animation_clip("walk") is None and scene.current_animation_clip is None
    assert scene.root_node.get_child("x") is None


def test_key_frames_of_a_sequence():
    A = polyra.animation
    seq = A.KeyframeSequence("s")
    seq.add(1.0, 5.0)
    seq.add(0.0, 2.0, A.Interpolation.LINEAR)
    seq.add(1.0, 7.5)                     # a second add at the same time sets that key
    key = A.KeyFrame(seq, 1.0)            # the key the curve has at that time
    assert (key.time, key.value, key.interpolation) == (1.0, 7.5, A.Interpolation.CONSTANT)
    assert type(key.interpolation) is A.Interpolation
    assert (A.KeyFrame(seq, 0.0).value, A.KeyFrame(seq, 0.0).interpolation) == (2.0, A.Interpolation.LINEAR)
    key.value = 3.25
    assert A.KeyFrame(seq, 1.0).value == 3.25
    assert A.KeyFrame(seq, 0.1).value == 0.0          # a new key between the others
    seq.reset()
    assert A.KeyFrame(seq, 1.0).value == 0.0
    loose = A.KeyFrame(None, 4.0)
    assert loose.time == 4.0
    with pytest.raises(TypeError) as error:
        seq.add(0.0, 1)
    assert len(error.value.args[0]) == 2


def test_extrapolation_settings_belong_to_their_sequence():
    A = polyra.animation
    seq = A.KeyframeSequence()
    post = seq.post_behavior
    assert type(post) is A.Extrapolation and post.type is A.ExtrapolationType.CONSTANT
    post.type, post.repeat_count = A.ExtrapolationType.CYCLE, 3
    assert (seq.post_behavior.type, seq.post_behavior.repeat_count) == (A.ExtrapolationType.CYCLE, 3)
    assert seq.pre_behavior.type is A.ExtrapolationType.CONSTANT and seq.pre_behavior.repeat_count == 0
    assert seq.bind_point is None


def test_channels_of_a_bind_point():
    A = polyra.animation
    point = A.BindPoint(polyra.Scene(), None)
    assert point.channels_count == 0 and point.property is None
    assert point.add_channel("x", 1.5) is True
    assert point.add_channel("x", 2.0) is False        # one channel a name
    assert point.add_channel("y", Node, "text") is True
    assert point.channels_count == 2
    x = point.get_channel("x")
    assert type(x) is A.AnimationChannel and (x.name, x.default_value) == ("x", 1.5)
    assert x.component_type is None and isinstance(point.get_channel("y").component_type, brenlow.Type)
    assert point.get_channel("z") is None and point.get_keyframe_sequence("z") is None
    assert type(point.get_keyframe_sequence("x")) is A.KeyframeSequence    # the channel itself
    assert x.bind_point == point
    made = point.create_keyframe_sequence("curve")
    assert made.name == "curve" and made.bind_point == point
    point.bind_keyframe_sequence("x", made)
    assert point.get_keyframe_sequence("x") == made and x.keyframe_sequence == made
    point.bind_keyframe_sequence("w", made)              # binding names a new channel
    assert point.channels_count == 3
    x.add(0.5, 1.0)
    assert A.KeyFrame(x, 0.5).value == 1.0
    point.reset_channels()
    assert A.KeyFrame(x, 0.5).value == 0.0 and point.get_channel("x").default_value == 1.5


def test_collections_the_library_keeps_are_live_views():
    A = polyra.animation
    seq = A.KeyframeSequence("s")
    keys = seq.key_frames
    seq.add(1.0, 5.0)
    seq.add(0.0, 2.0)
    assert [(k.time, k.value) for k in keys] == [(0.0, 2.0), (1.0, 5.0)]   # in time order
    assert [k.time for k in seq] == [0.0, 1.0]                           # iterating the sequence
    A.KeyFrame(seq, 0.5)
    assert len(keys) == 3 and keys[1].time == 0.5
    seq.reset()
    assert len(keys) == 0 and list(seq) == []
    point = A.BindPoint(polyra.Scene(), None)
    point.add_channel("x", 1.0)
    point.add_channel("y", 2.0)
    assert sorted(c.name for c in point.channels) == ["x", "y"]
    channel = point.get_channel("x")
    channel.add(3.0, 4.0)
    assert [k.value for k in channel] == [4.0]
    scene = polyra.Scene()
    clips = scene.animation_clips
    walk = scene.create_animation_clip("walk")
    assert [c.name for c in clips] == ["walk"]
    nodes = walk.animations
    walk.create_animation_node("legs")
    assert [n.name for n in nodes] == ["legs"]
    scene.clear()
    assert len(scene.animation_clips) == 0
    morph = polyra.deformers.MorphTargetChannel("m")
    assert len(morph.targets) == 0 and list(morph.weights) == []
    skin = polyra.deformers.SkinDeformer()
    skin.bones.append(polyra.deformers.Bone("b"))
    assert [b.name for b in skin.bones] == ["b"]


def test_bone_weights_through_methods_and_the_indexer():
    bone = polyra.deformers.Bone("b")
    assert list(bone) == [] and bone.weight_count == 0
    bone.set_weight(2, 0.5)
    assert bone.weight_count == 3 and list(bone) == [0.0, 0.0, 0.5]
    bone[0] = 1.0
    assert bone[0] == 1.0 and bone.get_weight(0) == 1.0
    with pytest.raises(IndexError, match="^list index out of range$"):
        bone[3]
    with pytest.raises(IndexError, match="^list index out of range$"):
        bone[-1]                   # no length slot: the managed indexer judges -1
    with pytest.raises(TypeError, match="^numeric argument expected, got 'int'$"):
        bone[0] = 1
    with pytest.raises(TypeError, match="does not support item deletion"):
        del bone[0]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        bone[2 ** 31]
    with pytest.raises(TypeError):
        len(bone)
    assert 0.5 in bone
    bone.link_mode = polyra.deformers.BoneLinkMode.ADDITIVE
    assert bone.link_mode is polyra.deformers.BoneLinkMode.ADDITIVE
    with pytest.raises(TypeError, match="^can't build BoneLinkMode value from 'int'$"):
        bone.link_mode = 1



def test_a_bone_weight_index_past_any_mesh_is_refused():
    bone = polyra.deformers.Bone("b")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentOutOfRangeException\): .*must be below "
                                           r"16777216. \(Parameter 'index'\)$"):
        bone.set_weight(2 ** 31 - 1, 0.5)
    assert bone.weight_count == 0


def test_morph_target_channel_weights():
    Channel = polyra.deformers.MorphTargetChannel
    assert Channel.DEFAULT_WEIGHT == 100.0 and Channel("c").DEFAULT_WEIGHT == 100.0
    channel = Channel("c")
    channel.channel_weight = 50.0
    assert channel.channel_weight == 50.0
    for call in (lambda: channel.get_weight(None), lambda: channel.set_weight(None, 1.0)):
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentNullException\)"):
            call()
    with pytest.raises(TypeError, match="^can't build Shape value from 'velmor.polyra.Node'$"):
        channel.get_weight(Node())


def test_the_local_transform_of_a_node():
    Vector3 = polyra.utilities.Vector3
    node = Node("n")
    t = node.transform
    assert type(t) is polyra.Transform and node.transform == t        # one transform a node
    assert (t.translation, t.scaling, t.euler_angles) == (Vector3(0.0, 0.0, 0.0), Vector3(1.0, 1.0, 1.0),
                                                          Vector3(0.0, 0.0, 0.0))
    assert (t.rotation.w, t.rotation.x, t.rotation.y, t.rotation.z) == (1.0, 0.0, 0.0, 0.0)
    t.translation = Vector3(1.0, 2.0, 3.0)
    assert node.transform.translation == Vector3(1.0, 2.0, 3.0)
    assert t.set_translation(4.0, 5.0, 6.0).set_scale(2.0, 2.0, 2.0) == t    # fluent: the same transform
    assert (t.translation, t.scaling) == (Vector3(4.0, 5.0, 6.0), Vector3(2.0, 2.0, 2.0))
    t.set_rotation(0.5, 0.5, 0.5, 0.5)
    assert (t.rotation.w, t.rotation.x) == (0.5, 0.5)
    read = t.translation
    read.x = 9.0                      # a value read is a copy
    assert t.translation == Vector3(4.0, 5.0, 6.0)
    assert Node("other").transform.translation == Vector3(0.0, 0.0, 0.0)
    with pytest.raises(TypeError, match="^numeric argument expected, got 'int'$"):
        t.set_translation(1, 2, 3)


def test_node_tree():
    root, a, b = Node("root"), Node("a"), Node("b")
    root.add_child_node(a)
    a.add_child_node(b)
    assert root.get_child(0) == a and root.get_child("a").get_child("b") == b
    assert b.parent_node == a and a.parent_node == root and root.parent_node is None
    assert root.get_child("missing") is None
    with pytest.raises(RuntimeError, match="ArgumentOutOfRangeException"):
        root.get_child(1)
    with pytest.raises(RuntimeError, match="own descendant"):
        b.add_child_node(root)
    b.parent_node = root            # moves b
    assert root.get_child(1) == b and a.get_child("b") is None
    other = Node("other")
    other.add_child_node(Node("c"))
    root.merge(other)
    assert root.get_child(2).name == "c" and other.get_child("c") is None
    x = a.create_child_node("x")
    with pytest.raises(RuntimeError, match="own descendant"):
        x.merge(root)               # a, above x, would go under it: nothing moves
    assert names(root.child_nodes) == ["a", "b", "c"] and x.parent_node == a and b.parent_node == root
    del root, a, b, x, other


def names(nodes):
    return [n.name if n is not None else None for n in nodes]


def test_the_live_child_list_keeps_the_tree_rules():
    root, a, b = Node("root"), Node("a"), Node("b")
    kids = root.child_nodes
    kids.append(a)
    assert a.parent_node == root and root.get_child("a") == a
    a.child_nodes.append(b)
    own_descendant = r"^Proxy error\(System.InvalidOperationException\): A node cannot become its own descendant\.$"
    for refused in (lambda: root.child_nodes.append(root), lambda: b.child_nodes.append(root),
                    lambda: b.child_nodes.insert(0, a), lambda: b.child_nodes.extend([Node("ok"), root])):
        with pytest.raises(RuntimeError, match=own_descendant):
            refused()
    assert names(b.child_nodes) == []              # a refused extend changes nothing
    b.child_nodes.clear()
    # A node taken in leaves its old parent; one already there moves instead of doubling.
    kids.append(b)
    assert b.parent_node == root and names(a.child_nodes) == [] and names(kids) == ["a", "b"]
    kids.append(a)
    assert names(kids) == ["b", "a"]
    kids.insert(0, a)
    assert names(kids) == ["a", "b"]
    kids[1] = a                                    # a moves onto b's place; b leaves the tree
    assert names(kids) == ["a"] and b.parent_node is None
    kids *= 2
    assert names(kids) == ["a"]
    c = Node("c")
    kids += [b, c]
    assert names(kids) == ["a", "b", "c"] and c.parent_node == root
    kids.remove(b)
    assert b.parent_node is None
    assert kids.pop().name == "c" and c.parent_node is None
    del kids[0]
    assert a.parent_node is None and len(kids) == 0
    kids.extend([a, b])
    kids *= 0
    assert (a.parent_node, b.parent_node, len(kids)) == (None, None, 0)
    # The tree saves; a cycle would never end.
    scene = polyra.Scene()
    scene.root_node.child_nodes.append(a)
    a.child_nodes.append(b)
    with pytest.raises(RuntimeError, match=own_descendant):
        b.child_nodes.append(scene.root_node)
    scene.save(io.BytesIO(), polyra.FileFormat.GLTF2)


class _MallocInfo(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks", "keepcost")]


def malloc_in_use():
    """The bytes the C allocator has handed out and not had back (the stand-in's memory)."""
    mallinfo2 = ctypes.CDLL(None).mallinfo2
    mallinfo2.restype = _MallocInfo
    info = mallinfo2()
    return info.uordblks + info.hblkhd


def test_reading_a_nodes_lists_keeps_nothing_on_the_node():
    # A list property hands out the node's own list, made when something is put in it: reading
    # it, its length, items and members leaves the node as it was once the wrappers are dropped.
    top, leaves = Node("top"), 2000
    for i in range(leaves):
        top.create_child_node("leaf%d" % i)
    nodes = list(top.child_nodes)

    def walk(nodes):
        for node in nodes:
            node.child_nodes
            len(node.entities)
            list(node.materials)
            assert node.child_nodes.count(None) == 0 and None not in node.entities

    walk(nodes[:8])  # what a first read makes once for the process
    with collector_held():
        before = malloc_in_use()
        walk(nodes)
        grown = malloc_in_use() - before
    assert grown <= 64 * leaves, "%.0f bytes a leaf" % (grown / leaves)
    # The lists are still each node's own: what one view takes in, a later one holds.
    kids, mats = nodes[0].child_nodes, nodes[0].materials
    kids.append(Node("kid"))
    mats.append(None)
    assert names(nodes[0].child_nodes) == ["kid"] and list(nodes[0].materials) == [None]
    assert nodes[0].materials == mats and nodes[0].child_nodes == kids
    del kids, mats
    assert names(nodes[0].child_nodes) == ["kid"] and list(nodes[0].materials) == [None]


def tree_of(*kid_names):
    """A fresh node `o` under a node `p`, with children of the given names."""
    p, o = Node("p"), Node("o")
    p.child_nodes.append(o)
    for name in kid_names:
        o.create_child_node(name)
    return p, o


@pytest.mark.parametrize("assign, order", [
    (lambda kids: kids.__setitem__(slice(None, None, -1), list(kids)), ["c", "b", "a"]),
    (lambda kids: kids.__setitem__(slice(0, 2), [kids[1], kids[0]]), ["b", "a", "c"]),
    (lambda kids: kids.__setitem__(slice(None), kids[::-1]), ["c", "b", "a"]),
    (lambda kids: kids.__setitem__(slice(None), kids), ["a", "b", "c"]),
    (lambda kids: kids.reverse(), ["c", "b", "a"]),
])
def test_a_child_slice_assignment_permutes_the_children(assign, order):
    _, o = tree_of("a", "b", "c")
    kids = o.child_nodes
    assign(kids)
    assert names(kids) == order
    assert all(kid.parent_node == o for kid in kids)


def test_an_item_assignment_is_no_swap_of_two_children():
    _, o = tree_of("a", "b", "c")
    kids = o.child_nodes
    a = kids[0]
    with pytest.raises(IndexError):
        kids[0], kids[2] = kids[2], kids[0]        # c moves onto a's place, then there is no third
    assert names(kids) == ["c", "b"] and a.parent_node is None


OWN_DESCENDANT = r"^Proxy error\(System.InvalidOperationException\): A node cannot become its own descendant\.$"
TWICE = r"^Proxy error\(System.InvalidOperationException\): A node cannot be a child of one node twice\.$"


@pytest.mark.parametrize("source, error", [
    (lambda o, p, q: [Node("x"), q.child_nodes[0], p], OWN_DESCENDANT),
    (lambda o, p, q: [q.child_nodes[0], o.child_nodes[2], o], OWN_DESCENDANT),
    (lambda o, p, q: [q.child_nodes[0], None, o.child_nodes[3]], TWICE),     # d stays after the slice
    (lambda o, p, q: (q.child_nodes[0],) * 2 + (Node("x"),), TWICE),
])
def test_a_refused_child_slice_assignment_changes_nothing(source, error):
    p, o = tree_of("a", "b", "c", "d")
    q = Node("q")
    q.create_child_node("y")
    kids = o.child_nodes
    given = source(o, p, q)
    with pytest.raises(RuntimeError, match=error):
        kids[0:3] = given
    assert names(kids) == ["a", "b", "c", "d"] and names(q.child_nodes) == ["y"]
    assert all(kid.parent_node == o for kid in kids) and q.child_nodes[0].parent_node == q


@pytest.mark.parametrize("count, order", [(2, [None, "a", None, "b"]), (3, [None, None, "a", None, "b"])])
def test_a_repeated_child_list_ends_as_extending_it_by_its_items_does(count, order):
    # count - 1 extensions by the items: each node moves to the end, each None comes again.
    _, o = tree_of("a")
    _, model = tree_of("a")
    for node in (o, model):
        node.child_nodes.append(None)
        node.create_child_node("b")
    kids, items = o.child_nodes, list(model.child_nodes)
    kids *= count
    for _ in range(count - 1):
        model.child_nodes.extend(items)
    assert names(kids) == names(model.child_nodes) == order
    assert all(kid.parent_node == o for kid in kids if kid is not None)


@pytest.mark.parametrize("grow", [
    lambda kids, items: kids.extend(items),
    lambda kids, items: kids.__iadd__(items),
    lambda kids, items: kids.extend(iter(items)),
])
def test_a_refused_child_extension_changes_nothing(grow):
    p, o = tree_of("a", "b")
    q = Node("q")
    q.create_child_node("y")
    kids = o.child_nodes
    with pytest.raises(RuntimeError, match=OWN_DESCENDANT):
        grow(kids, [q.child_nodes[0], kids[0], p])
    assert names(kids) == ["a", "b"] and names(q.child_nodes) == ["y"]
    assert q.child_nodes[0].parent_node == q and all(kid.parent_node == o for kid in kids)
    grow(kids, [q.child_nodes[0], kids[0], None, Node("z")])     # a node already there moves to the end
    assert names(kids) == ["b", "y", "a", None, "z"] and names(q.child_nodes) == []
    assert all(kid.parent_node == o for kid in kids if kid is not None)


def test_child_lists_follow_a_python_list_model():
    # Random slice assignments, slice deletions, extensions and merges against a model: a slice
    # gives what a Python list gives, an extension what appending one by one gives (a node there
    # moves to the end), a merge the other node's children after the list's; a result holding a
    # node twice, or a node that would become its own descendant, is refused and changes
    # nothing. Sources mix the list's own nodes, another node's children, free nodes, None, the
    # node itself and its parent.
    rng = random.Random(42)
    for round_ in range(60):
        p, o = tree_of(*("k%d_%d" % (round_, i) for i in range(rng.randrange(7))))
        q = Node("q")
        for i in range(3):
            q.create_child_node("q%d_%d" % (round_, i))
        free = [Node("f%d_%d" % (round_, i)) for i in range(3)]
        every = {n.name: n for n in list(o.child_nodes) + list(q.child_nodes) + free + [o, p]}
        kids = o.child_nodes
        for _ in range(8):
            before = list(kids)
            q_before = names(q.child_nodes)
            pool = before + list(q.child_nodes) + free + [None, o, p]
            n = len(before)
            kind = rng.random()
            if kind < 0.2:
                key = slice(rng.choice([None] + list(range(-n - 1, n + 2))),
                            rng.choice([None] + list(range(-n - 1, n + 2))), rng.choice([1, 2, -1, -2, 3, None]))
                model = before[:]
                del model[key]

                def apply():
                    del kids[key]
            elif kind < 0.3:
                model = before + list(q.child_nodes)

                def apply():
                    o.merge(q)
            elif kind < 0.7:
                step = rng.choice([1, 1, 2, -1, -2, 3, None])
                key = slice(rng.choice([None] + list(range(-n - 1, n + 2))),
                            rng.choice([None] + list(range(-n - 1, n + 2))), step)
                size = len(range(*key.indices(n)))
                if rng.random() < 0.3:
                    given = [before[i] for i in rng.sample(range(*key.indices(n)), size)]
                else:
                    given = [rng.choice(pool) for _ in range(size)]
                model = before[:]
                model[key] = given

                def apply():
                    kids[key] = given
            else:
                given = [rng.choice(pool) for _ in range(rng.randrange(4))]
                model = []
                for node in before + given:
                    if node is not None:
                        model = [m for m in model if m is None or m.name != node.name]
                    model.append(node)

                def apply():
                    kids.extend(given)
            model_names = names(model)
            nodes = [m for m in model_names if m is not None]
            refused = "o" in model_names or "p" in model_names or len(nodes) != len(set(nodes))
            if refused:
                with pytest.raises(RuntimeError, match=OWN_DESCENDANT + "|" + TWICE):
                    apply()
                assert names(kids) == names(before) and names(q.child_nodes) == q_before
                model_names = names(before)
            else:
                apply()
                assert names(kids) == model_names
            for name, node in every.items():
                if name in model_names:
                    assert node.parent_node == o, (name, model_names)
                elif name.startswith("q") and name in names(q.child_nodes):
                    assert node.parent_node == q
                elif name not in ("o", "p"):
                    assert node.parent_node is None, (name, model_names)
            assert len(kids) == len(model_names)


LIST_STEPS = standin_assembly().velmor_standin_list_steps
LIST_STEPS.argtypes, LIST_STEPS.restype = [], ctypes.c_uint64


def children_of(count, grandchildren=False):
    """A node of `count` new children (each over a child of its own with `grandchildren`)."""
    p = Node("p")
    kids = [Node() for _ in range(count)]
    for kid in kids if grandchildren else ():
        kid.create_child_node()
    p.child_nodes.extend(kids)
    return p


def chain_of(depth):
    """A chain of `depth` nodes, each the only child of the one before: (its top, its last)."""
    last = top = Node()
    for _ in range(depth - 1):
        above = Node()
        above.add_child_node(top)
        top = above
    return top, last


def points_of(count):
    mesh = polyra.entities.Mesh()
    mesh.control_points.extend([polyra.utilities.Vector4(float(i), 0.0, 0.0, 1.0) for i in range(count)])
    return mesh


# Each: what a change of n items is made on (outside the count), and the change.
BULK_CHANGES = {
    "merge": (lambda n: (Node("o"), children_of(n)), lambda o, p: o.merge(p)),
    "merge below a deep node": (lambda n: (*chain_of(n), children_of(n, True)), lambda top, o, p: o.merge(p)),
    "merge into itself": (lambda n: (children_of(n),), lambda p: p.merge(p)),
    "extend from another node": (lambda n: (Node("o"), children_of(n)),
                                 lambda o, p: o.child_nodes.extend(p.child_nodes)),
    "extend from Python items": (lambda n: (Node("o"), children_of(n)),
                                 lambda o, p: o.child_nodes.extend(list(p.child_nodes))),
    "extend below a deep node": (lambda n: (*chain_of(n), children_of(n, True)),
                                 lambda top, o, p: o.child_nodes.extend(p.child_nodes)),
    "extend by its own children": (lambda n: (children_of(n),), lambda p: p.child_nodes.extend(p.child_nodes)),
    "slice assignment from another node": (lambda n: (children_of(n), children_of(n)),
                                           lambda o, p: o.child_nodes.__setitem__(slice(None), list(p.child_nodes))),
    "del [::2]": (lambda n: (children_of(n),), lambda p: p.child_nodes.__delitem__(slice(None, None, 2))),
    "del [::-3]": (lambda n: (children_of(n),), lambda p: p.child_nodes.__delitem__(slice(None, None, -3))),
    "del control_points[::2]": (lambda n: (points_of(n),),
                                lambda m: m.control_points.__delitem__(slice(None, None, 2))),
}


@pytest.mark.parametrize("change", list(BULK_CHANGES.values()), ids=list(BULK_CHANGES))
def test_a_bulk_change_costs_its_items_not_their_square(change):
    # The work counted is the stand-in's: items looked at or moved by the list operations and
    # ancestors looked through. Ten times the items cost at most fifteen times the work (the
    # square of the items would cost a hundred times).
    make, run = change

    def work(n):
        made = make(n)
        before = LIST_STEPS()
        run(*made)
        return LIST_STEPS() - before

    small, large = work(400), work(4000)
    assert 0 < small and large <= 15 * small, (small, large)


def test_every_read_of_a_live_list_is_the_same_list():
    node = Node("n")
    first, second = node.child_nodes, node.child_nodes
    assert first == second and hash(first) == hash(second) and first != Node("m").child_nodes
    node.create_child_node("a")
    walk = iter(first)
    assert next(walk).name == "a"
    second.append(Node("b"))                       # a change through another read
    with pytest.raises(RuntimeError, match="Collection was modified"):
        next(walk)
    walk = iter(first)
    next(walk)
    node.create_child_node("c")                     # and one the node makes itself
    with pytest.raises(RuntimeError, match="Collection was modified"):
        next(walk)
    morph = polyra.deformers.MorphTargetChannel("m")
    assert morph.weights == morph.weights and node.entities == node.entities and node.entities != first
    scene = polyra.Scene()
    assert scene.animation_clips == scene.animation_clips
    assert polyra.FileFormat.formats == polyra.FileFormat.formats


def test_null_elements_of_live_lists_are_passed_over():
    A = polyra.animation
    node = Node("n")
    node.child_nodes.append(None)
    node.create_child_node("a")
    assert node.get_child("a").name == "a" and node.get_child("b") is None and node.get_child(0) is None
    other = Node("o")
    other.child_nodes.extend([None, Node("x")])
    node.merge(other)                               # nothing to move for a null child
    assert names(node.child_nodes) == [None, "a", "x"] and names(other.child_nodes) == [None]
    node.merge(node)
    assert names(node.child_nodes) == [None, "a", "x"]
    scene = polyra.Scene()
    scene.root_node.child_nodes.append(None)
    scene.root_node.create_child_node("kept")
    memory = io.BytesIO()
    scene.save(memory, polyra.FileFormat.GLTF2)
    memory.seek(0)
    again = polyra.Scene()
    again.open(memory)
    assert names(again.root_node.child_nodes) == ["kept"]
    scene.animation_clips.append(None)
    scene.create_animation_clip("walk")
    assert scene.get_animation_clip("walk").name == "walk" and scene.get_animation_clip("run") is None
    point = A.BindPoint(scene, None)
    point.channels.append(None)
    assert point.get_channel("x") is None and point.add_channel("x", 1.0) and point.get_channel("x").name == "x"
    point.reset_channels()
    assert point.get_keyframe_sequence("x").name == "x" and point.channels_count == 2
    seq = A.KeyframeSequence("s")
    seq.key_frames.append(None)
    seq.add(1.0, 5.0)
    seq.add(0.5, 2.0)
    seq.add(1.0, 6.0)                               # the key at that time again
    assert [k.time if k is not None else None for k in seq.key_frames] == [None, 0.5, 1.0]
    assert A.KeyFrame(seq, 1.0).value == 6.0
    seq.reset()
    assert len(seq.key_frames) == 0


@pytest.mark.parametrize("make, error", [
    (lambda: 2 ** 63, r"^Proxy error\(System.OverflowException\)"),
    (lambda: 2 ** 64, r"^Proxy error\("),
    (lambda: Node("n"), r"^Proxy error\(System.NotSupportedException\)"),
    (lambda: polyra.utilities.Vector3(1.0, 2.0, 3.0), r"^Proxy error\(System.NotSupportedException\)"),
])
def test_object_property_setters_report_what_they_cannot_keep(make, error):
    # The setter converts inside the managed call, as set_property does: an error, not an abort.
    value = make()
    node = Node("n")
    node.set_property("a", 1)
    with pytest.raises(RuntimeError, match=error) as through_set:
        node.set_property("a", value)
    prop = node.find_property("a")
    with pytest.raises(RuntimeError) as through_property:
        prop.value = value
    assert str(through_property.value) == str(through_set.value)
    assert prop.value == 1 == node.get_property("a")


def test_a_collection_setter_keeps_its_object_while_python_runs():
    options = polyra.ImageRenderOptions()

    class Reinitialising:
        def __len__(self):
            return 2

        def __getitem__(self, i):
            if i >= 2:
                raise IndexError(i)
            options.__init__()                     # releases the object the setter works on
            return "dir%d" % i

    gc.collect()
    before = ledger_probe.ledger()
    options.asset_directories = Reinitialising()
    # The setter finished on the object it started with; the wrapper now holds a new one.
    assert list(options.asset_directories) == []
    del options
    gc.collect()
    after = ledger_probe.ledger()
    assert (after["live"], after["stale_uses"]) == (before["live"] - 1, before["stale_uses"])


def test_objects_in_a_cycle_do_not_count_as_handles_the_module_holds():
    gc.collect()
    before = ledger_probe.ledger()
    scene = polyra.Scene()
    scene.sub_scenes.append(scene)
    group = Group("g")
    group.groups.append(group)
    assert scene.sub_scenes[0] == scene and group.groups[0] == group
    middle = ledger_probe.ledger()
    assert middle["live"] == before["live"] + 2        # the two wrappers
    del scene, group
    gc.collect()
    after = ledger_probe.ledger()
    assert after["live"] == before["live"]
    # What the cycles keep is the stand-in's own: each object keeps its collection.
    assert after["kept"] == before["kept"] + 2


# FileFormat's constants in their published installation order.
FILE_FORMAT_CONSTANTS = """formats FBX6100ASCII FBX6100_BINARY FBX7200ASCII FBX7200_BINARY FBX7300ASCII
FBX7300_BINARY FBX7400ASCII FBX7400_BINARY FBX7500ASCII FBX7500_BINARY FBX7600ASCII FBX7600_BINARY
FBX7700ASCII FBX7700_BINARY MAYA_ASCII MAYA_BINARY STL_BINARY STLASCII WAVEFRONT_OBJ DISCREET_3DS COLLADA
UNIVERSAL_3D GLTF GLTF2 GLTF_BINARY GLTF2_BINARY PDF BLENDER DXF PLY X_BINARY X_TEXT DRACO MICROSOFT_3MF
RVM_TEXT RVM_BINARY ASE IFC SIEMENS_JT8 SIEMENS_JT9 SIEMENS_JT10 AMF URDF XT VRML VELMOR_3D_WEB HTML5 ZIP
USD USDA USDZ XYZ PCD PCD_BINARY""".split()


def test_class_constants():
    descriptor = type(vars(polyra.Scene)["VERSION"])
    installed = [k for k, v in vars(polyra.FileFormat).items() if type(v) is descriptor]
    assert installed == [n for n in FILE_FORMAT_CONSTANTS if n in installed]
    assert {"FBX7400ASCII", "GLTF2", "STLASCII", "PCD_BINARY"} <= set(installed)
    first, second = polyra.FileFormat.GLTF2, polyra.FileFormat.GLTF2
    assert type(first) is polyra.FileFormat and first is not second and first == second
    assert first != polyra.FileFormat.GLTF
    assert first.FBX7400ASCII == polyra.FileFormat.FBX7400ASCII   # read through an instance too
    with pytest.raises(TypeError):
        polyra.FileFormat.GLTF2 = None
    with pytest.raises(AttributeError):
        first.GLTF2 = None
    assert polyra.Scene.VERSION == polyra.Scene().VERSION == "26.9.0.0"


def test_the_formats_list_every_format_constant_in_order():
    formats = polyra.FileFormat.formats
    assert type(formats).__name__ == "_IListWrapper_F77919C5"
    names = [n for n in FILE_FORMAT_CONSTANTS if n != "formats"]
    assert list(formats) == [getattr(polyra.FileFormat, n) for n in names]
    # Items are wrappers of the declared element class, a derived format's constant too.
    assert type(formats[names.index("DRACO")]) is polyra.FileFormat
    assert polyra.FileFormat.COLLADA in formats and len(polyra.FileFormat.formats) == len(names)
    del formats


def test_a_scene_has_its_root_node():
    scene = polyra.Scene()
    root = scene.root_node
    assert type(root) is Node and root == scene.root_node
    root.add_child_node(Node("child"))
    assert scene.root_node.get_child("child").parent_node == root


def test_ledger_is_back_at_its_start():
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
