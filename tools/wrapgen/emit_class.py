"""Emission of a reference class: host, host state, converters, slots, members, tables and type.

The work of each member lives in the shared pattern (polyra/module/class_pattern.*); what is
emitted here is the class's data and, per member, the glue that parses with the member's own
format and keywords, calls its entry slot with its native signature and converts the result.
"""

import hosts
import naming

CAST_BUILTINS = (
    ("type_of", "_type_of", "METH_NOARGS | METH_STATIC", "return PyShClass_TypeOf({info});"),
    ("cast_to", "_cast_to", "METH_O | METH_STATIC", "return PyShClass_CastTo({info}, arg);"),
    ("cast_from", "_cast_from", "METH_O", "return PyShClass_CastFrom();"),
    ("reinterpret_obj", "_reinterpret_obj", "METH_O | METH_STATIC", "return PyShClass_ReinterpretObj({info}, arg);"),
    ("cast_as", "_cast_as", "METH_O | METH_STATIC", "return PyShClass_CastAs({info}, arg);"),
    ("is_assignable", "_is_assignable", "METH_O | METH_STATIC", "return PyShClass_IsAssignable({info}, arg);"),
)

# A static class whose host binds "btp_TypeOf" alone: the other built-ins answer without it.
STATIC_CLASS_BUILTINS = {
    "cast_to": "return PyShClass_CastFrom();",
    "reinterpret_obj": "return fn_protocol_refuse_reinterpret(arg, &{type});",
    "cast_as": "return PyShClass_CastFrom();",
    "is_assignable": "Py_RETURN_FALSE;",
}


def stem(t):
    return "%s_%s" % (t.get("hash"), t.name)


def _full_name(t):
    """tp_name: a nested class joins its owner's name and its own with "+"."""
    module = naming.PYTHON_ROOT + ("." + t.namespace.module if t.namespace.module else "")
    owner = t.get("owner")
    return "%s.%s" % (module, ("%s+%s" % (owner.rpartition(".")[2], t.name)) if owner else t.name)


class Emitter:
    # The pattern's functions that differ between reference classes and value types.
    gate_fn = "PyShClass_Gate"
    bind_fn = "PyShClass_Bind"

    def __init__(self, t):
        self.t = t
        self.s = stem(t)
        self.info = "wrpPy_info_" + self.s
        self.host = hosts.host_of(t)
        self.out = []
        self.slot_of = {id(e): i for i, e in enumerate(self.host.entries)}
        # The receiver's handle of an instance method (null with an error set), and the test a
        # method makes before it parses (none for classes).
        self.method_receiver = lambda method: "PyShClass_SelfHandle(self)"
        self.method_gate = None

    def w(self, line=""):
        self.out.append(line)

    # Converters of a parameter type, usable as an "O&" converter whatever the target exports.
    @staticmethod
    def converter(type_ref):
        if type_ref.kind == "class":
            return "PyShClass_Converter<&wrpPy_info_%s>" % stem(type_ref.target)
        if type_ref.kind == "struct":
            return "PyShValue_Converter<&wrpPy_info_%s>" % stem(type_ref.target)
        if type_ref.kind == "enum":
            return "PyShEnum_Converter<%s, &wrpPy_info_%s>" % (type_ref._enum_value(), stem(type_ref.target))
        return type_ref.converter()

    @staticmethod
    def result_expr(type_ref, r):
        if type_ref.kind == "enum":
            return "PyShEnum_ToPy(wrpPy_info_%s, %s)" % (stem(type_ref.target), r)
        return type_ref.to_python(r)

    @staticmethod
    def release_result(type_ref, r):
        if type_ref.kind in ("string", "bytes", "object", "DateTime", "TimeSpan"):
            return "Py_XDECREF(%s);" % r
        if type_ref.kind == "nullable" and type_ref.native_result_element() == "PyObject*":
            return "if (%s.has_value) Py_XDECREF(%s.value);" % (r, r)
        if type_ref.kind == "interface":
            return "PyShIface_DropVariant(%s);" % r
        if type_ref.kind == "Stream":
            # Kind 2 is lent, kind 6 an owned Python reference, any other kind a handle.
            return ("if (%s.kind == 6) Py_XDECREF(static_cast<PyObject*>(%s.value)); "
                    "else if (%s.kind != 2) fn_release_clr_handle(%s.value);" % (r, r, r, r))
        if type_ref.kind in ("class", "Type", "struct"):
            return "fn_release_clr_handle(%s);" % r
        if type_ref.kind == "nullable" and type_ref.element.kind == "struct":
            return "if (%s.has_value) fn_release_clr_handle(%s.value);" % (r, r)
        return ""

    def call_lines(self, entry, params, result, receiver, indent="    "):
        """The call of an entry slot with converted locals a0..an, then the result in `py`."""
        fn_type = "%s (*)(%s)" % (entry.result, ", ".join(entry.args))
        args = ([receiver] if receiver else []) + [p.type.argument("a%d" % i) for i, p in enumerate(params)]
        index = self.slot_of[id(entry)]
        call = "reinterpret_cast<%s>(host->slot_at(%d))(%s)" % (fn_type, index, ", ".join(args))
        lines = []
        outs = [(i, p.type.element) for i, p in enumerate(params) if p.type.kind == "out"]
        for i, element in outs:
            lines.append("%s%s o%d{};" % (indent, element.native_result(), i))
        if result is None:
            lines.append("%s%s;" % (indent, call))
        else:
            lines.append("%s%s r = %s;" % (indent, entry.result, call))
        for i, p in enumerate(params):
            if p.type.release("a%d" % i):
                lines.append("%s%s" % (indent, p.type.release("a%d" % i)))
        if outs:
            lines.extend(self.deliver_lines(outs, result, indent))
        if result is None:
            lines.append("%sPyObject* py = PyErr_Occurred() ? nullptr : (Py_INCREF(Py_None), Py_None);" % indent)
        else:
            release = self.release_result(result, "r")
            lines.append("%sif (PyErr_Occurred()) {" % indent)
            if release:
                lines.append("%s    %s" % (indent, release))
            lines.append("%s    return nullptr_result;" % indent)
            lines.append("%s}" % indent)
            lines.append("%sPyObject* py = %s;" % (indent, self.result_expr(result, "r")))
        return lines

    def deliver_lines(self, outs, result, indent):
        """The outputs of out parameters, each into item 0 of its list, in order; on a failure
        (of the call, of a wrapper or of a list) every output not delivered is released."""
        def drops(after):
            found = []
            for i, element in outs:
                if i > after and self.release_result(element, "o%d" % i):
                    found.append(self.release_result(element, "o%d" % i))
            if result is not None and self.release_result(result, "r"):
                found.append(self.release_result(result, "r"))
            return found
        lines = ["%sif (PyErr_Occurred()) {" % indent]
        lines += ["%s    %s" % (indent, d) for d in drops(-1)]
        lines += ["%s    return nullptr_result;" % indent, "%s}" % indent]
        for i, element in outs:
            lines.append("%sif (fn_push_parbyref_outvalue(a%d, %s) < 0) {" % (indent, i,
                                                                            self.result_expr(element, "o%d" % i)))
            lines += ["%s    %s" % (indent, d) for d in drops(i)]
            lines += ["%s    return nullptr_result;" % indent, "%s}" % indent]
        return lines

    def parse_lines(self, name, params, fail):
        """Locals, keyword list and the parse of one overload."""
        lines = []
        for i, p in enumerate(params):
            lines.append("    %s a%d = %s;" % (p.type.local(), i, p.type.local_init()))
        if params:
            fmt = "O&" * len(params)
            conv = ", ".join("%s, &a%d" % (self.converter(p.type), i) for i, p in enumerate(params))
            # Every argument given by position: the converters run in order, as the parser would run
            # them, without its format and keyword machinery.
            direct = " && ".join("%s(PyTuple_GET_ITEM(args, %d), &a%d)" % (self.converter(p.type), i, i)
                                 for i, p in enumerate(params))
            lines.append("    if (PyShArgs_AllPositional(args, kwargs, %d) ? !(%s)" % (len(params), direct))
            lines.append("        : !PyArg_ParseTupleAndKeywords(args, kwargs, \"%s\", const_cast<char**>(%s), %s)) {"
                         % (fmt, name, conv))
        else:
            lines.append("    if (!PyArg_ParseTupleAndKeywords(args, kwargs, \"\", const_cast<char**>(%s))) {" % name)
        # Converters that keep something without a cleanup call of their own give it back here.
        # (A byte view that the parser took back itself reads as not acquired: releasing it again
        # does nothing; the direct calls leave it to this.)
        for i, p in enumerate(params):
            if p.type.release("a%d" % i):
                lines.append("        %s" % p.type.release("a%d" % i))
        lines.append("        return %s;" % fail)
        lines.append("    }")
        return lines

    def keywords(self, name, params):
        kws = ", ".join('"%s"' % p.keyword for p in params)
        self.w("const char* const %s[] = {%s%snullptr};" % (name, kws, ", " if kws else ""))

    def arg_specs(self, name, params):
        if not params:
            return "nullptr"
        self.w("const PyShArgSpec %s[] = {%s};" % (name, ", ".join(p.type.arg_check() for p in params)))
        return name

    def emit(self):
        t, s, info = self.t, self.s, self.info
        w = self.w
        entries = self.host.entries
        w("// %s" % _full_name(t))
        self.emit_host()
        # Aggregate host state: own host, then the base's state, then the protocol hosts of the
        # managed interfaces the class implements.
        base = t.base_key and self.base_desc()
        refs = []
        if base is not None:
            refs.append("PyShRequire(wrpPy_uafn_%s_get_aggregate_host_state())" % stem(base))
        if t.get("disposable"):
            refs.append("&disposable")
        iterable = self.iterable_tag()
        if iterable is not None:
            refs.append("&iterable")
        w("const PyHostState* wrpPy_uafn_%s_get_aggregate_host_state()" % s)
        w("{")
        w("    return PyShGuarded([] {")
        w("        static const PyHostState state = [] {")
        w("            const HostRecordBase& own = %s::get_instance().record;" % self.host.name)
        if refs:
            w("            if (own.is_not_valid())")
            w("                return PyHostState::of(own);")
            if t.get("disposable"):
                w("            const PyHostState disposable = fn_protocol_host_state(wrpPye_bltp_idisposable_is_not_valid, {});")
            if iterable is not None:
                w("            const PyHostState iterable = fn_protocol_host_state(wrpPygn_bltp_%s_iterable_is_not_valid, {});"
                  % iterable.hash)
            w("            return PyHostState::of(own, {%s});" % ", ".join(refs))
        else:
            w("            return PyHostState::of(own);")
        w("        }();")
        w("        return &state;")
        w("    });")
        w("}")
        w("")
        w("const PyShClassInfo %s = {\"%s\", &wrpPy_tyds_%s, host_%s, wrpPy_uafn_%s_get_aggregate_host_state, %d};"
          % (info, t.name, s, s, s, len(entries) - len(naming.TYPE_OPERATIONS[self.host.kind])))
        w("")
        conv = t.get("converters")
        if "in" in conv:
            w("int wrpPy_conv_py_to_clr_%s(PyObject* obj, void** out) { return PyShClass_FromPy(%s, obj, out); }"
              % (s, info))
        if "out" in conv:
            w("PyObject* wrpPy_conv_clr_to_py_%s(void* handle) { return PyShClass_ToPy(%s, handle); }" % (s, info))
        w("")
        w("namespace {")
        w("")
        w("PyObject* wrpPy_tpsb_%s_tp_new(PyTypeObject* type, PyObject*, PyObject*) { return PyShClass_New(%s, type); }"
          % (s, info))
        self.emit_ctors()
        methods = self.emit_methods()
        props = self.emit_properties()
        statics = self.emit_statics()
        sequence = self.emit_indexer()
        bodies = STATIC_CLASS_BUILTINS if t.get("type_of_only") else {}
        builtins = [(op, name, flags, bodies.get(op, body)) for op, name, flags, body in CAST_BUILTINS]
        head = []
        if t.get("disposable"):
            head = ["{\"__enter__\", (PyCFunction)wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},",
                    "{\"__exit__\", (PyCFunction)wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},"]
        tail = ["{\"get_type\", (PyCFunction)wrapClrObject_get_type, METH_NOARGS, nullptr},",
                "{\"_vlmsc2p_asserttp\", (PyCFunction)wrapPySealTp_vlmsc2p_asserttp, METH_NOARGS | METH_CLASS, nullptr},"]
        emit_tables(w, s, builtins, {"info": info, "type": "wrpPy_tyds_" + s}, methods, props, head, tail)
        w("")
        w("}  // namespace")
        w("")
        emit_statics_installer(w, s, statics)
        w("PyTypeObject wrpPy_tyds_%s = {PyVarObject_HEAD_INIT(nullptr, 0)};" % s)
        w("namespace {")
        init = ("wrpPy_tpsb_%s_tp_init" % s) if t.members.ctors else "wrapClrObject_tp_init_fault"
        w("const bool filled_%s = [] {" % s)
        w("    PyShClass_FillType(wrpPy_tyds_%s, \"%s\", %s, wrpPy_tymd_%s, wrpPy_typd_%s, wrpPy_tpsb_%s_tp_new, %s);"
          % (s, _full_name(t), ("&wrpPy_tyds_" + stem(base)) if base else "nullptr", s, s, s, init))
        if sequence:
            w("    wrpPy_tyds_%s.tp_as_sequence = &%s;" % (s, sequence))
        if iterable is not None:
            w("    wrpPy_tyds_%s.tp_iter = wrpPygn_bltp_%s_iterable_tp_iter;" % (s, iterable.hash))
        w("    return true;")
        w("}();")
        w("}  // namespace")
        return "\n".join(self.out) + "\n"

    def emit_host(self):
        """The host class, its entry names and the guarded reach of its singleton."""
        s, w, entries = self.s, self.w, self.host.entries
        w("namespace {")
        w("const char* const kEntries_%s[] = {" % s)
        for e in entries:
            w("    \"%s\"," % e.name)
        w("};")
        w("}  // namespace")
        w("")
        w("class %s {" % self.host.name)
        w("public:")
        w("    static const %s& get_instance()" % self.host.name)
        w("    {")
        w("        static const %s host;" % self.host.name)
        w("        return host;")
        w("    }")
        w("    HostRecord<%d> record;" % len(entries))
        w("")
        w("private:")
        w("    %s() : record(\"%s\", kEntries_%s) { record.bind_in_module_assembly(); }" % (
            self.host.name, self.host.managed_type, s))
        w("};")
        w("")
        w("namespace {")
        w("const HostRecordBase* host_%s()" % s)
        w("{")
        w("    return PyShGuarded([] { return static_cast<const HostRecordBase*>(&%s::get_instance().record); });"
          % self.host.name)
        w("}")
        w("}  // namespace")
        w("")

    def base_desc(self):
        return self.desc_types[self.t.base_key]

    def iterable_tag(self):
        """The generic tag whose enumerable host iterates the instances ("iterable Element"): the
        tag over the named element type, once its hosts exist; None without the key."""
        element = self.t.get("iterable")
        if element is None:
            return None
        target = self.desc_types.get(self.t.iterable_key)
        for tag in self.desc.generics:
            if tag.target is target and tag.pending is None and tag.kinds.get("Iterable", "missing") is None:
                return tag
        self.t.record.fail("no generic instantiation with a full Iterable host over %s" % element,
                           self.t.record.fields["iterable"][1])

    def attempt(self, name, entry, overload, static=False, ctor=False, method=None):
        """The attempt function of one overload: parse, call, convert (see PyShAttempt)."""
        w = self.w
        kw = "kKw_%s" % name
        self.keywords(kw, overload.params)
        spec = self.arg_specs("kArgs_%s" % name, overload.params)
        w("int attempt_%s(PyObject* self, PyObject* args, PyObject* kwargs, PyObject** result)" % name)
        w("{")
        w("    (void)self;")
        for line in self.parse_lines(kw, overload.params, "0"):
            w(line)
        w("    *result = nullptr;")
        w("    const HostRecordBase* host = host_%s();" % self.s)
        w("    if (host == nullptr)")
        w("        return 1;")
        receiver = None
        if not ctor and not static:
            w("    void* handle = %s;" % (self.method_receiver(method) if method else "PyShClass_SelfHandle(self)"))
            w("    if (handle == nullptr)")
            w("        return 1;")
            receiver = "handle"
        if ctor:
            fn_type = "void* (*)(%s)" % ", ".join(entry.args)
            args = ", ".join(p.type.argument("a%d" % i) for i, p in enumerate(overload.params))
            w("    void* made = reinterpret_cast<%s>(host->slot_at(%d))(%s);" % (fn_type, self.slot_of[id(entry)], args))
            for i, p in enumerate(overload.params):
                if p.type.release("a%d" % i):
                    w("    " + p.type.release("a%d" % i))
            w("    if (%s(self, made) == 0) {" % self.bind_fn)
            w("        Py_INCREF(Py_None);")
            w("        *result = Py_None;")
            w("    }")
            w("    return 1;")
            w("}")
            return kw, spec
        for line in self.call_lines(entry, overload.params, overload.result, receiver):
            w(line.replace("return nullptr_result;", "return 1;"))
        w("    *result = py;")
        w("    return 1;")
        w("}")
        return kw, spec

    def entries_for(self, role, member=None):
        return [e for e in self.host.entries if e.role == role and (member is None or e.member is member)]

    def emit_ctors(self):
        ctors = self.t.members.ctors
        if not ctors:
            return
        s, w = self.s, self.w
        entries = self.entries_for("ctor")
        live = [(e, o) for e, o in zip(entries, ctors) if not o.pending()]
        table = []
        for e, o in zip(entries, ctors):
            if o.pending():
                continue
            name = "%s_ctor_%03d" % (s, o.index)
            kw, spec = self.attempt(name, e, o, ctor=True)
            table.append("{attempt_%s, %s, %d, %s}" % (name, kw, len(o.params), spec))
        w("int wrpPy_tpsb_%s_tp_init(PyObject* self, PyObject* args, PyObject* kwargs)" % s)
        w("{")
        if len(ctors) == 1 and live:
            w("    PyObject* result = nullptr;")
            w("    if (!attempt_%s_ctor_000(self, args, kwargs, &result))" % s)
            w("        return -1;")
            w("    Py_XDECREF(result);")
            w("    return result ? 0 : -1;")
        elif table:
            w("    static const PyShOverload overloads[] = {%s};" % ", ".join(table))
            w("    return PyShDispatchInit(overloads, %d, self, args, kwargs);" % len(table))
        else:
            w("    return wrapClrObject_tp_init_fault(self, args, kwargs);")
        w("}")

    def emit_methods(self):
        s, w = self.s, self.w
        table = []
        ordered = ([m for m in self.t.members.methods if len(m.overloads) >= 2] +
                   [m for m in self.t.members.methods if len(m.overloads) < 2])
        for method in ordered:
            entries = self.entries_for("call", method)
            live = [(e, o) for e, o in zip(entries, method.overloads) if not o.pending()]
            if len(live) != len(method.overloads):
                continue  # the member appears once every overload's types exist
            has_params = any(o.params for o in method.overloads)
            overloaded = len(method.overloads) >= 2
            fn = "wrpPy_%s_%s_000_%s" % ("mgfn" if overloaded else "mtfn", s, method.python_name)
            rows = []
            for e, o in live:
                name = "%s_%s_%03d" % (s, method.name, o.index)
                kw, spec = self.attempt(name, e, o, static=method.static, method=method)
                rows.append("{attempt_%s, %s, %d, %s}" % (name, kw, len(o.params), spec))
            gate = ("    if (%s(%s) < 0)\n        return nullptr;" % (self.gate_fn, self.info)) if method.static else None
            if self.method_gate and not method.static:
                gate = "    if (%s == nullptr)\n        return nullptr;" % self.method_gate(method)
            if has_params:
                w("PyObject* %s(PyObject* self, PyObject* args, PyObject* kwargs)" % fn)
                w("{")
                if gate:
                    w(gate)
                if overloaded:
                    w("    static const PyShOverload overloads[] = {%s};" % ", ".join(rows))
                    w("    return PyShDispatch(overloads, %d, self, args, kwargs);" % len(rows))
                else:
                    w("    PyObject* result = nullptr;")
                    w("    attempt_%s_%s_000(self, args, kwargs, &result);" % (s, method.name))
                    w("    return result;")
                w("}")
                flags = "METH_VARARGS | METH_KEYWORDS" + (" | METH_STATIC" if method.static else "")
            else:
                w("PyObject* %s(PyObject* self, PyObject*)" % fn)
                w("{")
                if gate:
                    w(gate)
                w("    PyObject* result = nullptr;")
                w("    PyObject* none = PyTuple_New(0);")
                w("    if (none == nullptr)")
                w("        return nullptr;")
                w("    attempt_%s_%s_000(self, none, nullptr, &result);" % (s, method.name))
                w("    Py_DECREF(none);")
                w("    return result;")
                w("}")
                flags = "METH_NOARGS" + (" | METH_STATIC" if method.static else "")
            table.append("{\"%s\", (PyCFunction)(void (*)(void))%s, %s, nullptr}," % (method.python_name, fn, flags))
        return table

    def emit_properties(self, receiver=None, bind_first=False):
        """Getters and setters; `receiver(prop)` gives the C expression of the receiver's handle
        (null with an error set), and `bind_first` reads it before a setter converts its value."""
        s, w = self.s, self.w
        receiver = receiver or (lambda prop: "PyShClass_SelfHandle(self)")
        table = []
        for prop in self.t.members.properties:
            if prop.type.pending:
                continue
            get_entry = [e for e in self.entries_for("get", prop)][0]
            getter = "wrpPy_pafn_%s_000_get_%s" % (s, prop.python_name)
            w("PyObject* %s(PyObject* self, void*)" % getter)
            w("{")
            w("    void* handle = %s;" % receiver(prop))
            w("    if (handle == nullptr)")
            w("        return nullptr;")
            w("    const HostRecordBase* host = host_%s();" % s)
            w("    if (host == nullptr)")
            w("        return nullptr;")
            for line in self.call_lines(get_entry, [], prop.type, "handle"):
                w(line.replace("return nullptr_result;", "return nullptr;"))
            w("    return py;")
            w("}")
            setter = "nullptr"
            if prop.settable:
                set_entry = [e for e in self.entries_for("set", prop)][0]
                setter = "wrpPy_pafn_%s_000_set_%s" % (s, prop.python_name)
                w("int %s(PyObject* self, PyObject* value, void*)" % setter)
                w("{")
                w("    if (value == nullptr)")
                w("        return PyShClass_NoDelete(self, \"%s\");" % prop.python_name)
                if bind_first:
                    w("    void* handle = %s;" % receiver(prop))
                    w("    if (handle == nullptr)")
                    w("        return -1;")
                w("    %s a0 = %s;" % (prop.type.local(), prop.type.local_init()))
                w("    if (!%s(value, &a0)) {" % self.converter(prop.type))
                if prop.type.kind == "Type":
                    w("        " + prop.type.release("a0"))
                w("        return -1;")
                w("    }")
                if not bind_first:
                    w("    void* handle = %s;" % receiver(prop))
                w("    const HostRecordBase* host = handle ? host_%s() : nullptr;" % s)
                w("    if (host == nullptr) {")
                if prop.type.release("a0"):
                    w("        " + prop.type.release("a0"))
                w("        return -1;")
                w("    }")
                w("    reinterpret_cast<%s (*)(%s)>(host->slot_at(%d))(handle, %s);" % (
                    set_entry.result, ", ".join(set_entry.args), self.slot_of[id(set_entry)], prop.type.argument("a0")))
                if prop.type.release("a0"):
                    w("    " + prop.type.release("a0"))
                w("    return PyErr_Occurred() ? -1 : 0;")
                w("}")
            table.append("{const_cast<char*>(\"%s\"), %s, %s, nullptr, nullptr}," % (prop.python_name, getter, setter))
        return table

    def emit_indexer(self):
        """The item slots of a class with an indexer: no length, so indexes reach the managed side
        as Python gives them (negative ones too)."""
        ix = self.t.members.indexer
        if ix is None or ix.type.pending:
            return None
        s, w = self.s, self.w
        get_entry = self.entries_for("item_get")[0]
        elem = ix.type
        w("PyObject* wrpPy_bltp_%s_sq_item(PyObject* self, Py_ssize_t index)" % s)
        w("{")
        w("    if (index < INT32_MIN || index > INT32_MAX) {")
        w("        PyErr_Format(PyExc_OverflowError, \"the index (%zi) is out of the INT32 range\", index);")
        w("        return nullptr;")
        w("    }")
        w("    void* handle = PyShClass_SelfHandle(self);")
        w("    const HostRecordBase* host = handle ? host_%s() : nullptr;" % s)
        w("    if (host == nullptr)")
        w("        return nullptr;")
        w("    %s r{};" % elem.native_result())
        w("    int32_t status = reinterpret_cast<%s (*)(%s)>(host->slot_at(%d))(handle, static_cast<int32_t>(index), &r);"
          % (get_entry.result, ", ".join(get_entry.args), self.slot_of[id(get_entry)]))
        w("    if (status != 0 || PyErr_Occurred()) {")
        release = self.release_result(elem, "r")
        if release:
            w("        " + release)
        w("        return PyShClass_ItemStatus(status);")
        w("    }")
        w("    return %s;" % self.result_expr(elem, "r"))
        w("}")
        setter = "nullptr"
        if ix.settable:
            set_entry = self.entries_for("item_set")[0]
            setter = "wrpPy_bltp_%s_sq_ass_item" % s
            w("int %s(PyObject* self, Py_ssize_t index, PyObject* value)" % setter)
            w("{")
            w("    if (value == nullptr) {")
            w("        PyErr_Format(PyExc_TypeError, \"'%.100s' object does not support item deletion\", Py_TYPE(self)->tp_name);")
            w("        return -1;")
            w("    }")
            w("    if (index < INT32_MIN || index > INT32_MAX) {")
            w("        PyErr_Format(PyExc_OverflowError, \"the index (%zi) is out of the INT32 range\", index);")
            w("        return -1;")
            w("    }")
            w("    %s a0 = %s;" % (elem.local(), elem.local_init()))
            w("    if (!%s(value, &a0))" % self.converter(elem))
            w("        return -1;")
            w("    void* handle = PyShClass_SelfHandle(self);")
            w("    const HostRecordBase* host = handle ? host_%s() : nullptr;" % s)
            w("    int32_t status = host == nullptr ? -1 : reinterpret_cast<%s (*)(%s)>(host->slot_at(%d))(handle, "
              "static_cast<int32_t>(index), %s);" % (set_entry.result, ", ".join(set_entry.args),
                                                  self.slot_of[id(set_entry)], elem.argument("a0")))
            if elem.release("a0"):
                w("    " + elem.release("a0"))
            w("    if (status != 0 || PyErr_Occurred()) {")
            w("        PyShClass_ItemStatus(status);")
            w("        return -1;")
            w("    }")
            w("    return 0;")
            w("}")
        w("PySequenceMethods wrpPy_tysd_%s = {nullptr, nullptr, nullptr, wrpPy_bltp_%s_sq_item, nullptr, %s, "
          "nullptr, nullptr, nullptr, nullptr};" % (s, s, setter))
        return "wrpPy_tysd_%s" % s

    def emit_statics(self):
        s, w = self.s, self.w
        records = []
        for st in self.t.members.statics:
            if st.type.pending:
                continue
            entry = [e for e in self.entries_for("static", st)][0]
            getter = "wrpPy_spvg_%s_000_get_%s" % (s, st.python_name)
            w("PyObject* %s(PyObject*, void*)" % getter)
            w("{")
            w("    if (%s(%s) < 0)" % (self.gate_fn, self.info))
            w("        return nullptr;")
            w("    const HostRecordBase* host = host_%s();" % s)
            w("    if (host == nullptr)")
            w("        return nullptr;")
            for line in self.call_lines(entry, [], st.type, None):
                w(line.replace("return nullptr_result;", "return nullptr;"))
            w("    return py;")
            w("}")
            record = "wrpPy_sgsf_%s_000_%s" % (s, st.python_name)
            w("PyGetSetDef %s = {const_cast<char*>(\"%s\"), %s, nullptr, nullptr, nullptr};" % (record, st.python_name, getter))
            records.append(record)
        return records


def class_code(t, desc):
    e = Emitter(t)
    e.desc_types = desc.types
    e.desc = desc
    return e.emit()


def declarations(t):
    s = stem(t)
    lines = ["extern PyTypeObject wrpPy_tyds_%s;" % s, "extern const PyShClassInfo wrpPy_info_%s;" % s,
             "const PyHostState* wrpPy_uafn_%s_get_aggregate_host_state();" % s]
    if "in" in t.get("converters"):
        lines.append("int wrpPy_conv_py_to_clr_%s(PyObject* obj, void** out);" % s)
    if "out" in t.get("converters"):
        lines.append("PyObject* wrpPy_conv_clr_to_py_%s(void* handle);" % s)
    if has_installer(t):
        lines.append("int wrpPy_eypi_%s(PyTypeObject* type);" % s)
    return lines


def has_installer(t):
    return any(not st.type.pending for st in t.members.statics)


def emit_tables(w, s, builtins, fmt, methods, props, head=(), tail=()):
    """The cast built-ins of a wrapper type and its method and property tables: `builtins` are
    (op, Python name, flags, body) rows whose bodies are formatted with `fmt`; `head` and `tail`
    are method rows around the members and the built-ins."""
    for op, _, _, body in builtins:
        w("PyObject* wrpPy_blts_%s_000_%s(PyObject* self, PyObject* arg)" % (s, op))
        w("{")
        w("    (void)self;")
        w("    (void)arg;")
        w("    " + body.format(**fmt))
        w("}")
    w("")
    w("PyMethodDef wrpPy_tymd_%s[] = {" % s)
    for line in list(head) + list(methods):
        w("    " + line)
    for op, ml_name, flags, _ in builtins:
        w("    {\"%s\", (PyCFunction)wrpPy_blts_%s_000_%s, %s, nullptr}," % (ml_name, s, op, flags))
    for line in tail:
        w("    " + line)
    w("    {nullptr, nullptr, 0, nullptr},")
    w("};")
    w("PyGetSetDef wrpPy_typd_%s[] = {" % s)
    for line in props:
        w("    " + line)
    w("    {nullptr, nullptr, nullptr, nullptr, nullptr},")
    w("};")


def emit_statics_installer(w, s, statics):
    """The installer of a type's class constants, in their order (none when it has none)."""
    if statics:
        w("int wrpPy_eypi_%s(PyTypeObject* type)" % s)
        w("{")
        w("    static PyGetSetDef* const records[] = {%s};" % ", ".join("&" + r for r in statics))
        w("    return PyShClass_InstallStatics(type, records, %d);" % len(statics))
        w("}")
