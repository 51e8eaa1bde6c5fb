#pragma once

// Building JSON objects for the writer: a new empty object, and a property set on one.

#include <juce_core/juce_core.h>

namespace tonekiln
{
inline juce::var newJsonObject()
{
    return juce::var (new juce::DynamicObject());
}

/** Sets the property on an object made by newJsonObject; keys keep the order they were first set in. */
inline void setJsonProperty (juce::var& object, const juce::Identifier& key, const juce::var& value)
{
    object.getDynamicObject()->setProperty (key, value);
}
} // namespace tonekiln
