"""The renderer and entity renderers against the stand-in's software render model, in a fresh
interpreter (a case file, see isolated.py): how a renderer is made, what it owns, its properties
through their strict converters, its effects by name, the entity renderer's constructor overloads
and its hooks, which call back the Python render queues and command lists they are given."""
import gc
import sys

import pytest

import velmor.polyra as polyra

from protocol_helpers import call_log, ledger_back_at_its_start  # noqa: F401 (autouse fixture)

R, E, S = polyra.render, polyra.entities, polyra.shading
RENDERER = "velmor.polyra.render.Renderer"
Features = R.EntityRendererFeatures


def new():
    return R.Renderer.create_renderer()


def test_a_renderer_comes_from_create_renderer_alone():
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        R.Renderer()
    with call_log(within="Renderer_C0356501") as calls:
        made, again = R.Renderer.create_renderer(), new().create_renderer()
    assert type(made) is R.Renderer and type(again) is R.Renderer and made != again
    # On the class and on an instance alike: the static entry, without a handle.
    assert [m for m, _ in calls] == ["call_000_CreateRenderer"] * 3
    for call in (R.Renderer.create_renderer, made.clear_cache):
        with pytest.raises(TypeError, match="takes no arguments"):
            call(1)
    assert made.clear_cache() is None
    with made as entered:
        assert entered is made


def test_what_a_new_renderer_owns():
    r = new()
    factory, variables = r.render_factory, r.variables
    assert type(factory) is R.RenderFactory and type(variables) is R.RendererVariableManager
    # Every read is a wrapper of its own over the one object the renderer keeps.
    assert r.render_factory is not factory and r.render_factory == factory
    shaders = r.shader_set
    assert type(shaders) is R.ShaderSet
    programs = [shaders.lambert, shaders.phong, shaders.pbr, shaders.fallback]
    assert all(type(p) is R.ShaderProgram for p in programs) and len(set(programs)) == 4
    assert (r.preset_shaders, r.enable_shadows, r.render_stage) == (R.PresetShaders.DEFAULT, False,
                                                                   R.RenderStage.IDLE)
    assert (r.render_target, r.node, r.frustum, r.material, r.shader) == (None,) * 5
    assert type(r.fallback_entity_renderer) is R.EntityRenderer
    directories = r.asset_directories
    assert type(directories).__name__ == "_ListWrapper_B3A70401" and list(directories) == []
    directories.append("textures")
    assert list(r.asset_directories) == ["textures"]


def test_the_effects_by_name_and_in_their_list():
    r = new()
    effects = r.post_processings
    assert type(effects).__name__ == "_IListWrapper_1588A005"
    assert [type(e) for e in effects] == [R.PostProcessing] * 2 and [e.name for e in effects] == ["copy", "grayscale"]
    found = r.get_post_processing("grayscale")
    assert type(found) is R.PostProcessing and found == effects[1]
    # An unknown name and a null one find none.
    assert r.get_post_processing("blur") is None and r.get_post_processing(None) is None
    with pytest.raises(TypeError, match="^can't build String from 'bytes'$"):
        r.get_post_processing(b"copy")


@pytest.mark.parametrize("name, value, read", [
    ("enable_shadows", True, True),
    ("preset_shaders", R.PresetShaders.CUSTOMIZED, R.PresetShaders.CUSTOMIZED),
    ("node", polyra.Node("n"), polyra.Node),
    ("frustum", E.Camera(), E.Frustum),          # a camera is a frustum; it reads back as one
    ("material", S.LambertMaterial(), S.Material),
    ("fallback_entity_renderer", R.EntityRenderer("mine"), R.EntityRenderer),
    ("shader_set", R.ShaderSet(), R.ShaderSet),
])
def test_the_settable_properties_keep_what_they_are_set_to(name, value, read):
    r = new()
    setattr(r, name, value)
    got = getattr(r, name)
    if isinstance(read, type):
        assert type(got) is read and got == value
    else:
        assert got == read and type(got) is type(read)
    if name not in ("enable_shadows", "preset_shaders"):
        setattr(r, name, None)
        assert getattr(r, name) is None


def test_the_shader_property_takes_a_program_of_the_factory():
    r = new()
    program = r.render_factory.create_shader_program(R.GLSLSource())
    r.shader = program
    assert type(r.shader) is R.ShaderProgram and r.shader == program


@pytest.mark.parametrize("name, value, text", [
    ("enable_shadows", 1, "can't build bool from 'int'"),
    ("enable_shadows", None, "can't build bool from 'NoneType'"),
    ("preset_shaders", 0, "can't build PresetShaders value from 'int'"),
    ("preset_shaders", None, "can't build PresetShaders value from 'NoneType'"),
    ("node", E.Camera(), "can't build Node value from 'velmor.polyra.entities.Camera'"),
    ("frustum", polyra.Node(), "can't build Frustum value from 'velmor.polyra.Node'"),
    ("shader", R.ShaderSet(), "can't build ShaderProgram value from 'velmor.polyra.render.ShaderSet'"),
    ("fallback_entity_renderer", "key", "can't build EntityRenderer value from 'str'"),
])
def test_the_strict_converters_of_the_setters(name, value, text):
    r = new()
    before = getattr(r, name)
    with pytest.raises(TypeError) as e:
        setattr(r, name, value)
    assert str(e.value) == text
    assert getattr(r, name) == before


@pytest.mark.parametrize("name", ["shader_set", "preset_shaders", "enable_shadows", "node", "frustum", "material",
                                  "shader", "fallback_entity_renderer"])
def test_no_property_can_be_deleted(name):
    with pytest.raises(AttributeError) as e:
        delattr(new(), name)
    assert str(e.value) == "'%s' object does not support deletion of '%s' property" % (RENDERER, name)


@pytest.mark.parametrize("name", ["variables", "render_factory", "asset_directories", "post_processings",
                                  "render_target", "render_stage"])
def test_the_read_only_properties(name):
    with pytest.raises(AttributeError):
        setattr(new(), name, None)


def test_the_argument_errors_of_the_methods():
    r = new()
    with pytest.raises(TypeError, match="^can't build IRenderTarget value from 'int'$"):
        r.render(1)
    with pytest.raises(TypeError, match="result"):
        r.execute(r.get_post_processing("copy"))
    with pytest.raises(TypeError, match="^can't build PostProcessing value from 'str'$"):
        r.execute("copy", None)
    with pytest.raises(TypeError, match="^can't build EntityRenderer value from 'int'$"):
        r.register_entity_renderer(1)
    # A null target and a null entity renderer reach the managed side, which refuses them.
    for call in (lambda: r.render(None), lambda: r.register_entity_renderer(None)):
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentNullException\)"):
            call()


# --- entity renderers ---

def constructor_of(*args, **kwargs):
    with call_log(within="EntityRe_1B899216") as calls:
        made = R.EntityRenderer(*args, **kwargs)
    assert type(made) is R.EntityRenderer
    return [m for m, _ in calls]


def test_the_entity_renderer_constructor_overloads():
    assert constructor_of("sky", Features.FRAME_BEGIN) == ["ctor_000_EntityRenderer"]
    assert constructor_of(key="sky", features=Features.FRAME_BEGIN | Features.FRAME_END) == ["ctor_000_EntityRenderer"]
    assert constructor_of("sky") == ["ctor_001_EntityRenderer"]
    assert constructor_of(None) == ["ctor_001_EntityRenderer"]
    with pytest.raises(TypeError) as e:
        R.EntityRenderer("sky", 1)
    first, second = e.value.args[0]
    assert first == "can't build EntityRendererFeatures value from 'int'"
    assert "at most 1 argument" in second
    with pytest.raises(TypeError) as e:
        R.EntityRenderer(1)
    assert e.value.args[0] == ["can't build String from 'int'"] * 2


class Queue(R.IRenderQueue):
    def __init__(self):
        self.items = []

    def add(self, group_id, pipeline, renderable_resource, sub_entity):
        self.items.append((group_id, type(pipeline), renderable_resource, sub_entity))


class Commands(R.ICommandList):
    """Defines only what the entity renderer calls; draw takes both of its forms."""

    def __init__(self):
        self.calls = []

    def bind_pipeline(self, pipeline):
        self.calls.append(("bind_pipeline", type(pipeline)))

    def draw(self, *start_count):
        self.calls.append(("draw",) + start_count)


NONE = type(None)


@pytest.mark.parametrize("features, begin, end", [
    (Features.DEFAULT, [], []),
    (Features.FRAME_BEGIN, [(R.RenderQueueGroupId.BACKGROUND, NONE, "sky", 0)], []),
    (Features.FRAME_BEGIN | Features.FRAME_END, [(R.RenderQueueGroupId.BACKGROUND, NONE, "sky", 0)],
     [(R.RenderQueueGroupId.OVERLAY, NONE, "sky", 0)]),
])
def test_the_frame_hooks_fill_a_python_queue_as_the_features_ask(features, begin, end):
    entity_renderer, r = R.EntityRenderer("sky", features), new()
    queue = Queue()
    assert entity_renderer.frame_begin(r, queue) is None
    assert queue.items == begin
    entity_renderer.frame_end(render_queue=queue, renderer=r)
    assert queue.items == begin + end


def test_a_hook_with_a_null_key_queues_none_as_its_resource():
    queue = Queue()
    R.EntityRenderer(None, Features.FRAME_END).frame_end(new(), queue)
    assert queue.items == [(R.RenderQueueGroupId.OVERLAY, NONE, None, 0)]


def test_prepare_render_queue_queues_the_entity_and_render_entity_draws_it():
    entity_renderer, r = R.EntityRenderer("box"), new()
    entity_renderer.initialize(r)
    queue, commands = Queue(), Commands()
    camera = E.Camera("eye")
    entity_renderer.prepare_render_queue(r, queue, polyra.Node("n"), camera)
    assert queue.items == [(R.RenderQueueGroupId.OPAQUE, R.IPipeline, "eye", 0)]
    entity_renderer.render_entity(r, commands, None, "eye", 2)
    assert commands.calls == [("bind_pipeline", R.IPipeline), ("draw",)]
    # The keywords are the published ones: the queue of prepare_render_queue is "queue".
    with pytest.raises(TypeError):
        entity_renderer.prepare_render_queue(renderer=r, render_queue=queue, node=None, entity=camera)
    entity_renderer.prepare_render_queue(renderer=r, queue=queue, node=None, entity=camera)
    assert len(queue.items) == 2
    assert entity_renderer.reset_scene_cache() is None


@pytest.mark.parametrize("sub_entity, error, text", [
    (1.0, TypeError, "^integer argument expected, got 'float'$"),
    (2 ** 31, OverflowError, "^value '2147483648' is out of the INT32 range$"),
    (-1, RuntimeError, r"^Proxy error\(System.ArgumentOutOfRangeException\)"),
])
def test_the_sub_entity_of_render_entity(sub_entity, error, text):
    commands = Commands()
    with pytest.raises(error, match=text):
        R.EntityRenderer("box").render_entity(new(), commands, None, None, sub_entity)
    assert commands.calls == []


class Bare(R.ICommandList):
    pass


class RaisingQueue(R.IRenderQueue):
    def add(self, group_id, pipeline, renderable_resource, sub_entity):
        raise KeyError("full")


@pytest.mark.parametrize("call, text", [
    # An implementation without the member: the interface's own names it.
    (lambda er, r: er.render_entity(r, Bare(), None, None, 0),
     "NotImplementedError: 'bind_pipeline' abstract method should be implemented in subclasses"),
    (lambda er, r: er.prepare_render_queue(r, type("BareQueue", (R.IRenderQueue,), {})(), None, E.Camera()),
     "NotImplementedError: 'add' abstract method should be implemented in subclasses"),
    (lambda er, r: er.frame_begin(r, RaisingQueue()), "KeyError: 'full'"),
])
def test_a_failing_python_implementation_fails_the_hook(call, text):
    entity_renderer = R.EntityRenderer("sky", Features.FRAME_BEGIN)
    with pytest.raises(RuntimeError) as e:
        call(entity_renderer, new())
    assert str(e.value).startswith("Proxy error(Velmor.Loomix.Interop.PythonException)") and text in str(e.value)


class LooksLikeAQueue:
    def add(self, group_id, pipeline, renderable_resource, sub_entity):
        raise AssertionError("never called")


@pytest.mark.parametrize("call, error, text", [
    (lambda er, r: er.frame_begin(r, LooksLikeAQueue()), TypeError, "^can't build IRenderQueue value from 'LooksLikeAQueue'$"),
    (lambda er, r: er.render_entity(r, Queue(), None, None, 0), TypeError, "^can't build ICommandList value from 'Queue'$"),
    (lambda er, r: er.frame_begin(R.ShaderSet(), Queue()), TypeError,
     "^can't build Renderer value from 'velmor.polyra.render.ShaderSet'$"),
    (lambda er, r: er.prepare_render_queue(r, Queue(), E.Camera(), E.Camera()), TypeError,
     "^can't build Node value from 'velmor.polyra.entities.Camera'$"),
    (lambda er, r: er.render_entity(r, Commands(), None, object(), 0), TypeError, "unknown variant type"),
    (lambda er, r: er.frame_begin(None, Queue()), RuntimeError, r"^Proxy error\(System.ArgumentNullException\)"),
    (lambda er, r: er.frame_end(r, None), RuntimeError, r"^Proxy error\(System.ArgumentNullException\)"),
    (lambda er, r: er.prepare_render_queue(r, Queue(), None, None), RuntimeError,
     r"^Proxy error\(System.ArgumentNullException\)"),
])
def test_what_the_hooks_refuse(call, error, text):
    with pytest.raises(error, match=text):
        call(R.EntityRenderer("sky", Features.FRAME_BEGIN | Features.FRAME_END), new())


def test_a_disposed_entity_renderer_refuses_its_hooks():
    entity_renderer = R.EntityRenderer("sky", Features.FRAME_BEGIN)
    assert entity_renderer.dispose() is None
    queue = Queue()
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ObjectDisposedException\)"):
        entity_renderer.frame_begin(new(), queue)
    assert queue.items == []
    assert not hasattr(entity_renderer, "__enter__")


# Each method that works with the renderer's state, given arguments it would otherwise take.
DISPOSED_CALLS = [
    ("clear_cache", lambda r, target: r.clear_cache()),
    ("get_post_processing", lambda r, target: r.get_post_processing("copy")),
    ("register_entity_renderer", lambda r, target: r.register_entity_renderer(R.EntityRenderer("sky"))),
    ("render", lambda r, target: r.render(target)),
    ("execute", lambda r, target: r.execute(r.post_processings[0], target)),
    # An entity renderer's hooks, given the disposed renderer.
    ("frame_begin", lambda r, target: R.EntityRenderer("sky", Features.FRAME_BEGIN).frame_begin(r, Queue())),
    ("initialize", lambda r, target: R.EntityRenderer("sky").initialize(r)),
]


@pytest.mark.parametrize("call", [c for _, c in DISPOSED_CALLS], ids=[name for name, _ in DISPOSED_CALLS])
def test_a_disposed_renderer_refuses_its_methods(call):
    r = new()
    target = r.render_factory.create_render_texture(R.RenderParameters(True, 32, 24, 8), 2, 2)
    with r as entered:
        assert entered is r
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ObjectDisposedException\): "
                                           r"Cannot access a disposed object. Object name: 'Renderer'."):
        call(r, target)
    assert r.render_target is None  # nothing was rendered


def test_the_hooks_keep_no_reference_to_the_python_objects():
    queue, commands = Queue(), Commands()
    before = sys.getrefcount(queue), sys.getrefcount(commands)
    entity_renderer, r = R.EntityRenderer("sky", Features.FRAME_BEGIN), new()
    for _ in range(10):
        entity_renderer.frame_begin(r, queue)
        entity_renderer.render_entity(r, commands, None, "resource", 0)
        with pytest.raises(RuntimeError):
            entity_renderer.frame_begin(r, RaisingQueue())
    del queue.items[:], commands.calls[:]
    gc.collect()
    assert (sys.getrefcount(queue), sys.getrefcount(commands)) == before
