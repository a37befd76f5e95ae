"""Runs a file of protocol-type cases under pytest in a fresh interpreter.

The host and every protocol host bind once per process, so the cases that start the host (on
the 3D module's assembly, through velmor_protocol_probe_a) run apart from the rest of the suite.
The case files end by checking that the handle ledger is back at its start count."""
import os
import pathlib
import subprocess
import sys

from isolated import clean_environment

HERE = pathlib.Path(__file__).resolve().parent


def run_cases(file_name, **controls):
    done = subprocess.run(
        [sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-rfE", str(HERE / file_name)],
        env=clean_environment(**controls), cwd=str(HERE), capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stdout[-12000:] + done.stderr[-4000:]
    return done.stdout
