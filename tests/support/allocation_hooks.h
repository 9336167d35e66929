// allocation_hooks.h - a test's say over the process's allocations: the
// executable that links the tvlo_allocation_hooks object replaces the global
// operator new, which then does as the test asks.
#ifndef TVLO_TESTS_ALLOCATION_HOOKS_H
#define TVLO_TESTS_ALLOCATION_HOOKS_H

#include <cstddef>
#include <functional>

// A process short of memory, for a test's child process: from now on
// allocations of at least bytes throw std::bad_alloc, while smaller blocks
// are still found; 0 refuses none again.
void RefuseAllocationsFrom(std::size_t bytes);

// A thread stopped at a point of the test's choosing: the next allocation of
// the calling thread first calls hold, once; what hold allocates itself is
// not held. hold must outlive that call. A notification callback makes its
// text before it posts it, outside the bus's lock, so a test that holds it
// there has it running, with nothing posted, while the GUI thread goes on.
void HoldNextAllocation(const std::function<void()>& hold);

#endif // TVLO_TESTS_ALLOCATION_HOOKS_H
