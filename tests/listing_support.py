"""The generated listing of host entries, as the listing tests read it."""
from conftest import BUILD_DIR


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
