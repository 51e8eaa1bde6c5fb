#pragma once

// Proves that a real-time thread neither touches the heap nor takes a lock: between arm() and disarm()
// on one thread it counts that thread's allocations and frees (AllocationCounter) and every mutex lock
// (pthread_mutex_lock is interposed; every JUCE CriticalSection and std::mutex goes through it). Two
// device callbacks put a probe around the callbacks registered between them.

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstddef>

namespace tktest
{
/** Heap events and locks of one thread between arm() and disarm(), while enabled. */
struct AudioThreadProbe
{
    void arm();
    void disarm();

    std::atomic<bool> enabled{true};
    bool armed = false;
    std::size_t allocationsBefore = 0;
    std::size_t locksBefore = 0;
    std::atomic<std::size_t> heapEvents{0};
    std::atomic<std::size_t> locks{0};
    std::atomic<int> windows{0};
};

/** A device callback that arms or disarms the probe. The device manager calls its first callback, then
    the others from the last added backwards: add the arming one, then the disarming one, then the
    callbacks to watch. */
class ProbeCallback : public juce::AudioIODeviceCallback
{
public:
    ProbeCallback (AudioThreadProbe& probe, bool arms) : probe (probe), arming (arms) {}

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

private:
    AudioThreadProbe& probe;
    const bool arming;
};
} // namespace tktest
