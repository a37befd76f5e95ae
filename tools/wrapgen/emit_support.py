"""What every emitter writes alike: the first line of a generated file, the description file a
type comes from, and the keyword lists of a generated file. Imports no emitter."""

import os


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
        name = "kKw_" + "__".join(words)
        if self.lists.setdefault(name, words) != words:
            raise ValueError("keyword lists %r and %r share a name" % (self.lists[name], words))
        return name

    def lines(self):
        out = []
        for name in sorted(self.lists):
            words = "".join('"%s", ' % w for w in self.lists[name])
            out.append("const char* const %s[] = {%snullptr};" % (name, words))
        return out
