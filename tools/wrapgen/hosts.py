"""Host models: for each described type, its host class and the entries it binds, in order.

The native signature of an entry is kept as (result, [argument types]) in C++ spelling, so that the
native wrappers, the stand-in adapters and the listing all print the one signature.
"""

import naming

ENUM_VALUE = {"int32": "int32_t", "uint8": "uint8_t"}


class Entry:
    def __init__(self, name, result, args):
        self.name, self.result, self.args = name, result, tuple(args)

    def signature(self):
        return "%s(%s)" % (self.result, ", ".join(self.args))


class Host:
    def __init__(self, type_desc, kind, entries):
        self.type = type_desc
        ns = type_desc.namespace
        self.hash = type_desc.get("hash")
        self.name = naming.host_class_name(self.hash, type_desc.name)
        self.managed_type = naming.managed_wrapper_type(ns.managed, type_desc.name, self.hash)
        self.kind = kind
        self.entries = entries


def _enum_entries(value):
    signatures = {
        "TypeOf": ("int32_t", ["void**"]),
        "CastTo": ("int32_t", ["VariantArg*", value + "*"]),
        "ReInterpretObj": ("int32_t", ["void*", value + "*"]),
        "AsUniEnum": ("int32_t", [value, "void**"]),
        "CastAs": ("int32_t", ["void*", value + "*"]),
        "IsAssignable": ("int32_t", ["void*"]),
        "GetType": ("int32_t", [value, "void**"]),
    }
    names = naming.binding_order("enum", "")
    return [Entry(n, *signatures[n[len("btp_"):]]) for n in names]


def host_of(type_desc):
    if type_desc.kind == "enum":
        value = ENUM_VALUE[type_desc.get("width", "int32")]
        return Host(type_desc, "enum", _enum_entries(value))
    raise ValueError("no host rule for kind %r" % type_desc.kind)


def listing(desc):
    """One line per entry, in binding order, grouped per host in registration order."""
    lines = []
    for key in desc.registration:
        host = host_of(desc.types[key])
        lines.append("%s %s" % (host.name, host.managed_type))
        for index, entry in enumerate(host.entries):
            lines.append("  %2d %s %s" % (index, entry.name, entry.signature()))
    return "\n".join(lines) + "\n"
