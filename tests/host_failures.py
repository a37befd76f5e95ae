"""What the binding-failure tests of the type families share: a script that uses each member of a
family in a fresh interpreter with one stand-in entry hidden, and the texts its failures carry."""
import json

from isolated import run_python

# The text a use of a type whose host chain holds a failed host is chained onto.
CHAINED = "one or more refereced type is not initialized"

# A family's script is its uses between these two: the start imports the 3D module as `p` and
# counts the live handles; the uses (`uses`, name: call) follow; the end calls each use, reports None, the TypeError's text and its cause's, or the class name of
# any other exception (a managed failure is a RuntimeError), and the handles still live, on an
# "OUT " line.
HEAD = r"""
import json
import velmor.polyra as p
import velmor_probe
START = velmor_probe.ledger()["live"]
"""
TAIL = r"""
out = {}
for name, use in uses.items():
    try:
        use()
        out[name] = None
    except TypeError as failure:
        cause = failure.__cause__
        out[name] = [str(failure), None if cause is None else str(cause)]
        if cause is not failure.__context__:  # a chained failure is raised from its cause
            out[name].append("the cause is not the context")
    except Exception as failure:
        out[name] = type(failure).__name__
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


def outcomes(uses, hidden):
    """What the family's script of `uses` reported on its "OUT " line, run with the stand-in entry
    `hidden` hidden."""
    done = run_python(HEAD + uses + TAIL, VELMOR_STANDIN_HIDE=hidden)
    lines = [line for line in done.stdout.splitlines() if line.startswith("OUT ")]
    assert lines, done.stdout + done.stderr
    return json.loads(lines[0][4:])


def check(out, hidden, scenario, working):
    """Judges the outcomes of a family's uses with the entry `hidden` hidden: a use the scenario
    names fails with its host's text ("own") or with the chained text over it ("base"), the host
    being that of `hidden` or, for a pair (how, entry), of another hidden entry; every other use
    gives what it gives with every host bound (`working`, None where it works); and every handle
    made before a failure was released."""
    assert set(working) <= set(out), sorted(set(working) - set(out))
    for use in sorted(k for k in out if k != "live"):
        how = scenario.get(use)
        if how is None:
            assert out[use] == working.get(use), (use, out[use])
            continue
        how, entry = how if isinstance(how, tuple) else (how, hidden)
        text = missing(*entry.rsplit(".", 1))
        assert out[use] == ([text, None] if how == "own" else [CHAINED, text]), (use, out[use])
    assert out.get("live", 0) == 0

