"""Real Ctrl-Cs during a loop of overloaded calls (saving and opening a scene through a Python
stream, encoding PLY): every one comes out as KeyboardInterrupt, never as the TypeError of an
overloaded member or the ImportError of a per-call import, and no handle is left behind. The
interrupted program is a child process; this test sends it the signals."""
import random
import signal
import subprocess
import sys
import time

import isolated

# The child says it is listening from inside its loop, at the start and after each interrupt, so
# that no signal lands outside the try that catches it.
CHILD = r"""
import gc, io, sys
import velmor.polyra as polyra
import velmor_probe
from velmor.polyra import FileFormat, Scene

wanted = int(sys.argv[1])
scene = Scene()
scene.root_node.create_child_node("a")
saved = io.BytesIO()
scene.save(saved, FileFormat.GLTF2)
mesh = polyra.entities.Box().to_mesh()
gc.collect()
start = velmor_probe.ledger()["live"]
out = sys.stdout
interrupts, calls, acked, others = 0, 0, False, []
while interrupts < wanted:
    try:
        while True:
            if not acked:
                acked = True
                out.write("listening\n")
                out.flush()
            scene.save(io.BytesIO(), FileFormat.GLTF2)
            Scene().open(io.BytesIO(saved.getvalue()))
            FileFormat.PLY.encode(mesh, io.BytesIO())
            calls += 1
    except KeyboardInterrupt:
        pass
    except BaseException as error:
        others.append("%s: %r" % (type(error).__name__, str(error)))
    interrupts += 1
    acked = False
gc.collect()
out.write("done calls=%d leaked=%d\n" % (calls, velmor_probe.ledger()["live"] - start))
for other in others:
    out.write(other + "\n")
out.flush()
"""

SIGNALS = 2000


def test_every_real_interrupt_of_overloaded_calls_is_a_keyboard_interrupt():
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(SIGNALS)], env=isolated.clean_environment(),
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, universal_newlines=True)
    try:
        assert child.stdout.readline() == "listening\n"
        for sent in range(1, SIGNALS + 1):
            # Spread over the loop: some land in Python code, some inside the members' converters.
            if random.random() < 0.5:
                time.sleep(random.uniform(0, 0.002))
            child.send_signal(signal.SIGINT)
            if sent < SIGNALS:
                line = child.stdout.readline()
                assert line == "listening\n", (sent, line, child.stdout.read())
        report = child.stdout.read().splitlines()
        assert child.wait(timeout=60) == 0
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    summary, others = report[0], report[1:]
    assert others == []
    assert summary.startswith("done calls=") and summary.endswith(" leaked=0"), summary
    assert int(summary.split()[1].split("=")[1]) > 0, summary
