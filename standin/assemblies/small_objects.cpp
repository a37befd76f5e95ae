#include "small_objects.h"

#include <new>

#include "spin_lock.h"

namespace standin {

#ifdef VELMOR_SANITIZE

void* small_new(size_t size)
{
    return ::operator new(size);
}

void small_delete(void* memory, size_t) noexcept
{
    ::operator delete(memory);
}

#else

namespace {

constexpr size_t kStep = 16;                // every size is rounded up to a multiple
constexpr size_t kLargest = 512;            // anything larger goes to the general allocator
constexpr size_t kBlock = size_t(64) << 10;  // what a list takes at once when it runs dry

struct FreeItem {
    FreeItem* next;
};

// The objects of one size: those released, and the rest of the block carved last. A list has a
// cache line of its own, so threads making objects of other sizes do not contend for it.
struct alignas(64) SizeList {
    SpinLock lock;
    FreeItem* released = nullptr;
    char* carve = nullptr;
    char* carve_end = nullptr;
};

SizeList lists[kLargest / kStep];

size_t list_index(size_t size)
{
    return size == 0 ? 0 : (size - 1) / kStep;
}

}  // namespace

void* small_new(size_t size)
{
    if (size > kLargest)
        return ::operator new(size);
    const size_t index = list_index(size);
    const size_t rounded = (index + 1) * kStep;
    SizeList& list = lists[index];
    list.lock.lock();
    if (FreeItem* item = list.released) {
        list.released = item->next;
        list.lock.unlock();
        return item;
    }
    if (list.carve == list.carve_end) {
        // A block stays with the process: its objects are reused, never handed back.
        char* block = static_cast<char*>(::operator new(kBlock, std::nothrow));
        if (block == nullptr) {
            list.lock.unlock();
            throw std::bad_alloc();
        }
        list.carve = block;
        list.carve_end = block + kBlock / rounded * rounded;
    }
    void* made = list.carve;
    list.carve += rounded;
    list.lock.unlock();
    return made;
}

void small_delete(void* memory, size_t size) noexcept
{
    if (memory == nullptr)
        return;
    if (size > kLargest) {
        ::operator delete(memory);
        return;
    }
    SizeList& list = lists[list_index(size)];
    auto* item = static_cast<FreeItem*>(memory);
    list.lock.lock();
    item->next = list.released;
    list.released = item;
    list.lock.unlock();
}

#endif

}  // namespace standin
