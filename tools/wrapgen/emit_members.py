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


def _stem(t):
    return "%s_%s" % (t.get("hash"), t.name)


# Sealed interfaces share the members a base interface declares: the Python types are flat, so
# each such member is emitted once, beside the base's host, under a name with the base's stem,
# and stands in the tables of the base and of every interface derived from it.
def interface_base(t, desc):
    """The base interface of a sealed interface, or None."""
    if t.kind != "interface" or not getattr(t, "base_key", None):
        return None
    return desc.types[t.base_key]


def derived_interfaces(t, desc):
    """The interfaces that name `t` as their base."""
    if t.kind != "interface":
        return []
    key = (t.namespace.module, t.name)
    return [d for k, d in sorted(desc.types.items()) if d.kind == "interface" and getattr(d, "base_key", None) == key]


def _live(method):
    return not any(o.pending() for o in method.overloads)


def _overloaded_below(t, method, desc):
    """Whether an interface derived from `t` declares a method of the same name."""
    return any(any(m.name == method.name for m in d.members.methods) for d in derived_interfaces(t, desc))


def method_function(t, method, desc):
    """The function of a method in its type's section: a base interface's method that no derived
    interface overloads is the shared whole method (hgfn); the others are the type's own."""
    rows = len(method.overloads) + (1 if inherited_method(t, method, desc) else 0)
    if derived_interfaces(t, desc) and not _overloaded_below(t, method, desc):
        prefix = "hgfn"
    else:
        prefix = "mgfn" if rows >= 2 else "mtfn"
    return "wrpPy_%s_%s_000_%s" % (prefix, _stem(t), method.python_name)


def routine_function(t, method):
    """The inherited-overload routine of a base interface's method (htgn)."""
    return "wrpPy_htgn_%s_000_%s" % (_stem(t), method.python_name)


def inherited_method(t, method, desc):
    """(base interface, its method) that a derived interface's method of the same name tries
    after its own overloads, or None."""
    base = interface_base(t, desc)
    while base is not None:
        for m in base.members.methods:
            if m.name == method.name and _live(m):
                if len(m.overloads) != 1:
                    t.record.fail("%s overloads %s of %s, which has several overloads: only a single inherited "
                                  "overload is tried" % (method.name, m.name, base.name), m.overloads[0].line)
                return base, m
        base = interface_base(base, desc)
    return None


def property_function(t, prop, desc, setter=False):
    """A property's getter or setter: a base interface's are the shared ones (phfn)."""
    prefix = "phfn" if derived_interfaces(t, desc) else "pafn"
    return "wrpPy_%s_%s_000_%s_%s" % (prefix, _stem(t), "set" if setter else "get", prop.python_name)


def _method_row(method, fn, has_params):
    flags = ("METH_VARARGS | METH_KEYWORDS" if has_params else "METH_NOARGS") + \
        (" | METH_STATIC" if method.static else "")
    # A method with parameters takes keywords: its function is stored as a PyCFunction.
    stored = ("(PyCFunction)(void (*)(void))" + fn) if has_params else fn
    return '{"%s", %s, %s},' % (method.python_name, stored, flags)


def _property_row(t, prop, desc):
    setter = property_function(t, prop, desc, True) if prop.settable else "nullptr"
    return 'PyShProperty("%s", %s, %s),' % (prop.python_name, property_function(t, prop, desc), setter)


def shared_rows(t, desc):
    """The method and property rows a sealed interface lists for the members of its base
    interfaces (nearest base first): the shared whole methods it does not overload itself (a
    method of its own that waits on a type hides the base's until it appears), and every base
    property."""
    methods, props = [], []
    base = interface_base(t, desc)
    taken = set(m.name for m in t.members.methods)
    while base is not None:
        for m in _ordered(base.members.methods):
            if _live(m) and m.name not in taken:
                taken.add(m.name)
                methods.append(_method_row(m, method_function(base, m, desc), any(o.params for o in m.overloads)))
        props += [_property_row(base, p, desc) for p in base.members.properties if not p.type.pending]
        base = interface_base(base, desc)
    return methods, props


def shared_declarations(t, desc):
    """What other sections see of the shared members a base interface emits."""
    if not derived_interfaces(t, desc):
        return []
    lines = []
    for m in t.members.methods:
        if not _live(m):
            continue
        if _overloaded_below(t, m, desc):
            lines.append("PyObject* %s(void* handle, PyObject* args, PyObject* kwargs, PyObject** error);"
                         % routine_function(t, m))
        else:
            has_params = any(o.params for o in m.overloads)
            lines.append(PROTOTYPES["method" if has_params else "method_noargs"].format(
                name=method_function(t, m, desc)) + ";")
    for p in t.members.properties:
        if p.type.pending:
            continue
        lines.append(PROTOTYPES["getter"].format(name=property_function(t, p, desc)) + ";")
        if p.settable:
            lines.append(PROTOTYPES["setter"].format(name=property_function(t, p, desc, True)) + ";")
    return lines


def _ordered(methods):
    """Methods with several overloads first, as they bind."""
    return [m for m in methods if len(m.overloads) >= 2] + [m for m in methods if len(m.overloads) < 2]


class Members:
    """The members of one type; `s` is the type's stem, `w` the writer of its section."""

    def __init__(self, t, host, stem, keywords, w, desc=None):
        self.t, self.host, self.s, self.kw, self.w, self.desc = t, host, stem, keywords, w, desc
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
        w, t, desc = self.w, self.t, self.desc
        for method in _ordered(t.members.methods):
            entries = self.entries("call", method)
            if not _live(method):
                continue  # the member appears once every overload's types exist
            inherited = inherited_method(t, method, desc) if desc else None
            table = "kOv_%s" % method.name
            template = "PyShStaticMethod" if method.static else "PyShMethod"
            w("const PyShOverload %s[] = {" % table)
            for e, o in zip(entries, method.overloads):
                result = o.result.result_trait() if o.result else "PyShResVoid"
                w("    %s<Ty, %s, %s%s>::row(%s, \"%s\")," % (template, e.name, result, _kinds(o.params),
                                                          self.kw.name(o.params), method.python_name))
            params = [o.params for o in method.overloads]
            if inherited:
                # The base's overload, tried last through its routine.
                base, base_method = inherited
                o = base_method.overloads[0]
                params.append(o.params)
                w("    PyShInheritedRow<%s%s>::row(%s, \"%s\")," % (
                    routine_function(base, base_method), _kinds(o.params), self.kw.name(o.params),
                    method.python_name))
            w("};")
            has_params = any(params)
            fn = method_function(t, method, desc) if desc else "wrpPy_%s_%s_000_%s" % (
                "mgfn" if len(method.overloads) >= 2 else "mtfn", self.s, method.python_name)
            args = "args, kwargs" if has_params else "nullptr, nullptr"
            if method.static:
                call = "PyShCallStatic(Ty::info, %s, %s)" % (table, args)
            else:
                call = "PyShCallMember<Ty>(%s, self, %s)" % (table, args)
            w("%s { return %s; }" % (PROTOTYPES["method" if has_params else "method_noargs"].format(name=fn), call))
            self.method_rows.append(_method_row(method, fn, has_params))
            if desc and derived_interfaces(t, desc) and _overloaded_below(t, method, desc):
                self.routine(method)
        if desc:
            methods, props = shared_rows(t, desc)
            self.method_rows += methods
            self.shared_property_rows = props

    def routine(self, method):
        """The inherited-overload routine of a base interface's method that a derived one overloads."""
        if len(method.overloads) != 1:
            self.t.record.fail("%s is overloaded below: only a single inherited overload is tried" % method.name,
                               method.overloads[0].line)
        (e,), o = self.entries("call", method), method.overloads[0]
        result = o.result.result_trait() if o.result else "PyShResVoid"
        self.w('PyObject* %s(void* handle, PyObject* args, PyObject* kwargs, PyObject** error) '
               '{ return PyShInherited<PyShMethod<Ty, %s, %s%s>>(%s, "%s", handle, args, kwargs, error); }'
               % (routine_function(self.t, method), e.name, result, _kinds(o.params), self.kw.name(o.params),
                  method.python_name))

    def properties(self):
        """Each property is a getter line, a setter line where it is settable, and its table row,
        over the rows of member_rows.h (which make the exported names from the section's stem)."""
        w, desc = self.w, self.desc
        for prop in self.t.members.properties:
            if prop.type.pending:
                continue
            py = prop.python_name
            prefix = "phfn" if desc is not None and derived_interfaces(self.t, desc) else "pafn"
            w("PYSH_GETTER(%s, %s, %s, %s)" % (prefix, py, prop.name, prop.type.result_trait()))
            if prop.settable:
                w("PYSH_SETTER(%s, %s, %s, %s)" % (prefix, py, prop.name, prop.type.holder()))
            self.property_rows.append("PYSH_PROPERTY_%s(%s, %s)," % ("SET" if prop.settable else "GET", prefix, py))
        # The base interfaces' properties follow the type's own.
        self.property_rows += getattr(self, "shared_property_rows", [])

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
    """The host's named slots in binding order, each named once: the slot constants and the
    entry names both come from the one list (member_rows.h)."""
    w("PYSH_ENTRY_SLOTS(")
    for e in host.entries:
        w("    %s," % e.name)
    w(")")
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
