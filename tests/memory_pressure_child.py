"""One run of test_memory_pressure.py: an operation with the address space limited a margin above
what the process holds. Prints one JSON line: how the operation ended ("done", "MemoryError" or
the managed exception's type) and whether the data are as before it or as after it."""
import ctypes
import gc
import io
import json
import os
import re
import resource
import sys
import threading

import velmor.polyra as polyra
from velmor.polyra import Node, Scene, entities as E, formats as F, utilities as U

OPERATION, MARGIN, FOLDER = sys.argv[1], int(sys.argv[2]), sys.argv[3]
# The most the process may ever hold, whatever goes wrong in it: far more than it needs.
_CEILING = 4 << 30
_, HARD = resource.getrlimit(resource.RLIMIT_AS)
if HARD == resource.RLIM_INFINITY or HARD > _CEILING:
    resource.setrlimit(resource.RLIMIT_AS, (_CEILING, _CEILING))
SOFT, HARD = resource.getrlimit(resource.RLIMIT_AS)


def address_space():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no VmSize")


def limited(body, room=MARGIN):
    """Runs `body` with the address space `room` bytes above what the process holds: "done", or
    the error that ended it (read once the limit is lifted again)."""
    gc.collect()
    gc.disable()  # the collector runs no code of its own under the limit
    error = None
    try:
        resource.setrlimit(resource.RLIMIT_AS, (address_space() + room, HARD))
        body()
    except BaseException as raised:  # noqa: B902 (whatever it is, it is read below)
        error = raised
    resource.setrlimit(resource.RLIMIT_AS, (SOFT, HARD))
    gc.enable()
    if error is None:
        return "done"
    if isinstance(error, MemoryError):
        return "MemoryError"
    managed = re.match(r"Proxy error\(System\.(\w+)\): ", str(error))
    if isinstance(error, RuntimeError) and managed:
        return managed.group(1)
    raise error


def value_list():
    points = [U.Vector4(float(i), 1.0, 2.0, 1.0) for i in range(200000)]
    E.Mesh().control_points.extend(points[:10])  # once unlimited, as every operation below
    mesh = E.Mesh()
    ended = limited(lambda: mesh.control_points.extend(points))
    got = mesh.control_points
    state = "before" if len(got) == 0 else "after" if [p.x for p in got] == [p.x for p in points] else "other"
    return ended, state


def string_list():
    texts = ["%060d" % i for i in range(300000)]
    F.PlySaveOptions().lookup_paths.extend(texts[:10])
    options = F.PlySaveOptions()
    ended = limited(lambda: options.lookup_paths.extend(texts))
    got = list(options.lookup_paths)
    return ended, "before" if got == [] else "after" if got == texts else "other"


def child_list():
    children = [Node("n%d" % i) for i in range(50000)]
    Node("top").child_nodes.extend([Node("a"), Node("b")])
    top = Node("top")
    ended = limited(lambda: top.child_nodes.extend(children))
    got = [n.name for n in top.child_nodes]
    state = "before" if got == [] else "after" if got == [n.name for n in children] else "other"
    return ended, state


def scene_of(count, name):
    scene = Scene()
    scene.root_node.name = name
    for i in range(count):
        scene.root_node.create_child_node("%s%d" % (name, i))
    return scene


def names_in(scene):
    return [scene.root_node.name] + [n.name for n in scene.root_node.child_nodes]


def save():
    path = os.path.join(FOLDER, "scene.txt")
    scene_of(3, "old").save(path)
    old = open(path).read()
    scene = scene_of(60000, "new")
    ended = limited(lambda: scene.save(path))
    written = open(path).read()
    if written == old:
        return ended, "before"
    try:
        return ended, "after" if names_in(Scene.from_file(path)) == names_in(scene) else "other"
    except RuntimeError as error:
        return ended, "damaged: %s (%d of %d bytes)" % (error, len(written), len(old))


def open_file():
    path = os.path.join(FOLDER, "scene.txt")
    source = scene_of(60000, "new")
    source.save(path)
    expected = names_in(source)
    small = os.path.join(FOLDER, "small.txt")
    scene_of(3, "small").save(small)
    Scene.from_file(small)
    scene = scene_of(3, "old")
    before = names_in(scene)
    ended = limited(lambda: scene.open(path))
    got = names_in(scene)
    return ended, "before" if got == before else "after" if got == expected else "other"


# The room above the process of the operations that meet memory used up: more than the most
# that they give back.
USED_UP_ROOM = 4 << 20


# Asks malloc for blocks of a size, keeping none: once the fill below meets the limit, these
# take what is left in every free list, until malloc gives null (None, which takes no memory).
_malloc = ctypes.CDLL(None).malloc
_malloc.argtypes, _malloc.restype = [ctypes.c_size_t], ctypes.c_void_p
_DRAINED = [ctypes.c_size_t(size) for size in (4000, 1000, 500, 200, 100, 40, 24, 8)]


def used_up(hog):
    """Fills `hog` until no memory is left, but for MARGIN bytes of blocks made first:
    `hog[0] = None` gives them back. Nothing is made after the fill (a list that grew, a
    number), so that nothing but what the caller does next meets the end."""
    if resource.getrlimit(resource.RLIMIT_AS)[0] == SOFT:
        raise AssertionError("memory is used up only under a limit")
    hog[:] = [[bytearray(4096) for _ in range(MARGIN // 4096)], []]
    pages = hog[1]
    try:
        while True:
            pages.append(bytearray(4096))
    except MemoryError:
        pass
    for size in _DRAINED:
        try:
            while _malloc(size) is not None:
                pass
        except MemoryError:  # no room for the number either
            pass


def first_error(on_thread):
    """The library's first error in a process whose memory is used up, on the importing thread or
    on a thread that has not called into the library before (which uses the memory up itself)."""
    node = Node("n")
    out, go, hog = [None], threading.Event(), []

    def fail():
        try:
            used_up(hog)
            hog[0] = None
            node.get_child(5)
        except BaseException as error:  # noqa: B902 (raised again by the main thread)
            out[0] = error
        del hog[1:]  # room for the thread's own end

    def waiting():
        go.wait()
        fail()

    if on_thread:
        thread = threading.Thread(target=waiting)
        thread.start()

    def body():
        if on_thread:
            go.set()
            thread.join()
        else:
            fail()
        if out[0] is not None:
            raise out[0]

    ended = limited(body, USED_UP_ROOM)
    del hog[:]

    # Afterwards the library's errors are raised as ever, on either thread.
    def later():
        try:
            node.get_child(5)
        except RuntimeError as error:
            return str(error).startswith("Proxy error(System.ArgumentOutOfRangeException)")
        return False

    seen = [later()]
    thread = threading.Thread(target=lambda: seen.append(later()))
    thread.start()
    thread.join()
    return ended, "after" if seen == [True, True] else "other"


def free_deep_chain():
    """A chain of 200,000 nodes, each with a leaf beside the next: a loop that kept the nodes
    still to free in a list of its own would make it as long as the chain."""
    top = Node("top")
    node = top
    for i in range(200000):
        node.create_child_node("leaf")
        node = node.create_child_node("n")
    del node
    hog = []
    held = [top]
    del top

    def body():
        used_up(hog)
        hog[0] = None
        del held[0]

    ended = limited(body, USED_UP_ROOM)
    del hog
    return ended, "after" if held == [] else "before"


def texture_encode():
    R = polyra.render
    size = 1024

    def texture(side):
        return R.TextureData(side, side, 4 * side, 4, R.PixelFormat.B8G8R8A8, bytes(range(256)) * (side * side // 64))

    R.TextureCodec.encode(texture(8), io.BytesIO(), "tga")
    data, out = texture(size), io.BytesIO()
    ended = limited(lambda: R.TextureCodec.encode(data, out, "tga"))
    written = out.getvalue()
    state = "before" if written == b"" else "after" if len(written) == 18 + 4 * size * size else "other"
    return ended, state


def big_mesh(count):
    mesh = E.Mesh()
    mesh.control_points.extend([U.Vector4(float(i), 1.0, 2.0, 1.0) for i in range(count)])
    for i in range(0, count - 2, 3):
        mesh.create_polygon([i, i + 1, i + 2])
    return mesh


def draco_decode():
    """A decode from a bytearray: whatever its end, the bytearray is lent to nobody afterwards."""
    draco = polyra.FileFormat.DRACO
    encoded = draco.encode(big_mesh(60000), None)
    draco.decode(bytearray(draco.encode(big_mesh(3), None)))
    data, out = bytearray(encoded), []
    ended = limited(lambda: out.append(draco.decode(data)))
    try:
        data.append(0)  # refused while a view of it is still exported
        data.pop()
    except BufferError as error:
        return ended, "the source still exported: %s" % error
    return ended, "after" if out and len(out[0].control_points) == 60000 else "before"


def ply_encode():
    """An encode into the caller's BytesIO: open afterwards, its bytes and position as before, or
    the document written after them."""
    ply = polyra.FileFormat.PLY
    mesh = big_mesh(60000)
    whole = io.BytesIO()
    ply.encode(mesh, whole)
    out = io.BytesIO(b"old")
    out.seek(3)
    ended = limited(lambda: ply.encode(mesh, out))
    if out.closed:
        return ended, "the caller's stream closed"
    written, at = out.getvalue(), out.tell()
    if written == b"old" and at == 3:
        return ended, "before"
    return ended, "after" if written == b"old" + whole.getvalue() and at == len(written) else \
        "other: %d bytes, at %d" % (len(written), at)


def render():
    """A render of a target that has content, by two viewports over its two colour targets: its
    pixels as before it or as after it, never partly drawn."""
    R = polyra.render
    # Large blocks come from the system and go back to it when freed, so that a block of pixels
    # is a request of its own under the limit, as in a fresh process, not one that malloc serves
    # from what the renders below gave back (M_MMAP_THRESHOLD, fixed).
    ctypes.CDLL(None).mallopt(-3, 128 * 1024)
    r = R.Renderer.create_renderer()
    side = 1024

    def texture():
        made = r.render_factory.create_render_texture(R.RenderParameters(True, 32, 24, 8), 2, side, side)
        made.create_viewport(None, U.Vector3(1.0, 0.0, 0.0), U.RelativeRectangle.from_scale(0.0, 0.0, 0.5, 1.0))
        made.create_viewport(None, U.Vector3(0.0, 0.0, 1.0), U.RelativeRectangle.from_scale(0.5, 0.0, 0.5, 1.0))
        return made

    def pixels(made):
        return [bytes(R.ITexture2D._cast_as(unit).value.to_bitmap().data) for unit in made.targets]

    drawn = texture()
    r.render(drawn)
    after = pixels(drawn)
    target = texture()
    for viewport in target.viewports:  # content of its own: every pixel grey
        viewport.background_color = U.Vector3(0.5, 0.5, 0.5)
    r.render(target)
    for viewport, colour in zip(target.viewports, [(1.0, 0.0, 0.0), (0.0, 0.0, 1.0)]):
        viewport.background_color = U.Vector3(*colour)
    before = pixels(target)
    del drawn
    ended = limited(lambda: r.render(target))
    got = pixels(target)
    return ended, "before" if got == before else "after" if got == after else "partly drawn"


OPERATIONS = {
    "value-list fill": value_list,
    "string-list fill": string_list,
    "child-list extend": child_list,
    "save": save,
    "open": open_file,
    "first error": lambda: first_error(False),
    "first error of a thread": lambda: first_error(True),
    "free a deep chain": free_deep_chain,
    "texture encode": texture_encode,
    "Draco decode": draco_decode,
    "PLY encode": ply_encode,
    "render": render,
}

ended, state = OPERATIONS[OPERATION]()
print(json.dumps({"ended": ended, "data": state}))
