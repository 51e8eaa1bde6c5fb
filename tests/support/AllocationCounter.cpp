/*
 * Adds one to a per-thread total for each heap call made while that thread is armed. The calls
 * arrive either through sanitizer hooks or through replacements of the C allocation functions,
 * chosen when compiling. The total is never reset, so readers take a value at the start and
 * subtract it later, as AllocationCounter does. Both the flag and the total belong to one thread,
 * so no locking is needed and other threads' allocations don't show.
 */
#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports its sanitizers through __has_feature and GCC through predefined macros, hence the
// two tests for one switch.
#define TK_COUNT_THROUGH_SANITIZER_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TK_COUNT_THROUGH_SANITIZER_HOOKS 1
#endif

#if defined(TK_COUNT_THROUGH_SANITIZER_HOOKS)
#include <sanitizer/allocator_interface.h>
#endif

namespace
{
// Initial-exec TLS: reading these inside malloc must never allocate.
__attribute__ ((tls_model ("initial-exec"))) thread_local bool armed = false;
__attribute__ ((tls_model ("initial-exec"))) thread_local std::size_t events = 0;

void note() noexcept
{
    if (armed)
        ++events;
}
} // namespace

#if defined(TK_COUNT_THROUGH_SANITIZER_HOOKS)
// The sanitizer owns malloc and operator new; its hooks see every allocation and free.
namespace
{
void onAllocate (const volatile void*, std::size_t)
{
    note();
}
void onFree (const volatile void*)
{
    note();
}
// Initialising this constant installs the hooks during static initialisation, before main() runs;
// the value itself is not read.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocate, onFree);
} // namespace
#else
// Every C allocation entry point, counted and passed to the C library's allocator. operator new
// and delete reach these through malloc and free.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        note();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        note();
        return __libc_calloc (count, size);
    }

    // Counts as one event, even where the library moves the block and so allocates and frees.
    void* realloc (void* p, std::size_t size)
    {
        note();
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, std::size_t alignment, std::size_t size)
    {
        // A power of two shares no bit with its predecessor: 16 & 15 is 0 and passes, 24 & 23 is
        // 16 and fails. Errors are returned, not put in errno, and a rejected call is not counted.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        note();
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }

    void free (void* p)
    {
        // Freeing null does nothing, so it is no heap event.
        if (p != nullptr)
            note();
        __libc_free (p);
    }
}
#endif

namespace tktest
{
// The start value is taken before arming: with a total of 7 here and 10 later, count() gives 3.
AllocationCounter::AllocationCounter() : startCount (events)
{
    armed = true;
}

AllocationCounter::~AllocationCounter()
{
    armed = false;
}

std::size_t AllocationCounter::count() const noexcept
{
    return events - startCount;
}

void armAllocationCounting (bool on) noexcept
{
    armed = on;
}

std::size_t allocationsOnThisThread() noexcept
{
    return events;
}
} // namespace tktest
