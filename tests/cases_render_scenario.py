"""Rendering from Python against the stand-in's software render model, in a fresh interpreter (a
case file, see isolated.py): the renderer's factory makes render textures, texture units, buffers,
programs and pipelines; a render clears each enabled viewport of the target to its background
colour in z-order and runs the frame hooks of the registered entity renderers; an effect runs into a
target; the pixels come back as texture data."""
import contextlib
import ctypes
import gc
import os
import re
import resource

import pytest

import velmor.polyra as polyra

from protocol_helpers import call_log, ledger_back_at_its_start, standin_assembly  # noqa: F401 (autouse fixture)

R, U, E = polyra.render, polyra.utilities, polyra.entities
PARAMETERS = R.RenderParameters(True, 32, 24, 8)
RED, GREEN, BLUE, GREY, WHITE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (128, 128, 128, 255), (
    255, 255, 255, 255)


def area(x, y, w, h):
    return U.RelativeRectangle.from_scale(x, y, w, h)


WHOLE = area(0.0, 0.0, 1.0, 1.0)


def colour(c):
    return U.Vector3(*[float(v) for v in c])


def pixels(texture_unit, *face):
    """The unit's pixels, read back as texture data, as rows of RGBA tuples."""
    kind = {R.TextureType.TEXTURE_2D: R.ITexture2D, R.TextureType.CUBE_MAP: R.ITextureCubemap}[texture_unit.type]
    data = kind._cast_as(texture_unit).value.to_bitmap(*face)
    assert type(data) is R.TextureData and data.pixel_format == R.PixelFormat.R8G8B8A8
    raw = bytes(data.data)
    assert data.stride == data.width * 4 and len(raw) == data.stride * data.height
    return [[tuple(raw[r * data.stride + c * 4:r * data.stride + c * 4 + 4]) for c in range(data.width)]
            for r in range(data.height)]


def scene_texture(r, width=4, height=2):
    return r.render_factory.create_render_texture(PARAMETERS, width, height)


def test_render_clears_each_enabled_viewport_in_z_order():
    r = R.Renderer.create_renderer()
    texture = scene_texture(r)
    assert type(texture) is R.IRenderTexture
    assert pixels(texture.targets[0]) == [[(0, 0, 0, 0)] * 4] * 2  # nothing drawn yet
    texture.create_viewport(None, colour((1, 0, 0)), area(0.0, 0.0, 0.5, 1.0))
    texture.create_viewport(None, colour((0, 0, 1)), area(0.5, 0.0, 0.5, 1.0))
    top = texture.create_viewport(None, colour((0, 1, 0)), area(0.25, 0.0, 0.5, 0.5))
    top.z_order = 1
    hidden = texture.create_viewport(None, colour((1, 1, 1)), WHOLE)
    hidden.enabled = False
    # Made last, drawn first: the lowest z-order.
    back = texture.create_viewport(None, colour((0.5, 0.5, 0.5)), WHOLE)
    back.z_order = -1
    assert r.render(texture) is None
    assert pixels(texture.targets[0]) == [[RED, GREEN, GREEN, BLUE], [RED, RED, BLUE, BLUE]]
    # The renderer names the target it rendered last, as a render target; the last viewport's size
    # is in its variables.
    target = r.render_target
    assert type(target) is R.IRenderTarget and R.IRenderTexture._cast_as(target).value == texture
    size = r.variables.viewport_size
    assert (size.x, size.y) == (2.0, 1.0)
    assert r.render_stage == R.RenderStage.IDLE
    hidden.enabled, hidden.z_order = True, 5
    r.render(texture)
    assert pixels(texture.targets[0]) == [[WHITE] * 4] * 2



@pytest.mark.parametrize("stray", [lambda: None, lambda: R.Viewport.__new__(R.Viewport)], ids=["None", "unbound"])
def test_a_render_passes_over_a_viewport_entry_that_names_none(stray):
    r = R.Renderer.create_renderer()
    texture = scene_texture(r, 2, 1)
    texture.viewports.append(stray())
    texture.create_viewport(None, colour((1, 0, 0)), WHOLE)
    r.render(texture)
    assert pixels(texture.targets[0]) == [[RED, RED]]


def a_window(width, height):
    """A render window of the software render model, as a result of its declared type (the
    factory opens none: the stand-in's test entry makes it)."""
    convert = ctypes.PyDLL(polyra.__file__).wrpPy_conv_clr_to_py_A2DB69EC_IRenderWindow
    convert.argtypes, convert.restype = [ctypes.c_void_p], ctypes.py_object
    return convert(standin_assembly().velmor_standin_render_object(b"render_window", width, height))


def test_a_window_is_rendered_into_and_named_as_a_render_target():
    r = R.Renderer.create_renderer()
    window = a_window(6, 4)
    window.create_viewport(None, colour((1, 0, 0)), area(0.0, 0.0, 0.5, 0.5))
    r.render(window)
    target = r.render_target
    assert type(target) is R.IRenderTarget and R.IRenderWindow._cast_as(target).value == window
    size = r.variables.viewport_size
    assert (size.x, size.y) == (3.0, 2.0)
    # An effect into a window draws nothing: a window keeps no pixels of its own.
    copy = r.get_post_processing("copy")
    copy.input = scene_texture(r).targets[0]
    assert r.execute(copy, window) is None


def test_each_colour_target_of_a_render_texture_is_cleared():
    r = R.Renderer.create_renderer()
    texture = r.render_factory.create_render_texture(PARAMETERS, 3, 2, 1)
    texture.create_viewport(None, colour((0.5, 0.5, 0.5)), WHOLE)
    r.render(texture)
    assert [pixels(t) for t in texture.targets] == [[[GREY, GREY]]] * 3
    # The depth texture keeps no colours to give back.
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\)"):
        pixels(texture.depth_texture)


def test_a_render_runs_the_frame_hooks_the_entity_renderers_ask_for():
    r = R.Renderer.create_renderer()
    texture = scene_texture(r)
    Features = R.EntityRendererFeatures
    for entity_renderer in (R.EntityRenderer("sky", Features.FRAME_BEGIN | Features.FRAME_END),
                            R.EntityRenderer("plain"), R.EntityRenderer("overlay", Features.FRAME_END)):
        r.register_entity_renderer(entity_renderer)
    disposed = R.EntityRenderer("gone", Features.FRAME_BEGIN)
    r.register_entity_renderer(disposed)
    disposed.dispose()
    with call_log(within="EntityRe_1B899216") as calls:
        r.render(texture)
    assert [m for m, _ in calls] == ["call_000_FrameBegin", "call_000_FrameEnd", "call_000_FrameEnd"]


def test_a_render_draws_the_scene_each_viewport_camera_is_on():
    r = R.Renderer.create_renderer()
    texture = scene_texture(r)
    scene, camera = polyra.Scene(), E.Camera("eye")
    root = scene.root_node
    root.create_child_node("camera", camera)
    boxes = root.create_child_node("boxes")
    boxes.transform.set_translation(1.0, 2.0, 3.0)
    boxes.create_child_node("box", E.Box())
    hidden = root.create_child_node("hidden")
    hidden.create_child_node("ball", E.Sphere())
    hidden.visible = False
    r.register_entity_renderer(R.EntityRenderer("Box"))
    texture.create_viewport(camera, colour((0, 0, 1)), WHOLE)
    drawn = [("call_000_PrepareRenderQueue", "key=fallback"), ("call_000_RenderEntity", "key=fallback"),
             ("call_000_PrepareRenderQueue", "key=Box"), ("call_000_RenderEntity", "key=Box")]
    with call_log(within="EntityRe_1B899216") as calls:
        r.render(texture)
    # The camera by the fallback entity renderer, the box by the one of its key; the hidden
    # node's ball not at all.
    assert calls == drawn
    assert pixels(texture.targets[0]) == [[BLUE] * 4] * 2
    # The variable table was told the world matrix of the last node drawn.
    world = r.variables.matrix_world
    assert (world.m30, world.m31, world.m32) == (1.0, 2.0, 3.0)
    # A second viewport on the same camera draws the scene again; one without a camera draws none.
    texture.create_viewport(camera)
    texture.create_viewport(None)
    with call_log(within="EntityRe_1B899216") as calls:
        r.render(texture)
    assert calls == drawn * 2


def test_a_camera_shows_the_scene_of_the_last_node_that_took_it_while_that_holds_it():
    r = R.Renderer.create_renderer()
    texture = scene_texture(r)
    camera = E.Camera("eye")
    texture.create_viewport(camera)

    def drawn():
        with call_log(within="EntityRe_1B899216") as calls:
            r.render(texture)
        return [m for m, _ in calls]

    assert drawn() == []  # on no node
    holder = polyra.Node("holder", camera)
    assert drawn() == ["call_000_PrepareRenderQueue", "call_000_RenderEntity"]
    holder.entity = None
    assert drawn() == []  # no longer held
    taken = polyra.Node("later")
    taken.add_entity(camera)
    merged = polyra.Node("merged")
    merged.merge(taken)
    del holder, taken
    gc.collect()
    assert drawn() == ["call_000_PrepareRenderQueue", "call_000_RenderEntity"]
    del merged
    gc.collect()
    assert drawn() == []


def test_an_effect_runs_into_a_target_of_the_size_of_its_input():
    r = R.Renderer.create_renderer()
    source, result = scene_texture(r, 2, 1), scene_texture(r, 2, 1)
    source.create_viewport(None, colour((1, 0, 0)), area(0.0, 0.0, 0.5, 1.0))
    source.create_viewport(None, colour((0, 0, 1)), area(0.5, 0.0, 0.5, 1.0))
    r.render(source)
    grayscale, copy = r.get_post_processing("grayscale"), r.get_post_processing("copy")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\)"):
        r.execute(grayscale, result)  # no input yet
    grayscale.input = copy.input = source.targets[0]
    assert r.execute(grayscale, result) is None
    assert pixels(result.targets[0]) == [[(76, 76, 76, 255), (29, 29, 29, 255)]]
    r.execute(copy, result)
    assert pixels(result.targets[0]) == [[RED, BLUE]]
    assert r.render_stage == R.RenderStage.IDLE
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\)"):
        r.execute(copy, scene_texture(r, 3, 1))
    for effect, target in ((None, result), (copy, None)):
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentNullException\)"):
            r.execute(effect, target)



def test_an_effect_on_a_depth_texture_is_refused_and_the_result_keeps_its_pixels():
    r = R.Renderer.create_renderer()
    source, result = scene_texture(r, 2, 1), scene_texture(r, 2, 1)
    result.create_viewport(None, colour((1, 0, 0)), WHOLE)
    r.render(result)
    copy = r.get_post_processing("copy")
    copy.input = source.depth_texture
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): The effect's input "
                                           r"texture keeps no colours.$"):
        r.execute(copy, result)
    assert pixels(result.targets[0]) == [[RED, RED]]
    # What reads the pixels back still has all of them.
    data = R.ITexture2D._cast_as(result.targets[0]).value.to_bitmap()
    assert bytes(data.map_pixels(R.PixelMapMode.READ_ONLY, R.PixelFormat.L8).data) == bytes([76, 76])
    data.transform_pixel_format(R.PixelFormat.B8G8R8)
    assert bytes(data.data) == bytes([0, 0, 255] * 2)


def test_what_the_factory_makes():
    f = R.Renderer.create_renderer().render_factory
    two = f.create_render_texture(PARAMETERS, 2, 3, 1)
    assert [t.type for t in two.targets] == [R.TextureType.TEXTURE_2D] * 2
    assert (two.size.x, two.size.y) == (3.0, 1.0)
    # Render parameters may be left out.
    assert type(f.create_render_texture(None, 1, 1)) is R.IRenderTexture
    cube = f.create_cube_render_texture(PARAMETERS, 2, 2)
    assert [t.type for t in cube.targets] == [R.TextureType.CUBE_MAP]
    cube.create_viewport(None, colour((0, 1, 0)), WHOLE)
    R.Renderer.create_renderer().render(cube)  # a cube map's faces are not the viewports' to clear
    assert pixels(cube.targets[0], R.CubeFace.NEGATIVE_Z) == [[(0, 0, 0, 0)] * 2] * 2
    assert f.create_texture_unit(R.TextureType.TEXTURE_1D).type == R.TextureType.TEXTURE_1D
    assert f.create_texture_unit().type == R.TextureType.TEXTURE_2D
    assert f.create_uniform_buffer(16).size == 16 and type(f.create_index_buffer()) is R.IIndexBuffer
    assert type(f.create_vertex_buffer(U.VertexDeclaration())) is R.IVertexBuffer
    program = f.create_shader_program(R.GLSLSource())
    assert type(program) is R.ShaderProgram
    assert type(f.create_descriptor_set(program)) is R.IDescriptorSet
    pipeline = f.create_pipeline(program, R.RenderState(), U.VertexDeclaration(), R.DrawOperation.TRIANGLES)
    assert type(pipeline) is R.IPipeline


@pytest.mark.parametrize("make, error", [
    (lambda f: f.create_render_texture(PARAMETERS, 0, 2), "ArgumentOutOfRangeException"),
    (lambda f: f.create_render_texture(PARAMETERS, 0, 2, 2), "ArgumentOutOfRangeException"),
    (lambda f: f.create_cube_render_texture(PARAMETERS, 2, -1), "ArgumentOutOfRangeException"),
    (lambda f: f.create_uniform_buffer(-1), "ArgumentOutOfRangeException"),
    (lambda f: f.create_shader_program(None), "ArgumentNullException"),
    (lambda f: f.create_descriptor_set(None), "ArgumentNullException"),
    (lambda f: f.create_render_window(PARAMETERS, None), "NotSupportedException"),
])
def test_what_the_factory_refuses(make, error):
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.%s\)" % error):
        make(R.Renderer.create_renderer().render_factory)


UNDER_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")


@contextlib.contextmanager
def address_space_of_4_gb():
    """The process's address space capped at 4 GB while the block runs, as a user's may be: a size
    the factory did not refuse would run into bad_alloc there, not into a machine that swaps. The
    sanitizer runtime reserves far more address space than it uses, so under it nothing is capped
    (a refused size allocates nothing either way)."""
    if UNDER_SANITIZER:
        yield
        return
    soft, hard = resource.getrlimit(resource.RLIMIT_AS)
    limit = 4 << 30 if hard == resource.RLIM_INFINITY else min(4 << 30, hard)
    resource.setrlimit(resource.RLIMIT_AS, (limit, hard))
    try:
        yield
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))


def too_large(width, height, targets):
    return (r"^Proxy error\(System.ArgumentOutOfRangeException\): A render texture of %d x %d pixels with %d colour "
            r"targets? takes more than 2147483591 bytes.$" % (width, height, targets))


# Colours of more bytes than the longest managed array holds are refused before anything is made:
# by size, by the number of targets, and by a cube map's six faces.
@pytest.mark.parametrize("make, error", [
    (lambda f: f.create_render_texture(R.RenderParameters(False, 32, 24, 8), 1, 2**31 - 1, 2**31 - 1),
     too_large(2**31 - 1, 2**31 - 1, 1)),
    (lambda f: f.create_render_texture(PARAMETERS, 2**31 - 1, 2**31 - 1), too_large(2**31 - 1, 2**31 - 1, 1)),
    (lambda f: f.create_render_texture(PARAMETERS, 10**6, 1024, 1024), too_large(1024, 1024, 10**6)),
    (lambda f: f.create_render_texture(PARAMETERS, 2**31 - 1, 1, 1), too_large(1, 1, 2**31 - 1)),
    (lambda f: f.create_render_texture(PARAMETERS, 1, 46341, 46341), too_large(46341, 46341, 1)),
    (lambda f: f.create_cube_render_texture(PARAMETERS, 16384, 16384), too_large(16384, 16384, 1)),
])
def test_a_render_texture_too_large_to_hold_is_refused_before_it_is_made(make, error):
    factory = R.Renderer.create_renderer().render_factory
    with address_space_of_4_gb():
        with pytest.raises(RuntimeError, match=error):
            make(factory)


def test_a_size_no_container_can_hold_is_an_out_of_memory_exception_in_the_runtimes_words():
    # The test entry makes a texture unit of the size as it is, which no string of bytes can hold.
    with pytest.raises(RuntimeError) as error:
        standin_assembly().velmor_standin_render_object(b"texture_2d", 2**31 - 1, 2**31 - 1)
    assert str(error.value) == "Proxy error(System.OutOfMemoryException): Array dimensions exceeded supported range."


@pytest.mark.parametrize("make, error, value", [
    (lambda f: f.create_render_texture(PARAMETERS, 2), TypeError,
     ["function missing required argument 'width' (pos 3)", "function missing required argument 'height' (pos 3)"]),
    (lambda f: f.create_texture_unit(None), TypeError,
     ["can't build TextureType value from 'NoneType'", "function takes at most 0 arguments (1 given)"]),
    (lambda f: f.create_pipeline(None, None, None, 4), TypeError, "can't build DrawOperation value from 'int'"),
    (lambda f: f.create_uniform_buffer(2**31), OverflowError, "value '2147483648' is out of the INT32 range"),
    (lambda f: f.create_uniform_buffer(1.0), TypeError, "integer argument expected, got 'float'"),
    # The interpreter's own text, with the type's name from 3.10 on.
    (lambda f: f.create_index_buffer(1), TypeError,
     re.compile(r"^(RenderFactory\.)?create_index_buffer\(\) takes no arguments \(1 given\)$")),
    (lambda f: f.create_render_window(PARAMETERS, 5), TypeError, "can't build WindowHandle value from 'int'"),
    (lambda f: f.create_render_window(PARAMETERS, PARAMETERS), TypeError,
     "can't build WindowHandle value from 'velmor.polyra.render.RenderParameters'"),
])
def test_the_factory_argument_errors(make, error, value):
    f = R.Renderer.create_renderer().render_factory
    with call_log() as calls:
        with pytest.raises(error) as e:
            make(f)
    if isinstance(value, list):
        assert e.value.args[0] == value
    elif isinstance(value, str):
        assert str(e.value) == value
    else:
        assert value.match(str(e.value))
    assert [m for m, _ in calls if m.startswith("call_0")] == []
