"""The generated listing of host entries, as the listing tests read and check it."""
import functools

from conftest import BUILD_DIR

# The type operations every reference class binds last, in order.
CLASS_CASTS = "btp_TypeOf btp_CastTo btp_ReInterpretObj btp_CastAs btp_IsAssignable".split()


@functools.lru_cache(maxsize=None)
def read_listing():
    """{host class: (managed wrapper type, [entry names in slot order])}."""
    path = BUILD_DIR / "generated" / "polyra" / "listing.txt"
    assert path.exists(), "%s is missing: the build did not run" % path
    hosts, current = {}, None
    for line in path.read_text().splitlines():
        if not line.startswith(" "):
            host, managed = line.split()
            assert host not in hosts, "%s listed twice" % host
            current = hosts[host] = (managed, [])
        else:
            index, name = line.split()[:2]
            assert int(index) == len(current[1]), "entries of a host are numbered in order: " + line
            current[1].append(name)
    return hosts


def assert_host_block(host, managed, entries):
    """The host binds `entries` (a list, or a string of names) in order on `managed`."""
    listing = read_listing()
    assert host in listing, "no host block for %s" % host
    if isinstance(entries, str):
        entries = entries.split()
    assert listing[host] == (managed, list(entries))
