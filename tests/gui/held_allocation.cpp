// held_allocation.cpp - the replaced global operator new and delete. In a
// file of its own so that the compiler sees no pairing of new and free.
#include "held_allocation.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace {

thread_local const std::function<void()>* s_hold = nullptr;

} // namespace

void HoldNextAllocation(const std::function<void()>& hold)
{
    s_hold = &hold;
}

void* operator new(std::size_t size)
{
    if (s_hold != nullptr)
        (*std::exchange(s_hold, nullptr))();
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
