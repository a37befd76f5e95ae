"""Scenes saved and opened again (cases_scene.py, in a fresh interpreter)."""
from protocol_child import run_cases


def test_scene_cases():
    run_cases("cases_scene.py")
