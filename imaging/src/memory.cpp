// memory.cpp - the kit's allocator: 64-byte aligned blocks, so that whole
// cache lines and the widest vectors start on a boundary.
#include <stdint.h>
#include <stdlib.h>

#include "imgkit.h"

namespace {
constexpr size_t ALIGNMENT = 64;
}

extern "C" {

void* imgkit_malloc(size_t bytes)
{
    if (bytes > SIZE_MAX - ALIGNMENT)
        return nullptr;
    // aligned_alloc wants a multiple of the alignment; a request for 0
    // bytes still gets a block of its own.
    const size_t rounded = bytes == 0 ? ALIGNMENT : (bytes + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
    return aligned_alloc(ALIGNMENT, rounded);
}

void imgkit_free(void* p)
{
    free(p);
}

} // extern "C"
