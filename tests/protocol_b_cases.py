"""Helpers of the case_* functions of the protocol test modules, which run in one fresh
interpreter that starts the host on the 3D module's assembly (isolated.case_outcomes)."""
import protocol_helpers
from protocol_helpers import throwing  # noqa: F401 (for the case files)


def raises(exc_type, func, *args, match=None, **kwargs):
    """The exception func raised; its text must contain `match`."""
    try:
        func(*args, **kwargs)
    except exc_type as error:
        assert match is None or match in str(error), "%r not in %r" % (match, str(error))
        return error
    raise AssertionError("%s not raised" % exc_type.__name__)


def call_log():
    """The stand-in entry calls made inside the block as (member, summary) pairs, fixture entries
    left out."""
    return protocol_helpers.call_log(fixtures=False)


def members(calls):
    """The entries called, handle releases left out."""
    return [member for member, _ in calls if member != "FreeInstance"]
