"""The generated listing of host entries, as the listing tests read and check it."""
import functools

from conftest import BUILD_DIR

# The type operations every reference class binds last, in order.
CLASS_CASTS = "btp_TypeOf btp_CastTo btp_ReInterpretObj btp_CastAs btp_IsAssignable".split()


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
