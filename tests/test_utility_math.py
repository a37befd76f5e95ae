"""The math utility classes and the box and rectangle value types, in a fresh interpreter
(cases_utility_math.py)."""
from protocol_child import run_cases


def test_utility_math_cases():
    run_cases("cases_utility_math.py")


def test_bounds_cases():
    run_cases("cases_utility_bounds.py")
