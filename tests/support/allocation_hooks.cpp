// allocation_hooks.cpp - the replaced global operator new and delete. In a
// file of its own so that the compiler sees no pairing of new and free.
#include "allocation_hooks.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

std::atomic<std::size_t> s_refusedFrom{0};
thread_local const std::function<void()>* s_hold = nullptr;

} // namespace

void RefuseAllocationsFrom(std::size_t bytes)
{
    s_refusedFrom = bytes;
}

void HoldNextAllocation(const std::function<void()>& hold)
{
    s_hold = &hold;
}

void* operator new(std::size_t size)
{
    if (s_hold != nullptr)
        (*std::exchange(s_hold, nullptr))();
    const std::size_t refused = s_refusedFrom.load(std::memory_order_relaxed);
    if (refused != 0 && size >= refused)
        throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
