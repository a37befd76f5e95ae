"""Real Ctrl-Cs during a loop of overloaded calls (saving and opening a scene through a Python
stream, encoding PLY): every one comes out as KeyboardInterrupt, never as the TypeError of an
overloaded member or the ImportError of a per-call import, and no handle is left behind. The
interrupted program is a child process; this test sends it the signals.

However slow the child is, each interrupt comes after a whole iteration of the loop: the child
says it is listening only then, and the next signal waits for that. Every other signal lands where
the child happens to be in its next iteration; the others reach the child inside a save, at the
first callback the call makes into Python (the stream's converter or its write), which waits
there for the signal."""
import random
import signal
import subprocess
import sys
import time

import isolated

CHILD = r"""
import gc, io, signal, sys, time
# A Ctrl-C raises KeyboardInterrupt even where the child was started with SIGINT ignored (as the
# commands a shell starts in the background are).
signal.signal(signal.SIGINT, signal.default_int_handler)
import velmor.polyra as polyra
import velmor_probe
from velmor.polyra import FileFormat, Scene

wanted = int(sys.argv[1])
scene = Scene()
scene.root_node.create_child_node("a")
saved = io.BytesIO()
scene.save(saved, FileFormat.GLTF2)
mesh = polyra.entities.Box().to_mesh()
out = sys.stdout


def listening():
    out.write("listening\n")
    out.flush()


class WaitingStream(io.BytesIO):
    # The first time the save calls back into Python, the child listens there until the signal;
    # a call that goes on after it fails here.
    waited = False

    def _wait(self):
        if self.waited:
            raise RuntimeError("the save called back into Python after its interrupt")
        self.waited = True
        listening()
        while True:
            time.sleep(0.01)

    def __getattr__(self, name):
        self._wait()

    def write(self, data):
        self._wait()


def iteration():
    scene.save(io.BytesIO(), FileFormat.GLTF2)
    Scene().open(io.BytesIO(saved.getvalue()))
    FileFormat.PLY.encode(mesh, io.BytesIO())


iteration()
gc.collect()
start = velmor_probe.ledger()["live"]
interrupts, calls, others = 0, 0, []
while interrupts < wanted:
    try:
        iteration()
        calls += 1
        if interrupts % 2:
            scene.save(WaitingStream(), FileFormat.GLTF2)
            others.append("a save that waited for its interrupt returned")
        else:
            listening()
            while True:
                iteration()
                calls += 1
    except KeyboardInterrupt:
        pass
    except BaseException as error:
        others.append("%s: %r" % (type(error).__name__, str(error)))
    interrupts += 1
gc.collect()
out.write("done interrupts=%d calls=%d leaked=%d\n" % (interrupts, calls, velmor_probe.ledger()["live"] - start))
for other in others:
    out.write(other + "\n")
out.flush()
"""

SIGNALS = 2000


def test_every_real_interrupt_of_overloaded_calls_is_a_keyboard_interrupt():
    # A signal whose interrupt does not come out leaves the child looping: its next line never
    # comes, and the child's deadline ends the test with its stacks.
    child = isolated.Child([sys.executable, "-c", CHILD, str(SIGNALS)], env=isolated.clean_environment(),
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        for sent in range(SIGNALS):
            line = child.readline()
            if line != "listening\n":
                out, err = child.communicate()
                raise AssertionError((sent, line, out, err))
            # Spread over the loop: some land in Python code, some inside the members' converters.
            if random.random() < 0.5:
                time.sleep(random.uniform(0, 0.002))
            child.send_signal(signal.SIGINT)
        out, err = child.communicate()
        assert child.returncode == 0, (out, err)
    finally:
        child.kill()
    report = out.splitlines()
    summary, others = report[0].split(), report[1:]
    assert others == []
    counts = dict(field.split("=") for field in summary[1:])
    assert summary[0] == "done" and counts["interrupts"] == str(SIGNALS) and counts["leaked"] == "0", summary
    assert int(counts["calls"]) >= SIGNALS, summary
