"""Node transforms, global transforms and bones (cases_transforms.py, in a fresh interpreter)."""
from protocol_child import run_cases


def test_transform_cases():
    run_cases("cases_transforms.py")
