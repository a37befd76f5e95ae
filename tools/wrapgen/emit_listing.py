"""Emission of the listing (listing.txt): every host the module binds with its entries in binding
order and their native signatures, the described types' hosts in registration order, then the
generic hosts tag by tag. An entry whose Python member waits says why."""

import generics
import hosts


def _block(host, pending=lambda entry: None):
    lines = ["%s %s" % (host.name, host.managed_type)]
    for index, entry in enumerate(host.entries):
        line = "  %2d %s %s" % (index, entry.name, entry.signature())
        why = pending(entry)
        if why:
            line += "  (no Python member yet: %s)" % why
        lines.append(line)
    return lines


def listing(desc):
    """The described types' hosts, one line per entry."""
    return "\n".join(line for key in desc.registration
                     for line in _block(desc.types[key].host, hosts.entry_pending)) + "\n"


def generic_listing(desc):
    """The block of every generic host, tag by tag (a pending tag has none yet)."""
    return "".join(line + "\n" for host in generics.hosts_of(desc) for line in _block(host))


def files(desc):
    return {"listing.txt": listing(desc) + generic_listing(desc)}
