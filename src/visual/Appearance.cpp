/*
 * Keeps one appearance code and one palette in static storage, with the colour shortcuts bound as
 * references into that palette. setAppearance assigns over the same object, so the references stay
 * valid and show the new colours.
 */
#include "visual/Appearance.h"

namespace tonekiln::visual
{
namespace
{
struct CurrentState
{
    int appearance = lightAppearance;
    Palette palette = lightPalette();
};

CurrentState state;
} // namespace

const juce::Colour& paper = state.palette.paper;
const juce::Colour& ink = state.palette.ink;
const juce::Colour& muted = state.palette.muted;
const juce::Colour& hair = state.palette.hair;
const juce::Colour& accent = state.palette.accent;
const juce::Colour& yellow = state.palette.yellow;
const juce::Colour& cyan = state.palette.cyan;
const juce::Colour& stone = state.palette.stone;

int currentAppearance()
{
    return state.appearance;
}

bool isDarkAppearance()
{
    return state.appearance == darkAppearance;
}

const Palette& currentPalette()
{
    return state.palette;
}

void setAppearance (int appearance)
{
    // The code is stored as given: 7 selects the light palette, yet currentAppearance returns 7.
    state.appearance = appearance;
    state.palette = appearance == darkAppearance ? darkPalette() : lightPalette();
}
} // namespace tonekiln::visual
