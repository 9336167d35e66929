// held_allocation.h - a thread stopped at a point of its own choosing: the
// executable that links held_allocation.cpp replaces the global operator
// new, which can run a function before the next allocation of a thread.
//
// A notification callback makes its text before it posts it, outside the
// bus's lock: a test that holds it at that allocation has it running, with
// nothing posted, for as long as it likes, without holding up the bus for
// the GUI thread.
#ifndef TVLO_TESTS_HELD_ALLOCATION_H
#define TVLO_TESTS_HELD_ALLOCATION_H

#include <functional>

// The next allocation of the calling thread first calls hold, once; what
// hold allocates itself is not held. The function must outlive that call.
void HoldNextAllocation(const std::function<void()>& hold);

#endif // TVLO_TESTS_HELD_ALLOCATION_H
