"""Emission of the API's lists (lists/api_lists.def): the element types of the typed collection
callbacks, the nullable records and the reverse calls, in the form the module (polyra/lists) and
the stand-in expand."""

import emit_support

_ITERATOR = {None: "NO_ITER", "before": "ITER_FIRST", "after": "ITER_AFTER"}

_HEADER = """\
// The lists that belong to the 3D module's managed API rather than to the runtime, in the order
// the managed side counts on: the element types of its typed collection callbacks, its nullable
// element types and its reverse calls. An includer defines the macro of the list it wants; the
// other lists expand to nothing. No include guard.
"""

_DOC_ELEMENTS = """\
// Element types of the typed collection callbacks, in the order of their list tables (the
// order of the sequence tables too).
//   VELMOR_GENERIC_ELEMENT(hash, element, members, iterator, state, type, reader, writer)
//   members:  FULL: a list table of get_item, set_item, add, insert, remove, contains, index_of
//             and a sequence table of get_item, contains, index_of; ITEM: get_item alone.
//   iterator: NO_ITER; ITER_FIRST: an iterator table standing before the list table;
//             ITER_AFTER: one standing after it.
//   state:    NATIVE: the typed callbacks are the runtime's own, reading an element into `type`
//             with `reader` and making one with `writer` (FULL members only, - for ITEM);
//             HOOKED: the element type is the module's (a class, interface, value type or
//             array): the callbacks read into `type` (a handle, void*, or a VariantArg) and
//             build from a handle through the hook the module registers before its start-up
//             (generic_element_hooks.h), and the last two fields are -."""

_DOC_NULLABLES = """\
// Nullable element types.
//   VELMOR_NULLABLE(hash, element, argument element, result element, state, converter, builder)
//   argument element: the element field of NullBlittPyToCsArg_<hash>; result element: that of
//   NullBlittCsToPyArg_<hash> (a value type's argument passes the address of its VariantArg,
//   its result is a value handle owned by the receiver).
//   state: NATIVE: the runtime's own converter pair, converting an argument with `converter`
//   and building a result with `builder`; PENDING: the pair comes with the element type's
//   wrappers, and the last two fields are -."""

_DOC_REVERSE = """\
// Reverse calls into Python classes that implement a managed interface, in their table order.
// Each comes with its interface's wrappers; its entry is null until then.
//   VELMOR_REVERSE_CALL(function)
// The member names they look up, interned once at module initialisation in this order into
// PyWrpIdUcsO_<hash>.
//   VELMOR_REVERSE_NAME(hash, text)"""


def text(desc):
    """The list file."""
    lists = desc.lists
    out = [emit_support.header({"polyra/api/lists.api"}).rstrip("\n"), _HEADER, _DOC_ELEMENTS, "#ifdef VELMOR_GENERIC_ELEMENT"]
    for e in lists.callbacks:
        out.append('VELMOR_GENERIC_ELEMENT(%s, "%s", %s, %s, %s, %s, %s, %s)' % (
            e.hash, e.label(), "FULL" if e.full else "ITEM", _ITERATOR[e.iterator],
            "NATIVE" if e.native else "HOOKED", e.type, e.reader or "-", (e.writer if e.full else None) or "-"))
    out += ["#endif", "", _DOC_NULLABLES, "#ifdef VELMOR_NULLABLE"]
    for r in lists.nullables:
        out.append('VELMOR_NULLABLE(%s, "%s", %s, %s, %s, %s, %s)' % (
            r.hash, r.label, r.argument, r.result, "NATIVE" if r.native else "PENDING", r.converter or "-",
            r.builder or "-"))
    out += ["#endif", "", _DOC_REVERSE, "#ifdef VELMOR_REVERSE_CALL"]
    out += ["VELMOR_REVERSE_CALL(%s)" % call.function() for call in lists.reverse]
    out += ["#endif", "#ifdef VELMOR_REVERSE_NAME"]
    out += ['VELMOR_REVERSE_NAME(%s, "%s")' % name for name in lists.reverse_names()]
    out += ["#endif"]
    return "\n".join(out) + "\n"



def files(desc):
    return {"lists/api_lists.def": text(desc)}
