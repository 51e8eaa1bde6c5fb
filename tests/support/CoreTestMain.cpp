// Test entry for display-free suites: JUCE's leak detectors and statics without a message loop.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce; // message manager for suites that post; no window is made
    return RUN_ALL_TESTS();
}
