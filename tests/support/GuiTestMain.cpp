// Test entry for view suites: the JUCE GUI environment, run under Xvfb, with the display events
// handed over as the program has them.
#include "visual/PendingInputDispatch.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const tonekiln::visual::PendingInputDispatch pendingInput;
    return RUN_ALL_TESTS();
}
