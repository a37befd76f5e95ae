"""The profile types when a host of the profile chain cannot bind, each scenario in a process of
its own: the type of the failed host raises its own message, the types that derive from it raise
it with the chained "one or more refereced type is not initialized", and the others keep working."""
import pytest

import host_failures
from listing_support import ROOT_NS as ROOT

PRO = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Profiles."

_USE = r"""
P = p.profiles
uses = {
    "FontFile": lambda: P.FontFile.parse(b"OTTO"),
    "Profile type": lambda: P.Profile._type_of(),
    "ArbitraryProfile": lambda: P.ArbitraryProfile(),
    "CenterLineProfile": lambda: P.CenterLineProfile(None, 1.0),
    "MirroredProfile": lambda: P.MirroredProfile(None),
    "Text": lambda: P.Text(),
    "ParameterizedProfile type": lambda: P.ParameterizedProfile._type_of(),
    "CircleShape": lambda: P.CircleShape(1.0),
    "HollowCircleShape": lambda: P.HollowCircleShape(),
    "EllipseShape": lambda: P.EllipseShape(),
    "RectangleShape": lambda: P.RectangleShape(),
    "HollowRectangleShape": lambda: P.HollowRectangleShape(),
    "CShape": lambda: P.CShape(),
    "HShape": lambda: P.HShape(),
    "extent": lambda: P.ZShape().get_extent(),
    "shape as a profile": lambda: P.MirroredProfile(P.TShape()),
}
"""

SHAPES = ["ParameterizedProfile type", "CircleShape", "HollowCircleShape", "EllipseShape", "RectangleShape",
          "HollowRectangleShape", "CShape", "HShape", "extent", "shape as a profile"]
PROFILES = ["ArbitraryProfile", "CenterLineProfile", "MirroredProfile", "Text"] + SHAPES


def outcomes(hidden):
    return host_failures.outcomes(_USE, hidden)


def everything(uses, how):
    return {use: how for use in uses}


# hidden entry -> {use: "own" (the host's own message), "base" (chained onto it), absent: works}
SCENARIOS = {
    PRO + "WrpCs_Arbitrar_1AB605F6.get_Holes": {"ArbitraryProfile": "own"},
    PRO + "WrpCs_FontFile_08C54547.call_000_Parse": {"FontFile": "own"},
    ROOT + "WrpCs_QorObjec_AE7C9C0E.btp_IsAssignable": dict(everything(PROFILES, "base"), FontFile="base",
                                                            **{"Profile type": "base"}),
    ROOT + "WrpCs_Entity_5EED8E41.get_ParentNode": dict(everything(PROFILES, "base"), **{"Profile type": "base"}),
    PRO + "WrpCs_Profile_0EB68BA3.call_000_GetEntityRendererKey": dict(everything(PROFILES, "base"),
                                                                       **{"Profile type": "own"}),
    PRO + "WrpCs_Paramete_5DD361A7.btp_CastAs": dict(everything(SHAPES, "base"),
                                                     **{"ParameterizedProfile type": "own"}),
    PRO + "WrpCs_Rectangl_9B4FC470.set_YDim": {"RectangleShape": "own", "HollowRectangleShape": "base"},
    PRO + "WrpCs_CircleSh_C098F214.ctor_001_CircleShape": {"CircleShape": "own", "HollowCircleShape": "base"},
    PRO + "WrpCs_CShape_614CCAEA.set_WallThickness": {"CShape": "own"},
    # The extent's value type fails only the member that returns it.
    ROOT + "WrpNs_Utilities.WrpCs_Vector2_36A91C07.btp_IsAssignable": {"extent": "own"},
}


def test_every_use_works_with_every_host_bound():
    host_failures.check(outcomes(""), "", {}, {})


@pytest.mark.parametrize("hidden", sorted(SCENARIOS))
def test_binding_failures_and_their_chaining(hidden):
    host_failures.check(outcomes(hidden), hidden, SCENARIOS[hidden], {})
