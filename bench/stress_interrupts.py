"""Real Ctrl-Cs under load, run on demand (not a test):

    python3 bench/stress_interrupts.py [--runs N] [--minutes M] [--parallel P] [--busy B]
                                       [--signals S] [--python EXE] [--deadline SECONDS]

Runs the child of tests/test_interrupts.py N times (or as many as start within M minutes), P at a
time, beside B busy loops
(`python -c 'while 1: pass'`), each child with a parent process of its own that starts no thread
(a thread in either process changes when the signals land). A parent sends its child S SIGINTs as
the test does and counts one lost when the child's next line does not come within the deadline:
it then asks the child for its stacks (SIGUSR1, faulthandler), kills it and reports the dump.
The figures: runs, signals sent, signals lost, and the runs that ended otherwise (a child that
failed or reported something else than the test wants).
"""
import argparse
import ast
import concurrent.futures
import ctypes
import json
import os
import pathlib
import random
import select
import signal
import subprocess
import sys
import tempfile
import time

import benchsupport

HERE = pathlib.Path(__file__).resolve().parent
TEST = HERE.parent / "tests" / "test_interrupts.py"

# A busy loop that ends with the driver, however the driver ends (killed, its loops are not).
BUSY = "import os\nowner = os.getppid()\nwhile os.getppid() == owner:\n    for _ in range(100000): pass\n"

# The child asks nothing of its parent: its stacks go to its stderr on SIGUSR1 (no thread started).
PRELUDE = "import faulthandler, signal\nfaulthandler.register(signal.SIGUSR1, all_threads=True)\n"


def child_code():
    """The test's own child, read from the test file (which needs pytest to import)."""
    tree = ast.parse(TEST.read_text(encoding="utf-8"))
    for node in tree.body:
        if isinstance(node, ast.Assign) and [t.id for t in node.targets if isinstance(t, ast.Name)] == ["CHILD"]:
            return ast.literal_eval(node.value)
    raise SystemExit("no CHILD in %s" % TEST)


class Lines:
    """Lines of a pipe read with a deadline, without a thread."""

    def __init__(self, fd):
        self.fd, self.buffer = fd, b""

    def next(self, deadline):
        end = time.monotonic() + deadline
        while b"\n" not in self.buffer:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return None
            chunk = os.read(self.fd, 65536)
            if not chunk:
                line, self.buffer = self.buffer, b""
                return line.decode("utf-8", "replace")
            self.buffer += chunk
        line, _, self.buffer = self.buffer.partition(b"\n")
        return line.decode("utf-8", "replace") + "\n"

    def rest(self, deadline):
        lines = []
        while True:
            line = self.next(deadline)
            if not line:
                return "".join(lines)
            lines.append(line)


def native_stacks(pid):
    """Every thread's native stack (gdb), for a child that lost a signal."""
    # The interpreter's signal state (3.12's names): what the eval loop would look at next.
    state = ["_PyRuntime.ceval.signals_pending", "_PyRuntime.signals.is_tripped", "_PyRuntime.signals.handlers[2]",
             "_PyRuntime.interpreters.main->ceval.eval_breaker", "_PyRuntime.interpreters.main->ceval.gc_scheduled"]
    done = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt 60"]
                          + [arg for name in state for arg in ("-ex", "p " + name)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
    return done.stdout


def ends_with_its_parent():
    """In the child before it runs: the system kills it when its parent ends (killed, the parent
    cannot), so that no child saves on without signals to end it."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def parent(signals, deadline, gdb):
    """One run: the child, its signals, one JSON line of what happened."""
    with tempfile.TemporaryFile() as err:
        child = subprocess.Popen([sys.executable, "-c", PRELUDE + child_code(), str(signals)],
                                 env=benchsupport.environment(paths=("site", "testsite")),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=err,
                                 preexec_fn=ends_with_its_parent)
        lines = Lines(child.stdout.fileno())
        result = {"sent": 0, "lost": 0}
        try:
            for sent in range(signals):
                line = lines.next(deadline)
                if line != "listening\n":
                    if line is None:  # the last signal did not end the child's loop
                        result["lost"] = 1
                        if gdb:
                            result["native"] = native_stacks(child.pid)
                        child.send_signal(signal.SIGUSR1)
                        time.sleep(2)
                    else:
                        result["other"] = line + lines.rest(deadline)
                    break
                if random.random() < 0.5:
                    time.sleep(random.uniform(0, 0.002))
                child.send_signal(signal.SIGINT)
                result["sent"] = sent + 1
            else:
                report = lines.rest(deadline * 10)
                if not report.startswith("done interrupts=%d " % signals) or report.count("\n") != 1:
                    result["other"] = report
        finally:
            if child.poll() is None:
                child.kill()
            code = child.wait()
            child.stdout.close()
            err.seek(0)
            dump = err.read().decode("utf-8", "replace")
        if result["lost"] or "other" in result:
            result["stderr"] = dump[-6000:]
            result["code"] = code
        print(json.dumps(result), flush=True)


def one_run(python, signals, deadline, gdb):
    done = subprocess.run([python, __file__, "--parent", "--signals", str(signals), "--deadline", str(deadline)]
                          + (["--gdb"] if gdb else []),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
    try:
        return json.loads(done.stdout.strip().splitlines()[-1])
    except (ValueError, IndexError):
        return {"sent": 0, "lost": 0, "other": done.stdout}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--minutes", type=float, default=None, help="start no run after this many minutes")
    parser.add_argument("--parallel", type=int, default=8)
    parser.add_argument("--busy", type=int, default=20)
    parser.add_argument("--signals", type=int, default=2000)
    parser.add_argument("--deadline", type=float, default=15.0)
    parser.add_argument("--python", default=sys.executable)
    parser.add_argument("--gdb", action="store_true", help="add the native stacks of a child that lost one")
    parser.add_argument("--parent", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.parent:
        return parent(args.signals, args.deadline, args.gdb)
    busy = [subprocess.Popen([sys.executable, "-c", BUSY]) for _ in range(args.busy)]
    runs = sent = lost = others = 0
    start = time.monotonic()
    try:
        # The pool's threads are the driver's; each run is a parent process of its own.
        with concurrent.futures.ThreadPoolExecutor(args.parallel) as pool:
            started, running = 0, set()
            while True:
                # P at once; none starts once the minutes are over.
                while (started < args.runs and len(running) < args.parallel
                       and (args.minutes is None or time.monotonic() - start < args.minutes * 60)):
                    running.add(pool.submit(one_run, args.python, args.signals, args.deadline, args.gdb))
                    started += 1
                if not running:
                    break
                finished, running = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in finished:
                    result = future.result()
                    runs += 1
                    sent += result["sent"]
                    lost += result["lost"]
                    if result["lost"]:
                        print("LOST after %d signals; the child's stacks:\n%s%s" % (
                            result["sent"], result["stderr"], result.get("native", "")), flush=True)
                    if "other" in result:
                        others += 1
                        print("OTHER after %d signals (exit %s): %s\n%s" % (
                            result["sent"], result.get("code"), result["other"], result.get("stderr", "")), flush=True)
                    if runs % 100 == 0:
                        print("... %d runs, %d signals, %d lost, %d other, %.0f s" % (
                            runs, sent, lost, others, time.monotonic() - start), flush=True)
    finally:
        for loop in busy:
            loop.kill()
            loop.wait()
    print("%s: %d runs, %d signals sent, %d lost, %d ended otherwise, %.0f s, %d busy loops, %d at once" % (
        args.python, runs, sent, lost, others, time.monotonic() - start, args.busy, args.parallel))
    return 1 if lost or others else 0


if __name__ == "__main__":
    sys.exit(main())
