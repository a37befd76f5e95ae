"""The cast block, read from its one table (runtime/protocol/cast_block.def), which the C++ of the
runtime and of the 3D module include as list macros: the type operations each kind of host binds
last, their native signatures and the stand-in behaviour they forward to, and the Python
built-ins of each kind of wrapper type."""

import os
import re

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "runtime", "protocol",
                     "cast_block.def")


def entry_name(stem):
    """The entry of a type operation ("CastTo" -> "btp_CastTo")."""
    return "btp_" + stem


class Op:
    """One type operation: its stem (the entry is "btp_" + stem), the kind letters that bind it, and
    per form (handle, variant, enum) its signature as (result, [arguments]) and its stand-in
    behaviour (None where the form has none)."""

    def __init__(self, stem, kinds, handle, variant, enum, standin):
        self.stem, self.kinds = stem, kinds
        self.entry = entry_name(stem)
        self.forms = {"handle": handle, "variant": variant, "enum": enum}
        self.standin = standin


class BuiltIn:
    def __init__(self, stem, name, fn, flags, group, kinds):
        self.stem, self.name, self.fn, self.flags, self.group, self.kinds = stem, name, fn, flags, group, kinds


def _split(text):
    """The top-level comma-separated arguments of a macro call."""
    args, depth, current = [], 0, ""
    for ch in text:
        if ch == "," and depth == 0:
            args.append(current.strip())
            current = ""
            continue
        depth += ch == "("
        depth -= ch == ")"
        current += ch
    args.append(current.strip())
    return args


def _rows(text, macro):
    """The argument lists of the rows of the list macro `macro`."""
    body = re.search(r"#define %s\(X(?:, S)?\)(.*?)(?:\n\n|\Z)" % macro, text, re.S)
    if body is None:
        raise ValueError("%s: no list %s" % (TABLE, macro))
    joined = body.group(1).replace("\\\n", " ")
    rows, depth, start = [], 0, None
    for i, ch in enumerate(joined):
        if ch == "(":
            if depth == 0:
                start = i + 1
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth == 0:
                rows.append(_split(joined[start:i]))
    return rows


def _signature(text):
    if text == "-":
        return None
    result, _, args = text.partition("(")
    args = args[:-1].strip()
    return result.strip(), [a.strip() for a in args.split(",")] if args else []


def _text(cell):
    return cell[1:-1] if cell.startswith('"') else cell


def _load():
    with open(TABLE) as f:
        text = f.read()
    ops = []
    for row in _rows(text, "VELMOR_CAST_OPS"):
        stem, kinds, handle, variant, enum = row[:5]
        standin = dict(zip(("class", "value", "interface", "enum"),
                           (None if c == "-" else c for c in row[5:9])))
        ops.append(Op(stem, _text(kinds), _signature(handle), _signature(variant), _signature(enum), standin))
    protocol = [(stem, iface == "1", cls == "1") for stem, iface, cls in _rows(text, "VELMOR_PROTOCOL_CAST_OPS")]
    builtins = [BuiltIn(stem, _text(name), fn, flags, group, _text(kinds))
                for _, stem, name, fn, flags, group, kinds in _rows(text, "VELMOR_TYPE_BUILTINS")]
    return ops, protocol, builtins


OPS, PROTOCOL_OPS, BUILT_INS = _load()
BY_ENTRY = {op.entry: op for op in OPS}

# The kind letter of each kind of host the generator knows.
KIND_LETTERS = {"class": "c", "static_type_of_only": "t", "value": "v", "interface": "i",
                "implementable_interface": "m", "enum": "e"}


def letter(kind, cast_from=False):
    return "w" if kind == "value" and cast_from else KIND_LETTERS[kind]


def ops_of(kind, cast_from=False):
    """The operations a kind of host binds, in binding order."""
    mark = letter(kind, cast_from)
    return [op for op in OPS if mark in op.kinds]


def entries_of(kind, cast_from=False):
    """The entry names of a kind's cast block, in binding order."""
    return [op.entry for op in ops_of(kind, cast_from)]


def runtime_host_casts(handle):
    """(operation, (result, [arguments])) of the cast block of the runtime's own hosts (the protocol
    hosts and the generic hosts), in binding order: those that front managed classes (handle form)
    or interfaces (variant form)."""
    bound = {stem for stem, iface, cls in PROTOCOL_OPS if (cls if handle else iface)}
    form = "handle" if handle else "variant"
    return [(op, op.forms[form]) for op in OPS if op.stem in bound]


def built_ins(kind_letter):
    """The Python names of the built-ins of a kind of wrapper type (c, v, i, e), in table order."""
    return [b.name for b in BUILT_INS if kind_letter in b.kinds]
