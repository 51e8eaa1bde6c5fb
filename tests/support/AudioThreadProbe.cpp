#include "support/AudioThreadProbe.h"

#include "support/AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local bool lockCountingArmed = false;
thread_local std::size_t locksTaken = 0;
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using LockFunction = int (*) (pthread_mutex_t*);
    static const auto next = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (lockCountingArmed)
        ++locksTaken;
    return next (mutex);
}

namespace tktest
{
void AudioThreadProbe::arm()
{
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
