"""What a scene's save to a local file costs, run on demand (not a test):

    ./run python bench/bench_save.py [--rounds R] [--folder DIR]

Two scenes, an empty one (32 bytes) and one of about 4 MB (nodes with long names),
each saved R times over the same file in DIR (the current folder by default): the best and the
median wall time of one save, its data synced to the disk included, and the file's size. The
figures depend on the disk: compare them on one machine, one folder.
"""
import argparse
import os
import statistics
import time

import velmor.polyra as p


def big_scene():
    scene = p.Scene()
    for i in range(4000):
        scene.root_node.create_child_node("%06d" % i + "n" * 1000)
    return scene


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=50)
    parser.add_argument("--folder", default=".")
    args = parser.parse_args()
    path = os.path.join(args.folder, "bench_save.scene")
    for label, scene in (("small", p.Scene()), ("4 MB", big_scene())):
        scene.save(path)  # the first save makes the file
        times = []
        for _ in range(args.rounds):
            start = time.perf_counter()
            scene.save(path)
            times.append(time.perf_counter() - start)
        print("%-6s %9d bytes  best %8.3f ms  median %8.3f ms" % (
            label, os.path.getsize(path), min(times) * 1e3, statistics.median(times) * 1e3))
    os.unlink(path)


if __name__ == "__main__":
    main()
