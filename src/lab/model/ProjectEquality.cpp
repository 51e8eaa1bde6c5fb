/*
 * Compares project records by value, down to the JSON kept inside them. sameJson and
 * sameNamedValues call each other to walk nested arrays and objects, and the operators combine
 * them with plain member comparison, because juce::var's own == converts between types. The
 * operators list their fields by hand, so a new field goes unnoticed until it is added to its
 * list.
 */
#include "lab/model/Project.h"

#include <cstring>

namespace tonekiln::lab
{
bool sameJson (const juce::var& a, const juce::var& b)
{
    // These first tests run in order and return once either side has the tested type, so later
    // conversions see only pairs of one kind. Void equals only void, not an empty object.
    if (a.isVoid() || b.isVoid())
        return a.isVoid() && b.isVoid();
    if (a.isString() || b.isString())
        return a.isString() && b.isString() && a.toString() == b.toString();
    if (a.isBool() || b.isBool())
        return a.isBool() && b.isBool() && (bool) a == (bool) b;
    // 1 and 1.0 differ here, since one is an integer and the other a double.
    if (a.isDouble() || b.isDouble())
    {
        // Bit-identical doubles: NaN equals NaN, 0.0 differs from -0.0.
        if (!(a.isDouble() && b.isDouble()))
            return false;
        const double x = a, y = b;
        return std::memcmp (&x, &y, sizeof (double)) == 0;
    }
    // int and int64 are two storage widths for the same kind of number, so 5 in either form is
    // equal.
    if ((a.isInt() || a.isInt64()) && (b.isInt() || b.isInt64()))
        return (juce::int64) a == (juce::int64) b;

    if (auto* arrayA = a.getArray())
    {
        auto* arrayB = b.getArray();
        if (arrayB == nullptr || arrayA->size() != arrayB->size())
            return false;
        for (int i = 0; i < arrayA->size(); ++i)
            if (!sameJson (arrayA->getReference (i), arrayB->getReference (i)))
                return false;
        return true;
    }
    if (b.isArray())
        return false;

    auto* objectA = a.getDynamicObject();
    auto* objectB = b.getDynamicObject();
    // Two undefined values both give null pointers and equal flags, so they match; 5 against
    // undefined also gives two nulls, but the flags differ.
    if (objectA == nullptr || objectB == nullptr)
        return objectA == objectB && a.isUndefined() == b.isUndefined();

    return sameNamedValues (objectA->getProperties(), objectB->getProperties());
}

bool sameNamedValues (const juce::NamedValueSet& a, const juce::NamedValueSet& b)
{
    if (a.size() != b.size())
        return false;
    // Names are compared by position: keys a, b against b, a fail at index 0 even with the same
    // values.
    for (int i = 0; i < a.size(); ++i)
        if (a.getName (i) != b.getName (i) || !sameJson (a.getValueAt (i), b.getValueAt (i)))
            return false;
    return true;
}

bool EffectInstance::operator== (const EffectInstance& other) const
{
    return instanceId == other.instanceId && kind == other.kind && version == other.version && bypass == other.bypass &&
           parameters == other.parameters && sameNamedValues (extraParameters, other.extraParameters);
}

bool UiState::operator== (const UiState& other) const
{
    return mode == other.mode && shelfTab == other.shelfTab && scrollTopTrackId == other.scrollTopTrackId &&
           selectedClipIds == other.selectedClipIds && leftFrame == other.leftFrame &&
           pixelsPerSecond == other.pixelsPerSecond && sameNamedValues (extras, other.extras);
}

bool Asset::operator== (const Asset& other) const
{
    return sha256 == other.sha256 && path == other.path && kind == other.kind && sourceName == other.sourceName &&
           artifactId == other.artifactId && sampleRate == other.sampleRate && channels == other.channels &&
           frames == other.frames && sameJson (provenanceExtras, other.provenanceExtras);
}

// gainDb uses the ordinary double ==, under which 0.0 equals -0.0 and NaN differs from itself,
// unlike doubles inside processors.
bool Clip::operator== (const Clip& other) const
{
    return clipId == other.clipId && assetSha256 == other.assetSha256 && fadeCurve == other.fadeCurve &&
           timelineStartFrame == other.timelineStartFrame && timelineDurationFrames == other.timelineDurationFrames &&
           sourceInFrame == other.sourceInFrame && sourceOutFrame == other.sourceOutFrame &&
           fadeInFrames == other.fadeInFrames && fadeOutFrames == other.fadeOutFrames && gainDb == other.gainDb &&
           locked == other.locked && sameJson (processors, other.processors);
}

// Timestamps, revision and view state count too, so two snapshots that differ only in the selected
// clips are unequal.
bool Project::operator== (const Project& other) const
{
    return projectId == other.projectId && title == other.title && createdAt == other.createdAt &&
           updatedAt == other.updatedAt && projectSampleRate == other.projectSampleRate &&
           numerator == other.numerator && denominator == other.denominator && tempoBpm == other.tempoBpm &&
           hasTimeSignature == other.hasTimeSignature && renderRange == other.renderRange &&
           revision == other.revision && masterGainDb == other.masterGainDb && masterInserts == other.masterInserts &&
           masterEq == other.masterEq && assets == other.assets && tracks == other.tracks && uiState == other.uiState &&
           sameJson (extensions, other.extensions);
}
} // namespace tonekiln::lab
