#pragma once
// The heap counter of the unit tests (replaced operator new in tests/unit/replay_alloc_test.cpp).
// Under the sanitizers, which bring their own allocator, nothing is counted and the tests that
// count skip themselves.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KERVIO_COUNT_ALLOCATIONS 0
#else
#define KERVIO_COUNT_ALLOCATIONS 1
#endif

// Allocations made by operator new since the program started.
long heapAllocations();
// Makes the allocation that brings the count to `count` throw std::bad_alloc; 0 ends that.
void failAllocationAt(long count);
