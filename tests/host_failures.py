"""What the binding-failure tests of the type families share: a script that uses each member of a
family in a fresh interpreter with one stand-in entry hidden, and the texts its failures carry."""
import json

from isolated import run_python

# The text a use of a type whose host chain holds a failed host is chained onto.
CHAINED = "one or more refereced type is not initialized"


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
