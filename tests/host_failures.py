"""What the binding-failure tests of the type families share: a script that uses each member of a
family in a fresh interpreter with one stand-in entry hidden, and the texts its failures carry."""
import json

from isolated import run_python

# The text a use of a type whose host chain holds a failed host is chained onto.
CHAINED = "one or more refereced type is not initialized"

# The end of a family's script, after its `uses` (name: call) and START (the live handles when it
# began): calls each use, reports None or the TypeError's text and its cause's, the handles still
# live, on an "OUT " line.
TAIL = r"""
out = {}
for name, use in uses.items():
    try:
        use()
        out[name] = None
    except TypeError as e:
        cause = e.__cause__
        out[name] = [str(e), None if cause is None else str(cause)]
del uses, use
import gc
gc.collect()
out["live"] = velmor_probe.ledger()["live"] - START
print("OUT " + json.dumps(out))
"""


def missing(managed, entry):
    """The text of a host that failed because `entry` of `managed` was not found."""
    return ("While initializing the host for the '" + managed + " (Assembly=Haldex.Velmor.Polyra)' "
            "type, an error occurred - Method '" + entry + "' not found (error=-5)")


def outcomes(script, hidden):
    """What `script` reported on its "OUT " line, run with the stand-in entry `hidden` hidden."""
    done = run_python(script, VELMOR_STANDIN_HIDE=hidden)
    lines = [line for line in done.stdout.splitlines() if line.startswith("OUT ")]
    assert lines, done.stdout + done.stderr
    return json.loads(lines[0][4:])
