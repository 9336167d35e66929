// refused_allocations.h - a process short of memory, for a test's child
// process: the executable that links refused_allocations.cpp replaces the
// global operator new, which then fails big allocations on request.
#ifndef TVLO_TESTS_REFUSED_ALLOCATIONS_H
#define TVLO_TESTS_REFUSED_ALLOCATIONS_H

#include <cstddef>

// From now on allocations of at least bytes throw std::bad_alloc, while
// smaller blocks are still found; 0 refuses none again.
void RefuseAllocationsFrom(std::size_t bytes);

#endif // TVLO_TESTS_REFUSED_ALLOCATIONS_H
