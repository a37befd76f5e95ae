"""The enumerations of the 3D module: their surface in a fresh interpreter (cases_enums.py), and
the failures that need a process of their own."""
import json

from isolated import run_python

AXIS_HOST = "WrpNs_Velmor.WrpNs_Polyra.WrpCs_Axis_DE37D4F2"


_UNBOUND = r"""
import json, ctypes
import velmor.polyra as p
out = {}
for name, call in [("type_of", lambda: p.Axis._type_of()), ("again", lambda: p.Axis._type_of()),
                   ("cast_to", lambda: p.Axis._cast_to(None)),
                   ("get_type", lambda: p.Axis.X_AXIS.get_type())]:
    try:
        call()
        out[name] = None
    except TypeError as e:
        out[name] = str(e)
out["member"] = int(p.Axis.Z_AXIS)
r = p.Axis.X_AXIS._cast_from(1)
out["cast_from"] = [r.status, r.value]
out["assert"] = repr(p.Axis._vlmsc2p_asserttp())
conv = ctypes.PyDLL(p.__file__).wrpPy_conv_py_to_clr_DE37D4F2_Axis
conv.argtypes = [ctypes.py_object, ctypes.POINTER(ctypes.c_int32)]
v = ctypes.c_int32()
out["converted"] = [conv(p.Axis.Y_AXIS, ctypes.byref(v)), v.value]
print("OUT " + json.dumps(out))
"""


def test_an_unbound_host_makes_only_the_checked_built_ins_fail():
    done = run_python(_UNBOUND, VELMOR_STANDIN_HIDE=AXIS_HOST + ".btp_CastAs")
    line = [l for l in done.stdout.splitlines() if l.startswith("OUT ")]
    assert line, done.stdout + done.stderr
    out = json.loads(line[0][4:])
    message = ("While initializing the host for the '" + AXIS_HOST + " (Assembly=Haldex.Velmor.Polyra)' "
               "type, an error occurred - Method 'btp_CastAs' not found (error=-5)")
    assert out["type_of"] == out["again"] == out["cast_to"] == out["get_type"] == message
    assert out["member"] == 2
    assert out["cast_from"] == [0, None]
    assert out["assert"] == "Ellipsis"
    assert out["converted"] == [1, 1]


_BROKEN_BASE = r"""
import enum
class NotAnEnum(int):
    pass
enum.IntEnum = NotAnEnum    # calling it with a name and members fails
try:
    import velmor.polyra
except ImportError as e:
    print("ERR", e, "|", type(e.__cause__).__name__, "|", e.__cause__ is e.__context__)
"""


def test_a_failing_builder_fails_the_import_with_its_code():
    done = run_python(_BROKEN_BASE)
    first = "Type initialization internal error (-1013) <velmor.polyra.utilities.VertexFieldSemantic>"
    assert "ERR " + first + " | TypeError | True" in done.stdout, done.stdout + done.stderr
