#pragma once

// Carries colours that views stored on their widgets from one palette to another.

#include "visual/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::visual
{
/** Walks the component and all its descendants. A text, background or highlight colour (or a
    slider's text-box outline) that a component set on itself and that equals (ignoring alpha) the
    old paper, ink, muted, hair, surface, popup, stone or error becomes the new one at the stored
    alpha; every other colour, and every inherited one, is left alone. Text editors also get their
    existing text and their placeholder (in the new muted) recoloured. */
void recolourTree (juce::Component& component, const Palette& oldPalette, const Palette& newPalette);
} // namespace tonekiln::visual
