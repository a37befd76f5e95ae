"""Generates the wrapper sources of the 3D module from the API description.

    wrapgen.py --api polyra/api --out BUILD/generated [--list]

Writes into --out only, and rewrites a file only when its text changes, so a regeneration that
changes nothing leaves the build untouched. --list prints the files it writes, one a line, and
writes nothing (the build reads it once at configure time).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import description  # noqa: E402
import emit_generic  # noqa: E402
import emit_generic_wrappers  # noqa: E402
import emit_listing  # noqa: E402
import emit_lists  # noqa: E402
import emit_native  # noqa: E402
import emit_reference  # noqa: E402
import emit_standin  # noqa: E402


def outputs(desc):
    """{relative path: text} of everything the description produces."""
    files = emit_listing.files(desc)
    files.update(emit_lists.files(desc))
    files.update(emit_native.files(desc))
    files.update(emit_generic.files(desc))
    files.update(emit_generic_wrappers.files(desc))
    generic_standin, generic_adders = emit_generic.standin_files(desc)
    files.update(generic_standin)
    files.update(emit_standin.files(desc, generic_adders))
    files.update(emit_reference.files(desc))
    return files


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--api", required=True, help="the description root (polyra/api)")
    parser.add_argument("--out", required=True, help="the folder that receives the sources")
    parser.add_argument("--list", action="store_true", help="print the output files only")
    args = parser.parse_args(argv)
    try:
        files = outputs(description.load(args.api))
    except description.DescriptionError as e:
        print("wrapgen: error: %s" % e, file=sys.stderr)
        return 1
    if args.list:
        for rel in sorted(files):
            print(os.path.join(args.out, rel))
        return 0
    for rel, text in sorted(files.items()):
        write_if_changed(os.path.join(args.out, rel), text)
    stamp = os.path.join(args.out, "wrapgen.stamp")
    # The stamp tells the build the generator ran, even when no source changed.
    with open(stamp, "w") as f:
        f.write("%d\n" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
