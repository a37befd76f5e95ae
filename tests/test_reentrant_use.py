"""Live lists and objects of the 3D module while Python code runs in the middle of an operation,
and the core module's casting functions over them (cases_reentrant_use.py, in a fresh
interpreter: both modules and the handle ledger in one process)."""
from protocol_child import run_cases


def test_reentrant_use_cases():
    run_cases("cases_reentrant_use.py")
