"""_IterWrapper, _IterableWrapper and the iteration of the collection types; the cases run in a
fresh interpreter on a started host (cases_protocol_iter.py)."""
from protocol_child import run_cases


def test_iteration_cases():
    run_cases("cases_protocol_iter.py")
