"""What every emitter writes alike: the first line of a generated file, the description file a
type comes from, the keyword lists of a generated file, and the stand-in's spelling of the
boundary's native types. Imports no emitter."""

import os

import naming

# The stand-in's spelling of the boundary's native types (the runtime's records and Python objects
# are opaque or mirrored there); a type not listed is spelled alike on both sides.
STANDIN_TYPES = {"PyStringArg*": "const standin::StringArg*", "VariantArg*": "const standin::VariantValue*",
                 "VariantArg": "standin::VariantValue",
                 "PyObject*": "standin::PyObjectOpaque*", "PyBytesArg*": "const standin::BytesArg*",
                 "const PyShDecimalArg*": "const standin::DecimalArg*", "PyShDecimalArg": "standin::DecimalArg",
                 "const PyShGuidArg*": "const standin::GuidArg*", "PyShGuidArg": "standin::GuidArg",
                 "const PySysVersionArg*": "const standin::VersionArg*", "PySysVersionArg": "standin::VersionArg"}


def standin_type(native):
    """The stand-in's spelling of a native type of an entry signature."""
    return STANDIN_TYPES.get(native, native)


def standin_out(native):
    """The stand-in's spelling of a pointer to a native type (an out value)."""
    return standin_type(native) + "*"


def header(sources):
    return ("// generated from %s by tools/wrapgen - do not edit\n" % ", ".join(sorted(sources)))


def source_of(t, api_root):
    """The description file as the repository names it ("polyra/api/entities/enums.api")."""
    repo = os.path.dirname(os.path.dirname(os.path.abspath(api_root)))
    return os.path.relpath(os.path.abspath(t.record.path), repo)


class KeywordPool:
    """The keyword lists of one generated file, each written once and named by its contents, so
    that a member's list is the same line whatever else the file holds."""

    def __init__(self):
        self.lists = {}

    def name(self, params):
        words = [p.keyword for p in params]
        name = naming.keyword_list(words)
        if self.lists.setdefault(name, words) != words:
            raise ValueError("keyword lists %r and %r share a name" % (self.lists[name], words))
        return name

    def lines(self):
        out = []
        for name in sorted(self.lists):
            words = "".join('"%s", ' % w for w in self.lists[name])
            out.append("const char* const %s[] = {%snullptr};" % (name, words))
        return out
