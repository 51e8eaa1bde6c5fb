// The program's entry point.
#include "app/App.h"

START_JUCE_APPLICATION (tonekiln::App)
