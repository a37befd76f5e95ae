"""Objects that carry the wrapper marks without the wrapper layout, on a started host: the protocol
converters, cast built-ins and comparisons refuse them without a managed call, and an attribute
lookup that fails reads as no handle, unless it is an interrupt or the like, which is passed on. A case file, run in a fresh
interpreter (see isolated.py)."""
import pytest

from protocol_cases_support import call_log, live, probe

LEDGER_START = live()


class MarkedClass:
    _vlmsc2p_handle = ...
    _velmor_clr_host = None


class MarkedValueClass:
    _vlmsc2p_handle = ...
    _velmor_clr_host = ...


class MarkedInstance:
    _velmor_clr_host = None

    def __init__(self):
        self._vlmsc2p_handle = ...


FORGED = [MarkedClass(), MarkedValueClass(), MarkedInstance(), MarkedClass, probe.IListWrapper, probe.IColWrapper]
FORGED_IDS = ["marks", "value-marks", "instance-mark", "marked-class", "wrapper-class", "other-wrapper-class"]


@pytest.mark.parametrize("forged", FORGED, ids=FORGED_IDS)
def test_forged_objects_are_refused_without_a_managed_call(forged):
    wrapper = probe.new_list([1])
    with call_log() as calls:
        assert probe.IListWrapper._is_assignable(forged) is False
        for cast in ("_cast_to", "_cast_as"):
            result = getattr(probe.IListWrapper, cast)(forged)
            assert (result.status, result.value) == (0, None)
        with pytest.raises(TypeError, match="^can't build IDisposable value from '%s'$" % type(forged).__name__):
            probe.param("idisposable", forged)
        assert (wrapper == forged) is False
    assert calls == []


class RaisingLookup:
    @property
    def _vlmsc2p_handle(self):
        raise RuntimeError("lookup fails")


class MissingAttribute:
    def __getattr__(self, name):
        raise AttributeError(name)


def test_a_failing_handle_lookup_reads_as_no_handle_unless_it_is_an_interrupt():
    wrapper = probe.new_list([1])
    assert probe.IListWrapper._is_assignable(RaisingLookup()) is False
    assert probe.IListWrapper._cast_to(RaisingLookup()).status == 0
    with pytest.raises(TypeError, match="^can't build IDisposable value from 'RaisingLookup'$"):
        probe.param("idisposable", RaisingLookup())
    assert (wrapper == RaisingLookup()) is False
    assert probe.IListWrapper._is_assignable(MissingAttribute()) is False
    assert (wrapper == MissingAttribute()) is False

    class Interrupting:
        @property
        def _vlmsc2p_handle(self):
            raise KeyboardInterrupt

    uses = [lambda x: probe.IListWrapper._is_assignable(x), lambda x: probe.IListWrapper._cast_to(x),
            lambda x: probe.param("idisposable", x), lambda x: wrapper == x, lambda x: wrapper.extend(x)]
    for use in uses:
        with pytest.raises(KeyboardInterrupt):
            use(Interrupting())


def test_ledger_back_at_its_start():
    end = live()
    assert end["live"] == LEDGER_START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
