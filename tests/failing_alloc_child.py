"""One sweep of test_memory_pressure.py's failing allocator (the child it is preloaded into).

`failing_alloc_child.py <operation> <mode> [<n>]`. An operation made of steps inside a running
process is swept here, in this one child: the operation's state is made afresh, the allocator
armed with the n-th request failing (once, or from then on), the operation run, the allocator
disarmed, and the outcome judged, for every n of its range (or a stride through a long one, its
ends always included). Each run prints a line "at <n>" before it starts, so that a run that ends
the process is named by the last such line; the sweep ends with a line "WRONG <json>" of the runs
that ended otherwise than done, with MemoryError or the managed OutOfMemoryException, with the data
as before or as after (as after when done), or that left the process unusable.

An operation that is the start or the end of a process (the import, a thread's first call, exit)
runs once per child, armed at `n` (see `ONE_RUN`); it prints "ENDED <json>" with its outcome."""
import gc
import io
import json
import os
import re
import sys
import threading

import failing_alloc

OPERATION, MODE = sys.argv[1], failing_alloc.MODES[sys.argv[2]]
AT = int(sys.argv[3]) if len(sys.argv) > 3 else None
# The most runs one sweep makes: a longer range is stepped through with a stride.
MOST_RUNS = int(os.environ.get("VELMOR_FAILING_ALLOC_RUNS", "400"))
# A Python callback of the call (a stream's write) that failed for memory fails the call with the
# managed PythonException naming the MemoryError: a failure for memory too.
FAILED = {"MemoryError", "OutOfMemoryException", "MemoryError in a Python callback"}


def ending(error):
    """How an error ended a run: "MemoryError", the managed exception's type, or the error's text."""
    if isinstance(error, MemoryError):
        return "MemoryError"
    managed = re.match(r"Proxy error\(System\.(\w+)\): ", str(error))
    if isinstance(error, RuntimeError) and managed:
        return managed.group(1)
    if isinstance(error, RuntimeError) and re.match(r"Proxy error\([\w.]+\.PythonException\): .* in Python: "
                                                    r"MemoryError$", str(error).strip()):
        return "MemoryError in a Python callback"
    return "%s: %s" % (type(error).__name__, error)


def armed(n, body):
    """`body()` run with the n-th request failing: "done" or how it ended, and the refused count."""
    gc.collect()
    gc.disable()  # the collector runs no code of its own during the run
    outcome = "done"
    with failing_alloc.failing(n, MODE) as refused:
        try:
            body()
        except BaseException as error:  # noqa: B902 (judged below)
            outcome = error
    gc.enable()
    return (outcome if outcome == "done" else ending(outcome)), refused[0]


def points(count, base=0.0):
    from velmor.polyra import utilities as U
    return [U.Vector4(base + i, 1.0, 2.0, 1.0) for i in range(count)]


def xs(values):
    return [p.x for p in values]


# ---- The operations swept in one child: each is make() -> state, run(state), judge(state) ----
# judge gives "before", "after" or a description of what else the data are.

def value_list(source):
    from velmor.polyra import entities as E

    def make():
        mesh = E.Mesh()
        mesh.control_points.extend(points(3, 100.0))
        return mesh, points(20)

    def run(state):
        mesh, new = state
        mesh.control_points.extend(new if source == "list" else (p for p in new))

    def judge(state):
        mesh, new = state
        got = xs(mesh.control_points)
        return "before" if got == [100.0, 101.0, 102.0] else "after" if got == [100.0, 101.0, 102.0] + xs(new) \
            else got
    return make, run, judge


def value_slice():
    from velmor.polyra import entities as E

    def make():
        mesh = E.Mesh()
        mesh.control_points.extend(points(30))
        return mesh, points(20, 500.0)

    def run(state):
        state[0].control_points[0:20] = state[1]

    def judge(state):
        got = xs(state[0].control_points)
        old = [float(i) for i in range(30)]
        return "before" if got == old else "after" if got == xs(state[1]) + old[20:] else got
    return make, run, judge


def value_delete():
    from velmor.polyra import entities as E

    def make():
        mesh = E.Mesh()
        mesh.control_points.extend(points(30))
        return mesh

    def run(mesh):
        del mesh.control_points[10:]

    def judge(mesh):
        got = xs(mesh.control_points)
        return "before" if got == [float(i) for i in range(30)] else "after" if got == [float(i) for i in
                                                                                       range(10)] else got
    return make, run, judge


def polygon_list(kind):
    from velmor.polyra import entities as E

    def make():
        mesh = E.Mesh()
        mesh.control_points.extend(points(8))
        for i in range(10):
            mesh.create_polygon([i % 8, 7 - i % 8, (i + 3) % 8])
        return mesh, [[i % 8, (i + 1) % 8, (i + 2) % 8] for i in range(20)]

    def run(state):
        mesh, faces = state
        if kind == "extend":
            mesh.polygons.extend(faces)
        else:
            mesh.polygons[0:10] = faces[:10]

    def judge(state):
        mesh, faces = state
        got = [list(p) for p in mesh.polygons]
        old = [[i % 8, 7 - i % 8, (i + 3) % 8] for i in range(10)]
        after = old + faces if kind == "extend" else faces[:10]
        return "before" if got == old else "after" if got == after else got
    return make, run, judge


def string_list(kind):
    from velmor.polyra import formats as F
    old = ["%040d" % (99 - i) for i in range(30)]
    new = ["%050d" % i for i in range(20)]

    def make():
        options = F.PlySaveOptions()
        options.lookup_paths.extend(old)
        return options

    def run(options):
        paths = options.lookup_paths
        if kind == "extend":
            paths.extend(iter(new))
        elif kind == "slice":
            paths[0:20] = new
        else:
            paths.sort()

    def judge(options):
        got = list(options.lookup_paths)
        after = {"extend": old + new, "slice": new + old[20:], "sort": sorted(old)}[kind]
        return "before" if got == old else "after" if got == after else got
    return make, run, judge


def child_list(kind):
    from velmor.polyra import Node

    def make():
        top = Node("top")
        for name in "abc":
            top.create_child_node(name)
        return top, [Node("n%d" % i) for i in range(20)]

    def run(state):
        top, new = state
        if kind == "extend":
            top.child_nodes.extend(iter(new))
        else:
            top.child_nodes[0:2] = new[:2]

    def judge(state):
        top, new = state
        got = [n.name for n in top.child_nodes]
        after = ["a", "b", "c"] + [n.name for n in new] if kind == "extend" else ["n0", "n1", "c"]
        return "before" if got == ["a", "b", "c"] else "after" if got == after else got
    return make, run, judge


def scene_save():
    from velmor.polyra import FileFormat, Scene

    def make():
        scene = Scene()
        for i in range(10):
            scene.root_node.create_child_node("n%d" % i)
        return scene, io.BytesIO(b"old")

    def run(state):
        state[0].save(state[1], FileFormat.GLTF2)

    reference = make()
    run(reference)
    whole = reference[1].getvalue()

    def judge(state):
        written = state[1].getvalue()
        return "before" if written == b"old" else "after" if written == whole else "other: %d bytes" % len(written)
    return make, run, judge


def texture_encode():
    from velmor.polyra import render as R

    def make():
        data = R.TextureData(8, 8, 32, 4, R.PixelFormat.B8G8R8A8, bytes(range(256)))
        return data, io.BytesIO()

    def run(state):
        R.TextureCodec.encode(state[0], state[1], "tga")

    def judge(state):
        written = state[1].getvalue()
        return "before" if written == b"" else "after" if len(written) == 18 + 256 else "other: %d bytes" % len(
            written)
    return make, run, judge


def ply_encode():
    """An encode into the caller's BytesIO, which holds bytes of its own: open afterwards, its bytes
    and position as before, or the document written after them."""
    from velmor.polyra import FileFormat, entities as E

    def make():
        out = io.BytesIO(b"old")
        out.seek(3)
        return E.Box().to_mesh(), out

    reference = make()
    FileFormat.PLY.encode(*reference)
    whole = reference[1].getvalue()

    def run(state):
        FileFormat.PLY.encode(state[0], state[1])

    def judge(state):
        out = state[1]
        if out.closed:
            return "the caller's stream closed"
        written, at = out.getvalue(), out.tell()
        return "before" if (written, at) == (b"old", 3) else "after" if (written, at) == (whole, len(whole)) else \
            "other: %d bytes, at %d" % (len(written), at)
    return make, run, judge


def draco_decode():
    from velmor.polyra import FileFormat, entities as E
    encoded = FileFormat.DRACO.encode(E.Box().to_mesh(), None)

    def make():
        return bytearray(encoded), []

    def run(state):
        state[1].append(FileFormat.DRACO.decode(state[0]))

    def judge(state):
        data = state[0]
        try:
            data.append(0)  # refused while a view of it is still exported
            data.pop()
        except BufferError as error:
            return "the source still exported: %s" % error
        return "after" if state[1] else "before"
    return make, run, judge


def bytes_stream(kind):
    from velmor.tivorn import BytesAsStream

    def make():
        stream = BytesAsStream(b"ab\ncd\n" * 20)
        stream.read(3)
        return stream, [None]  # the slot is there before the run: storing in it takes nothing

    def run(state):
        stream, got = state
        got[0] = stream.readlines() if kind == "readlines" else next(stream)

    def judge(state):
        stream, got = state
        at = stream.tell()
        end = 120 if kind == "readlines" else 6
        return "before" if got[0] is None and at == 3 else "after" if got[0] and at == end else \
            "at %d with %r" % (at, got)
    return make, run, judge


def render():
    """A target with content of its own, drawn by two viewports over its two colour targets."""
    from velmor.polyra import render as R, utilities as U
    r = R.Renderer.create_renderer()
    halves = [(U.Vector3(1.0, 0.0, 0.0), U.RelativeRectangle.from_scale(0.0, 0.0, 0.5, 1.0)),
              (U.Vector3(0.0, 0.0, 1.0), U.RelativeRectangle.from_scale(0.5, 0.0, 0.5, 1.0))]
    grey = U.Vector3(0.5, 0.5, 0.5)

    def texture(colours):
        made = r.render_factory.create_render_texture(R.RenderParameters(True, 32, 24, 8), 2, 8, 5)
        for colour, rect in halves:
            made.create_viewport(None, colour if colours else grey, rect)
        return made

    def pixels(texture):
        return [bytes(R.ITexture2D._cast_as(unit).value.to_bitmap().data) for unit in texture.targets]

    drawn, old = texture(True), texture(False)
    r.render(drawn)
    r.render(old)
    after, before = pixels(drawn), pixels(old)

    def make():
        made = texture(False)
        r.render(made)
        for viewport, (colour, _) in zip(made.viewports, halves):
            viewport.background_color = colour
        return made

    def run(texture):
        r.render(texture)

    def judge(texture):
        got = pixels(texture)
        changed = sum(unit[at:at + 4] != was[at:at + 4] for unit, was in zip(got, before)
                      for at in range(0, len(was), 4))
        return "before" if got == before else "after" if got == after else \
            "partly drawn: %d of %d pixels" % (changed, sum(len(unit) for unit in after) // 4)
    return make, run, judge


SWEPT = {
    "value-list extend": lambda: value_list("list"),
    "value-list fill and undo": lambda: value_list("generator"),
    "value-list slice": value_slice,
    "value-list delete": value_delete,
    "polygon-list extend": lambda: polygon_list("extend"),
    "polygon-list slice": lambda: polygon_list("slice"),
    "string-list fill and undo": lambda: string_list("extend"),
    "string-list slice": lambda: string_list("slice"),
    "string-list sort": lambda: string_list("sort"),
    "child-list fill and undo": lambda: child_list("extend"),
    "child-list slice": lambda: child_list("slice"),
    "scene save": scene_save,
    "texture encode": texture_encode,
    "PLY encode": ply_encode,
    "Draco decode": draco_decode,
    "BytesAsStream readlines": lambda: bytes_stream("readlines"),
    "BytesAsStream next line": lambda: bytes_stream("next"),
    "render": render,
}


def usable():
    """Whether the library still works after a run: a call, its error, a list."""
    from velmor.polyra import Node
    node = Node("probe")
    node.create_child_node("x")
    try:
        node.get_child(5)
    except RuntimeError as error:
        return [n.name for n in node.child_nodes] == ["x"] and "ArgumentOutOfRangeException" in str(error)
    return False


def sweep(operation):
    import velmor.polyra  # noqa: F401 (the host started before the first run)
    import velmor.tivorn  # noqa: F401
    make, run, judge = SWEPT[operation]()
    state = make()
    run(state)  # once unarmed: what binds on first use is bound
    state = make()
    failing_alloc.arm(1 << 60, MODE)
    run(state)
    total = failing_alloc.seen()
    failing_alloc.disarm()
    stride = max(1, total // MOST_RUNS)
    wrong = {}
    for n in sorted(set(range(1, total + 2, stride)) | {total, total + 1}):
        print("at", n, flush=True)
        state = make()
        ended, _ = armed(n, lambda: run(state))
        data = judge(state)
        if ended not in FAILED | {"done"} or data not in ("before", "after") or (ended == "done" and data != "after"):
            wrong[n] = [ended, data]
        elif not usable():
            wrong[n] = [ended, "the library unusable afterwards"]
        del state
    print("WRONG " + json.dumps({"requests": total, "stride": stride, "wrong": wrong}), flush=True)


# ---- The operations that are a process's start or end, one run per child ----

def armed_once(body, arm=lambda: failing_alloc.arm(AT, MODE)):
    """`body()` run once armed: how it ended (judged once disarmed), the refused and seen counts."""
    raised = None
    arm()
    try:
        body()
    except BaseException as error:  # noqa: B902 (judged below)
        raised = error
    refused, requests = failing_alloc.disarm(), failing_alloc.seen()
    return ("done" if raised is None else ending(raised)), refused, requests


def import_module(name):
    """The import armed: then a second import is an ImportError (or MemoryError) or works, and a
    working module works."""
    first, refused, requests = armed_once(lambda: __import__(name))
    try:
        __import__(name)
        second = "done"
    except (ImportError, MemoryError) as error:
        second = ending(error)
    works = second != "done" or (usable() if name == "velmor.polyra" else hasattr(sys.modules[name], "BytesAsStream"))
    return {"first": first, "second": second, "works": works, "refused": refused, "requests": requests}


def first_bind():
    """The first call of a kind (a local file system's first write_file) armed, and again unarmed."""
    import tempfile
    from velmor.polyra import utilities
    FileSystem = utilities.FileSystem
    folder = tempfile.mkdtemp()
    fs = FileSystem.create_local_file_system(folder)

    def write():
        with fs.write_file("a.bin", None) as out:
            out.write(b"data")

    first, refused, requests = armed_once(write)
    try:
        write()
        second = "done"
    except BaseException as error:  # noqa: B902
        second = ending(error)
    return {"first": first, "second": second, "works": usable(), "refused": refused, "requests": requests}


def thread_first_call():
    """A new thread's first call into the library, with only that thread's requests counted."""
    import ctypes
    from velmor.polyra import Node
    node = Node("n")
    out, go = [], threading.Event()
    cxx_runtime = ctypes.CDLL("libstdc++.so.6")

    def first():
        go.wait()
        # The C++ runtime's block of the thread, which only the C library can make on its first
        # touch, made first: the library checks room for it, which a request count cannot show.
        cxx_runtime.__cxa_get_globals()
        out.extend(armed_once(lambda: node.get_child(5),
                              lambda: failing_alloc.arm_thread(AT, MODE, threading.get_ident())))

    thread = threading.Thread(target=first)
    thread.start()
    go.set()
    thread.join()
    return {"first": out[0], "refused": out[1], "requests": out[2], "works": usable()}


def process_exit():
    """The process's end armed: the library's exit handlers meet the failures."""
    from velmor.polyra import Node, Scene
    scene = Scene()
    for i in range(5):
        scene.root_node.create_child_node("n%d" % i)
    node = Node("kept")
    node.create_child_node("x")
    print("ENDED " + json.dumps({"first": "exit"}), flush=True)
    sys.stdout.flush()
    # The suites' stack dump file (gc_control) is closed first: the interpreter's warning for a
    # file left open at its end cannot be made without memory (its own failure, not ours).
    import faulthandler
    import signal
    site = sys.modules.get("sitecustomize")
    if getattr(site, "_stacks", None) is not None:
        faulthandler.unregister(signal.SIGUSR1)
        site._stacks.close()
    failing_alloc.arm(AT, MODE)
    globals()["kept"] = (scene, node)


ONE_RUN = {
    "import polyra": lambda: import_module("velmor.polyra"),
    "import tivorn": lambda: import_module("velmor.tivorn"),
    "first bind": first_bind,
    "thread first call": thread_first_call,
    "exit": process_exit,
}

if OPERATION in SWEPT:
    sweep(OPERATION)
else:
    outcome = ONE_RUN[OPERATION]()
    if outcome is not None:
        print("ENDED " + json.dumps(outcome), flush=True)
