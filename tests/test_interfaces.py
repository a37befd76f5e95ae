"""Python implementations of managed interfaces (cases_interfaces.py, in a fresh interpreter)."""
from protocol_child import run_cases


def test_interface_cases():
    run_cases("cases_interfaces.py")
