"""The random-call fuzz driver (tests/fuzz_driver.py) run in a child interpreter.

CI runs a small budget (20000 calls, a few seconds, also under the sanitizer pass); a large run
is the same test with a larger budget and any seed:

    VELMOR_FUZZ_CALLS=1300000 VELMOR_FUZZ_SEED=7 ./run test -k test_fuzz
    VELMOR_FUZZ_CALLS=1300000 VELMOR_FUZZ_SEED=7 VELMOR_SANITIZE_PASS=0 ./run test -k test_fuzz

From COVERAGE_CALLS on, the test also asserts that every generated type was called on its type
object, on an unbound instance and on a bound one (unless the type is a row of UNMADE).

VELMOR_FUZZ_KNOWN=all (or a comma-separated list of keys of the driver's KNOWN_DEFECTS) also
makes the calls that reach defects still being mended. A crash is reported with the call the
child was making and with the first budget that crashes (found by replaying shorter runs of the
same seed), which replays the crash: VELMOR_FUZZ_SEED=S VELMOR_FUZZ_CALLS=N.
"""
import json
import os
import pathlib
import sys
import tempfile

from isolated import CHILD_TIMEOUT, clean_environment, run_child

HERE = pathlib.Path(__file__).resolve().parent
UNDER_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")
CI_CALLS = 20000
# The budget from which every generated type is called on its type object, on an unbound instance
# and on a bound one (seeds 11 to 14 and 31 to 34 checked).
COVERAGE_CALLS = 250000


def _environment(**controls):
    env = clean_environment(**controls)
    if UNDER_SANITIZER:
        # Huge requests end in MemoryError, as on the normal build (which caps its address space).
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":allocator_may_return_null=1:max_allocation_size_mb=3072"
    return env


def run_driver(calls, seed, timeout=None, **controls):
    """(return code, summary or None, the call being made when it ended, stderr)."""
    fd, last = tempfile.mkstemp(prefix="velmor-fuzz-")
    os.close(fd)
    controls.update(VELMOR_FUZZ_CALLS=calls, VELMOR_FUZZ_SEED=seed, VELMOR_FUZZ_LAST=last)
    controls.setdefault("VELMOR_FUZZ_KNOWN", os.environ.get("VELMOR_FUZZ_KNOWN"))
    # A large budget takes longer, in proportion: a few thousand calls a second on the normal build.
    timeout = timeout or CHILD_TIMEOUT + calls // 20
    # The calls save scenes under the names they are given: in a folder of their own.
    folder = tempfile.TemporaryDirectory(prefix="velmor-fuzz-")
    try:
        # A driver that hangs fails the test with its stacks (isolated.ChildHung).
        done = run_child([sys.executable, str(HERE / "fuzz_driver.py")], env=_environment(**controls),
                         timeout=timeout, cwd=folder.name)
        code, out, err = done.returncode, done.stdout, done.stderr
    finally:
        folder.cleanup()
    with open(last, "rb") as f:
        current = f.read().split(b"\0", 1)[0].decode("utf-8", "replace")
    os.unlink(last)
    lines = [line for line in out.splitlines() if line.startswith("FUZZ ")]
    return code, json.loads(lines[-1][5:]) if lines else None, current, err


def first_crashing_budget(calls, seed, **controls):
    """The smallest budget of the seed that still ends without a summary, and its last call."""
    low, high, last = 0, calls, None
    while high - low > 1:
        middle = (low + high) // 2
        _, summary, current, _ = run_driver(middle, seed, **controls)
        if summary is None:
            high, last = middle, current
        else:
            low = middle
    return high, last


def failure_report(calls, seed, code, current, err, **controls):
    budget, call = first_crashing_budget(calls, seed, **controls)
    return ("the driver ended with %s during: %s\nfirst crashing budget: VELMOR_FUZZ_SEED=%d VELMOR_FUZZ_CALLS=%d "
            "(its last call: %s)\n%s" % (code, current, seed, budget, call, err[-6000:]))


def test_random_calls_meet_the_outcome_rules():
    calls = int(os.environ.get("VELMOR_FUZZ_CALLS", CI_CALLS))
    seed = int(os.environ.get("VELMOR_FUZZ_SEED", "1"))
    code, summary, current, err = run_driver(calls, seed)
    assert summary is not None, failure_report(calls, seed, code, current, err)
    assert code == 0, err[-4000:]
    per_type = summary["stats"].pop("calls_per_type")
    sys.stdout.write("fuzz: %s\n" % json.dumps(summary["stats"]))
    sys.stdout.write("".join("  %s: %d calls, %d on bound instances, %d on unbound ones, %d on the type\n"
                             % (name, *per_type.get(name, (0, 0, 0, 0))) for name in summary["generated_types"]))
    assert not summary["findings"], "\n".join(" | ".join(f) for f in summary["findings"][:40])
    # Every generated type is a target, and each one without a maker of bound instances says why.
    assert [t for t in summary["generated_types"] if t not in per_type] == []
    # (The recipes are tried a fixed number of times, so a type made bound only now and then can
    # turn up on either side as types are added: a row whose type is made is only reported.)
    unmade = summary["unmade_types"]
    sys.stdout.write("".join("  never made bound: %s (%s)\n" % row for row in sorted(unmade["reasons"].items())))
    if unmade["listed_but_made"]:
        sys.stdout.write("fuzz: rows of UNMADE whose types are made bound now: %s\n" % unmade["listed_but_made"])
    assert unmade["unlisted"] == [], (
        "a generated type that no recipe makes bound is a row of UNMADE in tests/fuzz_instances.py, saying why: %s"
        % unmade["unlisted"])
    operations = summary["operations"]
    sys.stdout.write("fuzz: %d of the %d operations offered on generated types made\n"
                     % (operations["made"], operations["offered"]))
    if calls >= COVERAGE_CALLS:
        # From this budget on, every type is reached every way: through its type object, as an
        # unbound instance, and as a bound one unless its row of UNMADE says why not.
        ways = ("bound instances", "unbound instances", "the type object")
        missed = {way: [name for name in summary["generated_types"] if per_type[name][at] == 0
                        and not (at == 1 and name in unmade["reasons"])]
                  for at, way in enumerate(ways, 1)}
        assert missed == {way: [] for way in ways}
    start, end = summary["ledger"]["start"], summary["ledger"]["end"]
    assert end["live"] == start["live"] and end["double_frees"] == end["stale_uses"] == 0, summary["ledger"]
    assert summary["witness_refs"]["end"] == summary["witness_refs"]["start"], summary["witness_refs"]
    assert summary["stats"]["calls"] > calls // 2  # the calls were made, not skipped


def _calls_made(calls, seed):
    done = run_child([sys.executable, str(HERE / "fuzz_driver.py")],
                     env=_environment(VELMOR_FUZZ_CALLS=calls, VELMOR_FUZZ_SEED=seed, VELMOR_FUZZ_VERBOSE=1))
    assert done.returncode == 0, done.stderr[-4000:]
    return [line for line in done.stdout.splitlines() if line.startswith("#")]


def test_a_seed_replays_the_same_calls():
    first = _calls_made(400, 11)
    assert len(first) > 200
    assert _calls_made(400, 11) == first
    assert _calls_made(400, 12) != first


def test_a_crash_is_reported_with_the_call_that_made_it():
    code, summary, current, err = run_driver(300, 3, VELMOR_FUZZ_SELFTEST_CRASH_AT=150)
    assert summary is None and code != 0
    assert current.startswith("#")
    budget, call = first_crashing_budget(300, 3, VELMOR_FUZZ_SELFTEST_CRASH_AT=150)
    index = int(call.split()[0][1:])
    assert index >= 150 and budget == index + 1, (budget, call)
