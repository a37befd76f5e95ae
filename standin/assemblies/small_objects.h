// Memory for the small objects the assemblies make per item: a value of a point, the array of a
// polygon, a boxed number. Such objects come and go by the hundred thousand when a mesh is built,
// copied or decoded; taking each from the general allocator (and giving it back) costs more than
// the work on it. They are taken from free lists of a few sizes instead, refilled from blocks
// that stay with the process, so making and releasing one is a few instructions under an
// uncontended lock. A larger object goes to the general allocator.
//
// The sanitizer build takes every object from the general allocator, so that a use after release
// or a leak is still found where it happens.
#pragma once

#include <cstddef>

namespace standin {

void* small_new(size_t size);
void small_delete(void* memory, size_t size) noexcept;

// The allocation functions of a class whose objects are made per item. A class that derives from
// it is released through a virtual destructor, which passes the size of the object made.
struct SmallObject {
    static void* operator new(size_t size) { return small_new(size); }
    static void operator delete(void* memory, size_t size) noexcept { small_delete(memory, size); }
};

}  // namespace standin
