"""The generated listing of host entries, as the listing tests read and check it, and the cast
block's table (runtime/protocol/cast_block.def) that the listing's cast entries and the wrapper
types' built-ins follow."""
import functools
import os
import sys

from conftest import BUILD_DIR

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "wrapgen"))
import cast_block  # noqa: E402

# The managed namespaces the wrapper types of the 3D module live in.
ROOT_NS = "WrpNs_Velmor.WrpNs_Polyra."
ENT = ROOT_NS + "WrpNs_Entities."
REN = ROOT_NS + "WrpNs_Render."

# The type operations every reference class binds last, in order; the blocks of the other kinds
# (cast_entries("interface"), cast_entries("value", cast_from=True), ...).
CLASS_CASTS = cast_block.entries_of("class")
cast_entries = cast_block.entries_of
# As they end a host's entry text.
CLASS_CAST_TEXT = " " + " ".join(CLASS_CASTS)
INTERFACE_CAST_TEXT = " " + " ".join(cast_entries("interface"))
IMPLEMENTABLE_CAST_TEXT = " " + " ".join(cast_entries("implementable_interface"))

# The Python built-ins of a class (CASTS) and of an interface (BUILT_INS), in method-table order.
CASTS = cast_block.built_ins("c")
BUILT_INS = cast_block.built_ins("i")


@functools.lru_cache(maxsize=None)
def _read():
    """The listing as ({host class: (managed wrapper type, [entry names in slot order])},
    {host class: {entry name: native signature}})."""
    path = BUILD_DIR / "generated" / "polyra" / "listing.txt"
    assert path.exists(), "%s is missing: the build did not run" % path
    hosts, signatures, current = {}, {}, None
    for line in path.read_text().splitlines():
        if not line.startswith(" "):
            host, managed = line.split()
            assert host not in hosts, "%s listed twice" % host
            current, signatures[host] = (managed, []), {}
            hosts[host] = current
        else:
            index, name, signature = line.split(None, 2)
            assert int(index) == len(current[1]), "entries of a host are numbered in order: " + line
            current[1].append(name)
            signatures[host][name] = signature
    return hosts, signatures


def read_listing():
    """{host class: (managed wrapper type, [entry names in slot order])}."""
    return _read()[0]


def entry_signatures(host):
    """{entry name: native signature} of a host class (empty for a host the listing lacks)."""
    return _read()[1].get(host, {})


def assert_host_block(host, managed, entries):
    """The host binds `entries` (a list, or a string of names) in order on `managed`."""
    listing = read_listing()
    assert host in listing, "no host block for %s" % host
    if isinstance(entries, str):
        entries = entries.split()
    assert listing[host] == (managed, list(entries))
