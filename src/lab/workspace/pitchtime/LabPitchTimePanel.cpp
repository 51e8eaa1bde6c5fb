// The PITCH / TIME panel's controls: building and placing them, loading the selected clip into them, their
// states, the A/B audition of the panel's settings against the unprocessed region, and the texts it paints.
#include "lab/workspace/pitchtime/LabPitchTimePanel.h"

#include "lab/engine/PitchTimeCacheKey.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/TempoEditBpmFromName.h"
#include "lab/model/TempoGrid.h"
#include "lab/workspace/LabControlSetUp.h"
#include "lab/workspace/TimeFormats.h"
#include "lab/workspace/WiredControls.h"
#include "lab/workspace/pitchtime/PitchTimePanelText.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"

#include <cmath>

namespace tonekiln::lab
{
// Keeps a working copy of the selected clip's pitch/time settings in `settings`, which the sliders
// edit, and compares it with the settings stored on the clip to decide which buttons make sense.
// sync() loads stored settings into the copy and the sliders but leaves the button states alone,
// so updateControls() has to follow it. The A/B audition picks between a render that matches the
// working copy and a render of the untouched region, starting a job when the wanted side has no
// usable file. paint() draws its readouts from the same copy.
LabPitchTimePanel::LabPitchTimePanel (juce::Component& o, LabPitchTimeHost& h) : owner (o), host (h) {}

void LabPitchTimePanel::build()
{
    // Whole semitones here and up to 100 cents either way on the next slider; sync() splits a
    // fractional stored pitch across the two.
    setUpSlider (owner, pitchSlider, -24.0, 24.0, 1.0, "Pitch in semitones");
    setReset (pitchSlider, 0.0);
    setUpSlider (owner, centsSlider, -100.0, 100.0, 1.0, "Fine pitch in cents");
    setReset (centsSlider, 0.0);
    // The slider's value is a ratio, not a percentage: 0.5 is 50% and one step of 0.01 is one
    // percent.
    setUpSlider (owner, lengthSlider, 0.5, 2.0, 0.01, "Length in percent of the original");
    // Puts the unchanged length in the middle of the travel. On a linear scale 1.0 would sit a
    // third of the way along, (1.0 - 0.5) / 1.5.
    lengthSlider.setSkewFactorFromMidPoint (1.0);
    setReset (lengthSlider, 1.0);

    setUpButton (owner, previewButton, "mode", "Render these settings and play them (not applied yet)");
    setUpButton (owner, abButton, "mode", "Switch the audition between the original clip and the processed version");
    setUpButton (owner, applyButton, "primary", "Apply to the clip on the timeline (the original audio is kept)");
    setUpButton (owner, bypassButton, "mode", "Hear the clip without pitch/time, keeping the settings");
    setUpButton (owner, revertButton, "text", "Remove pitch/time from this clip");

    setUpBox (owner, sourceTempoBox, "boxed", "Source tempo of the sound",
              "The sound's own tempo in BPM (detected from its name when possible). With Follow tempo, its length "
              "follows the project tempo.");
    addNumberItems (sourceTempoBox, tempoValues, {}, 0);
    setUpButton (owner, fitButton, "tool",
                 "Fit the clip to a number of bars of the project tempo (pitch kept); it then follows the tempo");
    setUpButton (owner, followToggle, {},
                 "Follow tempo: when the project tempo changes, this clip keeps its bar position and musical length "
                 "(time-stretched, pitch kept)");
    setControlsVisible (false);

    // One handler serves the three sliders because it reads them all again. sync() sets them
    // without notification, so loading a clip does not count as an edit.
    for (auto* slider : {&pitchSlider, &centsSlider, &lengthSlider})
        slider->onValueChange = [this] { onSliderChanged(); };
    previewButton.onClick = [this] { startJob (pitchTimePreview, settings); };
    abButton.onClick = [this] { toggleAB(); };
    bypassButton.onClick = [this] { toggleBypass(); };
    revertButton.onClick = [this] { revert(); };
    applyButton.onClick = [this] { applyPanelSettings(); };
    // The callback is looked up when the box changes, not when this handler is wired, so the owner
    // may assign it after build(). The FIT and FOLLOW handlers below work the same way.
    sourceTempoBox.onChange = [this]
    {
        if (onSourceTempoChanged)
            onSourceTempoChanged();
    };
    // Screen coordinates let the receiver anchor a menu to the button without knowing its parent.
    fitButton.onClick = [this]
    {
        if (onFitToBars)
            onFitToBars (fitButton.getScreenBounds());
    };
    followToggle.onClick = [this]
    {
        if (onFollowTempo)
            onFollowTempo (followToggle.getToggleState());
    };
}

void LabPitchTimePanel::place (const LabLayout& r)
{
    const std::pair<juce::Component*, juce::Rectangle<int>> placements[] = {
        {&pitchSlider, r.pitchSlider},       {&centsSlider, r.centsSlider}, {&lengthSlider, r.lengthSlider},
        {&sourceTempoBox, r.sourceTempoBox}, {&fitButton, r.fitButton},     {&followToggle, r.followToggle},
        {&previewButton, r.previewButton},   {&abButton, r.abButton},       {&bypassButton, r.bypassButton},
        {&revertButton, r.revertButton},     {&applyButton, r.applyButton},
    };
    for (const auto& [component, bounds] : placements)
        component->setBounds (bounds);
}

void LabPitchTimePanel::setControlsVisible (bool shown)
{
    // The list type is spelled out because the controls have different classes; a bare braced list
    // would have no common pointer type to deduce.
    for (auto* control : std::initializer_list<juce::Component*>{
             &pitchSlider, &centsSlider, &lengthSlider, &sourceTempoBox, &fitButton, &followToggle, &previewButton,
             &abButton, &bypassButton, &revertButton, &applyButton})
        control->setVisible (shown);
}

void LabPitchTimePanel::sync (bool force)
{
    // With no selection the id is empty, which differs from the initial "-", so the first call
    // loads the panel even when no clip is selected.
    const auto& project = host.pitchTimeProject();
    const auto* clip = host.pitchTimeSelectedClip();
    const auto id = clip != nullptr ? clip->clipId : juce::String();
    const auto stored = clip != nullptr ? pitchTimeSettingsOf (*clip) : std::nullopt;
    const auto signature = pitchTimeSettingsKey (stored);
    // The test looks at stored settings, not at the sliders, so edits not applied yet survive
    // repeated calls. A forced call overwrites them.
    if (!force && id == clipId && signature == settingsSignature)
        return;

    settingsSignature = signature;
    const auto clipChanged = id != clipId;
    clipId = id;
    settings = stored.value_or (PitchTimeSettings{});

    // Truncating toward zero keeps both parts on the same side: a stored -2.5 st with 10 cents
    // shows as -2 on the pitch slider and -0.5 * 100 + 10 = -40 on the cents slider. `settings`
    // itself stays unsplit until a slider moves.
    const auto whole = std::trunc (settings.pitchSemitones);
    pitchSlider.setValue (whole, juce::dontSendNotification);
    centsSlider.setValue ((settings.pitchSemitones - whole) * 100.0 + settings.pitchCents, juce::dontSendNotification);
    // A target length takes precedence over the ratio: 72000 target frames for a natural length of
    // 48000 give 150%, so 1.5 on the slider.
    lengthSlider.setValue (clip == nullptr ? 1.0 : lengthPercent (settings, project.naturalLengthOf (*clip)) / 100.0,
                           juce::dontSendNotification);
    // Read back rather than reusing the computed value, because the slider snaps and clamps it. A
    // stored ratio of 1.337 becomes 1.34 here, and comparing with 1.337 later would mistake a
    // pitch move for a length edit.
    lastLengthValue = lengthSlider.getValue();

    // These renders may belong to the previous clip or to a replaced state, so A/B must not find
    // them again. A forced load keeps the status text, even if the clip changed too.
    if (clipChanged || force)
    {
        previewRender = originalRender = {};
        previewDecoded.reset();
        if (clipChanged && !force)
            status = {};
    }
}

void LabPitchTimePanel::onSliderChanged()
{
    // Pitch and cents are taken over on each move, which replaces a fractional stored pitch by the
    // split values the sliders show.
    settings.pitchSemitones = pitchSlider.getValue();
    settings.pitchCents = centsSlider.getValue();
    const auto length = lengthSlider.getValue();
    // Length is touched only when its own slider moved. Otherwise a pitch edit would throw away an
    // exact target length and stop the clip following the tempo.
    if (std::abs (length - lastLengthValue) > 1e-9)
    {
        // Rounding to whole percents removes the slider's floating-point residue, which matters
        // because samePitchTimeProcessing() compares ratios exactly.
        settings.timeRatio = std::round (length * 100.0) / 100.0;
        // A target that is not positive makes lengthPercent() use the ratio; a leftover target
        // would override the length just chosen.
        settings.targetFrames = -1;
        settings.followTempo = false;
        lastLengthValue = length;
    }
    // The old message described other settings. Clearing abShowsNew as well makes the next A/B
    // press play or render the new side first.
    status = {};
    warning = false;
    abShowsNew = false;
    updateControls();
}

void LabPitchTimePanel::updateControls()
{
    const auto* clip = host.pitchTimeSelectedClip();
    const auto stored = clip != nullptr ? pitchTimeSettingsOf (*clip) : std::nullopt;
    // A running job blocks the buttons and the tempo controls, while the sliders below stay usable
    // as long as a clip is selected.
    const auto ready = clip != nullptr && !rendering;
    const auto neutral = isIdentityPitchTime (settings);

    for (auto* slider : {&pitchSlider, &centsSlider, &lengthSlider})
        enableWhenWired (*slider, clip != nullptr);
    enableWhenWired (previewButton, ready && !neutral);
    // With stored settings, APPLY is offered for any difference in processing, including a return
    // to neutral: stored +3 st and sliders at 0 enable it. Without stored settings, neutral values
    // leave nothing to apply.
    enableWhenWired (applyButton,
                     ready && (stored.has_value() ? !samePitchTimeProcessing (*stored, settings) : !neutral));
    enableWhenWired (bypassButton, ready && stored.has_value());
    bypassButton.setToggleState (stored.has_value() && stored->bypass, juce::dontSendNotification);
    enableWhenWired (revertButton, ready && stored.has_value());
    // Usable when the new side's file exists or when the settings are not neutral, since
    // toggleAB() can then render the missing side itself.
    enableWhenWired (abButton, ready && (newSideFile().existsAsFile() || !neutral));
    refreshAbLabel();

    syncingControls = true;
    enableWhenWired (sourceTempoBox, ready);
    enableWhenWired (fitButton, ready);
    enableWhenWired (followToggle, ready);
    followToggle.setToggleState (stored.has_value() && stored->followTempo, juce::dontSendNotification);
    // The box is left alone while it has focus or its list is open, so a refresh cannot wipe a
    // tempo being typed or chosen.
    if (!sourceTempoBox.hasKeyboardFocus (true) && !sourceTempoBox.isPopupActive())
        sourceTempoBox.setText (stored.has_value() && stored->sourceBpm > 0.0 ? sourceTempoText (stored->sourceBpm)
                                                                              : juce::String(),
                                juce::dontSendNotification);
    // A tempo parsed from the asset's name is a guess, so it is shown as a placeholder with a
    // question mark, such as "128?". It is visible when the box holds no stored tempo and is not
    // written into the settings.
    const auto* asset = clip != nullptr ? host.pitchTimeProject().findAsset (clip->assetSha256) : nullptr;
    const auto named = asset != nullptr ? parseBpmFromName (asset->sourceName) : std::nullopt;
    sourceTempoBox.setTextWhenNothingSelected (named.has_value() ? sourceTempoText (*named) + "?"
                                                                 : juce::String ("BPM"));
    syncingControls = false;
    // The readouts and the note are painted on the owner, not by child components, so the owner
    // has to redraw.
    owner.repaint();
}

void LabPitchTimePanel::refreshAbLabel()
{
    // Both conditions are needed: lastAbFile stays set after playback ends, and the label must
    // then fall back to the plain "A / B".
    const auto auditioning = lastAbFile != juce::File() && host.isAuditioning();
    const juce::String label = !auditioning ? "A / B" : abShowsNew ? "A / B: NEW" : "A / B: ORIGINAL";
    if (abButton.getButtonText() != label)
        abButton.setButtonText (label);
}

bool LabPitchTimePanel::isApplied() const
{
    // Call updateControls() first, because the result depends on the APPLY button's current state.
    // followTempo is compared separately since samePitchTimeProcessing() leaves it out.
    const auto* clip = host.pitchTimeSelectedClip();
    const auto stored = clip != nullptr ? pitchTimeSettingsOf (*clip) : std::nullopt;
    return stored.has_value() && samePitchTimeProcessing (*stored, settings) &&
           stored->followTempo == settings.followTempo && !applyButton.isEnabled();
}

//==============================================================================
juce::File LabPitchTimePanel::newSideFile() const
{
    // The returned path may name a file that is missing, so callers test existsAsFile() before
    // using it.
    const auto& project = host.pitchTimeProject();
    const auto request = pitchTimeRequestFor (project, settings);
    if (!request.has_value())
        return {};
    // Matching by job key retires a preview as soon as a slider moves, and makes it valid again if
    // the slider returns to the previewed value.
    if (previewRender.ok && pitchTimeJobKey (*request) == pitchTimeJobKey (previewRequest))
        return previewRender.file;
    // Without a matching preview, the clip's applied render serves as long as the working copy
    // still asks for the same processing and a cache key is stored.
    const auto* clip = project.findClip (request->clipId);
    const auto stored = clip != nullptr ? pitchTimeSettingsOf (*clip) : std::nullopt;
    if (stored.has_value() && samePitchTimeProcessing (*stored, settings) && stored->cacheKey.isNotEmpty())
        return pitchTimeCacheFile (host.currentPitchTimeFolder(), stored->cacheKey);
    return {};
}

void LabPitchTimePanel::auditionSide (bool newSide)
{
    const auto file = newSide ? newSideFile() : originalRender.file;
    // The state changes below happen only once the host has accepted the file, so a missing file
    // or a refusal leaves the label naming the previous side.
    if (!file.existsAsFile() || !host.auditionPitchTimeFile (file))
        return;
    lastAbFile = file;
    abShowsNew = newSide;
    updateControls();
}

void LabPitchTimePanel::toggleAB()
{
    if (abShowsNew && lastAbFile != juce::File())
    {
        const auto request = pitchTimeRequestFor (host.pitchTimeProject(), settings);
        if (!request.has_value())
            return;
        // The pitch and length settings are not compared, because the original side is rendered
        // neutral whatever they are. Another clip or a trimmed source range does need a new
        // render.
        if (originalRender.ok && originalRequest.clipId == request->clipId &&
            originalRequest.sourceInFrame == request->sourceInFrame &&
            originalRequest.sourceOutFrame == request->sourceOutFrame)
            auditionSide (false);
        else
            startJob (pitchTimeOriginal, settings);
        return;
    }
    // Reached on the first press, after a slider move and when the original was heard last.
    if (newSideFile().existsAsFile())
        auditionSide (true);
    else
        startJob (pitchTimePreview, settings);
}

//==============================================================================
void LabPitchTimePanel::paint (juce::Graphics& g, const LabLayoutScale& scale) const
{
    const auto& project = host.pitchTimeProject();
    const auto& p = visual::currentPalette();
    // Positions below are in design units; this maps them to the current scale.
    const auto box = [&scale] (float x, float y, float w, float h) { return scale.mapExact ({x, y, w, h}); };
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
        // The divider stands 21 units left of its column's text, so the PITCH column at 423 has
        // its line at 402.
        const auto line = box (x - 21.0f, 888.0f, 1.0f, 107.0f);
        g.drawVerticalLine (juce::roundToInt (line.getX()), line.getY(), line.getBottom());
    }
    // Closes the last column on the right, in the hairline colour still set from the loop's final
    // pass.
    const auto last = box (1226.0f, 888.0f, 1.0f, 107.0f);
    g.drawVerticalLine (juce::roundToInt (last.getX()), last.getY(), last.getBottom());

    const auto* clip = host.pitchTimeSelectedClip();
    const auto& s = settings;
    g.setFont (visual::uiFont (21.0f, juce::Font::bold));
    g.setColour (clip != nullptr ? p.ink : p.muted.withMultipliedAlpha (0.55f));
    draw (clip != nullptr ? semitoneReadout (s.pitchSemitones) : "--", box (423.0f, 915.0f, 160.0f, 36.0f));
    draw (clip != nullptr ? centsReadout (s.pitchCents) : "--", box (600.0f, 915.0f, 160.0f, 36.0f));
    // Taken from the settings rather than the slider, so a target of three times the natural
    // length reads 300% although the slider stops at 2.0.
    draw (clip != nullptr ? lengthReadout (lengthPercent (s, project.naturalLengthOf (*clip))) : "--",
          box (777.0f, 915.0f, 110.0f, 36.0f));

    g.setFont (visual::monoFont (10.0f));
    if (clip != nullptr)
    {
        g.setColour (p.muted);
        const auto rate = project.projectSampleRate;
        const auto length = project.processedLength (*clip, s);
        draw (formatTime (length, rate, true), box (885.0f, 913.0f, 140.0f, 20.0f));
        juce::String span;
        if (const auto grid = project.tempoGrid())
        {
            const auto start = clip->timelineStartFrame;
            const auto wholeNotes =
                wholeNotesAtFrame (*grid, rate, start + length) - wholeNotesAtFrame (*grid, rate, start);
            // A bar is numerator / denominator whole notes: in 3/4, 6 whole notes are 6 / 0.75 =
            // 8.00 bars. Without the casts the integer division 3 / 4 would give 0.
            span = juce::String (wholeNotes / ((double) grid->numerator / (double) grid->denominator), 2) + " BARS";
        }
        else
            span = "OF " + formatTime (project.naturalLengthOf (*clip), rate, true);
        draw (span, box (885.0f, 931.0f, 140.0f, 20.0f));
    }

    // The first case that holds wins, so a job's status text hides the exploratory notice until
    // the status is cleared.
    const auto note = clip == nullptr ? juce::String ("Select a clip to change its pitch and length independently.")
                      : status.isNotEmpty() ? status
                      : isExploratoryPitchTime (s)
                          ? juce::String::fromUTF8 ("EXPLORATORY zone: outside 75-150% or beyond \xc2\xb1"
                                                    "12 st. Listen closely.")
                          : juce::String ("Preview renders the settings; Apply puts them on the clip. The original "
                                          "audio is never changed.");
    g.setColour (warning ? juce::Colour (0xffa33b25) : p.muted);
    g.drawFittedText (note, box (423.0f, 978.0f, 600.0f, 22.0f).toNearestInt(), juce::Justification::centredLeft, 1,
                      0.75f);
}
} // namespace tonekiln::lab
