"""_IListWrapper and _IColWrapper against Python's own list; the cases run in a fresh interpreter
on a started host (cases_protocol_list.py)."""
from protocol_child import run_cases


def test_list_and_collection_cases():
    run_cases("cases_protocol_list.py")
