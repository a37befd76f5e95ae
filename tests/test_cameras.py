"""Frustums, cameras, lights, skeletons and the render key and error classes: their behaviour in a
fresh interpreter (cases_cameras.py), and the binding failures, each in a process of its own."""
import pytest

import host_failures
from listing_support import ENT, REN


_USE = r"""
E, R = p.entities, p.render
uses = {
    "Camera": lambda: E.Camera(),
    "Camera type": lambda: E.Camera._type_of(),
    "Frustum type": lambda: E.Frustum._type_of(),
    "Light": lambda: E.Light("l", E.LightType.SPOT),
    "Skeleton": lambda: E.Skeleton(),
    "up": lambda: E.Camera().up,
    "key": lambda: E.Skeleton().get_entity_renderer_key(),
    "InitializationException": lambda: R.InitializationException(),
    "DriverException": lambda: R.DriverException(1, "m"),
    "RenderResource type": lambda: R.RenderResource._type_of(),
    "IOrientable": lambda: E.IOrientable(),
    "IOrientable type": lambda: E.IOrientable._type_of(),
    "implementation": lambda: type("Impl", (E.IOrientable,), {})(),
}
"""


def outcomes(hidden):
    return host_failures.outcomes(_USE, hidden)


# hidden entry -> {use: "own" (the host's own message), "base" (chained onto it), absent: works}
SCENARIOS = {
    ENT + "WrpCs_Frustum_F345BC27.btp_IsAssignable": {
        "Camera": "base", "Camera type": "base", "Frustum type": "own", "Light": "base", "up": "base"},
    "WrpNs_Velmor.WrpNs_Polyra.WrpCs_Entity_5EED8E41.get_ParentNode": {
        "Camera": "base", "Camera type": "base", "Frustum type": "base", "Light": "base", "Skeleton": "base",
        "up": "base", "key": "base"},
    ENT + "WrpCs_Camera_44BB7725.get_ProjectionType": {"Camera": "own", "Camera type": "own", "up": "own"},
    ENT + "WrpCs_Light_9B359D1B.ctor_002_Light": {"Light": "own"},
    ENT + "WrpCs_Skeleton_CC02AABB.get_Type": {"Skeleton": "own", "key": "own"},
    # A value type's host fails only the reads of its properties; the camera is made.
    "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities.WrpCs_Vector3_9F231F2D.btp_IsAssignable": {"up": "own"},
    # The result type of get_entity_renderer_key.
    REN + "WrpCs_EntityRe_E470FA43.btp_TypeOf": {"key": "own"},
    REN + "WrpCs_DriverEx_6C416BA6.get_ErrorCode": {"DriverException": "own"},
    REN + "WrpCs_Initiali_42E83A19.ctor_001_InitializationException": {"InitializationException": "own"},
    "Velmor.Loomix.Interop.SiApiDisposable.btp_TypeOf": {"RenderResource type": "base"},
    # Python implementations are made whatever the interface's host says.
    ENT + "WrpCs_IOrienta_9D78FD0F.btp_GetTpExtraBind": {"IOrientable": "own", "IOrientable type": "own"},
}


# What the uses give with every host bound.
WORKING = {"IOrientable": ["Can't directly instantiate the 'velmor.polyra.entities.IOrientable' abstract class. "
                           "'velmor.polyra.entities.IOrientable' must be subclassed.", None]}


def test_every_use_works_with_every_host_bound():
    host_failures.check(outcomes(""), "", {}, WORKING)


@pytest.mark.parametrize("hidden", sorted(SCENARIOS))
def test_binding_failures_and_their_chaining(hidden):
    host_failures.check(outcomes(hidden), hidden, SCENARIOS[hidden], WORKING)
