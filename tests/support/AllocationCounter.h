#pragma once

// Counts heap allocations and frees made on the current thread while a scope is armed: every malloc,
// calloc, realloc, aligned allocation and free (operator new and delete included), through replaced
// C allocation functions or, under the address and thread sanitizers, their allocation hooks. Used to prove that
// real-time paths never touch the heap.

#include <cstddef>

namespace tktest
{
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    /** Allocations plus frees seen on this thread since construction. */
    std::size_t count() const noexcept;

private:
    std::size_t startCount;
};

/** Arms counting on the calling thread (for threads a test does not construct a counter on, e.g. a
    device callback) and returns the running total for this thread. */
void armAllocationCounting (bool armed) noexcept;
std::size_t allocationsOnThisThread() noexcept;
} // namespace tktest
