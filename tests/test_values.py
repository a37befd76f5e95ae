"""The value-type pattern: its behaviour in a fresh interpreter (cases_values.py), and a binding
failure, in a process of its own."""
import json

from isolated import run_python


_USE = r"""
import gc, json
import velmor.polyra as p
Matrix4, Quaternion, Vector3 = p.utilities.Matrix4, p.utilities.Quaternion, p.utilities.Vector3
import velmor_probe
start = velmor_probe.ledger()["live"]
out = []
lists = ([], [], [])
for use in (lambda: Quaternion(), lambda: Quaternion.IDENTITY, lambda: Quaternion._type_of(),
            lambda: Matrix4.translate(Vector3()), lambda: Matrix4().decompose(*lists),
            lambda: Matrix4.rotate(Vector3())):
    try:
        use()
        out.append(None)
    except TypeError as e:
        out.append([e.args[0], e.__cause__ is None])
out.append([len(l) for l in lists])
del lists
gc.collect()
out.append(velmor_probe.ledger()["live"] - start)
print("OUT " + json.dumps(out))
"""


def test_a_failed_host_fails_its_type_alone_and_releases_what_it_made():
    hidden = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities.WrpCs_Quaterni_3566568D.btp_GetTpExtraTie"
    done = run_python(_USE, VELMOR_STANDIN_HIDE=hidden)
    lines = [l for l in done.stdout.splitlines() if l.startswith("OUT ")]
    assert lines, done.stdout + done.stderr
    out = json.loads(lines[0][4:])
    text = ("While initializing the host for the 'WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities.WrpCs_Quaterni_3566568D "
            "(Assembly=Haldex.Velmor.Polyra)' type, an error occurred - Method 'btp_GetTpExtraTie' not found (error=-5)")
    assert out[:3] == [[text, True]] * 3
    assert out[3] is None                     # Matrix4 and Vector3 do not depend on Quaternion's host
    # decompose fills the two vectors, then cannot make the quaternion: its handle is released
    assert out[4] == [text, True] and out[6] == [1, 1, 0]
    # a value of another type reaches the converter's managed path, which checks the host
    assert out[5] == [["numeric argument expected, got 'velmor.polyra.utilities.Vector3'", text], True]
    assert out[7] == 0
