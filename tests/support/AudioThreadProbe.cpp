/*
 * Measures what one thread does between arm() and disarm(), using running per-thread totals of
 * heap events and mutex locks. arm() notes both totals and switches counting on; disarm() switches
 * it off and adds the differences to the probe's atomics, which other threads can read. Both calls
 * must come from the same thread.
 */
#include "support/AudioThreadProbe.h"

#include "support/AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local bool lockCountingArmed = false;
thread_local std::size_t locksTaken = 0;
} // namespace

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TK_LOCKS_THROUGH_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define TK_LOCKS_THROUGH_THREAD_SANITIZER 1
#endif

#if defined(TK_LOCKS_THROUGH_THREAD_SANITIZER)
// The thread sanitizer's own replacement must see every lock, or it reports the unlocks of locks it
// never saw taken.
extern "C" int __interceptor_pthread_mutex_lock (pthread_mutex_t*);
#endif

// Counts the attempt before it can block, then passes it on. RTLD_NEXT finds the definition after
// this one; a plain lookup could return this function and recurse.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (lockCountingArmed)
        ++locksTaken;
#if defined(TK_LOCKS_THROUGH_THREAD_SANITIZER)
    return __interceptor_pthread_mutex_lock (mutex);
#else
    using LockFunction = int (*) (pthread_mutex_t*);
    static const auto next = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    return next (mutex);
#endif
}

namespace tktest
{
void AudioThreadProbe::arm()
{
    // The switch is read once per window, so changing it midway can't leave a window half counted.
    armed = enabled.load();
    if (!armed)
        return;
    allocationsBefore = allocationsOnThisThread();
    locksBefore = locksTaken;
    armAllocationCounting (true);
    lockCountingArmed = true;
}

void AudioThreadProbe::disarm()
{
    // Without a matching arm() nothing is added, and windows counts completed pairs only.
    if (!armed)
        return;
    armed = false;
    lockCountingArmed = false;
    armAllocationCounting (false);
    heapEvents += allocationsOnThisThread() - allocationsBefore;
    locks += locksTaken - locksBefore;
    ++windows;
}

void ProbeCallback::audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                                      const juce::AudioIODeviceCallbackContext&)
{
    if (arming)
        probe.arm();
    else
        probe.disarm();
}
} // namespace tktest
