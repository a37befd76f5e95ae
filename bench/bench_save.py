"""What a scene's save to a local file costs, run on demand (not a test):

    ./run python bench/bench_save.py [--rounds R] [--folder DIR]

Two scenes, an empty one (32 bytes) and one of about 4 MB (nodes with long names),
each saved R times over the same file in DIR (the current folder by default): the best and the
median wall time of one save, its data synced to the disk included, and the file's size. Beside
them, the 4 MB scene encoded to memory (the save's cost without the writer: the difference is the
writer's, the disk's included), and the small scene saved again with 20,000 descriptors open in the
process, or as many as its limit lets it open (a writer's cost does not grow with them). The
figures depend on the disk: compare them on one machine, one folder.
"""
import argparse
import contextlib
import io
import os
import resource
import statistics
import time

import velmor.polyra as p


def big_scene():
    scene = p.Scene()
    for i in range(4000):
        scene.root_node.create_child_node("%06d" % i + "n" * 1000)
    return scene


@contextlib.contextmanager
def descriptors_open(count):
    """`count` more descriptors open in the process, the limit raised for them (as far as the
    process may: the count reached is given to the block)."""
    limits = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = count + 64
    try:
        resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, max(wanted, limits[1])))
    except (ValueError, OSError):  # not root: up to the hard limit
        resource.setrlimit(resource.RLIMIT_NOFILE, (limits[1], limits[1]))
    opened = []
    try:
        while len(opened) < count and len(opened) + 64 < resource.getrlimit(resource.RLIMIT_NOFILE)[0]:
            opened.append(os.open(os.devnull, os.O_RDONLY))
        yield len(opened)
    finally:
        for fd in opened:
            os.close(fd)
        resource.setrlimit(resource.RLIMIT_NOFILE, limits)


def timed(rounds, save):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        save()
        times.append(time.perf_counter() - start)
    return min(times) * 1e3, statistics.median(times) * 1e3


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=50)
    parser.add_argument("--folder", default=".")
    args = parser.parse_args()
    path = os.path.join(args.folder, "bench_save.scene")
    small, big = p.Scene(), big_scene()

    def line(label, size, figures):
        print("%-26s %9d bytes  best %8.3f ms  median %8.3f ms" % ((label, size) + figures))

    for label, scene in (("small", small), ("4 MB", big)):
        scene.save(path)  # the first save makes the file
        line(label, os.path.getsize(path), timed(args.rounds, lambda: scene.save(path)))

    def to_memory():
        memory = io.BytesIO()
        big.save(memory, p.FileFormat.GLTF2)  # the bytes a save to a path writes
        to_memory.size = len(memory.getvalue())

    figures = timed(args.rounds, to_memory)
    line("4 MB to memory", to_memory.size, figures)
    with descriptors_open(20000) as count:
        small.save(path)
        line("small, %d,%03d open" % divmod(count, 1000), os.path.getsize(path),
             timed(args.rounds, lambda: small.save(path)))
    os.unlink(path)


if __name__ == "__main__":
    main()
