"""The exception callback and the catch-and-clear callback, driven through velmor_probe
(importing the probe interns the runtime's names but starts no host)."""
import contextlib
import sys
import traceback

import pytest

import velmor_probe as probe


@pytest.mark.parametrize("first, second, text", [
    (None, "boom", "Proxy error(<unknown>): boom"),
    ("System.IO.IOException", None, "Proxy error(System.IO.IOException): <unknown>"),
    ("System.ArgumentException", "bad \u0175", "Proxy error(System.ArgumentException): bad \u0175"),
])
def test_exception_callback_replaces_the_pending_error(first, second, text):
    with pytest.raises(RuntimeError) as info:
        probe.clr_exception(first, second, KeyError("pending"))
    assert str(info.value) == text
    assert info.value.__context__ is None and info.value.__cause__ is None


def test_exception_callback_takes_over_both_strings():
    first, second = "".join(["System.", "X"]), "".join(["mess", "age"])
    before = sys.getrefcount(first), sys.getrefcount(second)
    for _ in range(3):
        with pytest.raises(RuntimeError):
            probe.clr_exception(first, second)
    assert (sys.getrefcount(first), sys.getrefcount(second)) == before


def raiser(message):
    raise ValueError(message)


@pytest.mark.parametrize("message, char_size", [("x", 1), ("\xe9", 1), ("\u0175", 2), ("\U0001F600", 4)])
def test_pending_error_with_traceback_becomes_the_formatted_traceback(message, char_size):
    rc, text, (length, size, is_view) = probe.catch_and_clear(raiser, message)
    assert rc == 0
    assert text.startswith("Traceback (most recent call last):\n")
    assert ", in raiser\n" in text and text.endswith("ValueError: %s\n" % message)
    assert (length, size, is_view) == (len(text), char_size, True)


def test_pending_error_without_traceback_uses_format_exception_only():
    # A built-in called straight from native code raises without any Python frame.
    rc, text, view = probe.catch_and_clear(int, "x")
    assert rc == 0
    assert text == "ValueError: invalid literal for int() with base 10: 'x'\n"
    assert view == (len(text), 1, True)


def test_no_pending_error_gives_minus_one_and_touches_nothing():
    assert probe.catch_and_clear(lambda: None) == (-1, None, (-7, -7, False))


@contextlib.contextmanager
def unraisable_reports():
    """Collects what reaches the unraisable hook (set inside the test: pytest swaps its own in)."""
    if not hasattr(sys, "unraisablehook"):
        pytest.skip("no unraisable hook before Python 3.8")
    seen = []
    saved = sys.unraisablehook
    sys.unraisablehook = lambda u: seen.append((u.exc_type, u.object))
    try:
        yield seen
    finally:
        sys.unraisablehook = saved


def test_failing_formatter_gives_the_fallback_text_and_reports_unraisably(monkeypatch):
    def broken(*args):
        raise LookupError("formatter broke")

    monkeypatch.setattr(traceback, "format_exception", broken)
    with unraisable_reports() as unraisable:
        rc, text, view = probe.catch_and_clear(raiser, "x")
    assert rc == 0
    assert text == "ValueError: x"  # the name and message alone: no object's address
    assert view == (len(text), 1, True)
    assert unraisable == [(LookupError, "FormatCallbackException")]


@pytest.mark.parametrize("interrupt", [KeyboardInterrupt, SystemExit])
def test_an_interrupt_while_formatting_ends_the_call_as_itself(monkeypatch, interrupt):
    raised = interrupt()

    def interrupted(*args):
        raise raised

    monkeypatch.setattr(traceback, "format_exception", interrupted)
    with unraisable_reports() as unraisable:
        rc, text, view = probe.catch_and_clear(raiser, "x")
        monkeypatch.undo()
        # The managed side unwinds; a callback of its own failing meanwhile is told as ever.
        assert probe.catch_and_clear(raiser, "y")[1].endswith("ValueError: y\n")
        with pytest.raises(interrupt) as info:
            probe.clr_exception("System.Exception", "write failed")
    assert (rc, text, view) == (0, "ValueError: x", (len(text), 1, True))
    assert info.value is raised and unraisable == []
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.Exception\): later$"):
        probe.clr_exception("System.Exception", "later")


def test_an_interrupt_while_formatting_a_failure_the_managed_side_handles_ends_the_next_return(monkeypatch):
    # The managed side is told of a callback's failure, handles it and its call returns: the
    # interrupt met while the failure was formatted ends the call there, once.
    raised = KeyboardInterrupt()

    def interrupted(*args):
        raise raised

    monkeypatch.setattr(traceback, "format_exception", interrupted)
    assert probe.catch_and_clear(raiser, "x")[:2] == (0, "ValueError: x")
    monkeypatch.undo()
    with pytest.raises(KeyboardInterrupt) as info:
        probe.managed_call_returned()
    assert info.value is raised
    assert probe.managed_call_returned() is None


def test_formatter_result_that_cannot_be_joined_falls_back_without_traceback(monkeypatch):
    monkeypatch.setattr(traceback, "format_exception_only", lambda *args: [1, 2])
    with unraisable_reports() as unraisable:
        rc, text, _ = probe.catch_and_clear(int, "x")
    assert (rc, text) == (0, "ValueError: invalid literal for int() with base 10: 'x'")
    assert [t for t, _ in unraisable] == [TypeError]


def test_value_whose_text_fails_gives_no_text(monkeypatch):
    class Unprintable(Exception):
        def __str__(self):
            raise ArithmeticError("no text")

    def raise_unprintable():
        raise Unprintable()

    monkeypatch.setattr(traceback, "format_exception", lambda *a: 5)  # not joinable: the fallback runs
    with unraisable_reports() as unraisable:
        rc, text, view = probe.catch_and_clear(raise_unprintable)
    assert (rc, text, view) == (-1, None, (-7, -7, False))
    # The str() failure is pending last; the join failure was dropped in its favour.
    assert [t for t, _ in unraisable] == [ArithmeticError]


def test_callback_lists_keep_their_layout():
    layout = probe.callback_layout()
    # (slots, last slot null, registered at its position) for the nine static tables: read 11+1,
    # write 15+1, buffer 4, iterator 1+1, ucol 7+1, olist 7+1, oseq 3+1, rawio 13+1, tpfuncs 4.
    assert layout["static"] == [(12, True, True), (16, True, True), (4, False, True), (2, True, True),
                                (8, True, True), (8, True, True), (4, True, True), (14, True, True),
                                (4, False, True)]
    assert layout["generic_19_int32_iter"] and layout["generic_20_int32_array_iter"]
    assert layout["generic_26_enum_value_seq"] and layout["generic_45_uint32_seq"]
    assert layout["read_0_is_set"]
