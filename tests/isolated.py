"""The one child-process harness of the suites: Python code in a fresh interpreter against the
built tree.

The host and every host class bind once per process, so each start-up scenario, and each group
of cases that starts the host its own way, runs in a process of its own. The environment starts
from the suite's own, without any stand-in test control. Three forms:

- `run_python`, `run_file`, `import_outcomes`: a script and its completed process (`run_python`
  as an ordinary user too, for the cases root never meets);
- case files (tests/cases_*.py, collected through conftest.py): every test function of a case
  file is a test of the suite; the selected functions of one file run together in one child
  pytest, which reports each case back with its full failure text;
- case functions (`case_*` in a test module that also runs in the parent): `case_outcomes` runs
  them in one child pytest, after an optional set-up call, and measures the handle ledger around
  them; the module parametrizes one test over `case_names` and reads each outcome.

Loaded into a child pytest as a plugin (`-p isolated`), the hooks at the end of this file write
the child's reports, one JSON object a line, into the file named by VELMOR_CHILD_REPORT. The
file is flushed after each line, so a child that crashes leaves the cases it finished and the
one it was running.
"""
import ast
import gc
import json
import os
import pathlib
import select
import signal
import stat
import subprocess
import sys
import tempfile
import time

import pytest

from conftest import BUILD_DIR

HERE = pathlib.Path(__file__).resolve().parent
REPORT_VARIABLE = "VELMOR_CHILD_REPORT"
BEFORE_THE_FIRST, AFTER_THE_LAST = "before its first case", "after its last case"
# How long a child process of the suites may run before it is taken for hung: only a hang comes
# near it. The longest healthy ones (a case file's run, the fuzz at its CI budget) take seconds on
# the normal build, ten times that under the sanitizers, and a few times more again on a machine
# loaded with busy processes. The reference-leak pass, which repeats every case, sets more.
CHILD_TIMEOUT = int(os.environ.get("VELMOR_CHILD_TIMEOUT", "1200"))
# Where a child writes the stacks of its threads when it is asked for them (SIGUSR1): its site
# customization (gc_control/sitecustomize.py) registers the dump when this is set.
STACKS_VARIABLE = "VELMOR_CHILD_STACKS"
STACKS_SIGNAL = signal.SIGUSR1


class ChildHung(AssertionError):
    """A child passed its deadline: it was asked for its stacks and killed; the text holds the
    dump and what it had written."""


class Child:
    """A child process of the suites with a deadline for a hang: `readline` and `communicate`
    wait for it at most until CHILD_TIMEOUT (or `timeout`) seconds after its start. At the
    deadline the child is asked for its stacks (every thread's, written by the child itself),
    killed, and the wait fails with ChildHung. Any command runs; a Python child dumps its stacks
    through the suites' site customization, put first on its path here."""

    def __init__(self, args, env=None, timeout=None, universal_newlines=True, **popen):
        self.args, self.text = args, universal_newlines
        self.timeout = CHILD_TIMEOUT if timeout is None else timeout
        env = dict(os.environ if env is None else env)
        fd, self.stacks_path = tempfile.mkstemp(prefix="velmor-stacks-", suffix=".txt")
        os.close(fd)
        os.chmod(self.stacks_path, 0o666)  # a child run as an ordinary user writes it too
        env[STACKS_VARIABLE] = self.stacks_path
        env["PYTHONPATH"] = os.pathsep.join([str(HERE / "gc_control")]
                                            + [p for p in env.get("PYTHONPATH", "").split(os.pathsep) if p])
        self._pending = b""  # what readline read beyond its line
        self.deadline = time.monotonic() + self.timeout
        self.process = subprocess.Popen(args, env=env, **popen)

    def left(self):
        return max(0.0, self.deadline - time.monotonic())

    def poll(self):
        return self.process.poll()

    @property
    def returncode(self):
        return self.process.returncode

    @property
    def pid(self):
        return self.process.pid

    def send_signal(self, number):
        self.process.send_signal(number)

    def _decode(self, data):
        if data is None or not self.text:
            return data
        return data.decode("utf-8", "replace") if isinstance(data, bytes) else data

    def readline(self):
        """The next line of the child's stdout (a pipe), "" at its end."""
        fd = self.process.stdout.fileno()
        while b"\n" not in self._pending:
            ready = select.select([fd], [], [], self.left())[0]
            if not ready:
                self.hung("while its next line was awaited")
            chunk = os.read(fd, 65536)
            if not chunk:
                line, self._pending = self._pending, b""
                return self._decode(line)
            self._pending += chunk
        line, _, self._pending = self._pending.partition(b"\n")
        return self._decode(line + b"\n")

    def communicate(self, input=None):
        """(stdout, stderr) once the child ended, as Popen.communicate gives them."""
        if input is not None and self.text:
            input = input.encode("utf-8")
        try:
            out, err = self.process.communicate(input, timeout=self.left())
        except subprocess.TimeoutExpired:
            self.hung("before it ended")
        finally:
            self._forget_stacks()
        if self._pending:
            out = self._pending + (out or b"")
            self._pending = b""
        return self._decode(out), self._decode(err)

    def wait(self):
        """The exit code, once the child ended (its output is not read)."""
        try:
            return self.process.wait(timeout=self.left())
        except subprocess.TimeoutExpired:
            self.hung("before it ended")
        finally:
            self._forget_stacks()

    def kill(self):
        """Ends the child if it still runs (a test's way out), and reaps it."""
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        for pipe in (self.process.stdin, self.process.stdout, self.process.stderr):
            if pipe:
                pipe.close()
        self._forget_stacks()

    def _forget_stacks(self):
        if self.stacks_path and os.path.exists(self.stacks_path):
            os.unlink(self.stacks_path)

    def stacks(self):
        """Asks the child for its stacks and waits for the dump to be whole (it stops growing);
        "" when none came (a child that registered no dump ends at the signal)."""
        try:
            self.process.send_signal(STACKS_SIGNAL)
        except OSError:
            return ""
        size, quiet, end = -1, 0, time.monotonic() + 30
        while time.monotonic() < end and quiet < 5 and self.process.poll() is None:
            time.sleep(0.1)
            now = os.path.getsize(self.stacks_path)
            quiet = quiet + 1 if now == size and now > 0 else 0
            size = now
        with open(self.stacks_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def hung(self, when):
        """Fails the test: the child's stacks, then everything it wrote, the child killed."""
        dump = self.stacks()
        self.process.kill()
        try:
            out, err = self.process.communicate(timeout=60)
        except (subprocess.TimeoutExpired, ValueError):
            out, err = b"", b""
        out = self._pending + (out if isinstance(out, bytes) else (out or "").encode("utf-8"))
        self._pending = b""
        self._forget_stacks()
        raise ChildHung("the child %r passed its deadline of %d s %s, and was killed\n"
                        "---- its stacks ----\n%s\n---- its stdout ----\n%s\n---- its stderr ----\n%s" % (
                            self.args[:3], self.timeout, when, dump or "(none: it wrote no dump)",
                            self._decode(out) if self.text else out, self._decode(err) if self.text else err))


def run_child(args, env=None, timeout=None, input=None, universal_newlines=True, **popen):
    """Runs a command to its end within the deadline (see Child); its completed process, its
    output captured unless asked otherwise."""
    popen.setdefault("stdout", subprocess.PIPE)
    popen.setdefault("stderr", subprocess.PIPE)
    if input is not None:
        popen["stdin"] = subprocess.PIPE
    child = Child(args, env=env, timeout=timeout, universal_newlines=universal_newlines, **popen)
    out, err = child.communicate(input)
    return subprocess.CompletedProcess(args, child.process.returncode, out, err)


def in_child():
    return REPORT_VARIABLE in os.environ


def clean_environment(**controls):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("VELMOR_STANDIN_", "NETCORE_WRAPPER_", "COREHOST_", "VELMOR_CHILD_"))}
    # The built tree first, then the suites' own helpers; whatever else the suite itself was
    # given (for example where an interpreter finds pytest) stays behind them.
    inherited = [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]
    # The collector control reaches the scripts too, as their site customization.
    control = [str(HERE / "gc_control")] if os.environ.get("VELMOR_TEST_GC_THRESHOLD") else []
    env["PYTHONPATH"] = os.pathsep.join(control + [str(BUILD_DIR / "testsite"), str(BUILD_DIR / "site"), str(HERE)]
                                        + inherited)
    env["NETCORE_WRAPPER_NETCORE_DIR_velmor"] = str(BUILD_DIR / "dotnet")
    env["NETCORE_WRAPPER_ASSEMBLY_DIR_velmor"] = str(BUILD_DIR / "assemblies")
    for key, value in controls.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = str(value)
    return env


# The user and group a child runs as when the suites run as root (as CI does) and a case is one
# that only an ordinary user meets.
ORDINARY_ID = 65534


def _open_to_others(path):
    """Whether a user of no group of the file's may read `path` and every folder above it."""
    path = os.path.realpath(str(path))
    while True:
        mode = os.stat(path).st_mode
        if not mode & (stat.S_IXOTH if stat.S_ISDIR(mode) else stat.S_IROTH):
            return False
        if path == os.path.dirname(path):
            return True
        path = os.path.dirname(path)


def as_ordinary_user():
    """subprocess keywords that run a child as an ordinary user: the suite's own user, or, as
    root, uid and gid ORDINARY_ID with no other groups (from the tests folder). The case is
    skipped when that user cannot reach the interpreter or the built tree (an interpreter in
    root's home)."""
    if os.geteuid() != 0:
        return {}
    for needed in (sys.executable, sys.prefix, BUILD_DIR / "site", HERE):
        if not _open_to_others(needed):
            pytest.skip("uid %d cannot read %s" % (ORDINARY_ID, needed))
    if sys.version_info >= (3, 9):
        return {"user": ORDINARY_ID, "group": ORDINARY_ID, "extra_groups": [], "cwd": str(HERE)}

    def drop():
        os.setgroups([])
        os.setgid(ORDINARY_ID)
        os.setuid(ORDINARY_ID)
    return {"preexec_fn": drop, "cwd": str(HERE)}


def run_python(code, *args, timeout=CHILD_TIMEOUT, ordinary_user=False, **controls):
    """Runs `code` with `args` (as an ordinary user when asked, see as_ordinary_user); returns
    the completed process (text output)."""
    return run_child([sys.executable, "-c", code, *args], env=clean_environment(**controls), timeout=timeout,
                     **(as_ordinary_user() if ordinary_user else {}))


def run_file(path, *args, timeout=CHILD_TIMEOUT, **controls):
    """Runs the script at `path` with `args` from the tests folder; the completed process."""
    return run_child([sys.executable, str(path), *args], env=clean_environment(**controls), cwd=str(HERE),
                     timeout=timeout)


# Imports a module and reports the outcome as JSON: the exception chain through __cause__,
# and whether __context__ is the same object as __cause__ at each link.
_IMPORT_SCRIPT = r"""
import json, sys
names = sys.argv[1:]
outcomes = []
for name in names:
    try:
        __import__(name)
        outcomes.append({"ok": True})
    except BaseException as error:
        chain = []
        while error is not None:
            chain.append({"type": type(error).__name__, "message": str(error),
                          "context_is_cause": error.__context__ is error.__cause__})
            error = error.__cause__
        outcomes.append({"ok": False, "chain": chain})
print("OUTCOME " + json.dumps(outcomes))
"""


def import_outcomes(*names, **controls):
    """Imports each module in turn in one fresh process; returns one outcome per name."""
    done = run_python(_IMPORT_SCRIPT, *names, **controls)
    lines = [line for line in done.stdout.splitlines() if line.startswith("OUTCOME ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    return json.loads(lines[-1][len("OUTCOME "):])


# ---------------------------------------------------------------------------------------------
# A child pytest and what it reported.

class ChildRun:
    """One child pytest over some node ids: its reports, the case it was running when it
    ended (None when it finished), its exit code and its whole output."""

    def __init__(self, node_ids, python_functions=None, setup=None, collect_each=False, **controls):
        fd, report_path = tempfile.mkstemp(prefix="velmor-child-", suffix=".jsonl")
        os.close(fd)
        controls[REPORT_VARIABLE] = report_path
        if setup:
            controls["VELMOR_CHILD_SETUP"] = setup
        if collect_each:
            controls["VELMOR_CHILD_COLLECT_EACH"] = 1
        args = [sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-p", "isolated", "-rN"]
        if python_functions:
            args += ["-o", "python_functions=" + python_functions]
        try:
            done = run_child(args + list(node_ids), env=clean_environment(**controls), cwd=str(HERE))
            self.code, self.output = done.returncode, done.stdout + done.stderr
        except ChildHung as hung:
            self.code, self.output = "a hang (its deadline passed)", str(hung)
        with open(report_path, encoding="utf-8") as f:
            lines = [json.loads(line) for line in f if line.endswith("\n")]
        os.unlink(report_path)
        self.reports = [line for line in lines if "when" in line]
        self.collect_errors = [line for line in lines if "collect" in line]
        started = [line["start"] for line in lines if "start" in line]
        # A session that pytest ended early (an interrupt that came out of a case, say) did not
        # run its cases to the end, whatever its exit code says.
        finished = any(line.get("finished") in (0, 1) for line in lines if "finished" in line)
        self.ledger = next((line["ledger"] for line in lines if "ledger" in line), None)
        # Where a child that did not end cleanly stopped: in a case (its node id), before its
        # first case or after its last one.
        self.running = None
        if not (finished and self.code in (0, 1)):
            done_ids = {r["nodeid"] for r in self.reports if r["when"] == "teardown"}
            self.running = next((n for n in reversed(started) if n not in done_ids),
                                AFTER_THE_LAST if started else BEFORE_THE_FIRST)

    def reports_of(self, function):
        return [r for r in self.reports if function_of(r["nodeid"]) == function]

    def crash_owner(self, functions):
        """Which of `functions` reports how the child ended (with its whole output), or None."""
        if self.running is None or not functions:
            return None
        if "::" in self.running:
            return function_of(self.running)
        return functions[0] if self.running == BEFORE_THE_FIRST else functions[-1]

    def ended(self):
        where = self.running if "::" not in self.running else "while running " + self.running
        return "the child interpreter ended with %s %s" % (self.code, where)

    def whole_output(self):
        return "---- the child's whole output ----\n" + self.output

    def outcome_of(self, function, functions):
        """The failure text of one function's cases (with how the child ended, where that is
        this function's to tell), or "" when they passed or were skipped."""
        reports = self.reports_of(function)
        problems = [failure_text(reports)] if failure_text(reports) else []
        if self.crash_owner(functions) == function:
            problems.append(self.ended() + "\n" + self.whole_output())
        elif not reports:
            problems.append(("not run: " + self.ended()) if self.running else (
                "the child reported no case of %s (exit %s)\n%s%s" % (
                    function, self.code, "".join(e["longrepr"] + "\n" for e in self.collect_errors),
                    self.whole_output())))
        return "\n".join(problems)


def function_of(node_id):
    """The test function a child's node id belongs to ("tests/x.py::test_a[1-2]" -> "test_a")."""
    return node_id.split("::")[-1].split("[", 1)[0]


def failure_text(reports):
    """Every failed phase of every case in full: its node id, its phase, the failure and the
    output it captured."""
    parts = []
    for r in reports:
        if r["outcome"] != "failed":
            continue
        parts.append("==== %s (%s) ====\n%s" % (r["nodeid"], r["when"], r["longrepr"]))
        parts.extend("---- %s ----\n%s" % (title, text) for title, text in r["sections"])
    return "\n".join(parts)


class CaseFailure(Exception):
    """A case (or the child it ran in) failed; the text is the report, shown as it stands."""


COUNTS = {"files": 0, "functions": 0, "cases": 0, "passed": 0, "failed": 0, "skipped": 0}


def summary_lines():
    if not COUNTS["files"]:
        return []
    return ["cases run in child interpreters (%(files)d runs): %(functions)d test functions, %(cases)d cases: "
            "%(passed)d passed, %(failed)d failed, %(skipped)d skipped" % COUNTS]


def _count(run, functions):
    COUNTS["files"] += 1
    COUNTS["functions"] += len(functions)
    outcomes = {}
    for r in run.reports:
        seen = outcomes.setdefault(r["nodeid"], set())
        seen.add(r["outcome"])
    COUNTS["cases"] += len(outcomes)
    for seen in outcomes.values():
        COUNTS["failed" if "failed" in seen else "skipped" if "skipped" in seen else "passed"] += 1


# ---------------------------------------------------------------------------------------------
# Case files: collected by the parent without importing them (they start the host).

def case_functions(path):
    """(name, line) of the test functions a case file defines at its top level."""
    tree = ast.parse(pathlib.Path(path).read_text(encoding="utf-8"), str(path))
    return [(node.name, node.lineno) for node in tree.body
            if isinstance(node, ast.FunctionDef) and node.name.startswith("test")]


class CaseFile(pytest.File):
    """A case file: one item per test function; the selected ones run in one child."""

    run = None

    def collect(self):
        for name, line in case_functions(self.path):
            yield CaseFunction.from_parent(self, name=name, line=line)

    def child_run(self):
        if self.run is None:
            mine = [item.name for item in self.session.items if item.parent is self]
            everything = len(mine) == len(case_functions(self.path))
            ids = [str(self.path)] if everything else ["%s::%s" % (self.path, name) for name in mine]
            self.run = ChildRun(ids)
            self.selected = mine
            _count(self.run, mine)
        return self.run


class CaseFunction(pytest.Item):
    def __init__(self, *, line, **kwargs):
        super().__init__(**kwargs)
        self.line = line

    def reportinfo(self):
        return self.path, self.line - 1, self.name

    def setup(self):
        # The child runs while the first selected function of its file sets up, so that the
        # child's start shows as that set-up and each call's time is the case's own.
        self.parent.child_run()

    def child_duration(self):
        return sum(r["duration"] for r in self.parent.child_run().reports_of(self.name) if r["when"] == "call")

    def runtest(self):
        run = self.parent.child_run()
        problems = run.outcome_of(self.name, self.parent.selected)
        if problems:
            raise CaseFailure(problems)
        reports = run.reports_of(self.name)
        skipped = [r for r in reports if r["outcome"] == "skipped"]
        if skipped and {r["nodeid"] for r in skipped} == {r["nodeid"] for r in reports}:
            pytest.skip(skipped[0]["skip_reason"])

    def repr_failure(self, excinfo, style=None):
        if isinstance(excinfo.value, CaseFailure):
            return str(excinfo.value)
        return super().repr_failure(excinfo)


# ---------------------------------------------------------------------------------------------
# Case functions of a test module that runs in the parent too.

_CASE_RUNS = {}


def case_names(module, prefix="case_"):
    return sorted(name for name in vars(module) if name.startswith(prefix))


def case_outcomes(module_name, prefix="case_", setup="velmor_protocol_probe_b:start_host", **controls):
    """name -> "ok" or the full failure text, for the module's functions named prefix*, run in
    one child after `setup` ("module:function"); "ledger" holds the handle ledger before the
    first case and after the last (each case is followed by a collection)."""
    key = (module_name, prefix, setup, tuple(sorted(controls.items())))
    if key not in _CASE_RUNS:
        path = sys.modules[module_name].__file__
        run = ChildRun([path], python_functions=prefix, setup=setup, collect_each=True, **controls)
        names = case_names(sys.modules[module_name], prefix)
        _count(run, names)
        outcomes = {name: run.outcome_of(name, names) or "ok" for name in names}
        outcomes["ledger"] = run.ledger
        _CASE_RUNS[key] = outcomes
    return _CASE_RUNS[key]


def check_ledger(results):
    assert results.get("ledger") is not None, "the child ended before it measured the ledger"
    start, end = results["ledger"]["start"], results["ledger"]["end"]
    assert end["live"] == start["live"], results["ledger"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0, results["ledger"]
    assert end["issued"] > start["issued"]  # the cases did make managed objects


# ---------------------------------------------------------------------------------------------
# The child side: hooks active when a child pytest loads this module as a plugin.

_report_file = None


def _write(record):
    _report_file.write(json.dumps(record) + "\n")
    _report_file.flush()


def _ledger():
    import velmor_probe
    gc.collect()
    return velmor_probe.ledger()


def pytest_configure(config):
    global _report_file
    _report_file = open(os.environ[REPORT_VARIABLE], "w", encoding="utf-8")
    setup = os.environ.get("VELMOR_CHILD_SETUP")
    if setup:
        module, _, function = setup.partition(":")
        getattr(__import__(module), function)()


def pytest_collectreport(report):
    if report.failed:
        _write({"collect": report.nodeid, "longrepr": str(report.longrepr)})


_START = {}


def pytest_collection_finish(session):
    if os.environ.get("VELMOR_CHILD_SETUP"):
        _START["ledger"] = _ledger()


def pytest_runtest_logstart(nodeid, location):
    _write({"start": nodeid})


def pytest_runtest_logreport(report):
    skip_reason = None
    if report.skipped and isinstance(report.longrepr, tuple):
        skip_reason = report.longrepr[2]
    _write({"nodeid": report.nodeid, "when": report.when, "outcome": report.outcome, "duration": report.duration,
            "longrepr": "" if report.passed else (skip_reason or str(report.longrepr)),
            "skip_reason": skip_reason, "sections": [list(s) for s in report.sections] if report.failed else []})


def pytest_runtest_teardown(item, nextitem):
    if os.environ.get("VELMOR_CHILD_COLLECT_EACH"):
        gc.collect()


def pytest_sessionfinish(session, exitstatus):
    if "ledger" in _START:
        # A failure's traceback keeps the frames it passed (and their objects) alive.
        sys.last_type = sys.last_value = sys.last_traceback = None
        _write({"ledger": {"start": _START["ledger"], "end": _ledger()}})
    _write({"finished": exitstatus})
