/*
 * Reduces the project to a view of finished strings, then paints that view, as two independent
 * steps. clipInspectorView finds the clip and its track and lets the small text helpers format
 * their values; paintClipInspector reads the view, the scale and the palette and never touches the
 * project. A view left at its defaults stands for no clip and goes through the same painting code.
 */
#include "lab/workspace/LabClipInspector.h"

#include "lab/mixer/logic/PanText.h"
#include "lab/mixer/logic/TextMarks.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/workspace/TimeFormats.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/LabScreenColours.h"
#include "visual/TrackColours.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
juce::String gainText (double db)
{
    // Zero takes the plus sign too, so 0 reads "+0.0 dB"; negative numbers bring their own sign.
    return (db >= 0.0 ? "+" : "") + juce::String (db, 1) + " dB";
}

juce::String pitchText (const std::optional<PitchTimeSettings>& settings)
{
    // Semitones and cents are joined before formatting: 2 semitones and 50 cents give 2.5, shown
    // as "+2.50 st". The 1e-9 tolerance lets a sum that misses a whole number by floating-point
    // noise still print without decimals, as in "-1 st". Without settings the text is "0 st".
    const auto p = settings ? settings->pitchSemitones + settings->pitchCents / 100.0 : 0.0;
    const auto whole = std::nearbyint (p);
    const auto number = std::abs (p - whole) <= 1.0e-9 ? juce::String ((int) whole) : juce::String (p, 2);
    return (p > 0.0 ? "+" : "") + number + " st";
}

juce::String timeText (const Project& project, const Clip& clip, const std::optional<PitchTimeSettings>& settings)
{
    // A target length above 0 takes precedence over the stored ratio: 96000 target frames over a
    // natural length of 64000 give 1.5, so "150%". The natural length counts as at least 1 to keep
    // the division valid. A ratio of 1.125 gives 112.5 and reads "112%".
    double ratio = 1.0;
    if (settings)
        ratio = settings->targetFrames > 0 ? (double) settings->targetFrames /
                                                 (double) juce::jmax ((juce::int64) 1, project.naturalLengthOf (clip))
                                           : settings->timeRatio;
    // nearbyint rounds halves to even under the default rounding mode.
    return juce::String ((juce::int64) std::nearbyint (100.0 * ratio)) + "%" +
           (settings && settings->followTempo ? "  FOLLOW" : "");
}

juce::String badgeText (const Clip& clip, const std::optional<PitchTimeSettings>& settings)
{
    // The order matters: bypass hides whether a result exists, and RENDERING needs active settings
    // that have no processed hash yet. Everything else with settings reads APPLIED.
    if (!settings)
        return "EDIT IN PITCH / TIME";
    if (settings->bypass)
        return "BYPASSED";
    return clipHasActivePitchTime (clip) && settings->processedSha256.isEmpty() ? "RENDERING" : "APPLIED";
}

juce::String detailText (const Project& project, const Clip& clip, const Asset& asset)
{
    auto text = formatTime (clip.timelineDurationFrames, timelineSampleRate (&project), true) + dotSeparator() +
                (asset.channels == 2 ? "STEREO" : "MONO");
    // The source rate appears only when it differs from the project's, so a 44100 Hz asset in a
    // 48000 Hz project adds "44.1 kHz SOURCE".
    if (asset.sampleRate != project.projectSampleRate)
        text << dotSeparator() << juce::String (asset.sampleRate / 1000.0, 1) << " kHz SOURCE";
    return text;
}

void drawWave (juce::Graphics& g, juce::Rectangle<float> disc)
{
    const auto d = disc.getWidth();
    g.setColour (visual::labscreen::inspectorGlyph());
    for (int i = 0; i < 11; ++i)
    {
        // The test for every third bar comes first, so bar 1 is tall although it is odd too. The
        // heights run 0.12, 0.36, 0.12, 0.22, 0.36, 0.22 of the disc's width and then repeat.
        const auto height = i % 3 == 1 ? 0.36f * d : i % 2 == 1 ? 0.22f * d : 0.12f * d;
        g.fillRect (disc.getX() + 0.2f * d + (float) i * 0.055f * d, disc.getCentreY() - height / 2.0f, 1.4f, height);
    }
}
} // namespace

ClipInspectorView clipInspectorView (const Project& project)
{
    ClipInspectorView view;
    const auto& selection = project.uiState.selectedClipIds;
    const Track* track = nullptr;
    // The empty check must come before selection[0]. A selected id that finds no clip returns the
    // default view, just like an empty selection.
    const auto* clip = selection.isEmpty() ? nullptr : project.findClip (selection[0], &track);
    if (clip == nullptr || track == nullptr)
        return view;

    const auto settings = pitchTimeSettingsOf (*clip);
    // A clip without settings counts as enabled, so its "0 st" and "100%" are drawn in full ink;
    // only bypass greys them.
    const auto pitchTimeEnabled = !settings || !settings->bypass;
    view.trackColourToken = track->colorToken;
    view.title = track->name.toUpperCase();
    if (const auto* asset = project.findAsset (clip->assetSha256))
        view.detail = detailText (project, *clip, *asset);
    view.gain = {gainText (clip->gainDb), true};
    view.pan = {panText (track->pan).removeCharacters (" "), true};
    view.pitch = {pitchText (settings), pitchTimeEnabled};
    view.time = {timeText (project, *clip, settings), pitchTimeEnabled};
    view.badge = badgeText (*clip, settings);
    return view;
}

void paintClipInspector (juce::Graphics& g, const ClipInspectorView& view, const LabLayoutScale& scale,
                         bool columnsShown)
{
    const auto& p = visual::currentPalette();
    const auto at = [&scale] (float x, float y, float w, float h) { return scale.mapExact ({x, y, w, h}); };

    const auto box = at (74, 897, 72, 72);
    // Horizontal and vertical scales can differ, which makes the 72 by 72 box oblong; the shorter
    // side keeps the disc round.
    const auto d = juce::jmin (box.getWidth(), box.getHeight());
    const auto disc = juce::Rectangle<float> (d, d).withCentre (box.getCentre());
    g.setColour (view.trackColourToken ? visual::colourForTrackToken (*view.trackColourToken) : p.stone);
    g.fillEllipse (disc);
    drawWave (g, disc);

    g.setColour (p.ink);
    g.setFont (visual::uiFont (14.0f, juce::Font::bold));
    g.drawFittedText (view.title, at (168, 905, 220, 26).toNearestInt(), juce::Justification::centredLeft, 1, 0.85f);
    g.setColour (p.muted);
    g.setFont (visual::uiFont (12.5f));
    g.drawText (view.detail, at (168, 931, 230, 24), juce::Justification::centredLeft, true);

    if (!columnsShown)
        return;

    struct Column
    {
        float x;
        const char* header;
        const ClipInspectorValue* value;
    };
    // The fade columns carry no value: only their divider and header are drawn, and the space
    // below is where layoutLabScreen puts the two fade boxes. An x changed here has to be changed
    // there as well.
    const Column columns[] = {{423, "GAIN", &view.gain},  {632, "PAN", &view.pan},    {831, "PITCH", &view.pitch},
                              {1038, "TIME", &view.time}, {1251, "FADE IN", nullptr}, {1472, "FADE OUT", nullptr}};
    for (const auto& column : columns)
    {
        g.setColour (p.hair);
        // A rectangle of zero width serves to map the divider's x, top and bottom in one call.
        const auto line = at (column.x - 23, 888, 0, 107);
        g.drawVerticalLine (juce::roundToInt (line.getX()), line.getY(), line.getBottom());

        g.setColour (p.muted);
        g.setFont (visual::uiFont (12.5f));
        g.drawText (column.header, at (column.x, 889, 190, 22), juce::Justification::centredLeft, true);

        if (column.value == nullptr)
            continue;
        g.setColour (column.value->enabled ? p.ink : p.muted.withMultipliedAlpha (0.55f));
        g.setFont (visual::uiFont (21.0f, juce::Font::bold));
        g.drawText (column.value->text, at (column.x, 915, 180, 36), juce::Justification::centredLeft, true);
    }

    // The badge shares its left edge, 831, with the PITCH column and is wide enough to run on
    // under TIME.
    g.setColour (p.muted);
    g.setFont (visual::monoFont (9.0f));
    g.drawText (view.badge, at (831, 978, 340, 18), juce::Justification::centredLeft, true);
}
} // namespace tonekiln::lab
