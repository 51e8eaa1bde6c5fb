// The LAB's pitch/time panel and tempo commands on the test display, with real renders: a change renders on the
// job pool while the screen goes on, lands on the clip and changes the mix; a later change supersedes one still
// rendering; A / B plays the processed and the unprocessed region; a tempo change re-times the clips that follow
// it; fit to bars in 4/4 and 7/8; BYPASS and REVERT round trips.
#include "WorkspaceFixture.h"

#include "lab/engine/MixRender.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/engine/PitchTimeCacheKey.h"
#include "lab/model/PitchTimeEntry.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
/** Upward zero crossings per second of the samples. */
double crossingRate (const std::vector<float>& samples, double sampleRate)
{
    // Counts steps from a negative sample to one at or above zero, so a sample of exactly 0.0
    // belongs to the upper side and a sine gives one crossing per period.
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            ++crossings;
    // One crossing weighs sampleRate / size: 1 Hz over 44100 samples at 44100 Hz, 2 Hz over 22050.
    // The tolerances in the tests follow from this. An empty vector gives 0.0 / 0.0, a NaN, which
    // EXPECT_NEAR rejects.
    return (double) crossings * sampleRate / (double) samples.size();
}

// Largest absolute sample, and 0.0 for an empty vector. The tests compare it with exactly 0.0f for
// silence, so a single stray sample past a clip's end is enough to fail them.
float peakOf (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const auto sample : samples)
        peak = std::max (peak, std::abs (sample));
    return peak;
}

/** The project's mix, left channel, rendered offline as Render does. */
std::vector<float> mixOf (const LabWorkspace& lab, juce::int64 start, juce::int64 count)
{
    // The snapshot is built anew on each call from the present project and decoded media, so a mix
    // taken after an edit or an undo reflects it without further steps.
    const auto snapshot = buildRenderMixSnapshot (lab.getProject(), lab.getDecodedMedia());
    snapshot->resetNodes();
    // Both channels are rendered because renderMixRange writes to two buffers; the right one is
    // dropped on return.
    std::vector<float> left ((size_t) count), right ((size_t) count);
    renderMixRange (*snapshot, start, count, left.data(), right.data());
    return left;
}

// Reads a whole audio file and returns its first channel. The result is empty when no basic JUCE
// format can open the file.
std::vector<float> fileSamples (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    // The braces hold two float pointers, so this builds the vector from a begin/end range that
    // copies the samples before the buffer goes out of scope.
    return {buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples()};
}

/** Keeps the job pool's one thread busy until released (or destroyed), so that what a click queues is still
    waiting when the test looks. */
class PoolHold
{
public:
    explicit PoolHold (juce::ThreadPool& pool)
    {
        // The job captures its own copy of the shared pointer, so the event outlives this object
        // even if the pool thread is still waking up after the destructor. The wait ends by itself
        // after 30 seconds, so a hold that is never released cannot block the pool for good.
        pool.addJob ([gate = gate] { gate->wait (30000); });
    }
    // Releasing here as well lets a test end a hold by closing a block, or leave early through a
    // failed ASSERT, without leaving the pool blocked.
    ~PoolHold() { release(); }
    // May be called twice, once by the test and once by the destructor. The event resets itself
    // after one wait and keeps a signal that comes before the wait, so releasing before the job
    // has started is not lost either.
    void release() { gate->signal(); }

private:
    std::shared_ptr<juce::WaitableEvent> gate = std::make_shared<juce::WaitableEvent>();
};

// Runs a real workspace in a window while the host's audition calls are replaced: files that would
// be played are collected in a list, so tests can count them, compare them and measure their
// samples.
class LabPitchTime : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        // An unset DISPLAY gives a null pointer, which juce::String turns into an empty string, so
        // the unset and the empty variable fail alike before a window is made.
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
        window = std::make_unique<ViewWindow> (makeWorkspace(), 1600, 900);
        lab().newProject ("Pitch");
        lab().showClipPanel (true);
        lab().host.auditionFile = [this] (const juce::File& file) { auditioned.add (file); };
        // The player is reported as playing at all times, so the A / B label can show its NEW or
        // ORIGINAL state without a real player. The test about a late player replaces this
        // callback.
        lab().host.isAuditioning = [] { return true; };
    }

    // Open menus are closed before the window goes, and the window with its workspace goes before
    // the base class tears down. If SetUp stopped at the DISPLAY check, the window is still null
    // and the reset does nothing.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        window.reset();
        WorkspaceTest::TearDown();
    }

    LabWorkspace& lab() { return window->as<LabWorkspace>(); }

    /** Tracks of 440 Hz tones; the first track's clip ends up selected. */
    juce::String addToneTracks (const juce::StringArray& names, double seconds = 2.0)
    {
        addTracks (lab(), names, env.root(), seconds);
        const auto clipId = lab().getProject().tracks[0].clips[0].clipId;
        lab().selectClip (clipId);
        return clipId;
    }

    // Looks the button up by its text at the time of the call. The A / B button changes its text,
    // so tests ask for it under the label it shows at that moment or hold on to the reference.
    juce::Button& button (const juce::String& text)
    {
        auto* found = findButton (lab(), text);
        EXPECT_NE (found, nullptr) << text;
        return *found;
    }

    juce::Slider& slider (const juce::String& title)
    {
        return *dynamic_cast<juce::Slider*> (findTitled (lab(), title));
    }

    // The id must exist, since the result of findClip is dereferenced. Tests ask again after each
    // edit instead of keeping the reference.
    const Clip& clip (const juce::String& clipId) { return *lab().getProject().findClip (clipId); }

    // A clip without pitch/time reads as default settings here. Where a test must tell "none
    // stored" from "stored but default", it checks pitchTimeSettingsOf for a value instead.
    PitchTimeSettings stored (const juce::String& clipId)
    {
        return pitchTimeSettingsOf (clip (clipId)).value_or (PitchTimeSettings{});
    }

    // Waits until the list of pending jobs is empty and the panel's rendering flag is down, for at
    // most 30 seconds. It returns false on a timeout, so callers wrap it in ASSERT_TRUE before
    // they look at results.
    bool jobsDone()
    {
        return pumpUntil ([this] { return lab().getPendingPitchTimeJobs().empty() && !lab().isPitchTimeRendering(); },
                          30000);
    }

    std::unique_ptr<ViewWindow> window;
    juce::Array<juce::File> auditioned;
};
} // namespace

// Follows one APPLY through its stages: neutral panel, render queued but held, render landed,
// undone. The pitch is measured in the rendered mix, so the test covers the audio as well as the
// stored settings.
TEST_F (LabPitchTime, aPitchChangeRendersInTheBackgroundThenLandsAndChangesTheMix)
{
    const auto id = addToneTracks ({"Tone"});
    const auto before = lab().getProject();
    // The middle second of the two-second clip, from frame 22050 up to 66150, keeps both clip ends
    // out of the count. Over one second the tolerance of 3 Hz is three crossings.
    EXPECT_NEAR (crossingRate (mixOf (lab(), 22050, 44100), 44100.0), 440.0, 3.0);
    EXPECT_FALSE (button ("PREVIEW").isEnabled()) << "neutral settings preview nothing";
    EXPECT_FALSE (button ("APPLY").isEnabled());
    EXPECT_FALSE (button ("REVERT").isEnabled());

    slider ("Pitch in semitones").setValue (12.0, juce::sendNotificationSync);
    ASSERT_TRUE (button ("APPLY").isEnabled());
    // The hold must enter the pool before the click. The render then queues behind it, and the
    // busy state below can be checked without racing the render.
    PoolHold hold (lab().getJobPool());
    click (button ("APPLY"));
    EXPECT_EQ (lab().getPitchTimeStatus(), "Applying pitch/time...");
    EXPECT_TRUE (lab().isPitchTimeRendering());
    EXPECT_FALSE (button ("APPLY").isEnabled()) << "the panel is busy while it renders";
    EXPECT_TRUE (slider ("Pitch in semitones").isEnabled());
    EXPECT_TRUE (projectDifferences (lab().getProject(), before).isEmpty()) << "nothing lands before the render";
    hold.release();

    ASSERT_TRUE (jobsDone());
    // The pitch change keeps the length, so the status still shows two seconds.
    EXPECT_TRUE (lab().getPitchTimeStatus().startsWith ("Applied: 0:02.000")) << lab().getPitchTimeStatus();
    const auto applied = stored (id);
    EXPECT_EQ (applied.pitchSemitones, 12.0);
    // A SHA-256 in hex has 64 digits. This is an ASSERT because the media lookup below uses the
    // hash as its key.
    ASSERT_EQ (applied.processedSha256.length(), 64);
    EXPECT_EQ (lab().getDecodedMedia().count (applied.processedSha256), 1u);
    EXPECT_TRUE (pitchTimeCacheFile (lab().getProjectFolder(), applied.cacheKey).existsAsFile());
    EXPECT_EQ (lab().getUndoIndex(), 2) << "the import and the apply";
    EXPECT_FALSE (button ("APPLY").isEnabled()) << "the clip holds the panel's settings";
    EXPECT_TRUE (lab().isPitchTimeApplied());
    EXPECT_NEAR (crossingRate (mixOf (lab(), 22050, 44100), 44100.0), 880.0, 6.0) << "an octave up";
    saveSnapshot (lab(), "lab-pitch-time-applied");

    // Undo removes the stored settings altogether, and the mix is back at 440 Hz at once, with no
    // wait for a render.
    lab().undo();
    EXPECT_FALSE (pitchTimeSettingsOf (clip (id)).has_value());
    EXPECT_NEAR (crossingRate (mixOf (lab(), 22050, 44100), 44100.0), 440.0, 3.0);
}

// Covers two ways a render becomes outdated: a second background render for the same clip, and an
// edit made while a panel APPLY is still waiting.
TEST_F (LabPitchTime, aChangeWhileAnEarlierOneRendersSupersedesItAndOnlyTheLastLands)
{
    const auto id = addToneTracks ({"Tone"});
    lab().enterTempoAndMeter (120.0, 4, 4);

    // Two fits in a row queue two background renders; the first comes back to a clip that changed again.
    lab().fitClipToBars (id, 4);
    lab().fitClipToBars (id, 2);
    EXPECT_EQ (lab().getPendingPitchTimeJobs().size(), 2u);
    ASSERT_TRUE (jobsDone());
    // 44100 frames are one second, two quarter notes at 120 BPM and half of the clip's original
    // 88200 frames. The render is checked for the same length, which proves that the second
    // request landed and not the first.
    EXPECT_EQ (clip (id).timelineDurationFrames, 44100);
    EXPECT_EQ (stored (id).processedFrames, 44100);
    EXPECT_EQ (lab().getDecodedMedia().size(), 2u) << "the source and the last render only";
    EXPECT_EQ (lab().getDecodedMedia().count (stored (id).processedSha256), 1u);

    // An apply still rendering when the clip is stretched is dropped; the stretch's own render lands.
    slider ("Pitch in semitones").setValue (5.0, juce::sendNotificationSync);
    // Holds the APPLY in the queue so that the stretch below is certain to reach the clip first.
    // Without it the apply could land before the stretch and nothing would be superseded.
    PoolHold hold (lab().getJobPool());
    click (button ("APPLY"));
    ASSERT_TRUE (lab().isPitchTimeRendering());
    // 66150 of 88200 frames is 75 %, or 1.5 seconds, the figures expected in the status text
    // below.
    lab().stretchClip (id, 66150);
    hold.release();
    ASSERT_TRUE (jobsDone());
    EXPECT_EQ (stored (id).pitchSemitones, 0.0) << "the superseded apply never lands";
    EXPECT_EQ (lab().getPitchTimeStatus(), "") << "the dropped apply takes its text with it";
    EXPECT_EQ (clip (id).timelineDurationFrames, 66150);
    EXPECT_EQ (stored (id).processedFrames, 66150);
    EXPECT_TRUE (lab().getStatusText().startsWith ("Stretched to 75.0 % (0:01.500), pitch kept."))
        << lab().getStatusText();
    // Starts a tenth of a second in and ends at frame 48510, well inside the shortened clip of
    // 66150 frames, so no silence lowers the count.
    EXPECT_NEAR (crossingRate (mixOf (lab(), 4410, 44100), 44100.0), 440.0, 4.0) << "pitch kept";
}

// Goes through the A / B cycle twice. The first round makes a file for each side, the second must
// reuse both, and a moved slider must then lead to a new render while the project stays untouched.
TEST_F (LabPitchTime, abPlaysTheProcessedAndTheUnprocessedRegionInTurn)
{
    const auto id = addToneTracks ({"Tone"});
    const auto before = lab().getProject();
    slider ("Pitch in semitones").setValue (12.0, juce::sendNotificationSync);
    ASSERT_TRUE (button ("A / B").isEnabled());

    {
        // The block limits the hold: the status is read while the render still waits, and the
        // closing brace releases it so that the wait below can succeed.
        PoolHold hold (lab().getJobPool());
        click (button ("A / B"));
        EXPECT_EQ (lab().getPitchTimeStatus(), "Rendering preview...");
    }
    ASSERT_TRUE (pumpUntil ([this] { return auditioned.size() == 1; }, 30000));
    EXPECT_EQ (button ("A / B: NEW").getButtonText(), "A / B: NEW");
    EXPECT_TRUE (lab().getPitchTimeStatus().startsWith ("Preview: 0:02.000")) << lab().getPitchTimeStatus();
    EXPECT_NEAR (crossingRate (fileSamples (auditioned[0]), 44100.0), 880.0, 6.0);

    click (button ("A / B: NEW"));
    ASSERT_TRUE (pumpUntil ([this] { return auditioned.size() == 2; }, 30000));
    EXPECT_EQ (button ("A / B: ORIGINAL").getButtonText(), "A / B: ORIGINAL");
    EXPECT_EQ (lab().getPitchTimeStatus(), "");
    EXPECT_NEAR (crossingRate (fileSamples (auditioned[1]), 44100.0), 440.0, 3.0);

    // Later switches play the files already rendered.
    click (button ("A / B: ORIGINAL"));
    EXPECT_FALSE (lab().isPitchTimeRendering());
    // Checked straight after the click with no messages pumped, so a file that is already rendered
    // has to be handed over within the click itself.
    ASSERT_EQ (auditioned.size(), 3);
    // The list keeps the order of play: entries 0 and 2 are the processed file, 1 and 3 the
    // unprocessed one.
    EXPECT_EQ (auditioned[2], auditioned[0]);
    click (button ("A / B: NEW"));
    ASSERT_EQ (auditioned.size(), 4);
    EXPECT_EQ (auditioned[3], auditioned[1]);

    // A slider move goes to NEW and renders the new settings.
    slider ("Pitch in semitones").setValue (7.0, juce::sendNotificationSync);
    {
        PoolHold hold (lab().getJobPool());
        // The button stood on ORIGINAL after the last switch, so this click goes to NEW, and the
        // changed pitch means that the earlier file no longer fits.
        click (button ("A / B: ORIGINAL"));
        EXPECT_EQ (lab().getPitchTimeStatus(), "Rendering preview...");
    }
    ASSERT_TRUE (jobsDone());
    ASSERT_EQ (auditioned.size(), 5);
    // Seven semitones up multiply the frequency by 2^(7/12), about 1.498, so 440 Hz becomes about
    // 659.3 Hz.
    EXPECT_NEAR (crossingRate (fileSamples (auditioned[4]), 44100.0), 440.0 * std::pow (2.0, 7.0 / 12.0), 6.0);
    EXPECT_TRUE (projectDifferences (lab().getProject(), before).isEmpty()) << "A / B never changes the clip";
    EXPECT_FALSE (pitchTimeSettingsOf (clip (id)).has_value());
}

// Drives the player's state by hand to show that the label depends on what the host reports and
// not on the click alone.
TEST_F (LabPitchTime, theAbLabelFollowsThePlayerWhenItStartsLateAndStopsOnItsOwn)
{
    addToneTracks ({"Tone"});
    // Shared with the callback, because the host keeps that callback until TearDown destroys the
    // window, after this test's locals are gone.
    auto playing = std::make_shared<bool> (false); // the player starts after it was handed the file
    lab().host.isAuditioning = [playing] { return *playing; };
    slider ("Pitch in semitones").setValue (12.0, juce::sendNotificationSync);
    // The reference is kept because the button's text changes during the test, while the button
    // stays the same.
    auto& ab = button ("A / B");
    click (ab);
    ASSERT_TRUE (pumpUntil ([this] { return auditioned.size() == 1; }, 30000));
    EXPECT_EQ (ab.getButtonText(), "A / B") << "nothing plays yet";

    *playing = true;
    // Nothing is clicked between the flag change and this check, so the workspace has to notice
    // the player's state by itself while messages are pumped.
    EXPECT_TRUE (pumpUntil ([&] { return ab.getButtonText() == "A / B: NEW"; }, 3000)) << ab.getButtonText();
    *playing = false;
    EXPECT_TRUE (pumpUntil ([&] { return ab.getButtonText() == "A / B"; }, 3000)) << ab.getButtonText();
}

// Uses two clips of equal length, of which one follows the tempo, so that the second shows what a
// tempo change must leave alone.
TEST_F (LabPitchTime, aTempoChangeRetimesTheClipsThatFollowItAndTheirProcessedAudio)
{
    const auto loop = addToneTracks ({"Loop 120bpm", "Other"});
    const auto other = lab().getProject().tracks[1].clips[0].clipId;

    auto* tempo = dynamic_cast<juce::ComboBox*> (findTitled (lab(), "Project tempo"));
    ASSERT_NE (tempo, nullptr);
    tempo->setText ("abc", juce::sendNotificationSync);
    EXPECT_EQ (lab().getStatusText(), "Type a tempo from 10 to 400 BPM, or choose Not set.");
    // A refused entry does not stay in the box; it returns to the project's state, which is still
    // without a tempo.
    EXPECT_EQ (tempo->getText(), "Not set");
    tempo->setText ("120", juce::sendNotificationSync);
    EXPECT_EQ (lab().getStatusText(), "Tempo 120 BPM  4/4: the ruler and grid follow. No audio moved or stretched.");
    EXPECT_EQ (lab().getProject().uiState.extras["rulerMode"].toString(), "bars");

    // The clip's name gives 120 BPM and the project runs at 120 too, so turning this on leaves the
    // length at 100 %. The change comes with the next tempo.
    lab().setFollowTempo (loop, true);
    EXPECT_EQ (lab().getStatusText(), "Follows the tempo: source 120.00 BPM (from its name), now 100.0 %, pitch kept.");
    EXPECT_TRUE (button ("FOLLOW").getToggleState());

    lab().enterTempoAndMeter (60.0, 4, 4);
    EXPECT_EQ (lab().getStatusText(), "Tempo 60 BPM  4/4: the ruler and grid follow. 1 clip follows the tempo (bar "
                                      "position and musical length kept); other audio did not move.");
    // Half the tempo doubles the length: 88200 * 120 / 60 = 176400 frames. The timeline length
    // changes at once, before the render is waited for.
    EXPECT_EQ (clip (loop).timelineDurationFrames, 176400);
    EXPECT_EQ (clip (other).timelineDurationFrames, 88200);
    ASSERT_TRUE (jobsDone());
    EXPECT_EQ (stored (loop).processedFrames, 176400);
    EXPECT_EQ (lab().getDecodedMedia().count (stored (loop).processedSha256), 1u);

    // Past the other clip's end only the stretched loop sounds, at its own pitch.
    const auto tail = mixOf (lab(), 3 * 44100, 22050);
    EXPECT_GT (peakOf (tail), 0.1f);
    // The range runs from frame 132300 up to 154350, past the end of the other clip at 88200 and
    // inside the loop's 176400. It is half a second long, so each crossing counts 2 Hz and the
    // tolerance of 6 is three crossings.
    EXPECT_NEAR (crossingRate (tail, 44100.0), 440.0, 6.0);
}

// Fits the same two-second clip under two time signatures and checks the menu text, the new
// length, the status and the render for each.
TEST_F (LabPitchTime, fitToBarsStretchesToWholeBarsIn44And78)
{
    struct Case
    {
        int numerator, denominator;
        const char* item;
        juce::int64 frames;
        const char* status;
    };
    // At 120 BPM a 4/4 bar lasts 2 s, so two bars are 4 s or 176400 frames; eight quarter notes in
    // the original 2 s make a source tempo of 240. A 7/8 bar is 3.5 quarter notes, 1.75 s or 77175
    // frames, and 3.5 quarter notes in 2 s make 105.
    const Case cases[] = {
        {4, 4, "2 bars  (200.0 %)", 176400,
         "Fitted to 2 bars (200.0 %), pitch kept. It now follows the tempo (source 240.00 BPM)."},
        {7, 8, "1 bar  (87.5 %)", 77175,
         "Fitted to 1 bar (87.5 %), pitch kept. It now follows the tempo (source 105.00 BPM)."},
    };
    const auto id = addToneTracks ({"Tone"});
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        lab().enterTempoAndMeter (120.0, c.numerator, c.denominator);
        ASSERT_TRUE (chooseFromMenu ([this] { click (button ("FIT v")); }, c.item));
        EXPECT_EQ (clip (id).timelineDurationFrames, c.frames);
        EXPECT_EQ (lab().getStatusText(), c.status);
        EXPECT_TRUE (stored (id).followTempo);
        ASSERT_TRUE (jobsDone());
        EXPECT_EQ (stored (id).processedFrames, c.frames);
        // Takes the fit back, so that the next time signature is entered with a clip that is not
        // fitted and does not follow the tempo.
        lab().undo();
    }
}

// Compares with two project copies: one taken before any processing, which REVERT must restore,
// and one taken after APPLY, which switching BYPASS on and off must restore.
TEST_F (LabPitchTime, bypassAndRevertRoundTripsLeaveTheProjectAsItWas)
{
    const auto id = addToneTracks ({"Tone"});
    const auto plain = lab().getProject();
    // Despite the title the slider's value is a ratio: 1.5 stands for 150 %, which turns 88200
    // frames into 132300.
    slider ("Length in percent of the original").setValue (1.5, juce::sendNotificationSync);
    click (button ("APPLY"));
    ASSERT_TRUE (jobsDone());
    ASSERT_EQ (clip (id).timelineDurationFrames, 132300);
    const auto applied = lab().getProject();

    click (button ("BYPASS"));
    EXPECT_EQ (lab().getPitchTimeStatus(), "Bypassed: the original plays; settings kept.");
    EXPECT_TRUE (stored (id).bypass);
    EXPECT_EQ (clip (id).timelineDurationFrames, 88200);
    EXPECT_TRUE (button ("BYPASS").getToggleState());
    // The tenth of a second right after the original end. It is silent while bypassed and carries
    // the stretched tone otherwise, so the same range serves for both checks.
    EXPECT_EQ (peakOf (mixOf (lab(), 88200, 4410)), 0.0f) << "the original length plays";
    click (button ("BYPASS"));
    EXPECT_EQ (lab().getPitchTimeStatus(), "Pitch/time on.");
    EXPECT_TRUE (projectDifferences (lab().getProject(), applied, false).isEmpty())
        << projectDifferences (lab().getProject(), applied, false).joinIntoString (", ");
    EXPECT_GT (peakOf (mixOf (lab(), 88200, 4410)), 0.1f) << "the processed media plays again";

    click (button ("REVERT"));
    EXPECT_EQ (lab().getPitchTimeStatus(), "Pitch/time removed; the original clip is back.");
    EXPECT_TRUE (projectDifferences (lab().getProject(), plain, false).isEmpty())
        << projectDifferences (lab().getProject(), plain, false).joinIntoString (", ");
    EXPECT_FALSE (button ("REVERT").isEnabled());
    ASSERT_TRUE (jobsDone());
    EXPECT_EQ (lab().getPendingPitchTimeJobs().size(), 0u);
}

// Puts settings on the clip past the panel's controls, to show that the panel reads its values
// from the selected clip.
TEST_F (LabPitchTime, thePanelLoadsTheSelectedClipAndDisablesItselfWithoutOne)
{
    const auto id = addToneTracks ({"Tone"});
    PitchTimeSettings half;
    half.pitchSemitones = 1.5;
    juce::String error;
    ASSERT_TRUE (live (lab()).setClipPitchTime (id, half, error)) << error;
    lab().commitEdit (true);
    // The stored value is one number, which the panel splits over two sliders: 1.5 semitones
    // become 1 semitone and 50 cents.
    EXPECT_EQ (slider ("Pitch in semitones").getValue(), 1.0);
    EXPECT_EQ (slider ("Fine pitch in cents").getValue(), 50.0);
    EXPECT_TRUE (button ("REVERT").isEnabled());
    ASSERT_TRUE (jobsDone());

    // An empty id clears the selection.
    lab().selectClip ({});
    for (const auto* text : {"PREVIEW", "A / B", "APPLY", "BYPASS", "REVERT", "FIT v", "FOLLOW"})
        EXPECT_FALSE (button (text).isEnabled()) << text;
    EXPECT_FALSE (slider ("Pitch in semitones").isEnabled());
    saveSnapshot (lab(), "lab-pitch-time-no-clip");
}

// Checks each button against a table while the panel is neutral, then moves one slider to see the
// three buttons that depend on a change become enabled.
TEST_F (LabPitchTime, panelControlsCarryTheirFacesAndTooltipsAndEnableByThePanelState)
{
    addToneTracks ({"Tone"});
    struct Row
    {
        // Only the start of the tooltip is compared, so text after it may vary. The face is
        // compared with the button's component ID, which is empty for FOLLOW.
        const char *text, *tooltipStart, *face;
        bool enabledAtNeutral;
    };
    const Row rows[] = {
        {"PREVIEW", "Render these settings and play them (not applied yet)", "mode", false},
        {"A / B", "Switch the audition between the original clip and the processed version", "mode", false},
        {"APPLY", "Apply to the clip on the timeline (the original audio is kept)", "primary", false},
        {"BYPASS", "Hear the clip without pitch/time, keeping the settings", "mode", false},
        {"REVERT", "Remove pitch/time from this clip", "text", false},
        {"FIT v", "Fit the clip to a number of bars of the project tempo (pitch kept); it then follows the tempo",
         "tool", true},
        {"FOLLOW", "Follow tempo: when the project tempo changes, this clip keeps its bar position", "", true},
    };
    for (const auto& row : rows)
    {
        auto& b = button (row.text);
        EXPECT_EQ (b.getComponentID(), row.face) << row.text;
        EXPECT_TRUE (b.getTooltip().startsWith (row.tooltipStart)) << row.text;
        EXPECT_NE (b.onClick, nullptr) << row.text;
        EXPECT_FALSE (b.getWantsKeyboardFocus()) << row.text;
        EXPECT_EQ (b.isEnabled(), row.enabledAtNeutral) << row.text;
    }
    for (const auto* title : {"Project tempo", "Time signature", "Source tempo of the sound"})
        EXPECT_TRUE (findTitled (lab(), title)->isEnabled()) << title;

    slider ("Fine pitch in cents").setValue (30.0, juce::sendNotificationSync);
    for (const auto* text : {"PREVIEW", "A / B", "APPLY"})
        EXPECT_TRUE (button (text).isEnabled()) << text << " once the settings change something";
}

// Reopens the project twice, with the cached render present and then deleted. Both must end with
// the same stored settings, hash included, and an unmodified project.
TEST_F (LabPitchTime, aReopenedProjectFindsItsRenderInTheCacheOrRendersItAgainUnchanged)
{
    const auto id = addToneTracks ({"Tone"});
    slider ("Pitch in semitones").setValue (12.0, juce::sendNotificationSync);
    click (button ("APPLY"));
    ASSERT_TRUE (jobsDone());
    lab().saveProject();
    const auto folder = lab().getProjectFolder();
    const auto saved = stored (id);

    ASSERT_TRUE (lab().openProject (folder, true));
    // The processed audio may arrive after openProject has returned, so the test waits for it
    // under the hash that was saved.
    ASSERT_TRUE (pumpUntil ([&] { return lab().getDecodedMedia().count (saved.processedSha256) == 1; }, 30000));
    ASSERT_TRUE (jobsDone());
    EXPECT_FALSE (lab().isProjectDirty()) << "a render found in the cache changes nothing";
    EXPECT_EQ (stored (id), saved);
    EXPECT_NEAR (crossingRate (mixOf (lab(), 22050, 44100), 44100.0), 880.0, 6.0);

    const auto cached = pitchTimeCacheFile (folder, saved.cacheKey);
    ASSERT_TRUE (cached.deleteFile());
    // There is no wait for jobs after this call: the cache file and the decoded audio must be in
    // place when it returns.
    ASSERT_TRUE (lab().openProjectAndVerifyMedia (folder));
    EXPECT_TRUE (cached.existsAsFile()) << "rendered again in the calling thread";
    EXPECT_EQ (stored (id), saved) << "the same render again";
    EXPECT_FALSE (lab().isProjectDirty());
    EXPECT_EQ (lab().getDecodedMedia().count (saved.processedSha256), 1u);

    PitchTimeSettings down;
    down.pitchSemitones = -12.0;
    // The new settings and the mix are checked straight after the call, without pumping messages.
    // An octave down halves 440 Hz to 220.
    ASSERT_TRUE (lab().applyPitchTimeNow (id, down));
    EXPECT_EQ (stored (id).pitchSemitones, -12.0);
    EXPECT_NEAR (crossingRate (mixOf (lab(), 22050, 44100), 44100.0), 220.0, 3.0);
}

// The rows run in order on one project, so each starts from the tempo and time signature that the
// rows before it left behind.
TEST_F (LabPitchTime, theTempoBoxesReadTypedTempiAndMetersAndRefuseWhatTheProjectCannotTake)
{
    addToneTracks ({"Tone"});
    auto& tempo = dynamic_cast<juce::ComboBox&> (*findTitled (lab(), "Project tempo"));
    auto& meter = dynamic_cast<juce::ComboBox&> (*findTitled (lab(), "Time signature"));
    struct Row
    {
        // A null status means that the status text must stay as it was. Commits tells whether the
        // row adds one undo step; refused and unchanged entries add none.
        const char *tempo, *meter, *status;
        bool warning, commits;
    };
    // "92.5 BPM" reads as the tempo already set and so changes nothing. 500 is refused as out of
    // range, while 0 gets the same answer as text that is no tempo.
    const Row rows[] = {
        {"92.5", "4/4", "Tempo 92.5 BPM  4/4: the ruler and grid follow. No audio moved or stretched.", false, true},
        {"92.5 BPM", "4/4", nullptr, false, false},
        {"500", "4/4", "Tempo must be between 10 and 400 BPM.", true, false},
        {"0", "4/4", "Type a tempo from 10 to 400 BPM, or choose Not set.", true, false},
        {"92.5", "7", nullptr, false, false},
        {"92.5", "7/8", "Tempo 92.5 BPM  7/8: the ruler and grid follow. No audio moved or stretched.", false, true},
        {"92.5", "x/4", "Time signature must be 1-32 over 1, 2, 4, 8, 16 or 32.", true, false},
        {"Not set", "7/8", "Tempo cleared: time ruler and time-based snapping. No audio moved.", false, true},
        {"Not set", "7/8", nullptr, false, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.tempo) + " " + row.meter);
        const auto steps = lab().getUndoIndex();
        const auto status = lab().getStatusText();
        // Both boxes are filled silently and then read by one call, so a row is judged as a pair
        // and its first box cannot commit before the second is filled.
        tempo.setText (row.tempo, juce::dontSendNotification);
        meter.setText (row.meter, juce::dontSendNotification);
        lab().applyTempoFromBoxes();
        EXPECT_EQ (lab().getStatusText(), row.status != nullptr ? juce::String (row.status) : status);
        if (row.status != nullptr)
        {
            EXPECT_EQ (lab().isStatusWarning(), row.warning);
        }
        EXPECT_EQ (lab().getUndoIndex(), steps + (row.commits ? 1 : 0));
        // 92.5 is the only tempo that any row commits, so the box can show only that or "Not set",
        // whatever was typed.
        EXPECT_EQ (tempo.getText(), lab().getProject().tempoBpm ? "92.5 BPM" : "Not set")
            << "the boxes show the project";
    }
    // Clearing the tempo leaves the time signature alone: the 7/8 from the sixth row is still
    // there.
    EXPECT_EQ (lab().getProject().numerator, 7);
    EXPECT_EQ (lab().getProject().denominator, 8);
}

// Tries the sources of a clip's own tempo: the name, the project tempo as an assumption, and a
// typed value. Clearing the typed value brings back the one from the name.
TEST_F (LabPitchTime, followTempoFindsTheSourceTempoTypedNamedOrAssumed)
{
    const auto loop = addToneTracks ({"Loop 128bpm"});
    addTracks (lab(), {"Tone"}, env.root(), 3.0); // other media than the loop's
    const auto tone = lab().getProject().tracks[1].clips[0].clipId;
    lab().selectClip (loop);
    const auto warns = [this] (const char* text)
    {
        EXPECT_EQ (lab().getStatusText(), text);
        EXPECT_TRUE (lab().isStatusWarning());
    };

    lab().setFollowTempo (loop, true);
    warns ("Set a project tempo first: following needs one.");
    lab().setFollowTempo (tone, true);
    warns ("Follow tempo needs the sound's own tempo.");
    EXPECT_FALSE (pitchTimeSettingsOf (clip (tone)).has_value());

    lab().enterTempoAndMeter (100.0, 4, 4);
    lab().setFollowTempo (tone, true);
    // This clip has no tempo in its name, so the project's 100 BPM is taken as its source and the
    // length stays at 100 %.
    EXPECT_EQ (lab().getStatusText(), "Follows the tempo: source 100.00 BPM (assumed from its current length; type the "
                                      "real one if you know it), now 100.0 %, pitch kept.");
    lab().setFollowTempo (tone, false);
    EXPECT_EQ (lab().getStatusText(), "Follow tempo off: the clip keeps its current length.");

    lab().selectClip (loop);
    auto& source = dynamic_cast<juce::ComboBox&> (*findTitled (lab(), "Source tempo of the sound"));
    // The tempo read from the name appears only as the box's placeholder, with a question mark,
    // until one is typed.
    EXPECT_EQ (source.getTextWhenNothingSelected(), "128?");
    source.setText ("130", juce::sendNotificationSync);
    EXPECT_EQ (lab().getStatusText(), "Source tempo 130.00 BPM. Turn on Follow tempo to match the project tempo.");
    EXPECT_EQ (stored (loop).sourceBpm, 130.0);
    EXPECT_EQ (source.getText(), "130");
    source.setText ("", juce::sendNotificationSync);
    EXPECT_EQ (lab().getStatusText(), "Source tempo cleared.");
    const auto steps = lab().getUndoIndex();
    lab().updatePitchTimeControls();
    // A ComboBox reports only a text that differs from the present one. A blank instead of an
    // empty string makes the handler run on a box already cleared, and it must not add an undo
    // step.
    source.setText (" ", juce::sendNotificationSync);
    EXPECT_EQ (lab().getUndoIndex(), steps) << "nothing to clear";

    click (button ("FOLLOW"));
    EXPECT_EQ (lab().getStatusText(), "Follows the tempo: source 128.00 BPM (from its name), now 128.0 %, pitch kept.");
    // With the typed tempo gone the name's 128 BPM counts again: 88200 * 128 / 100 = 112896
    // frames.
    EXPECT_EQ (clip (loop).timelineDurationFrames, 112896);
    ASSERT_TRUE (jobsDone());
    EXPECT_EQ (stored (loop).processedFrames, 112896);
}

// Reverses one clip, then a mixed pair, then a pair that is already reversed, and ends with a
// stretch outside the permitted range.
TEST_F (LabPitchTime, reverseFlipsTheSelectionTogetherAndStretchRefusesLengthsOutOfRange)
{
    const auto a = addToneTracks ({"A", "B"});
    const auto b = lab().getProject().tracks[1].clips[0].clipId;
    lab().reverseSelectedClips();
    EXPECT_EQ (lab().getStatusText(), "Reversed 1 clip(s). The source audio is not changed.");

    // The first clip is already reversed and the second is not. A mixed selection ends up all
    // reversed instead of each clip being flipped, which the loop below checks.
    live (lab()).uiState.selectedClipIds = {a, b};
    lab().reverseSelectedClips();
    EXPECT_EQ (lab().getStatusText(), "Reversed 2 clip(s). The source audio is not changed.");
    ASSERT_TRUE (jobsDone());
    for (const auto& id : {a, b})
    {
        EXPECT_TRUE (stored (id).reverse);
        EXPECT_TRUE (stored (id).cacheKey.endsWith ("-rev")) << "a reversed render of its own";
        EXPECT_EQ (lab().getDecodedMedia().count (stored (id).processedSha256), 1u);
    }
    lab().reverseSelectedClips();
    EXPECT_EQ (lab().getStatusText(), "Forward again: 2 clip(s). The source audio is not changed.");
    EXPECT_FALSE (clipIsReversed (clip (a)));

    // 220500 / 88200 is 2.5, above the upper limit of 200 %, so the clip keeps its length.
    lab().stretchClip (a, 220500);
    EXPECT_EQ (lab().getStatusText(), "That length is 250 % of the original; the stretch range is 50-200 %.");
    EXPECT_TRUE (lab().isStatusWarning());
    EXPECT_EQ (clip (a).timelineDurationFrames, 88200);
    ASSERT_TRUE (jobsDone());
}

// Shows that the result of a preview is kept for an APPLY of the same settings, and that applying
// neutral settings removes the processing instead of storing it.
TEST_F (LabPitchTime, applyRightAfterAPreviewOfTheSameSettingsTakesThePreviewWithoutRendering)
{
    const auto id = addToneTracks ({"Tone"});
    slider ("Pitch in semitones").setValue (-7.0, juce::sendNotificationSync);
    click (button ("PREVIEW"));
    ASSERT_TRUE (jobsDone());
    ASSERT_TRUE (lab().getPitchTimeStatus().startsWith ("Preview: 0:02.000, ")) << lab().getPitchTimeStatus();
    EXPECT_FALSE (pitchTimeSettingsOf (clip (id)).has_value()) << "a preview changes nothing";
    ASSERT_EQ (auditioned.size(), 1) << "and plays";

    lab().applyPanelPitchTime();
    // Read straight after the call, before messages are pumped, so a render queued by the apply
    // would still show up here.
    EXPECT_TRUE (lab().getPendingPitchTimeJobs().empty()) << "no second render";
    EXPECT_TRUE (lab().getPitchTimeStatus().startsWith ("Applied: 0:02.000, ")) << lab().getPitchTimeStatus();
    EXPECT_EQ (stored (id).pitchSemitones, -7.0);
    EXPECT_EQ (lab().getDecodedMedia().count (stored (id).processedSha256), 1u);
    // Seven semitones down give 440 * 2^(-7/12), about 293.7 Hz.
    EXPECT_NEAR (crossingRate (mixOf (lab(), 22050, 44100), 44100.0), 440.0 * std::pow (2.0, -7.0 / 12.0), 4.0);

    // APPLY with neutral settings removes the processing.
    slider ("Pitch in semitones").setValue (0.0, juce::sendNotificationSync);
    click (button ("APPLY"));
    EXPECT_EQ (lab().getPitchTimeStatus(), "Neutral settings: pitch/time removed.");
    EXPECT_FALSE (pitchTimeSettingsOf (clip (id)).has_value());
}

// Stretches by mouse instead of by a direct call, then checks that the length, the status and the
// render agree.
TEST_F (LabPitchTime, theTimelinesStretchHandleStretchesTheClipAndItsRenderFollows)
{
    const auto id = addToneTracks ({"Tone"});
    auto& timeline = const_cast<LabTimeline&> (lab().getTimeline());
    const auto box = timeline.view.clipRect (0, 0, 88200);
    // The drag starts 3 pixels above the clip's bottom edge and 4 pixels inside its right edge,
    // where the stretch handle takes it.
    const auto y = box.getBottom() - 3.0f;
    const auto from = box.getRight() - 4.0f;
    // Half a second in pixels at the present zoom. Added to a two-second clip it gives 2.5 / 2 =
    // 1.25, the ratio expected below.
    const auto by = (float) (timeline.view.pixelsPerSecond * 0.5);
    dragThrough (timeline, {{from, y}, {from + by / 2.0f, y}, {from + by, y}});

    const auto ratio = (double) clip (id).timelineDurationFrames / 88200.0;
    // The tolerance of 0.05 is a tenth of a second on this clip and leaves room for the drag's
    // pixel offsets.
    EXPECT_NEAR (ratio, 1.25, 0.05);
    EXPECT_TRUE (lab().getStatusText().startsWith ("Stretched to ")) << lab().getStatusText();
    ASSERT_TRUE (jobsDone());
    EXPECT_EQ (stored (id).processedFrames, clip (id).timelineDurationFrames);
    EXPECT_NEAR (crossingRate (mixOf (lab(), 4410, 88200), 44100.0), 440.0, 4.0) << "pitch kept";
}

// Tries a changed source with both kinds of render: a PREVIEW, which must leave the project as it
// was, and a background render after an edit, where the edit stays and only the processed audio is
// absent.
TEST_F (LabPitchTime, aRenderOfChangedSourceMediaFailsAndChangesNothing)
{
    const auto id = addToneTracks ({"Tone"});
    const auto* asset = lab().getProject().findAsset (clip (id).assetSha256);
    ASSERT_NE (asset, nullptr);
    // Writes another sound over the project's media file under the same path. The file still
    // exists, but its content no longer matches the asset.
    writeSineWav (lab().getProjectFolder().getChildFile (asset->path), 2, 2.0, 22050.0);
    const auto before = lab().getProject();
    const auto failed = juce::String ("Pitch/time failed: The source media is missing or changed on disk; nothing was "
                                      "rendered.. Nothing was changed.");

    slider ("Pitch in semitones").setValue (2.0, juce::sendNotificationSync);
    click (button ("PREVIEW"));
    ASSERT_TRUE (jobsDone());
    EXPECT_EQ (lab().getPitchTimeStatus(), failed);
    EXPECT_TRUE (lab().isPitchTimeWarning());
    EXPECT_TRUE (auditioned.isEmpty());
    EXPECT_TRUE (projectDifferences (lab().getProject(), before).isEmpty());

    // A background render reports in the status line too; the clip keeps its settings and waits for media.
    lab().reverseSelectedClips();
    ASSERT_TRUE (jobsDone());
    EXPECT_EQ (lab().getStatusText(), failed);
    EXPECT_TRUE (lab().isStatusWarning());
    EXPECT_TRUE (stored (id).reverse);
    // Reverse is stored although its render failed; the empty hash marks that no processed audio
    // belongs to the clip yet.
    EXPECT_TRUE (stored (id).processedSha256.isEmpty());
}
