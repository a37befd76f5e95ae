"""The math utility classes and the box and rectangle value types, in a fresh interpreter
(cases_utility_math.py)."""
import json

import pytest

from isolated import run_python


_USE = r"""
import json
import velmor.polyra as p
u = p.utilities
out = []
for make in (lambda: u.MathUtils(), lambda: u.MathUtils.clamp(1.0, 0.0, 2.0), lambda: u.MathUtils._type_of(),
             lambda: u.BoundingBox(), lambda: u.BoundingBox.null, lambda: u.BoundingBox._type_of(),
             lambda: u.RelativeRectangle.from_scale(1, 1, 1, 1), lambda: u.TransformBuilder(u.ComposeOrder.APPEND)):
    try:
        make()
        out.append(None)
    except TypeError as e:
        out.append([str(e), e.__cause__ is None])
print("OUT " + json.dumps(out))
"""

PREFIX = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities."


@pytest.mark.parametrize("hidden, failing", [
    ("WrpCs_MathUtil_2AC9EF90.call_000_Clamp", {0, 1, 2}),
    ("WrpCs_Bounding_120197B8.btp_GetTpExtraTie", {3, 4, 5}),
    # The static method checks the host before it parses its (refused) integers.
    ("WrpCs_Relative_98523053.get_OffsetHeight", {6}),
])
def test_a_missing_entry_fails_its_type_alone(hidden, failing):
    done = run_python(_USE, VELMOR_STANDIN_HIDE=PREFIX + hidden)
    lines = [line for line in done.stdout.splitlines() if line.startswith("OUT ")]
    assert lines, done.stdout + done.stderr
    wrapper, entry = hidden.split(".")
    text = ("While initializing the host for the '" + PREFIX + wrapper + " (Assembly=Haldex.Velmor.Polyra)' "
            "type, an error occurred - Method '" + entry + "' not found (error=-5)")
    for index, got in enumerate(json.loads(lines[0][4:])):
        if index in failing:
            assert got == [text, True]
        elif index == 0:
            assert got == ["type has no available constructor", True]
        elif index == 6:
            assert got[0] == "numeric argument expected, got 'int'"
        else:
            assert got is None
