#pragma once

// How an effect parameter control maps its value: the slider's normalised position (logarithmic
// for log parameters), a sideways drag, the segments of choices and toggles, and the number of
// grid units the control spans in the effect editor.

#include "lab/effects/catalogue/EffectCatalogue.h"

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab
{
/** 0..1 along the slider: logarithmic when the parameter is and its minimum is above 0. */
float paramToNormalised (const EffectParamSpec& spec, float value) noexcept;

/** The inverse of paramToNormalised (not sanitised). */
float paramFromNormalised (const EffectParamSpec& spec, float normalised) noexcept;

/** The value of a drag that started at startValue and has moved dx sideways on a control of that
    width: the full range takes max(60, width - 28) px (1/0.15 of it when fine); sanitised. */
float paramValueForDrag (const EffectParamSpec& spec, float startValue, float dx, float width, bool fine) noexcept;

/** "OFF" and "ON" for a toggle, else the choice labels. */
juce::StringArray paramChoiceLabels (const EffectParamSpec& spec);

/** The segment under a press at (x, y) on a choice or toggle control of that size, or -1 off the
    segment row. */
int paramSegmentAt (const EffectParamSpec& spec, float x, float y, float width, float height);

/** Segment i of a choice or toggle control of that size. */
juce::Rectangle<float> paramSegmentBounds (const EffectParamSpec& spec, int index, float width, float height);

/** The x of the slider's disc on a continuous control of that width. */
float paramSliderX (const EffectParamSpec& spec, float value, float width) noexcept;

/** Grid units of the effect editor's rows of four: 2 for a choice of 4 or 5 labels, 4 for 6 or more, else 1. */
int paramControlSpan (const EffectParamSpec& spec) noexcept;
} // namespace tonekiln::lab
