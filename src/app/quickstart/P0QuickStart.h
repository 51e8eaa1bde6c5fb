#pragma once

// The first-run card of the PLAY screen: a greeting, whether the sound engine is ready, and three ways
// on (make a sound, browse the Library, reconnect the engine).

#include "visual/P0Button.h"

#include <functional>

namespace tonekiln
{
class P0QuickStart : public juce::Component
{
public:
    P0QuickStart();

    std::function<void()> onPrimary, onBrowse, onReconnect;
    bool engineReady = false;
    bool engineConnected = false;

    /** The engine line of the card for the current flags. */
    juce::String engineLine() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    P0Button primaryButton{"Create your first sound", true};
    P0Button browseButton{"Browse sounds & projects", false};
    P0Button reconnectButton{"Reconnect", false};
};
} // namespace tonekiln
