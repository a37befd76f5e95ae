"""Emission of a wrapper type's members: rows of tables over the member templates.

Every member is an instantiation of one template of polyra/module/member_templates.h with the
type's traits (`Ty`), the entry's named slot and the kinds of its parameters and result
(typerefs / kinds.py); the functions the module exports under their fixed names forward to it in
one line. Nothing here writes a function body of its own.
"""

PROTOTYPES = {
    # The Python calling forms of the exported member functions.
    "method": "PyObject* {name}(PyObject* self, PyObject* args, PyObject* kwargs)",
    "method_noargs": "PyObject* {name}(PyObject* self, PyObject*)",
    "getter": "PyObject* {name}(PyObject* self, void*)",
    "setter": "int {name}(PyObject* self, PyObject* value, void*)",
    "static_getter": "PyObject* {name}(PyObject*, void*)",
}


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


def _kinds(params):
    return "".join(", " + p.type.holder() for p in params)


class Members:
    """The members of one type; `s` is the type's stem, `w` the writer of its section."""

    def __init__(self, t, host, stem, keywords, w):
        self.t, self.host, self.s, self.kw, self.w = t, host, stem, keywords, w
        self.method_rows, self.property_rows, self.static_records = [], [], []
        self.tp_init = self.sequence = None

    def entries(self, role, member=None):
        return [e for e in self.host.entries if e.role == role and (member is None or e.member is member)]

    def emit_all(self):
        self.ctors()
        self.methods()
        self.properties()
        self.statics()
        self.indexer()
        return self

    def ctors(self):
        ctors = self.t.members.ctors
        live = [(e, o) for e, o in zip(self.entries("ctor"), ctors) if not o.pending()]
        if not live:
            return
        w = self.w
        w("const PyShOverload kCtors[] = {")
        for e, o in live:
            w("    PyShConstructor<Ty, %s%s>::row(%s)," % (e.name, _kinds(o.params), self.kw.name(o.params)))
        w("};")
        self.tp_init = "wrpPy_tpsb_%s_tp_init" % self.s
        w("int %s(PyObject* self, PyObject* args, PyObject* kwargs) { return PyShInit(kCtors, self, args, kwargs); }"
          % self.tp_init)

    def methods(self):
        w, s = self.w, self.s
        ordered = ([m for m in self.t.members.methods if len(m.overloads) >= 2] +
                   [m for m in self.t.members.methods if len(m.overloads) < 2])
        for method in ordered:
            entries = self.entries("call", method)
            if any(o.pending() for o in method.overloads):
                continue  # the member appears once every overload's types exist
            table = "kOv_%s" % method.name
            template = "PyShStaticMethod" if method.static else "PyShMethod"
            w("const PyShOverload %s[] = {" % table)
            for e, o in zip(entries, method.overloads):
                result = o.result.result_trait() if o.result else "PyShResVoid"
                w("    %s<Ty, %s, %s%s>::row(%s, \"%s\")," % (template, e.name, result, _kinds(o.params),
                                                          self.kw.name(o.params), method.python_name))
            w("};")
            has_params = any(o.params for o in method.overloads)
            fn = "wrpPy_%s_%s_000_%s" % ("mgfn" if len(method.overloads) >= 2 else "mtfn", s, method.python_name)
            args = "args, kwargs" if has_params else "nullptr, nullptr"
            if method.static:
                call = "PyShCallStatic(Ty::info, %s, %s)" % (table, args)
            else:
                call = "PyShCallMember<Ty>(%s, self, %s)" % (table, args)
            w("%s { return %s; }" % (PROTOTYPES["method" if has_params else "method_noargs"].format(name=fn), call))
            flags = ("METH_VARARGS | METH_KEYWORDS" if has_params else "METH_NOARGS") + \
                (" | METH_STATIC" if method.static else "")
            # A method with parameters takes keywords: its function is stored as a PyCFunction.
            stored = ("(PyCFunction)(void (*)(void))" + fn) if has_params else fn
            self.method_rows.append('{"%s", %s, %s},' % (method.python_name, stored, flags))

    def properties(self):
        w, s = self.w, self.s
        for prop in self.t.members.properties:
            if prop.type.pending:
                continue
            py = prop.python_name
            getter = "wrpPy_pafn_%s_000_get_%s" % (s, py)
            w('%s { return PyShGet<Ty, get_%s, %s>(self, "%s"); }' % (
                PROTOTYPES["getter"].format(name=getter), prop.name, prop.type.result_trait(), py))
            setter = "nullptr"
            if prop.settable:
                setter = "wrpPy_pafn_%s_000_set_%s" % (s, py)
                w('%s { return PyShSet<Ty, set_%s, %s>(self, value, "%s"); }' % (
                    PROTOTYPES["setter"].format(name=setter), prop.name, prop.type.holder(), py))
            self.property_rows.append('PyShProperty("%s", %s, %s),' % (py, getter, setter))

    def statics(self):
        w, s = self.w, self.s
        for st in self.t.members.statics:
            if st.type.pending:
                continue
            getter = "wrpPy_spvg_%s_000_get_%s" % (s, st.python_name)
            w("%s { return PyShStaticGet<Ty, getsa_%s, %s>(); }" % (
                PROTOTYPES["static_getter"].format(name=getter), st.name, st.type.result_trait()))
            record = "wrpPy_sgsf_%s_000_%s" % (s, st.python_name)
            w('PyGetSetDef %s = PyShProperty("%s", %s, nullptr);' % (record, st.python_name, getter))
            self.static_records.append(record)

    def indexer(self):
        """The item slots of a type with an indexer."""
        ix = self.t.members.indexer
        if ix is None or ix.type.pending:
            return
        w, s = self.w, self.s
        w("PyObject* wrpPy_bltp_%s_sq_item(PyObject* self, Py_ssize_t index) "
          "{ return PyShItemGet<Ty, btp_SqGetItem, %s>(self, index); }" % (s, ix.type.result_trait()))
        setter = "nullptr"
        if ix.settable:
            setter = "wrpPy_bltp_%s_sq_ass_item" % s
            w("int %s(PyObject* self, Py_ssize_t index, PyObject* value) "
              "{ return PyShItemSet<Ty, btp_SqSetItem, %s>(self, index, value); }" % (setter, ix.type.holder()))
        self.sequence = "wrpPy_tysd_%s" % s
        w("PySequenceMethods %s = {nullptr, nullptr, nullptr, wrpPy_bltp_%s_sq_item, nullptr, %s};"
          % (self.sequence, s, setter))


def entry_slots(w, host):
    """The host's named slots and entry names, in binding order."""
    w("enum : size_t {")
    for e in host.entries:
        w("    %s," % e.name)
    w("};")
    w("const char* const kEntries[] = {")
    for e in host.entries:
        w('    "%s",' % e.name)
    w("};")
    w('const char* const kManagedType = "%s";' % host.managed_type)


def tables(w, s, methods, props):
    """The method and property tables of a wrapper type."""
    w("PyMethodDef wrpPy_tymd_%s[] = {" % s)
    for line in methods:
        w("    " + line)
    w("    {},")
    w("};")
    w("PyGetSetDef wrpPy_typd_%s[] = {" % s)
    for line in props:
        w("    " + line)
    w("    {},")
    w("};")


def statics_installer(w, s, records):
    """The installer of a type's class constants, in their order (none when it has none)."""
    if records:
        w("PyGetSetDef* const kStatics_%s[] = {%s};" % (s, ", ".join("&t_%s::%s" % (s, r) for r in records)))
        w("int wrpPy_eypi_%s(PyTypeObject* type) { return PyShInstallStatics(type, kStatics_%s); }" % (s, s))


def has_installer(t):
    return any(not st.type.pending for st in t.members.statics)
