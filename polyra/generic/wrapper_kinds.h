// The five kinds of generic wrapper types of "velmor.polyra._loomix._generic": list interfaces
// (`_IListWrapper_<H>`), lists (`_ListWrapper_<H>`), arrays (`_ArrayWrapper_<H>`), collections
// (`_IColWrapper_<H>`) and iterators (`_IterWrapper_<H>`). One template per kind builds the type
// object and its tables; the list work itself is the shared list implementation
// (runtime/protocol/list_ops.h), so the kinds differ only where their traits say:
//   list interface  the collection host serves length, membership, append, remove, clear; no
//                   capacity request; a slice deletion names the highest index of the run;
//                   Python items of `extend` and of a slice assignment are offered whole
//   list            its own host does everything; `extend` asks for capacity; a contiguous run
//                   is deleted from its lowest index
//   array           nothing changes the length: deletions are refused
// The generated instance tables (emitted from the description) give each kind its `Tag`:
//   Cat                       the element category of the tag (generic_elements.h)
//   Host                      the kind's own host class
//   type()                    the type object being built
//   gate()                    the type's host-state check (true with the TypeError raised)
//   tp_new, tp_iter           the creation and iteration slots of the tag
//   state()                   class style (lists, arrays): the type's PyHostState (null when it
//                             could not be built)
//   col                       list interfaces and collections: the collection functions of the tag
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "array_types.h"
#include "base_slots.h"
#include "class_casts.h"
#include "disposable_types.h"
#include "list_ops.h"
#include "module_internal.h"
#include "protocol_casts.h"
#include "protocol_type_template.h"
#include "py_owned.h"
#include "wrapper_elements.h"

VELMOR_INTERNAL_BEGIN
namespace generic_wrappers {

// The collection functions of one tag (specified with the collection hosts), as the list
// interfaces and collections put them into their tables.
struct CollectionFunctions {
    lenfunc sq_length;
    getter length;
    objobjproc sq_contains;
    PyCFunction contains;
    PyCFunction append;
    PyCFunction remove;
    PyCFunction clear;
    PyCFunction count;
    PyCFunction extend;
    PyCFunction copy;
    binaryfunc sq_concat;
    ssizeargfunc sq_repeat;
    binaryfunc sq_inplace_concat;
    ssizeargfunc sq_inplace_repeat;
};

// The host entries of the generic list, list-interface and array hosts under the names the
// list operations use; the element is passed in the form its category gives. An object exists
// only once its type's gate built the host, so reaching the singleton here never builds (or throws).
template <class HostClass>
struct GenericHostOps {
    typedef HostClass Host;
    static const Host* list_host() { return Host::get_instance(); }

    template <class Out> static int get_item(void* h, int i, Out* out) { return list_host()->sq_item(h, i, out); }
    static auto get_item_nocheck(void* h, int i) { return list_host()->sq_item_nocheck(h, i); }
    template <class V> static int set_item(void* h, int i, V v) { return list_host()->sq_ass_item(h, i, v); }
    template <class V> static void set_item_nocheck(void* h, int i, V v) { list_host()->sq_ssitem_nocheck(h, i, v); }
    static int set_items(void* h, VariantArg* source, int start, int count, int step)
    {
        return list_host()->mp_subscript(h, source, start, count, step);
    }
    template <class V> static int contains(void* h, V v) { return list_host()->sq_contains(h, v); }
    template <class V> static int count_of(void* h, V v) { return list_host()->count_of(h, v); }
    template <class V> static int index_by(void* h, int has_start, int start, int has_stop, int stop, V v)
    {
        return list_host()->index_by(h, has_start, start, has_stop, stop, v);
    }
    static void reverse(void* h) { list_host()->reverse(h); }
    static void sort(void* h, int reverse) { list_host()->sort(h, reverse); }

    template <class V> static void add(void* h, V v) { list_host()->add(h, v); }
    template <class V> static void insert(void* h, int i, V v) { list_host()->insert(h, i, v); }
    template <class V> static int remove(void* h, V v) { return list_host()->remove(h, v); }
    static int remove_at(void* h, int i) { return list_host()->remove_at(h, i); }
    template <class Out> static int pop(void* h, int argc, int i, Out* out) { return list_host()->pop(h, argc, i, out); }
    static void clear(void* h) { list_host()->clear(h); }
    static int inplace_concat(void* h, VariantArg* other) { return list_host()->sq_inplace_concat(h, other); }
    static void inplace_repeat(void* h, int count) { list_host()->sq_inplace_repeat(h, count); }
    static void remove_items(void* h, int start, int count, int step) { list_host()->mp_remove(h, start, count, step); }
};

// Errors of entries that report a failure without setting one.
struct GenericFailures {
    static void raise_failure(int status)
    {
        PyErr_Format(PyExc_SystemError, "the managed collection failed with status %d", status);
    }
    static void raise_no_item() { PyErr_SetString(PyExc_SystemError, "the managed collection produced no item"); }
};

// The eight built-ins that open every generic method table, in their table order.
#define VELMOR_GENERIC_BUILTIN_METHODS(Casts)                                                                          \
    {"_type_of", Casts::type_of, METH_STATIC | METH_NOARGS, nullptr},                                                  \
        {"_cast_to", Casts::cast_to, METH_STATIC | METH_O, nullptr},                                                   \
        {"_cast_from", Casts::cast_from, METH_O, nullptr},                                                             \
        {"_reinterpret_obj", Casts::reinterpret_obj, METH_STATIC | METH_O, nullptr},                                   \
        {"_cast_as", Casts::cast_as, METH_STATIC | METH_O, nullptr},                                                   \
        {"_is_assignable", Casts::is_assignable, METH_STATIC | METH_O, nullptr},                                       \
        {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},                                                    \
    {                                                                                                                  \
        "_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_CLASS | METH_NOARGS, nullptr                          \
    }

inline PyCFunction sort_method(PyObject* (*sort)(PyObject*, PyObject*, PyObject*))
{
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(sort));
}

// The cast entries of the generic hosts under the calls the shared cast bodies make. A host is
// built by the type's gate, which every cast built-in passes first.
template <class Host>
struct GnInterfaceCastCalls {
    static const Host* host() { return Host::get_instance(); }
    static int is_assignable(VariantArg& value) { return host()->btp_IsAssignable(&value); }
    static int type_of(void** out) { return host()->btp_TypeOf(out); }
    static int cast_to(const VariantArg& value, void** out)
    {
        VariantArg source = value;
        return host()->btp_CastTo(&source, out);
    }
    static int cast_as(const VariantArg& value, void** out)
    {
        VariantArg source = value;
        return host()->btp_CastAs(&source, out);
    }
};

template <class Host>
struct GnClassCastCalls {
    static const Host* host() { return Host::get_instance(); }
    static int is_assignable(VariantArg& value) { return host()->btp_IsAssignable(value.value); }
    static int type_of(void** out) { return host()->btp_TypeOf(out); }
    static int cast_to(const VariantArg& value, void** out)
    {
        VariantArg source = value;
        return host()->btp_CastTo(&source, out);
    }
};

// Interface style (list interfaces, collections, iterators): the argument of every cast travels
// as a VariantArg and `_reinterpret_obj` refuses everything.
template <class Tag>
struct InterfaceCasts : GnInterfaceCastCalls<typename Tag::Host> {
    static PyTypeObject* type() { return Tag::type(); }
    static bool gate() { return Tag::gate(); }
    static PyObject* refuse(PyObject* arg) { return fn_protocol_refuse_reinterpret(arg, Tag::type()); }
};

template <class Tag>
struct InterfaceBuiltins {
    typedef InterfaceCasts<Tag> Casts;
    typedef ProtocolCastBuiltins<Casts> B;
    static PyObject* type_of(PyObject* a, PyObject* b) { return B::type_of(a, b); }
    static PyObject* cast_to(PyObject* a, PyObject* b) { return B::cast_to(a, b); }
    static PyObject* cast_from(PyObject* a, PyObject* b) { return B::cast_from(a, b); }
    static PyObject* reinterpret_obj(PyObject*, PyObject* arg) { return Casts::refuse(arg); }
    static PyObject* cast_as(PyObject* a, PyObject* b) { return B::cast_as(a, b); }
    static PyObject* is_assignable(PyObject* a, PyObject* b) { return B::is_assignable(a, b); }
};

// Class style (lists, arrays): `_cast_as` and `_is_assignable` take a reference handle, and
// `_reinterpret_obj` reads an `Object` of "velmor.brenlow".
// The state of a class-style type, as the shared class casts read it; a state that could not be
// built (memory exhausted, MemoryError set) reads as one that refuses the type.
inline const PyHostState& state_or_refusal(const PyHostState* state)
{
    static const PyHostState refusal = [] {
        PyHostState s;
        s.invalid = true;
        s.message = "the type's validity state could not be built";
        return s;
    }();
    return state ? *state : refusal;
}

template <class Tag>
struct ClassCasts : GnClassCastCalls<typename Tag::Host> {
    static PyTypeObject* type() { return Tag::type(); }
    static const PyHostState& state() { return state_or_refusal(Tag::state()); }
    static bool gate() { return Tag::gate(); }
};

template <class Tag>
struct ClassBuiltins {
    typedef ClassCasts<Tag> Casts;
    typedef ProtocolCastBuiltins<Casts> B;
    static PyObject* type_of(PyObject* a, PyObject* b) { return B::type_of(a, b); }
    static PyObject* cast_to(PyObject* a, PyObject* b) { return B::cast_to(a, b); }
    static PyObject* cast_from(PyObject* a, PyObject* b) { return B::cast_from(a, b); }
    static PyObject* reinterpret_obj(PyObject*, PyObject* arg) { return class_casts::reinterpret_obj<Casts>(arg); }
    static PyObject* cast_as(PyObject* a, PyObject* b) { return class_casts::cast_as<Casts>(a, b); }
    static PyObject* is_assignable(PyObject* a, PyObject* b) { return B::is_assignable(a, b); }
};

// The static type object of a generic wrapper: the protocol template (base slots, no flags of
// its own, no constructor) with the tag's creation and iteration slots and the kind's tables.
inline PyTypeObject make_type(const char* name, newfunc tp_new, getiterfunc tp_iter, PyMethodDef* methods,
                              PySequenceMethods* sequence, PyMappingMethods* mapping, PyGetSetDef* getset)
{
    PyTypeObject type = fn_protocol_type_template(name, tp_new, methods);
    type.tp_repr = wrapClrObject_tp_str;
    type.tp_iter = tp_iter;
    type.tp_as_sequence = sequence;
    type.tp_as_mapping = mapping;
    type.tp_getset = getset;
    return type;
}

// ---- List interfaces ----

template <class Tag>
struct IListTraits : GenericHostOps<typename Tag::Host>, list_ops::RemoveFromHighest, list_ops::NoReserve,
                     GenericFailures {
    typedef GnElem<typename Tag::Cat> Elem;
    static constexpr bool kFixed = false;
    // A list interface may be an owner's live list that keeps rules over its items (a node's
    // children): Python items are offered to it whole.
    static constexpr bool kOffersWholeRuns = true;
    static Py_ssize_t length(PyObject* self) { return Tag::col.sq_length(self); }
    // `extend` appends through the collection's "Add".
    static int append_arg(PyObject* self, typename Elem::Arg& arg)
    {
        const typename Tag::Col* col = PyShGn_Instance<typename Tag::Col>();
        if (col == nullptr)
            return -1;
        col->add(fn_inline_handle(self), arg.pass());
        return PyErr_Occurred() ? -1 : 0;
    }
};

template <class Tag>
struct IListKind {
    typedef list_ops::ListOps<IListTraits<Tag>> Ops;
    typedef InterfaceBuiltins<Tag> Casts;

    // The length Python asks for through the list's own (which looks for signals once read).
    static inline PySequenceMethods sequence = {
        Ops::sq_length, Ops::sq_concat, Ops::sq_repeat,      Ops::sq_item,           nullptr,
        Ops::sq_ssitem, nullptr,        Tag::col.sq_contains, Ops::sq_inplace_concat, Ops::sq_inplace_repeat,
    };
    static inline PyMappingMethods mapping = {Ops::sq_length, Ops::mp_subscript, Ops::mp_ssubscript};
    static inline PyMethodDef methods[] = {
        VELMOR_GENERIC_BUILTIN_METHODS(Casts),
        {"extend", Ops::extend, METH_O, nullptr},
        {"insert", Ops::insert, METH_VARARGS, nullptr},
        {"pop", Ops::pop, METH_VARARGS, nullptr},
        {"index", Ops::index, METH_VARARGS, nullptr},
        {"count", Ops::count, METH_O, nullptr},
        {"sort", sort_method(Ops::sort), METH_VARARGS | METH_KEYWORDS, nullptr},
        {"reverse", Ops::reverse, METH_NOARGS, nullptr},
        {"copy", Ops::copy, METH_NOARGS, nullptr},
        {"append", Tag::col.append, METH_O, nullptr},
        {"remove", Tag::col.remove, METH_O, nullptr},
        {"clear", Tag::col.clear, METH_NOARGS, nullptr},
        {"contains", Tag::col.contains, METH_O, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    static inline PyGetSetDef getset[] = {
        {const_cast<char*>("length"), Ops::length, nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    static PyTypeObject type_object(const char* name)
    {
        return make_type(name, Tag::tp_new, Tag::tp_iter, methods, &sequence, &mapping, getset);
    }
};

// ---- Lists ----

template <class Tag>
struct ListTraits : GenericHostOps<typename Tag::Host>, list_ops::RemoveRunFromLowest, GenericFailures,
                    list_ops::OwnHostLength<ListTraits<Tag>> {
    typedef GnElem<typename Tag::Cat> Elem;
    static constexpr bool kFixed = false;
    // A slice assignment stores nothing when an item cannot be made (no memory for it).
    static constexpr bool kOffersWholeSlices = true;

    // Room for the items an extension knows it will add, before the first of them.
    static bool reserve(PyObject* self, Py_ssize_t count)
    {
        if (fn_protocol_capacity_refused(count))
            return false;
        Tag::Host::get_instance()->ensure_capacity(fn_inline_handle(self), static_cast<int>(count));
        return !PyErr_Occurred();
    }
};

template <class Tag>
struct ListKind {
    typedef list_ops::ListOps<ListTraits<Tag>> Ops;
    typedef ClassBuiltins<Tag> Casts;

    static inline PySequenceMethods sequence = {
        Ops::sq_length, Ops::sq_concat, Ops::sq_repeat,   Ops::sq_item,           nullptr,
        Ops::sq_ssitem, nullptr,        Ops::sq_contains, Ops::sq_inplace_concat, Ops::sq_inplace_repeat,
    };
    static inline PyMappingMethods mapping = {Ops::sq_length, Ops::mp_subscript, Ops::mp_ssubscript};
    static inline PyMethodDef methods[] = {
        VELMOR_GENERIC_BUILTIN_METHODS(Casts),
        {"extend", Ops::extend, METH_O, nullptr},
        {"append", Ops::append, METH_O, nullptr},
        {"insert", Ops::insert, METH_VARARGS, nullptr},
        {"remove", Ops::remove, METH_O, nullptr},
        {"pop", Ops::pop, METH_VARARGS, nullptr},
        {"clear", Ops::clear, METH_NOARGS, nullptr},
        {"index", Ops::index, METH_VARARGS, nullptr},
        {"count", Ops::count, METH_O, nullptr},
        {"sort", sort_method(Ops::sort), METH_VARARGS | METH_KEYWORDS, nullptr},
        {"reverse", Ops::reverse, METH_NOARGS, nullptr},
        {"copy", Ops::copy, METH_NOARGS, nullptr},
        {"contains", Ops::contains, METH_O, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    static inline PyGetSetDef getset[] = {
        {const_cast<char*>("length"), Ops::length, nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    static PyTypeObject type_object(const char* name)
    {
        return make_type(name, Tag::tp_new, Tag::tp_iter, methods, &sequence, &mapping, getset);
    }
};

// ---- Arrays ----

// A deletion of an array element or slice; refused before the index is even looked at.
inline int refuse_deletion()
{
    PyErr_SetString(PyExc_TypeError, "the object does not support item deletion");
    return -1;
}

template <class Tag>
struct ArrayTraits : GenericHostOps<typename Tag::Host>, GenericFailures, list_ops::OwnHostLength<ArrayTraits<Tag>> {
    typedef GnElem<typename Tag::Cat> Elem;
    static constexpr bool kFixed = true;
    static constexpr bool kOffersWholeSlices = true;
};

template <class Tag>
struct ArrayKind {
    typedef list_ops::ListOps<ArrayTraits<Tag>> Ops;
    typedef ClassBuiltins<Tag> Casts;

    static int sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value)
    {
        return value ? Ops::sq_ssitem(self, index, value) : refuse_deletion();
    }
    // A deletion is refused once the key is known to be an index or a slice (a zero step
    // still gives the interpreter's own error).
    static int mp_ssubscript(PyObject* self, PyObject* key, PyObject* value)
    {
        if (value)
            return Ops::mp_ssubscript(self, key, value);
        if (PyIndex_Check(key))
            return refuse_deletion();
        if (!PySlice_Check(key)) {
            Ops::raise_bad_key(key);
            return -1;
        }
        Py_ssize_t start = 0, stop = 0, step = 0, count = 0;
        if (PySlice_GetIndicesEx(key, 0, &start, &stop, &step, &count) < 0)
            return -1;
        return refuse_deletion();
    }

    static inline PySequenceMethods sequence = {
        Ops::sq_length, Ops::sq_concat, Ops::sq_repeat,   Ops::sq_item, nullptr,
        sq_ssitem,      nullptr,        Ops::sq_contains, nullptr,      nullptr,
    };
    static inline PyMappingMethods mapping = {Ops::sq_length, Ops::mp_subscript, mp_ssubscript};
    static inline PyMethodDef methods[] = {
        VELMOR_GENERIC_BUILTIN_METHODS(Casts),
        {"index", Ops::index, METH_VARARGS, nullptr},
        {"count", Ops::count, METH_O, nullptr},
        {"sort", sort_method(Ops::sort), METH_VARARGS | METH_KEYWORDS, nullptr},
        {"reverse", Ops::reverse, METH_NOARGS, nullptr},
        {"copy", Ops::copy, METH_NOARGS, nullptr},
        {"contains", Ops::contains, METH_O, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    static inline PyGetSetDef getset[] = {
        {const_cast<char*>("length"), Ops::length, nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    // Every generic array is an `_ArrayWrapper` of the runtime, so it goes wherever a managed
    // array of any element type is expected.
    static PyTypeObject type_object(const char* name)
    {
        PyTypeObject type = make_type(name, Tag::tp_new, Tag::tp_iter, methods, &sequence, &mapping, getset);
        type.tp_base = &wrpPye_tyds_ArrayWrapper;
        return type;
    }
};

// ---- Collections ----

template <class Tag>
struct ColKind {
    typedef InterfaceBuiltins<Tag> Casts;

    static inline PySequenceMethods sequence = {
        Tag::col.sq_length, Tag::col.sq_concat, Tag::col.sq_repeat,   nullptr,
        nullptr,            nullptr,            nullptr,              Tag::col.sq_contains,
        Tag::col.sq_inplace_concat, Tag::col.sq_inplace_repeat,
    };
    static inline PyMethodDef methods[] = {
        VELMOR_GENERIC_BUILTIN_METHODS(Casts),
        {"append", Tag::col.append, METH_O, nullptr},
        {"remove", Tag::col.remove, METH_O, nullptr},
        {"clear", Tag::col.clear, METH_NOARGS, nullptr},
        {"extend", Tag::col.extend, METH_O, nullptr},
        {"contains", Tag::col.contains, METH_O, nullptr},
        {"count", Tag::col.count, METH_O, nullptr},
        {"copy", Tag::col.copy, METH_NOARGS, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    static inline PyGetSetDef getset[] = {
        {const_cast<char*>("length"), Tag::col.length, nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    static PyTypeObject type_object(const char* name)
    {
        return make_type(name, Tag::tp_new, Tag::tp_iter, methods, &sequence, nullptr, getset);
    }
};

// ---- Iterators ----

template <class Tag>
struct IterKind {
    typedef InterfaceBuiltins<Tag> Casts;

    static inline PyMethodDef methods[] = {
        VELMOR_GENERIC_BUILTIN_METHODS(Casts),
        {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},
        {"__exit__", wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    static PyTypeObject type_object(const char* name)
    {
        PyTypeObject type = make_type(name, Tag::tp_new, Tag::tp_iter, methods, nullptr, nullptr, nullptr);
        type.tp_iternext = Tag::tp_iternext;
        return type;
    }
};

}  // namespace generic_wrappers
VELMOR_INTERNAL_END
