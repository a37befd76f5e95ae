// Where the items an unfinished `extend` put in a list are, whatever else changed the list
// meanwhile: Python code runs between the appends of a fill (the source's generator, a signal
// handler, a finalizer), and may insert, remove, replace or reorder items of the very list. The
// fill keeps the positions of its own items as spans, and every change that the list wrapper
// operations make on this thread while a fill of the same managed list is open shifts, shrinks or
// splits those spans, so that the undo takes out exactly the fill's items and nothing else, in
// place, with no memory asked for.
//
// The positions are tracked rather than the items marked: a value list holds plain values (a
// vector's components), which carry nothing a mark could live in, and tracking costs the normal
// paths one load of a counter, which is zero whenever no fill is open.
//
// What the tracking cannot follow ends it, and the undo then takes nothing out (the items of the
// fill stay, the error that ended it is still raised): a sort of the list, a change of its length
// that came another way (a library member, another thread), or no memory for one more span.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <atomic>
#include <cstddef>

#include "module_internal.h"

VELMOR_INTERNAL_BEGIN

// The count of fills open on every thread: the one thing a list operation reads when none is.
extern std::atomic<int> g_fn_fill_open;

inline bool fn_fill_any_open()
{
    return g_fn_fill_open.load(std::memory_order_relaxed) != 0;
}

struct PyShFillSpan {
    Py_ssize_t start, end;  // positions start .. end-1
};

// One open fill of the list `self`; opened on construction, closed by `close()` or at its end.
// `known` is the list's length when it opens, or -1 when that is read only once Python code is
// about to change the list (the fill's own items being then the last `appended()` ones).
class PyShFillRun {
public:
    PyShFillRun(PyObject* self, Py_ssize_t (*length)(PyObject* self), Py_ssize_t known);
    ~PyShFillRun();
    PyShFillRun(const PyShFillRun&) = delete;
    PyShFillRun& operator=(const PyShFillRun&) = delete;

    // One item of the fill's own appended at the end.
    void appended();
    // An append of the fill's own that failed: one whose error came as it returned may still
    // have put its item in, which the undo then finds by the length.
    void append_failed() { append_failed_ = true; }
    // Taken off the thread's open fills: what the undo removes is then no change it follows.
    void close();
    // Whether the spans are where the list is now: false where the tracking was lost, or the
    // list's length is not the one it followed (a change it was not told of), or the length read
    // failed (its error set). Then `last` gives the highest span left, while one is; the undo's
    // own removals, reported as any change, take each off in turn.
    bool check();
    bool last(PyShFillSpan* span) const
    {
        if (lost_ || count_ == 0)
            return false;
        *span = spans_[count_ - 1];
        return true;
    }
    void* list() const { return list_; }
    // Whether it put any item in that it still tracks (one it lost counts as none).
    bool holds_items() const { return !lost_ && (known_ < 0 ? pending_ > 0 : count_ > 0); }

    // What follows is for fill_runs.cpp alone, which applies the changes reported.
    friend struct PyShFillRuns;
    bool resolve();
    void insert_at(Py_ssize_t position, Py_ssize_t count);
    void remove_at(Py_ssize_t position);
    void replace_at(Py_ssize_t position);
    void reverse();
    void clear();
    bool split(size_t at, Py_ssize_t position, Py_ssize_t skip);
    void lose();

    PyObject* self_;
    void* list_;
    Py_ssize_t (*length_)(PyObject* self);
    Py_ssize_t known_;
    Py_ssize_t pending_ = 0;  // own items appended before the length was known
    bool lost_ = false;
    bool append_failed_ = false;
    bool open_ = false;
    // The spans in place while they are few (a fill asks no memory to track its run), else
    // malloc'd, grown where changes split them.
    PyShFillSpan inline_[4];
    PyShFillSpan* spans_ = inline_;
    size_t count_ = 0, room_ = 4;
    PyShFillRun* outer_ = nullptr;
};

// The changes a list operation reports, each after it succeeded; `fn_fill_tracks` is called
// before the change (it reads the length a fill still needs): 1 where an open fill on this thread
// follows the list, 0 where none does, -1 with the error of that read (the change is not made). Indices are as the operation was given them (negative from the
// end); runs are adjusted slice runs.
int fn_fill_tracks(void* list);
void fn_fill_inserted(void* list, Py_ssize_t index, Py_ssize_t count, bool at_end);
void fn_fill_removed(void* list, Py_ssize_t index);
void fn_fill_removed_run(void* list, Py_ssize_t start, Py_ssize_t step, Py_ssize_t count);
void fn_fill_replaced_run(void* list, Py_ssize_t start, Py_ssize_t step, Py_ssize_t count);
void fn_fill_reversed(void* list);
void fn_fill_cleared(void* list);
void fn_fill_lost(void* list);
// One item appended at the end of the list `self` by a call that asked nothing first: its
// length is read now. -1 with the error of that read (the open fills of the list then lost).
__attribute__((noinline)) int fn_fill_appended_one(PyObject* self, Py_ssize_t (*length)(PyObject* self));
// The list now `length` long after items were appended at its end (a managed run concatenated).
void fn_fill_grown(void* list, Py_ssize_t length);

VELMOR_INTERNAL_END
