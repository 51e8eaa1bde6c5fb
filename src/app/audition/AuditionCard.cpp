/*
 * Runs one audition player for the selected sound, the generation source or a LAB file, and draws
 * what it holds. Each load sets previewKey and clears previewView; the view that arrives through
 * applyAudioView then brings the length and peaks and carries out a seek left pending. The refresh
 * step derives the buttons from the key, the view and the session, while paintCard also records
 * the waveform's rectangle, which seekAt needs to turn a click into a time. Source keys start with
 * "source:" and LAB keys with "lab:", while a sound's key is its bare artifact id.
 */
#include "app/audition/AuditionCard.h"

#include "app/ScreenHost.h"
#include "app/ScreenWidgets.h"
#include "app/SoundLookups.h"
#include "app/StatusLine.h"
#include "app/generation/GenerationScreens.h"
#include "engine/SoundDisplayName.h"
#include "library/AudioPreview.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"
#include "visual/Style.h"

namespace tonekiln
{
namespace
{
// These are the operations that work on a stretch of the source, and so have a start and an end to
// draw; a variation needs a source but has no region.
bool isRegionOperation (const juce::String& op)
{
    return op == "inpaint" || op == "continue";
}

bool isSourceOperation (const juce::String& op)
{
    return op == "variation" || op == "inpaint" || op == "continue";
}
} // namespace

AuditionCard::AuditionCard (ScreenHost& w) : owner (w) {}

AudioPreview& AuditionCard::player() const
{
    return owner.getPreview();
}

void AuditionCard::addTo (juce::Component& screen)
{
    transportButton.setComponentID ("transport");
    transportButton.setTooltip ("Play / pause selected sound");
    setUpDarkButton (stopButton, "dark:stop", "Stop");
    visual::makeIconButton (volumeButton, "volume", "Playback volume");
    addScreenButtons (screen,
                      {&transportButton, &stopButton, &volumeButton, &sourceButton, &resultButton, &editSourceButton});
    screen.addAndMakeVisible (seekBar);

    setUpSlider (volumeSlider, 0.0, 1.0, "Playback volume");
    // Set silently, and before onValueChange is assigned, so that setting up does not reach the
    // player.
    volumeSlider.setValue (1.0, juce::dontSendNotification);
    volumeSlider.setColour (juce::Slider::trackColourId, visual::currentPalette().accent);
    // Added without being made visible; the volume button's click turns it on and off.
    screen.addChildComponent (volumeSlider);

    transportButton.onClick = [this] { playOrPause(); };
    stopButton.onClick = [this] { player().stopAndRewind(); };
    seekBar.onSeek = [this] (double fraction) { seekTo (fraction); };
    volumeButton.onClick = [this] { volumeSlider.setVisible (!volumeSlider.isVisible()); };
    volumeSlider.onValueChange = [this] { player().setGain ((float) volumeSlider.getValue()); };
    editSourceButton.onClick = [this] { editSource(); };
    sourceButton.onClick = [this] { showInPreview (true); };
    resultButton.onClick = [this] { showInPreview (false); };
}

void AuditionCard::playOrPause()
{
    if (player().isPlaying())
        player().stop();
    else
        player().play();
}

// The fraction is of the audio's own length. While a view is still awaited the length is not known
// and the seek is ignored.
void AuditionCard::seekTo (double fraction)
{
    if (previewView.durationSec > 0.0)
        player().seek (previewView.durationSec * fraction);
}

// With a valid source this shows it on the card; without one the same button lets the user choose
// a file first.
void AuditionCard::editSource()
{
    if (owner.getSession().source.valid)
        previewSource();
    else
        owner.getGeneration().chooseSourceWav();
    owner.updateControls();
}

//==============================================================================
// What the player holds.

void AuditionCard::previewSource()
{
    const auto& source = owner.getSession().source;
    previewingJobSource = false;
    // Clearing the pending seek and the resume flag makes the source start at its beginning,
    // instead of at a position left over from an earlier switch.
    resumeAfterSeek = false;
    previewingSource = true;
    pendingSeekSec = -1.0;
    previewedSource = source;
    previewKey = "source:" + source.sha256;
    previewView = {};
    player().load (source.path, false);
}

// The time that the full width of the waveform stands for. For a draft source under inpaint or
// continue it reaches to the end of the region: with 4 seconds of audio and endSec at 6 it is 6,
// which leaves room for what is to be added. A finished job's source and a result use the audio's
// length alone.
double AuditionCard::previewLength() const
{
    const auto audio = previewView.durationSec;
    const auto& options = owner.getLiveOptions();
    const auto& op = options.operation;
    if (previewingSource && !previewingJobSource && (op == "inpaint" || op == "continue"))
        return juce::jmax (options.endSec, audio);
    return audio;
}

// Switches between source and result at the same playback position, so that the two can be
// compared. The position is only noted here; applyAudioView restores it when the new file's view
// arrives.
void AuditionCard::showInPreview (bool showSource)
{
    const auto& session = owner.getSession();
    const auto* sel = findSelectedSound (session);
    if (!showSource && (sel == nullptr || !sel->audioReady))
        return;

    juce::File file;
    if (showSource)
    {
        // The source recorded for the selected sound's job goes before the session's current
        // draft, which may have changed since. The count also keeps the lookup below from adding
        // an empty entry for an unknown job.
        if (sel != nullptr && sourcesByJob.count (sel->jobId) > 0)
        {
            previewedSource = sourcesByJob[sel->jobId];
            previewingJobSource = true;
        }
        else
        {
            previewedSource = session.source;
            previewingJobSource = false;
        }
        if (!previewedSource.valid)
            return;
        file = previewedSource.path;
    }
    else
        file = sel->file;

    // Position and playing state must be read before the load, which puts another file in the
    // player.
    pendingSeekSec = player().positionSec();
    resumeAfterSeek = player().isPlaying();
    previewingSource = showSource;
    previewKey = showSource ? "source:" + previewedSource.sha256 : sel->artifactId;
    previewView = {};
    player().load (file, false);
    owner.updateControls();
    owner.screen().repaint();
}

// Takes the player's report on the loaded file. A pending seek of zero or more is carried out once
// and then set back to -1, so later reports do not move the playback again.
void AuditionCard::applyAudioView (AudioView view)
{
    previewView = std::move (view);
    if (pendingSeekSec >= 0.0)
    {
        player().seek (pendingSeekSec);
        // Playing goes on only if the new audio reaches past the position: a switch at 3 seconds
        // resumes in a file of 5 seconds but stays stopped in one of 2.
        if (resumeAfterSeek && previewView.durationSec > pendingSeekSec)
            player().play();
        pendingSeekSec = -1.0;
    }
    owner.updateControls();
    owner.screen().repaint();
}

void AuditionCard::pick (const juce::String& artifactId)
{
    resumeAfterSeek = false;
    pendingSeekSec = -1.0;
    previewingSource = false;
    player().stopAndRewind();
    // When the key differs the player holds something else, so it is left stopped and the picked
    // sound still has to be loaded through take.
    if (previewKey == artifactId)
        player().play();
}

// Both resume fields are cleared so that the sound starts from its beginning, whatever source or
// result was being compared before.
void AuditionCard::take (const LibrarySound& sound, bool play)
{
    pendingSeekSec = -1.0;
    resumeAfterSeek = false;
    previewingSource = false;
    previewKey = sound.artifactId;
    previewView = {};
    player().load (sound.file, play);
}

void AuditionCard::auditionFile (const juce::File& file)
{
    // The prefix is what leaveLab recognises, so the two must be changed together.
    previewKey = "lab:" + file.getFullPathName();
    previewView = {};
    player().load (file, true);
}

// Does nothing unless a LAB file is held, so it may be called on any change of screen. The key and
// the view are emptied first, which leaves the card blank when no ready sound is selected.
void AuditionCard::leaveLab (const LibrarySound* selected)
{
    if (!previewKey.startsWith ("lab:"))
        return;
    player().stopAndRewind();
    previewKey.clear();
    previewView = {};
    if (selected != nullptr && selected->audioReady)
    {
        previewKey = selected->artifactId;
        player().load (selected->file, false);
    }
}

// With a ready sound this goes through showInPreview, so position and playing state carry over
// from the source to the result. Otherwise the player is stopped and the card emptied.
void AuditionCard::leaveSource (const LibrarySound* selected)
{
    if (!previewingSource)
        return;
    if (selected != nullptr && selected->audioReady)
        showInPreview (false);
    else
    {
        pendingSeekSec = -1.0;
        previewingSource = false;
        player().stopAndRewind();
        previewView = {};
        previewKey.clear();
    }
}

// Changes only what the card names; the player and the view are left as they are.
void AuditionCard::forgetSource()
{
    previewingSource = false;
    previewKey.clear();
}

// The first snapshot of a job may lack its source, so an invalid one is skipped and never replaces
// one already recorded. Entries stay for the life of the card, and a later valid source of the
// same job overwrites the earlier one.
void AuditionCard::recordJobSource (const SessionView& session)
{
    if (session.jobId.isNotEmpty() && session.jobSource.valid)
        sourcesByJob[session.jobId] = session.jobSource;
}

void AuditionCard::hideVolume()
{
    volumeSlider.setVisible (false);
}

juce::String AuditionCard::transportTimeText (bool withHundredths) const
{
    // The player's times while it holds the sound the card names; else that sound's own length (a
    // picked sound whose audio did not arrive must not show the length of the one before it).
    const auto* sel = findSelectedSound (owner.getSession());
    const auto holdsNamed = previewingSource || sel == nullptr || previewKey == sel->artifactId;
    const auto length = holdsNamed ? previewView.durationSec : sel->durationSec;
    // The position is held at the audio's length, so the first time never reads higher than the
    // second.
    const auto position = holdsNamed ? juce::jmin (player().positionSec(), previewView.durationSec) : 0.0;
    return formatMinutesSeconds (position, withHundredths) + " / " + formatMinutesSeconds (length, withHundredths);
}

// A pending seek, the resume flag and the sources recorded by job are not part of the holding.
AuditionCard::Holding AuditionCard::getHolding() const
{
    return {previewView, previewKey, previewingSource, previewingJobSource, previewedSource};
}

void AuditionCard::setHolding (const Holding& holding)
{
    previewView = holding.previewView;
    previewKey = holding.previewKey;
    previewingSource = holding.previewingSource;
    previewingJobSource = holding.previewingJobSource;
    previewedSource = holding.previewedSource;
}

//==============================================================================
// On screen.

void AuditionCard::seekAt (juce::Point<float> position)
{
    // The test for being inside also rules out a width of zero, which the division below could not
    // take.
    if (!previewWaveArea.contains (position) || previewView.durationSec <= 0.0)
        return;
    const auto fraction = juce::jlimit (0.0f, 1.0f, (position.x - previewWaveArea.getX()) / previewWaveArea.getWidth());
    // Measured against previewLength, the same span the bars are drawn on: halfway across a 6
    // second span seeks to 3 seconds.
    player().seek (fraction * previewLength());
}

// JUCE delivers a triggered click through the message queue, so playOrPause runs after this has
// returned.
void AuditionCard::transportByKey()
{
    if (transportButton.isEnabled())
        transportButton.triggerClick();
}

void AuditionCard::tick()
{
    transportButton.setButtonText (player().isPlaying() ? "Pause" : "Play");
}

// Sets the buttons from the current state and keeps none of its own, so it must follow any change
// to the session, the mode, the options or what the card holds.
void AuditionCard::refresh()
{
    const auto& session = owner.getSession();
    const auto mode = owner.getMode();
    const auto library = mode == mode::library;
    const auto kiln = mode == mode::kiln;
    const auto& op = owner.getLiveOptions().operation;
    const auto text = op == "text";
    const auto region = isRegionOperation (op);
    const auto* sel = findSelectedSound (session);
    const auto selReady = sel != nullptr && sel->audioReady;
    const auto jobSourceKnown = sel != nullptr && sourcesByJob.count (sel->jobId) > 0;

    sourceButton.setVisible (kiln && !text);
    resultButton.setVisible (kiln && !text);
    sourceButton.setEnabled (session.source.valid || jobSourceKnown);
    resultButton.setEnabled (selReady);
    sourceButton.setButtonText (jobSourceKnown ? "SOURCE" : "DRAFT SOURCE");
    // Under inpaint or continue in KILN the draft source lights EDIT SOURCE instead, and SOURCE
    // lights only for a finished job's source. The two are therefore never lit together there.
    sourceButton.setToggleState (previewingSource && (previewingJobSource || !(kiln && region)),
                                 juce::dontSendNotification);
    resultButton.setToggleState (!previewingSource, juce::dontSendNotification);

    volumeButton.setVisible (library);
    editSourceButton.setVisible (kiln && region);
    editSourceButton.setToggleState (previewingSource && !previewingJobSource, juce::dontSendNotification);

    // The transport works only for audio that matches the card: a source, or the ready sound that
    // is also the selected one. The positive length keeps it disabled between a load and the
    // arrival of its view.
    const auto audible = (previewingSource || (selReady && previewKey == session.selectedId)) &&
                         previewView.durationSec > 0.0 && previewView.error.isEmpty();
    for (juce::Component* c : std::initializer_list<juce::Component*>{&transportButton, &stopButton, &seekBar})
        c->setEnabled (audible);
    for (juce::Component* c : std::initializer_list<juce::Component*>{&transportButton, &seekBar})
        c->setVisible (mode != mode::lab);
    transportButton.setComponentID (library ? "transport-circle" : "transport");
    stopButton.setVisible (!library);

    // A length of zero would make the division meaningless, so the bar then rests at its start.
    seekBar.position =
        previewView.durationSec > 0.0 ? juce::jlimit (0.0, 1.0, player().positionSec() / previewView.durationSec) : 0.0;
    seekBar.onDarkPanel = !library;
    seekBar.repaint();
}

void AuditionCard::place (const WorkbenchGeometry& g)
{
    transportButton.setBounds (g.transport);
    stopButton.setBounds (g.stop);
    seekBar.setBounds (g.seekBar);
    editSourceButton.setBounds (g.editSource);
    sourceButton.setBounds (g.source);
    resultButton.setBounds (g.result);
    volumeButton.setBounds (g.volumeButton);
    volumeSlider.setBounds (g.volumeSlider);
}

// Draws from the back to the front: shadow, panel, title, waveform, region, playhead and times. It
// also stores previewWaveArea, which makes it more than a drawing step for seekAt.
void AuditionCard::paintCard (juce::Graphics& g, const WorkbenchGeometry& geometry)
{
    const auto& p = visual::currentPalette();
    const auto& session = owner.getSession();
    const auto& options = owner.getLiveOptions();
    const auto& op = options.operation;

    const auto card = geometry.previewCard;
    const auto cx = card.getX(), cy = card.getY(), cw = card.getWidth(), ch = card.getHeight();
    {
        juce::Path shape;
        shape.addRoundedRectangle (card, 24.0f);
        cardShadow.draw (g, juce::DropShadow (juce::Colours::black.withAlpha (0.07f), 22, {0, 12}), shape);
    }
    if (visual::isDarkAppearance())
    {
        g.setColour (juce::Colour (0xFF0A0C0D));
        g.fillRoundedRectangle (card, 24.0f);
        g.setColour (p.hair);
        g.drawRoundedRectangle (card.reduced (0.5f), 24.0f, 1.0f);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF202223), card.getCentre(), juce::Colour (0xFF0B0C0D),
                                                 card.getTopLeft(), true));
        g.fillRoundedRectangle (card, 24.0f);
    }

    const auto* sel = findSelectedSound (session);
    const auto hasSelection = sel != nullptr && sel->artifactId.isNotEmpty();
    int letter = -1;
    if (hasSelection && !previewingSource)
    {
        const auto recent = recentSounds (session);
        // The sound's place among the recent ones becomes its letter: index 0 is A and index 2 is
        // C. A sound outside that list keeps -1 and gets no letter.
        for (size_t i = 0; i < recent.size(); ++i)
            if (recent[i]->artifactId == sel->artifactId)
                letter = (int) i;
    }
    if (letter >= 0)
    {
        g.setColour (p.accent);
        g.setFont (visual::uiFont (28.0f, juce::Font::bold));
        g.drawText (juce::String::charToString ((juce::juce_wchar) ('A' + letter)),
                    juce::Rectangle<float> (cx + 35.0f, cy + 35.0f, 38.0f, 30.0f), juce::Justification::centredLeft,
                    false);
    }

    // A letter moves the title 60 pixels to the right. On a card 700 wide at x 0, the title starts
    // at 35 or 95 and the right edge is 665.
    const auto tx = cx + 35.0f + (letter >= 0 ? 60.0f : 0.0f);
    const auto right = cx + 35.0f + juce::jmax (cw - 70.0f, 0.0f);
    juce::String title;
    // The order decides: a source on show goes before the call to choose one, which in turn goes
    // before the name of a selected sound.
    if (previewingSource)
        title = "SOURCE / " + previewedSource.title;
    else if (isSourceOperation (op) && !session.source.valid)
        title = "CHOOSE A SOURCE WAV TO EDIT";
    else if (hasSelection)
        title = soundDisplayName (*sel).toUpperCase();
    else
        title = "DESCRIBE THE SOUND YOU WANT TO CREATE";
    g.setColour (juce::Colour (0xFFE6E5E3));
    g.setFont (visual::monoFont (12.0f));
    g.drawFittedText (
        title, juce::Rectangle<float> (tx, cy + 35.0f, juce::jmax (right - tx - 190.0f, 0.0f), 30.0f).toNearestInt(),
        juce::Justification::centredLeft, 1);

    if (hasSelection && !previewingSource)
    {
        g.setColour (juce::Colour (0xFFA8ADAE));
        g.setFont (visual::monoFont (10.5f));
        g.drawText (juce::String (sel->durationSec, 2) + " s / " + juce::String (sel->sampleRate / 1000.0, 1) +
                        " kHz / " + (sel->channels == 2 ? "STEREO" : "MONO"),
                    juce::Rectangle<float> (right - 220.0f, cy + 35.0f, 220.0f, 30.0f),
                    juce::Justification::centredRight, true);

        // Either tempo may be absent, marked by a value that is not above zero; the slash is added
        // only when both are there.
        juce::String tempo;
        if (sel->requestedBpm > 0.0)
            tempo << juce::String (sel->requestedBpm, 1) << " BPM requested";
        if (sel->measuredBpm > 0.0)
            tempo << (tempo.isNotEmpty() ? " / " : "") << juce::String (sel->measuredBpm, 1) << " measured";
        if (tempo.isNotEmpty())
        {
            const auto left = juce::jmax (cw - 70.0f - 260.0f, 0.0f) + cx + 35.0f;
            g.setColour (p.muted);
            g.setFont (visual::monoFont (9.0f));
            g.drawText (tempo, juce::Rectangle<float> (left, cy + 54.0f, juce::jmax (0.0f, right - left), 14.0f),
                        juce::Justification::centredRight, true);
        }
    }

    // Each subtraction stops at zero, so a low card gives an empty waveform and not a negative
    // height. A card 300 high leaves 131.
    const auto wh = juce::jmax (0.0f, juce::jmax (juce::jmax (ch - 76.0f, 0.0f) - 44.0f, 0.0f) - 49.0f);
    previewWaveArea = {cx + 38.0f, cy + 82.0f, juce::jmax (cw - 76.0f, 0.0f), wh};
    const auto wx = previewWaveArea.getX(), wy = previewWaveArea.getY(), ww = previewWaveArea.getWidth();
    g.setColour (juce::Colour (0xFF747B7B).withAlpha (0.25f));
    g.drawHorizontalLine ((int) (wy + wh * 0.5f), wx, wx + ww);

    // The peaks are left out while the region editor is shown, and also when the key belongs to
    // something other than the selected sound, so one sound's waveform is not drawn under
    // another's name.
    if (!owner.getGeneration().isRegionEditorShown() && (previewingSource || previewKey == session.selectedId) &&
        !previewView.peaks.empty() && previewView.error.isEmpty())
    {
        // The floor of 0.01 keeps the span above zero for the divisions in xOf.
        const auto L = juce::jmax (previewLength(), 0.01);
        const auto audio = previewView.durationSec;
        // Every position is drawn within the card, whatever the times hold.
        const auto xOf = [&] (double t, double span)
        { return wx + ww * (float) juce::jlimit (0.0, 1.0, std::isfinite (t / span) ? t / span : 0.0); };
        // The bars fill only the audio's part of the span: with 4 seconds in a span of 6 and a
        // width of 600 they take 400 pixels, and the rest stays free for the region.
        visual::drawPeakBars (g, &previewView.peaks, {wx, wy, xOf (audio, L) - wx, wh}, juce::Colour (0xFFF6F5EF), 0);
        const auto px = xOf (player().positionSec(), L);
        g.setColour (p.accent);
        g.drawVerticalLine ((int) px, wy, wy + wh);

        if (owner.getMode() == mode::kiln && previewingSource && !previewingJobSource && isRegionOperation (op))
        {
            const auto M = juce::jmax (options.endSec, audio, 0.01);
            // A continuation starts where the source ends, whatever startSec holds. With a source
            // of 4 seconds and endSec at 6, the shaded part covers the last third.
            const auto xs = xOf (op == "continue" ? session.source.durationSec : options.startSec, M);
            const auto xe = xOf (options.endSec, M);
            g.setColour (p.accent.withAlpha (0.15f));
            g.fillRect (xs, wy, juce::jmax (0.0f, xe - xs), wh);
            g.setColour (p.accent);
            g.drawVerticalLine ((int) xs, wy, wy + wh);
            g.drawVerticalLine ((int) xe, wy, wy + wh);
        }

        juce::Path triangle;
        triangle.addTriangle (px - 5.0f, wy - 3.0f, px + 5.0f, wy - 3.0f, px, wy + 6.0f);
        g.setColour (p.accent);
        g.fillPath (triangle);
    }

    g.setColour (juce::Colour (0xFFC4C5C2));
    g.setFont (visual::monoFont (10.5f));
    g.drawText (transportTimeText (true),
                juce::Rectangle<int> (stopButton.getRight() + 15, transportButton.getY(), 160, 36),
                juce::Justification::centredLeft, true);
}

// The name hangs on the transport button and the time on the volume button, so both follow the
// layout that place sets.
void AuditionCard::paintLibraryTransport (juce::Graphics& g) const
{
    const auto& p = visual::currentPalette();
    const auto* sel = findSelectedSound (owner.getSession());
    g.setColour (p.ink);
    g.setFont (visual::uiFont (12.0f, juce::Font::bold));
    g.drawFittedText (
        sel != nullptr && sel->artifactId.isNotEmpty() ? soundDisplayName (*sel) : juce::String ("Select a sound"),
        transportButton.getRight() + 16, transportButton.getY(), 170, 37, juce::Justification::centredLeft, 1);
    g.setColour (p.muted);
    g.setFont (visual::uiFont (10.5f));
    g.drawText (transportTimeText (false), volumeButton.getX() - 110, transportButton.getY(), 102, 37,
                juce::Justification::centredRight, true);
}
} // namespace tonekiln
