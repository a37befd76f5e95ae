"""The leak audit: every member of every generated type that the fuzz makers can make a bound
instance of, called many times in a loop with the same valid arguments, and the handles the
modules hold (the stand-in's ledger), the interpreter's memory blocks and the process size read
before and after.

A member's loop must leave the ledger's live count where it found it once its results are
dropped. The whole audit runs in rounds, each on instances made afresh; from the second round on,
a round must not grow the interpreter's memory blocks or the process size beyond a small margin
(the first round fills the caches and the stand-in's tables).

Run in a child by tests/test_leak_audit.py with a small budget; on demand:
    PYTHONPATH=build/testsite:tests ./run python tests/leak_audit.py
Environment: VELMOR_LEAK_CALLS (calls per member and round, default 200), VELMOR_LEAK_ROUNDS
(default 3). The last line of output is "LEAKS <json summary>": the rounds' memory blocks,
process size, live handles and seconds, and the five slowest member loops ("slowest")."""
import gc
import heapq
import json
import os
import random
import sys
import tempfile
import time

import velmor_probe as ledger_probe
import velmor_protocol_probe_a as probe_a
import velmor_protocol_probe_b as probe_b

probe_a.start()
probe_b.start_host()

import fuzz_instances as instances  # noqa: E402

CALLS = int(os.environ.get("VELMOR_LEAK_CALLS", "200"))
ROUNDS = int(os.environ.get("VELMOR_LEAK_ROUNDS", "3"))
# Growth a round may show from the second on: the allocator keeps what it once took in pages,
# and the stand-in's tables grow in steps.
BLOCKS_MARGIN = 2000
SIZE_MARGIN = 4 << 20
# Under the sanitizers the process keeps freed memory in quarantine, so its size only grows (and
# Python's allocator is bypassed: no blocks are counted); the sanitizer judges memory there.
UNDER_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")


def process_size():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def live(collect=True):
    if collect:
        gc.collect()
    return ledger_probe.ledger()["live"]


def calls_of(obj, rng):
    """(label, callable) for each member of the instance: methods with valid arguments made once,
    property reads, and assignments of the value a read gives (or a valid one)."""
    found = []
    for name, group in sorted(instances.described_members(type(obj)).items()):
        member = group[0]
        if member.kind == "method":
            try:
                args = instances.valid_args(member.params, rng, 1)
            except Exception:  # noqa: BLE001 - a parameter no recipe makes: the member is left out
                continue
            target = type(obj) if member.static else obj
            found.append((name + "()", lambda f=getattr(target, name), a=args: f(*a)))
        elif member.kind == "property":
            found.append((name, lambda n=name: getattr(obj, n)))
            if member.settable:
                try:
                    value = getattr(obj, name)
                except Exception:  # noqa: BLE001
                    continue
                found.append((name + " =", lambda n=name, v=value: setattr(obj, n, v)))
    return found


def loop(call, times=CALLS):
    for _ in range(times):
        try:
            call()
        except Exception:  # noqa: BLE001 - only growth is judged here
            pass


def audit_type(cls, rng, findings, counts, timings):
    try:
        obj = instances.make(cls, rng, bound=True)[0]
    except Exception:  # noqa: BLE001 - no recipe makes a bound instance of it today
        return False
    if obj is None:
        return False
    for name, call in calls_of(obj, rng):
        loop(call, 3)
        # No collection runs in the loop: garbage the first count held stays counted, so an
        # unchanged count is no handle left live.
        collecting = gc.isenabled()
        gc.disable()
        try:
            before = live(collect=False)
            started = time.monotonic()
            loop(call)
            after = live(collect=False)
        finally:
            if collecting:
                gc.enable()
        # The five slowest loops only: a record of every loop would itself grow the blocks.
        spent = (round(time.monotonic() - started, 2), "%s.%s" % (instances.qualified(cls), name))
        (heapq.heappush if len(timings) < 5 else heapq.heappushpop)(timings, spent)
        if after != before:
            # A result in a reference cycle is freed by the collector: only what survives it
            # counts, measured between two collections.
            before = live()
            loop(call)
            after = live()
        counts["calls"] += CALLS
        counts["members"] += 1
        if after > before:
            findings.append("%s.%s: %d handles left live by %d calls" % (
                instances.qualified(cls), name, after - before, CALLS))
    del obj
    return True


def main():
    # The members save scenes and files under the names they are given: in a folder of their own.
    folder = tempfile.TemporaryDirectory(prefix="velmor-leaks-")
    os.chdir(folder.name)
    findings, rounds = [], []
    counts = {"calls": 0, "members": 0, "types": 0}
    timings = []
    start = live()
    for round_index in range(ROUNDS):
        started = time.monotonic()
        rng = random.Random(round_index)
        types = 0
        for cls in sorted(instances.TYPE_KEYS, key=instances.qualified):
            types += audit_type(cls, rng, findings, counts, timings)
        gc.collect()
        rounds.append({"blocks": sys.getallocatedblocks(), "size": process_size(), "live": live(),
                       "seconds": round(time.monotonic() - started, 1)})
        counts["types"] = types
    growth = []
    for previous, current in zip(rounds[1:], rounds[2:]):
        if current["blocks"] - previous["blocks"] > BLOCKS_MARGIN or (
                not UNDER_SANITIZER and current["size"] - previous["size"] > SIZE_MARGIN):
            growth.append({"from": previous, "to": current})
    summary = dict(counts, rounds=rounds, findings=findings, growth=growth, live_at_start=start,
                   live_at_end=live(), slowest=sorted(timings, reverse=True)[:5])
    print("LEAKS " + json.dumps(summary))


if __name__ == "__main__":
    main()
