"""Arguments and results that hold something (cases_member_holders.py, in a fresh interpreter)."""
from protocol_child import run_cases


def test_member_holder_cases():
    run_cases("cases_member_holders.py")
