"""The shader, state, post-processing, factory and renderer types of `render` when a host fails to
bind, each in a process of its own: a type whose own host failed raises that host's text without a
cause; a type whose base's host or the disposable protocol's host failed chains it under "one or
more refereced type is not initialized"; the types beside them stay usable, and every handle made
before a failure is released."""
import json

import pytest

import host_failures
from isolated import run_python
from listing_support import REN


_USE = r"""
R = p.render
uses = {
    "ShaderSource": lambda: R.ShaderSource(),
    "ShaderSource type": lambda: R.ShaderSource._type_of(),
    "GLSLSource": lambda: R.GLSLSource(),
    "SPIRVSource": lambda: R.SPIRVSource(),
    "SPIRVSource cast": lambda: R.SPIRVSource._cast_as(None),
    "ShaderProgram": lambda: R.ShaderProgram(),
    "ShaderProgram type": lambda: R.ShaderProgram._type_of(),
    "ShaderSet": lambda: R.ShaderSet(),
    # The program converter asks the program's host about an object of another type.
    "lambert = a set": lambda: setattr(R.ShaderSet(), "lambert", R.ShaderSet()),
    "ShaderVariable": lambda: R.ShaderVariable("v"),
    "ShaderException": lambda: R.ShaderException("m"),
    "RendererVariableManager": lambda: R.RendererVariableManager(),
    "RendererVariableManager type": lambda: R.RendererVariableManager._is_assignable(None),
    "RenderState": lambda: R.RenderState(),
    "compare_to a set": lambda: R.RenderState().compare_to(R.ShaderSet()),
    "stencil_front_face": lambda: R.RenderState().stencil_front_face,
    "StencilState type": lambda: R.StencilState._type_of(),
    "PostProcessing": lambda: R.PostProcessing(),
    "PostProcessing type": lambda: R.PostProcessing._type_of(),
    "RenderFactory": lambda: R.RenderFactory(),
    "RenderFactory type": lambda: R.RenderFactory._cast_as(None),
    "RenderParameters": lambda: R.RenderParameters(True, 8, 24, 8),
    "WindowHandle": lambda: R.WindowHandle(),
    "WindowHandle type": lambda: R.WindowHandle._type_of(),
    "Renderer": lambda: R.Renderer(),
    "create_renderer": lambda: R.Renderer.create_renderer(),
    "Renderer type": lambda: R.Renderer._type_of(),
    # The entity renderer's converter asks its host about an object of another type.
    "register a set": lambda: R.Renderer.create_renderer().register_entity_renderer(R.ShaderSet()),
    "EntityRenderer": lambda: R.EntityRenderer("key"),
    "EntityRenderer type": lambda: R.EntityRenderer._cast_as(None),
}
"""


def outcomes(hidden):
    return host_failures.outcomes(_USE, hidden)


NO_CONSTRUCTOR = ["type has no available constructor", None]
# What the uses give with every host bound.
WORKING = {
    "ShaderSource": NO_CONSTRUCTOR, "ShaderProgram": NO_CONSTRUCTOR, "RendererVariableManager": NO_CONSTRUCTOR,
    "PostProcessing": NO_CONSTRUCTOR, "RenderFactory": NO_CONSTRUCTOR, "WindowHandle": NO_CONSTRUCTOR,
    "Renderer": NO_CONSTRUCTOR,
    "register a set": ["can't build EntityRenderer value from 'velmor.polyra.render.ShaderSet'", None],
    "lambert = a set": ["can't build ShaderProgram value from 'velmor.polyra.render.ShaderSet'", None],
    "compare_to a set": ["can't build RenderState value from 'velmor.polyra.render.ShaderSet'", None],
}

SOURCE = REN + "WrpCs_ShaderSo_412C1C62.btp_IsAssignable"
PROGRAM = REN + "WrpCs_ShaderPr_C8004457.btp_TypeOf"
STATE = REN + "WrpCs_RenderSt_605190F5.set_PolygonMode"
DISPOSED = "Velmor.Loomix.Interop.SiApiDisposable.btp_TypeOf"
DISPOSABLE_USES = ["ShaderProgram", "ShaderProgram type", "ShaderSet", "lambert = a set", "RenderState",
                   "compare_to a set", "stencil_front_face", "Renderer", "create_renderer", "Renderer type",
                   "register a set"]

# hidden entries -> {use: ("own", entry): that host's text; ("base", entry): the chained text over
# it}; the other uses give what they give with every host bound.
SCENARIOS = {
    SOURCE: {"ShaderSource": ("own", SOURCE), "ShaderSource type": ("own", SOURCE),
             "GLSLSource": ("base", SOURCE), "SPIRVSource": ("base", SOURCE), "SPIRVSource cast": ("base", SOURCE)},
    REN + "WrpCs_GLSLSour_5CF4AFB5.set_FragmentShader": {"GLSLSource": "own"},
    REN + "WrpCs_SPIRVSou_0E1A75A6.get_MaximumDescriptorSets": {"SPIRVSource": "own", "SPIRVSource cast": "own"},
    PROGRAM: {"ShaderProgram": "own", "ShaderProgram type": "own", "lambert = a set": "own"},
    # The set's state does not fold the program's in; the set's own host fails its setter's use.
    REN + "WrpCs_ShaderSe_E622D818.set_Fallback": {"ShaderSet": "own", "lambert = a set": "own",
                                                   "compare_to a set": "own", "register a set": "own"},
    REN + "WrpCs_ShaderVa_221B6E53.get_Name": {"ShaderVariable": "own"},
    REN + "WrpCs_ShaderEx_03312F84.ctor_000_ShaderException": {"ShaderException": "own"},
    REN + "WrpCs_Renderer_3DD6DA12.get_WorldAmbient": {"RendererVariableManager": "own",
                                                       "RendererVariableManager type": "own"},
    STATE: {"RenderState": "own", "compare_to a set": "own", "stencil_front_face": "own"},
    # A stencil state read from a render state is made through the stencil state's type.
    REN + "WrpCs_StencilS_A8D62AD0.set_PassAction": {"StencilState type": "own", "stencil_front_face": "own"},
    REN + "WrpCs_PostProc_7E6E7D59.set_Input": {"PostProcessing": "own", "PostProcessing type": "own"},
    "WrpNs_Velmor.WrpNs_Polyra.WrpCs_QorObjec_AE7C9C0E.btp_IsAssignable": {"PostProcessing": "base",
                                                                           "PostProcessing type": "base"},
    REN + "WrpCs_RenderFa_B33EB51E.call_000_CreateUniformBuffer": {"RenderFactory": "own", "RenderFactory type": "own"},
    REN + "WrpCs_RenderPa_95461659.set_StencilBits": {"RenderParameters": "own"},
    REN + "WrpCs_WindowHa_834C2C11.btp_IsAssignable": {"WindowHandle": "own", "WindowHandle type": "own"},
    REN + "WrpCs_Renderer_C0356501.set_FallbackEntityRenderer": {u: "own" for u in [
        "Renderer", "create_renderer", "Renderer type", "register a set"]},
    REN + "WrpCs_EntityRe_1B899216.btp_IsAssignable": {u: "own" for u in [
        "EntityRenderer", "EntityRenderer type", "register a set"]},
    # The disposable types fold the protocol's host in after their own.
    DISPOSED: {u: ("base", DISPOSED) for u in DISPOSABLE_USES},
    DISPOSED + "," + STATE: dict({u: ("base", DISPOSED) for u in DISPOSABLE_USES},
                                 **{u: ("own", STATE) for u in ["RenderState", "compare_to a set", "stencil_front_face"]}),
    DISPOSED + "," + PROGRAM: dict({u: ("base", DISPOSED) for u in DISPOSABLE_USES},
                                   **{u: ("own", PROGRAM) for u in ["ShaderProgram", "ShaderProgram type"]}),
}


def test_every_use_works_with_every_host_bound():
    host_failures.check(outcomes(""), "", {}, WORKING)


@pytest.mark.parametrize("hidden", sorted(SCENARIOS))
def test_binding_failures_and_their_chaining(hidden):
    host_failures.check(outcomes(hidden), hidden, SCENARIOS[hidden], WORKING)


_HOOK = r"""
R = p.render


class Commands(R.ICommandList):
    def bind_pipeline(self, pipeline):
        raise AssertionError("never called: the pipeline cannot be made")

    def draw(self, *start_count):
        pass


class Queue(R.IRenderQueue):
    def add(self, group_id, pipeline, renderable_resource, sub_entity):
        raise AssertionError("never called: the pipeline cannot be made")


out = {}
for name, hook in (("render_entity", lambda r: R.EntityRenderer("box").render_entity(r, Commands(), None, None, 0)),
                   ("prepare_render_queue", lambda r: R.EntityRenderer("box").prepare_render_queue(
                       r, Queue(), None, p.entities.Camera("c")))):
    try:
        hook(R.Renderer.create_renderer())
        out[name] = None
    except RuntimeError as failure:
        out[name] = str(failure)
import gc
gc.collect()
out["live"] = velmor_probe.ledger()["live"] - START
print("OUT " + json.dumps(out))
"""


def test_a_hook_whose_pipeline_type_failed_fails_and_releases_the_pipeline():
    """The managed side hands a Python command list or queue a new pipeline: with the pipeline's
    host failed, the reverse call releases the handle and fails with that host's text, which the
    hook reports."""
    hidden = REN + "WrpCs_IPipelin_BE34624C.btp_GetTpExtraBind"
    done = run_python(host_failures.HEAD + _HOOK, VELMOR_STANDIN_HIDE=hidden)
    lines = [line for line in done.stdout.splitlines() if line.startswith("OUT ")]
    assert lines, done.stdout + done.stderr
    out = json.loads(lines[0][4:])
    text = host_failures.missing(*hidden.rsplit(".", 1))
    for hook in ("render_entity", "prepare_render_queue"):
        assert out[hook].startswith("Proxy error(Velmor.Loomix.Interop.PythonException)") and text in out[hook], out
    assert out["live"] == 0
