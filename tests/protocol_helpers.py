"""What both protocol case harnesses use: the stand-in's test controls as context managers (the
call log, managed exceptions thrown on demand) and a Python view that reads its target."""
import contextlib
import os
import tempfile

from standin_controls import controls


@contextlib.contextmanager
def call_log(fixtures=True):
    """Collects the stand-in entry calls made inside the block as (member, summary) pairs;
    `fixtures=False` leaves out the entries of the fixture types."""
    fd, path = tempfile.mkstemp(prefix="velmor-calls-")
    os.close(fd)
    calls = []
    try:
        with controls(CALL_LOG=path):
            yield calls
    finally:
        with open(path) as log:
            for line in log:
                parts = line.rstrip("\n").split(" ", 3)
                if len(parts) < 3 or parts[0] != "call" or (not fixtures and ".Fixtures." in parts[2]):
                    continue
                member = parts[2].rsplit(".", 1)[-1]
                calls.append((member, parts[3] if len(parts) > 3 else ""))
        os.unlink(path)


@contextlib.contextmanager
def throwing(*members):
    """Makes the named stand-in entries throw a managed exception inside the block."""
    with controls(THROW=",".join(members)):
        yield


class ReversedView:
    """A Python sequence that reads its target from the end, on every access."""

    def __init__(self, target):
        self.target = target

    def __len__(self):
        return len(self.target)

    def __getitem__(self, i):
        if i >= len(self.target):
            raise IndexError(i)
        return self.target[len(self.target) - 1 - i]
