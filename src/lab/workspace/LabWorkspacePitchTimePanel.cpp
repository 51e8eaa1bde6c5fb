// The PITCH / TIME tab of the LAB's lower panel: its handlers, loading the selected clip into it, its control
// states, the A/B audition of the panel's settings against the unprocessed region, and the texts it paints.
#include "lab/workspace/LabWorkspace.h"

#include "lab/engine/PitchTimeCacheKey.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/TempoEditBpmFromName.h"
#include "lab/model/TempoGrid.h"
#include "lab/workspace/PitchTimePanelText.h"
#include "lab/workspace/TimeFormats.h"
#include "lab/workspace/WiredControls.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"

#include <cmath>

namespace tonekiln::lab
{
// Connects the pitch and time controls to a working copy of the settings that stays apart from the
// clip until APPLY. syncPitchTimePanel loads that copy from the selected clip, the sliders edit
// it, and updatePitchTimeControls works out from both which buttons make sense. A/B plays either
// the staged or stored render of these settings or the unprocessed region, starting a job when the
// needed file is missing. The painted readouts use the working copy, so they change before
// anything is rendered.
void LabWorkspace::wirePitchTimeControls()
{
    for (auto* slider : {&pitchSlider, &centsSlider, &lengthSlider})
        slider->onValueChange = [this] { onPitchTimeSliderChanged(); };
    previewButton.onClick = [this] { startPitchTimeJob (pitchTimePreview, pitchTimeSettings); };
    abButton.onClick = [this] { togglePitchTimeAB(); };
    bypassButton.onClick = [this] { togglePitchTimeBypass(); };
    revertButton.onClick = [this] { revertPitchTime(); };
    applyButton.onClick = [this] { applyPanelPitchTime(); };
    sourceTempoBox.onChange = [this] { onSourceTempoChanged(); };
    fitButton.onClick = [this]
    {
        // The selection is read at the click, not at wiring time, so the action goes to the clip
        // selected now.
        if (const auto* clip = selectedClip())
            showFitToBarsMenu (clip->clipId, fitButton.getScreenBounds());
    };
    followToggle.onClick = [this]
    {
        if (const auto* clip = selectedClip())
            setFollowTempo (clip->clipId, followToggle.getToggleState());
    };
    tempoBox.onChange = [this] { applyTempoFromBoxes(); };
    timeSignatureBox.onChange = [this] { applyTempoFromBoxes(); };
    timeline.onStretchClip = [this] (const juce::String& clipId, juce::int64 length) { stretchClip (clipId, length); };
}

// Loads the selected clip's stored settings into the panel. If neither the clip nor its stored
// settings changed, it returns early and so keeps slider moves that were not applied yet; force
// reloads regardless.
void LabWorkspace::syncPitchTimePanel (bool force)
{
    const auto* clip = selectedClip();
    const auto id = clip != nullptr ? clip->clipId : juce::String();
    const auto stored = clip != nullptr ? pitchTimeSettingsOf (*clip) : std::nullopt;
    const auto signature = pitchTimeSettingsKey (stored);
    if (!force && id == pitchTimeClipId && signature == panelSettingsSignature)
        return;

    panelSettingsSignature = signature;
    const auto clipChanged = id != pitchTimeClipId;
    pitchTimeClipId = id;
    pitchTimeSettings = stored.value_or (PitchTimeSettings{});

    // Truncation goes toward zero, so both parts keep the sign: -3.5 semitones gives -3 and -50
    // cents. Stored cents are added to the rest, so 2.25 semitones with 10 cents shows as 2 and
    // 35.
    const auto whole = std::trunc (pitchTimeSettings.pitchSemitones);
    // The sliders are set without notification; otherwise onPitchTimeSliderChanged would write
    // half-loaded values back into the settings.
    pitchSlider.setValue (whole, juce::dontSendNotification);
    centsSlider.setValue ((pitchTimeSettings.pitchSemitones - whole) * 100.0 + pitchTimeSettings.pitchCents,
                          juce::dontSendNotification);
    lengthSlider.setValue (clip == nullptr ? 1.0
                                           : lengthPercent (pitchTimeSettings, project.naturalLengthOf (*clip)) / 100.0,
                           juce::dontSendNotification);
    // The value is read back from the slider, which may have rounded or limited it, so that only a
    // later move counts as a change of length.
    lastLengthValue = lengthSlider.getValue();

    // Staged renders belong to the clip they were made for. When only the stored settings of the
    // same clip changed, as after APPLY, they are kept.
    if (clipChanged || force)
    {
        previewRender = originalRender = {};
        previewDecoded.reset();
        // A forced reload leaves the status alone, because callers such as revertPitchTime have
        // just written it.
        if (clipChanged && !force)
            pitchTimeStatus = {};
    }
}

void LabWorkspace::onPitchTimeSliderChanged()
{
    pitchTimeSettings.pitchSemitones = pitchSlider.getValue();
    pitchTimeSettings.pitchCents = centsSlider.getValue();
    const auto length = lengthSlider.getValue();
    // The length is written only if its slider moved. It may come from an exact frame target that
    // the slider shows only roughly, and a pitch change must not replace that target.
    if (std::abs (length - lastLengthValue) > 1e-9)
    {
        // Rounds to whole percents, so 1.237 becomes 1.24. The frame target and tempo following
        // are switched off with it, since both would compete with a length set by hand.
        pitchTimeSettings.timeRatio = std::round (length * 100.0) / 100.0;
        pitchTimeSettings.targetFrames = -1;
        pitchTimeSettings.followTempo = false;
        lastLengthValue = length;
    }
    pitchTimeStatus = {};
    pitchTimeWarning = false;
    // The sound last played no longer matches the panel, so the next A/B press starts with the new
    // side.
    abShowsNew = false;
    updatePitchTimeControls();
}

void LabWorkspace::updatePitchTimeControls()
{
    const auto* clip = selectedClip();
    const auto stored = clip != nullptr ? pitchTimeSettingsOf (*clip) : std::nullopt;
    const auto ready = clip != nullptr && !pitchTimeRendering;
    const auto neutral = isIdentityPitchTime (pitchTimeSettings);

    for (auto* slider : {&pitchSlider, &centsSlider, &lengthSlider})
        enableWhenWired (*slider, clip != nullptr);
    enableWhenWired (previewButton, ready && !neutral);
    // With stored processing, APPLY is offered whenever the panel differs from it, even when the
    // panel is neutral, since that removes the processing. Without any, neutral settings leave
    // nothing to apply.
    enableWhenWired (applyButton,
                     ready && (stored.has_value() ? !samePitchTimeProcessing (*stored, pitchTimeSettings) : !neutral));
    enableWhenWired (bypassButton, ready && stored.has_value());
    bypassButton.setToggleState (stored.has_value() && stored->bypass, juce::dontSendNotification);
    enableWhenWired (revertButton, ready && stored.has_value());
    // A/B needs either a finished file or settings worth rendering.
    enableWhenWired (abButton, ready && (pitchTimeNewSideFile().existsAsFile() || !neutral));
    refreshAbLabel();

    syncingPitchTimeControls = true;
    enableWhenWired (sourceTempoBox, ready);
    enableWhenWired (fitButton, ready);
    enableWhenWired (followToggle, ready);
    followToggle.setToggleState (stored.has_value() && stored->followTempo, juce::dontSendNotification);
    // The box is left alone while it has the keyboard focus or its list is open, so a refresh does
    // not overwrite what is being typed.
    if (!sourceTempoBox.hasKeyboardFocus (true) && !sourceTempoBox.isPopupActive())
        sourceTempoBox.setText (stored.has_value() && stored->sourceBpm > 0.0 ? sourceTempoText (stored->sourceBpm)
                                                                              : juce::String(),
                                juce::dontSendNotification);
    const auto* asset = clip != nullptr ? project.findAsset (clip->assetSha256) : nullptr;
    const auto named = asset != nullptr ? parseBpmFromName (asset->sourceName) : std::nullopt;
    // A tempo found in the asset's name is only a placeholder with a question mark. It is shown
    // while the box is empty and is not written to the clip.
    sourceTempoBox.setTextWhenNothingSelected (named.has_value() ? sourceTempoText (*named) + "?"
                                                                 : juce::String ("BPM"));
    syncingPitchTimeControls = false;
    repaint();
}

void LabWorkspace::refreshAbLabel()
{
    // The host callback is optional. Without it, or when nothing is playing, the label falls back
    // to the plain one.
    const auto auditioning = lastAbFile != juce::File() && host.isAuditioning && host.isAuditioning();
    const juce::String label = !auditioning ? "A / B" : abShowsNew ? "A / B: NEW" : "A / B: ORIGINAL";
    if (abButton.getButtonText() != label)
        abButton.setButtonText (label);
}

bool LabWorkspace::isPitchTimeApplied()
{
    // The controls are refreshed first because the answer depends on whether the APPLY button is
    // enabled. Tempo following is compared separately from the processing.
    updateControls();
    const auto* clip = selectedClip();
    const auto stored = clip != nullptr ? pitchTimeSettingsOf (*clip) : std::nullopt;
    return stored.has_value() && samePitchTimeProcessing (*stored, pitchTimeSettings) &&
           stored->followTempo == pitchTimeSettings.followTempo && !applyButton.isEnabled();
}

//==============================================================================
juce::File LabWorkspace::pitchTimeNewSideFile() const
{
    const auto request = pitchTimeRequestFor (project, pitchTimeSettings);
    if (!request.has_value())
        return {};
    // A staged preview wins if its job key equals that of the current settings; next comes the
    // clip's stored render. An empty file means neither fits. Existence on disk is left to the
    // callers.
    if (previewRender.ok && pitchTimeJobKey (*request) == pitchTimeJobKey (previewRequest))
        return previewRender.file;
    const auto* clip = project.findClip (request->clipId);
    const auto stored = clip != nullptr ? pitchTimeSettingsOf (*clip) : std::nullopt;
    if (stored.has_value() && samePitchTimeProcessing (*stored, pitchTimeSettings) && stored->cacheKey.isNotEmpty())
        return pitchTimeCacheFile (projectFolder, stored->cacheKey);
    return {};
}

// Does nothing if the file is missing or the host cannot audition, so the recorded side changes
// only when a file was really handed over.
void LabWorkspace::auditionPitchTimeSide (bool newSide)
{
    const auto file = newSide ? pitchTimeNewSideFile() : originalRender.file;
    if (!file.existsAsFile() || !host.auditionFile)
        return;
    // The transport is paused first, so the project does not play over the audition.
    engine.getClock().pause();
    lastAbFile = file;
    host.auditionFile (file);
    abShowsNew = newSide;
    updatePitchTimeControls();
}

void LabWorkspace::togglePitchTimeAB()
{
    if (abShowsNew && lastAbFile != juce::File())
    {
        const auto request = pitchTimeRequestFor (project, pitchTimeSettings);
        if (!request.has_value())
            return;
        // The original depends only on the clip and its region, not on the pitch or length
        // settings, so one render serves while those change.
        if (originalRender.ok && originalRequest.clipId == request->clipId &&
            originalRequest.sourceInFrame == request->sourceInFrame &&
            originalRequest.sourceOutFrame == request->sourceOutFrame)
            auditionPitchTimeSide (false);
        else
            startPitchTimeJob (pitchTimeOriginal, pitchTimeSettings);
        return;
    }
    // If no render exists, the preview job plays the new side itself when its result arrives.
    if (pitchTimeNewSideFile().existsAsFile())
        auditionPitchTimeSide (true);
    else
        startPitchTimeJob (pitchTimePreview, pitchTimeSettings);
}

//==============================================================================
void LabWorkspace::paintPitchTimePanel (juce::Graphics& g) const
{
    const auto& p = visual::currentPalette();
    // Coordinates here are in design units, and the layout scale turns them into the window's
    // pixels.
    const auto box = [this] (float x, float y, float w, float h) { return layoutScale.mapExact ({x, y, w, h}); };
    const auto draw = [&g] (const juce::String& text, juce::Rectangle<float> area)
    { g.drawText (text, area, juce::Justification::centredLeft, true); };

    g.setFont (visual::uiFont (12.5f));
    const std::pair<const char*, float> headers[] = {
        {"PITCH", 423.0f}, {"FINE / CENTS", 600.0f}, {"LENGTH", 777.0f}, {"SOURCE TEMPO", 1048.0f}};
    for (const auto& [text, x] : headers)
    {
        g.setColour (p.muted);
        draw (text, box (x, 889.0f, 240.0f, 22.0f));
        g.setColour (p.hair);
        // Each divider stands 21 units left of its heading, so PITCH at 423 has its line at 402.
        // The line at 1226 closes the last column.
        const auto line = box (x - 21.0f, 888.0f, 1.0f, 107.0f);
        g.drawVerticalLine (juce::roundToInt (line.getX()), line.getY(), line.getBottom());
    }
    const auto last = box (1226.0f, 888.0f, 1.0f, 107.0f);
    g.drawVerticalLine (juce::roundToInt (last.getX()), last.getY(), last.getBottom());

    const auto* clip = selectedClip();
    const auto& s = pitchTimeSettings;
    g.setFont (visual::uiFont (21.0f, juce::Font::bold));
    g.setColour (clip != nullptr ? p.ink : p.muted.withMultipliedAlpha (0.55f));
    draw (clip != nullptr ? semitoneReadout (s.pitchSemitones) : "--", box (423.0f, 915.0f, 160.0f, 36.0f));
    draw (clip != nullptr ? centsReadout (s.pitchCents) : "--", box (600.0f, 915.0f, 160.0f, 36.0f));
    draw (clip != nullptr ? lengthReadout (lengthPercent (s, project.naturalLengthOf (*clip))) : "--",
          box (777.0f, 915.0f, 110.0f, 36.0f));

    g.setFont (visual::monoFont (10.0f));
    if (clip != nullptr)
    {
        g.setColour (p.muted);
        const auto rate = project.projectSampleRate;
        // The length is calculated from the panel's settings, so it is shown before any render
        // exists.
        const auto length = project.processedLength (*clip, s);
        draw (formatTime (length, rate, true), box (885.0f, 913.0f, 140.0f, 20.0f));
        juce::String span;
        if (const auto grid = project.tempoGrid())
        {
            // Bars are measured between the clip's start and its new end on the grid, not from the
            // length alone. Dividing by the meter turns whole notes into bars: 6 whole notes in
            // 3/4 are 6 / 0.75, shown as 8.00 BARS.
            const auto start = clip->timelineStartFrame;
            const auto wholeNotes =
                wholeNotesAtFrame (*grid, rate, start + length) - wholeNotesAtFrame (*grid, rate, start);
            span = juce::String (wholeNotes / ((double) grid->numerator / (double) grid->denominator), 2) + " BARS";
        }
        else
            span = "OF " + formatTime (project.naturalLengthOf (*clip), rate, true);
        draw (span, box (885.0f, 931.0f, 140.0f, 20.0f));
    }

    // The first case that applies wins: no clip, then a status message, then the exploratory hint,
    // then the general help. A status therefore hides the hint.
    const auto note = clip == nullptr ? juce::String ("Select a clip to change its pitch and length independently.")
                      : pitchTimeStatus.isNotEmpty() ? pitchTimeStatus
                      : isExploratoryPitchTime (s)
                          ? juce::String::fromUTF8 ("EXPLORATORY zone: outside 75-150% or beyond \xc2\xb1"
                                                    "12 st. Listen closely.")
                          : juce::String ("Preview renders the settings; Apply puts them on the clip. The original "
                                          "audio is never changed.");
    g.setColour (pitchTimeWarning ? juce::Colour (0xffa33b25) : p.muted);
    g.drawFittedText (note, box (423.0f, 978.0f, 600.0f, 22.0f).toNearestInt(), juce::Justification::centredLeft, 1,
                      0.75f);
}
} // namespace tonekiln::lab
