#include "fill_runs.h"

#include <cstdlib>
#include <cstring>

#include "thread_ready.h"
#include "wrapper_layout.h"

std::atomic<int> g_fn_fill_open {0};

namespace {

// The open fills of this thread, innermost first, in the thread's state (no thread-local: its
// block would be made by the C library on the first touch, unchecked). Python code that changes
// a list runs on the thread of the fill it interrupts (a generator, a signal handler, a
// finalizer). A thread whose state is not made has none.
PyShFillRun* open_fills()
{
    if (!PyShThread_Key.made)
        return PyShThread_KeylessState().fills;
    void* state = pthread_getspecific(PyShThread_Key.key);
    return state != nullptr ? static_cast<PyShThreadState*>(state)->fills : nullptr;
}

// A Python index as the list operations take it, made a position in a list of `length`.
Py_ssize_t position_of(Py_ssize_t index, Py_ssize_t length, bool clamp)
{
    if (index < 0)
        index += length;
    if (clamp) {
        if (index < 0)
            index = 0;
        if (index > length)
            index = length;
    }
    return index;
}

}  // namespace

struct PyShFillRuns {
    // Each open fill of `list` not yet lost, but `except`, given to `apply`.
    template <class F>
    static void each(void* list, F apply, PyShFillRun* except = nullptr)
    {
        for (PyShFillRun* run = open_fills(); run != nullptr; run = run->outer_) {
            if (run->list_ != list || run == except || run->lost_)
                continue;
            if (run->known_ < 0)
                run->lose();  // a change nobody said was coming: its place is unknown
            else
                apply(*run);
        }
    }
};

PyShFillRun::PyShFillRun(PyObject* self, Py_ssize_t (*length)(PyObject* self), Py_ssize_t known)
    : self_(self), list_(fn_inline_handle(self)), length_(length), known_(known)
{
    // The callers made the thread's state before the list changes (fn_fill_can_open); without
    // it the fill follows nothing and its undo takes nothing out.
    if (!PyShThread_Ready()) {
        lost_ = true;
        return;
    }
    PyShFillRun*& fills = PyShThread_Own().fills;
    outer_ = fills;
    fills = this;
    open_ = true;
    g_fn_fill_open.fetch_add(1, std::memory_order_relaxed);
}

PyShFillRun::~PyShFillRun()
{
    close();
    if (spans_ != inline_)
        std::free(spans_);
}

void PyShFillRun::close()
{
    if (!open_)
        return;
    // Fills close innermost first; unlinking by search keeps the list whole should one not.
    for (PyShFillRun** at = &PyShThread_Own().fills; *at != nullptr; at = &(*at)->outer_) {
        if (*at == this) {
            *at = outer_;
            break;
        }
    }
    open_ = false;
    g_fn_fill_open.fetch_sub(1, std::memory_order_relaxed);
}

void PyShFillRun::lose()
{
    lost_ = true;
    count_ = 0;
}

// The length read where it was left for later, the fill's items then the last ones. The error of
// a failed read is kept for the operation to report; the tracking is lost.
bool PyShFillRun::resolve()
{
    if (known_ >= 0 || lost_)
        return true;
    Py_ssize_t length = length_(self_);
    if (length < 0) {
        lose();
        return false;
    }
    if (length < pending_) {
        lose();
        return true;
    }
    known_ = length;
    if (pending_ > 0 && split(0, length - pending_, 0))
        spans_[0].end = length;
    return true;
}

// A new span [position, position) made at index `at` of the spans and, where `skip` > 0, the span
// before it split there: its tail from `position` moves to the new one, `skip` further on.
bool PyShFillRun::split(size_t at, Py_ssize_t position, Py_ssize_t skip)
{
    if (count_ == room_) {
        size_t room = room_ * 2;
        void* grown = spans_ == inline_ ? std::malloc(room * sizeof(PyShFillSpan))
                                        : std::realloc(spans_, room * sizeof(PyShFillSpan));
        if (grown == nullptr) {
            lose();
            return false;
        }
        if (spans_ == inline_)
            std::memcpy(grown, inline_, count_ * sizeof(PyShFillSpan));
        spans_ = static_cast<PyShFillSpan*>(grown);
        room_ = room;
    }
    std::memmove(spans_ + at + 1, spans_ + at, (count_ - at) * sizeof(PyShFillSpan));
    ++count_;
    if (skip > 0 && at > 0) {
        PyShFillSpan& before = spans_[at - 1];
        spans_[at] = {position + skip, before.end + skip};
        before.end = position;
    } else {
        spans_[at] = {position, position};
    }
    return true;
}

void PyShFillRun::appended()
{
    if (lost_)
        return;
    if (known_ < 0) {
        ++pending_;
    } else {
        if (count_ > 0 && spans_[count_ - 1].end == known_)
            ++spans_[count_ - 1].end;
        else if (split(count_, known_, 0))
            spans_[count_ - 1].end = known_ + 1;
        ++known_;
    }
    // Another fill of the same list open around this one sees an item appended at its end.
    if (outer_ != nullptr)
        PyShFillRuns::each(list_, [](PyShFillRun& run) { run.insert_at(run.known_, 1); }, this);
}

void PyShFillRun::insert_at(Py_ssize_t position, Py_ssize_t count)
{
    known_ += count;
    for (size_t i = 0; i < count_; ++i) {
        PyShFillSpan& span = spans_[i];
        if (span.start >= position) {
            span.start += count;
            span.end += count;
        } else if (span.end > position) {
            // Inside a span: the items put there are not the fill's.
            if (!split(i + 1, position, count))
                return;
            ++i;
        }
    }
}

void PyShFillRun::remove_at(Py_ssize_t position)
{
    --known_;
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i) {
        PyShFillSpan span = spans_[i];
        if (span.start > position) {
            --span.start;
            --span.end;
        } else if (span.end > position) {
            --span.end;
        }
        if (span.end > span.start)
            spans_[kept++] = span;
    }
    count_ = kept;
}

void PyShFillRun::replace_at(Py_ssize_t position)
{
    // The item put there is the other user's: it stays.
    for (size_t i = 0; i < count_; ++i) {
        PyShFillSpan& span = spans_[i];
        if (span.start <= position && position < span.end) {
            if (span.start == position) {
                ++span.start;
            } else if (span.end == position + 1) {
                --span.end;
            } else {
                if (!split(i + 1, position, 1))
                    return;
                spans_[i + 1].start = position + 1;
                spans_[i + 1].end -= 1;
            }
            if (spans_[i].end == spans_[i].start) {
                std::memmove(spans_ + i, spans_ + i + 1, (count_ - i - 1) * sizeof(PyShFillSpan));
                --count_;
            }
            return;
        }
    }
}

void PyShFillRun::reverse()
{
    for (size_t i = 0; i < count_; ++i)
        spans_[i] = {known_ - spans_[i].end, known_ - spans_[i].start};
    for (size_t i = 0, j = count_; i + 1 < j; ++i, --j) {
        PyShFillSpan span = spans_[i];
        spans_[i] = spans_[j - 1];
        spans_[j - 1] = span;
    }
}

void PyShFillRun::clear()
{
    count_ = 0;
    known_ = 0;
}

bool PyShFillRun::check()
{
    if (lost_)
        return false;
    Py_ssize_t length = length_(self_);
    if (length < 0) {
        lose();
        return false;
    }
    if (known_ < 0) {
        // Nothing else changed the list: the fill's items are its last ones.
        if (length < pending_) {
            lose();
            return false;
        }
        known_ = length;
        if (pending_ > 0 && split(0, length - pending_, 0))
            spans_[0].end = length;
    } else if (append_failed_ && length == known_ + 1) {
        appended();
    }
    if (length != known_)
        lose();
    return !lost_;
}

int fn_fill_tracks(void* list)
{
    int any = 0;
    for (PyShFillRun* run = open_fills(); run != nullptr; run = run->outer_) {
        if (run->list_ != list || run->lost_)
            continue;
        if (!run->resolve())
            return -1;
        any = 1;
    }
    return any;
}

void fn_fill_inserted(void* list, Py_ssize_t index, Py_ssize_t count, bool at_end)
{
    PyShFillRuns::each(list, [=](PyShFillRun& run) {
        run.insert_at(at_end ? run.known_ : position_of(index, run.known_, true), count);
    });
}

void fn_fill_removed(void* list, Py_ssize_t index)
{
    PyShFillRuns::each(list, [=](PyShFillRun& run) {
        Py_ssize_t position = position_of(index, run.known_, false);
        if (position >= 0 && position < run.known_)
            run.remove_at(position);
        else
            run.lose();
    });
}

void fn_fill_removed_run(void* list, Py_ssize_t start, Py_ssize_t step, Py_ssize_t count)
{
    // From the highest position down, so that each is where it was.
    PyShFillRuns::each(list, [=](PyShFillRun& run) {
        Py_ssize_t lowest = step > 0 ? start : start + (count - 1) * step;
        Py_ssize_t stride = step > 0 ? step : -step;
        for (Py_ssize_t i = count - 1; i >= 0; --i)
            run.remove_at(lowest + i * stride);
    });
}

void fn_fill_replaced_run(void* list, Py_ssize_t start, Py_ssize_t step, Py_ssize_t count)
{
    PyShFillRuns::each(list, [=](PyShFillRun& run) {
        Py_ssize_t first = count == 1 ? position_of(start, run.known_, false) : start;
        for (Py_ssize_t i = 0; i < count && !run.lost_; ++i)
            run.replace_at(first + i * step);
    });
}

void fn_fill_reversed(void* list)
{
    PyShFillRuns::each(list, [](PyShFillRun& run) { run.reverse(); });
}

void fn_fill_cleared(void* list)
{
    PyShFillRuns::each(list, [](PyShFillRun& run) { run.clear(); });
}

void fn_fill_lost(void* list)
{
    PyShFillRuns::each(list, [](PyShFillRun& run) { run.lose(); });
}

void fn_fill_grown(void* list, Py_ssize_t length)
{
    PyShFillRuns::each(list, [=](PyShFillRun& run) {
        if (length >= run.known_)
            run.insert_at(run.known_, length - run.known_);
        else
            run.lose();
    });
}

int fn_fill_appended_one(PyObject* self, Py_ssize_t (*length)(PyObject* self))
{
    void* list = fn_inline_handle(self);
    bool any = false;
    for (PyShFillRun* run = open_fills(); run != nullptr && !any; run = run->outer_)
        any = run->list_ == list && !run->lost_;
    if (!any)
        return 0;
    Py_ssize_t now = length(self);
    if (now < 1) {
        fn_fill_lost(list);
        return now < 0 ? -1 : 0;
    }
    // A fill whose length was left for later has its items just before this one.
    for (PyShFillRun* run = open_fills(); run != nullptr; run = run->outer_) {
        if (run->list_ != list || run->lost_ || run->known_ >= 0)
            continue;
        run->known_ = now - 1;
        if (run->known_ < run->pending_) {
            run->lose();
        } else if (run->pending_ > 0 && run->split(0, run->known_ - run->pending_, 0)) {
            run->spans_[0].end = run->known_;
        }
    }
    fn_fill_inserted(list, 0, 1, true);
    return 0;
}
