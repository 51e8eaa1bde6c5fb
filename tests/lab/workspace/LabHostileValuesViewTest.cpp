// Hostile numbers in the LAB: every value a user types and every value a project file may carry, taken to its
// extremes, leaves the program up with a sentence or a clamped value, and nothing on screen trusts them.
#include "WorkspaceFixture.h"

#include "lab/model/PitchTimeEntry.h"
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectFixture.h"

#include <limits>

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
// Each test gets its own workspace in a 1920 x 1040 window. Tests change the project, then call
// paintAll() so that the drawing code meets the changed values as well.
class LabHostileValues : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        // getenv gives null for an unset variable, which juce::String takes as empty. The fatal
        // assertion ends SetUp, and GoogleTest then skips the test body, which would otherwise use
        // a null window.
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
        window = std::make_unique<ViewWindow> (makeWorkspace(), 1920, 1040);
    }

    void TearDown() override
    {
        // An open popup menu is a desktop window of its own, so a test that stops halfway could
        // leave one behind.
        juce::PopupMenu::dismissAllActiveMenus();
        // The workspace goes before the base fixture's TearDown, so that it does not outlive what
        // the base takes down.
        window.reset();
        WorkspaceTest::TearDown();
    }

    LabWorkspace& lab() { return window->as<LabWorkspace>(); }

    /** Paints the whole workspace with its children into an image, as the screen would (at half size, which
        takes the drawing through the same paths for a quarter of the pixels). */
    void paintAll()
    {
        // Lays the workspace out again first, because tests also write view fields directly, which
        // by itself triggers no layout.
        lab().resized();
        auto image = lab().createComponentSnapshot (lab().getLocalBounds(), true, 0.5f);
        EXPECT_TRUE (image.isValid());
    }

    /** A project folder holding the project's file only (its media missing). */
    juce::File writeProject (const Project& project, const juce::String& name)
    {
        const auto folder = env.labRoot().getChildFile (name + ".tkiln");
        folder.createDirectory();
        EXPECT_TRUE (folder.getChildFile ("project.json").replaceWithText (projectToJsonText (project)));
        return folder;
    }

    std::unique_ptr<ViewWindow> window;
};
} // namespace

// Builds a project whose frames, gain, tempo and zoom are extreme yet accepted by validate(),
// opens it from disk, then paints it 24 times: 3 zooms x 4 scroll positions x 2 ruler modes.
TEST_F (LabHostileValues, aProjectAtTheFramesLimitIsDrawnAtEveryZoomAndScroll)
{
    auto project = makeProject();
    project.assets[0].frames = maxProjectFrames;
    auto far = makeClip (11, maxProjectFrames, maxProjectFrames);
    // The two fades take half of maxProjectFrames each, so together they never exceed it, even
    // when the half is rounded down.
    far.fadeInFrames = maxProjectFrames / 2;
    far.fadeOutFrames = maxProjectFrames / 2;
    far.gainDb = 48.0;
    auto near = makeClip (12, 0, 44100);
    auto t1 = makeTrack (1, {near, far});
    t1.gainDb = 48.0;
    t1.pan = -1.0;
    auto t2 = makeTrack (2, {makeClip (13, maxProjectFrames - 1, 1)});
    project.tracks = {t1, t2};
    project.tempoBpm = 400.0;
    project.renderRange = RenderRange{0, maxProjectFrames};
    project.uiState.leftFrame = maxProjectFrames;
    project.uiState.pixelsPerSecond = 100000.0;
    // The fade boxes read further down show the selected clip, so the far clip has to be the one
    // selected.
    project.uiState.selectedClipIds = {far.clipId};
    // View keys the file keeps as it read them.
    project.uiState.extras.set ("gridResolution", juce::String::repeatedString ("1/", 50000));
    // An array, a huge number and a void value join the text of 100,000 characters above; the
    // project has to validate, open and paint with them.
    project.uiState.extras.set ("rulerMode", juce::Array<juce::var>{1, 2});
    project.uiState.extras.set ("loopEnabled", 1.0e308);
    project.uiState.extras.set ("lowerPanel", juce::var());
    juce::String error;
    ASSERT_TRUE (project.validate (error)) << error;
    ASSERT_TRUE (lab().openProject (writeProject (project, "Far"), false)) << lab().getStatusText();
    paintAll();
    // Frames to milliseconds at 44100 frames a second: 44100 frames give 1000 ms. Both fades have
    // the same length, so one text serves for both boxes.
    const auto fadeMs = juce::String ((juce::int64) std::llround ((double) far.fadeInFrames * 1000.0 / 44100.0));
    for (const auto* title : {"Fade in duration", "Fade out duration"})
        EXPECT_EQ (dynamic_cast<juce::ComboBox*> (findTitled (lab(), title))->getText(), fadeMs + " ms") << title;

    // Writing through the const_cast places the view directly, without the handling that keeps
    // zoom and scroll in their limits. That is how a left edge at twice maxProjectFrames gets
    // painted.
    auto& view = const_cast<TimelineView&> (lab().getTimeline().view);
    for (const auto zoom : {TimelineView::minimumZoom, 100.0, TimelineView::maximumZoom})
        for (const auto left : {(juce::int64) 0, maxProjectFrames / 2, maxProjectFrames - 44100, 2 * maxProjectFrames})
            for (const bool bars : {false, true})
            {
                view.pixelsPerSecond = zoom;
                view.viewStartFrame = left;
                lab().setRulerMode (bars);
                lab().getTimeline().repaint();
                paintAll();
            }
    lab().setMixerVisible (true);
    paintAll();
    saveSnapshot (lab(), "lab-hostile-far-project");
}

namespace
{
/** Huge, negative, no number, infinite, thirty digits, empty, text and the plain edges. */
const juce::StringArray hostileTexts{"9999999", "-5",    "nan", "inf", "-inf", "123456789012345678901234567890",
                                     "",        "1e308", "abc", "0",   "-0",   juce::String::repeatedString ("9", 40)};

/** Answers the LAB's dialog of that title with the text in its field. */
bool answerDialog (const juce::String& title, const juce::String& field, const juce::String& text,
                   const juce::String& button)
{
    // The dialog may need turns of the message loop to appear, so the loop is pumped until it
    // shows or the limit is reached. A missing piece gives false, which the caller's EXPECT_TRUE
    // reports in place of a null dereference.
    juce::AlertWindow* dialog = nullptr;
    pumpUntil (
        [&]
        {
            dialog =
                findShowingOnDesktop<juce::AlertWindow> ([&] (juce::AlertWindow& w) { return w.getName() == title; });
            return dialog != nullptr;
        },
        5000);
    if (dialog == nullptr || dialog->getTextEditor (field) == nullptr)
        return false;
    dialog->getTextEditor (field)->setText (text);
    auto* pressed = findButton (*dialog, button);
    if (pressed == nullptr)
        return false;
    // triggerClick() only posts the click, so the button's handler runs in the flush that follows.
    pressed->triggerClick();
    return flushMessages();
}

/** The number a text begins with (after any spaces), or none. */
std::optional<double> numberIn (const juce::String& text)
{
    // getDoubleValue() returns 0 for text without a number, so the first character decides
    // beforehand: "12 ms" gives 12, while "Not set", "abc" and an empty text give none. Zero can
    // then be told from no value.
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() ||
        !(juce::CharacterFunctions::isDigit (trimmed[0]) || trimmed[0] == '-' || trimmed[0] == '+'))
        return std::nullopt;
    return trimmed.getDoubleValue();
}
} // namespace

// Types each hostile text into each field. With 8 fields, 12 texts and 10 more for the time
// signature, that makes 106 rounds, each ending in a validity check, a check of the outcome and a
// full paint. The ADD SOUND form follows.
TEST_F (LabHostileValues, everyTypedNumberTakesHostileTextWithASentenceOrAClampedValue)
{
    addTracks (lab(), {"Hit", "Pad"}, env.root(), 1.0);
    // Ids are kept, not pointers or references, since an edit may replace the objects they name.
    const auto clipId = lab().getProject().tracks[0].clips[0].clipId;
    const auto trackId = lab().getProject().tracks[0].trackId;
    lab().selectClip (clipId);
    // The helpers ask the workspace again on each call, so a check after an edit sees the current
    // control and project. clip() and track() need their id to exist still.
    const auto box = [this] (const char* title) { return dynamic_cast<juce::ComboBox*> (findTitled (lab(), title)); };
    const auto& project = [this]() -> const Project& { return lab().getProject(); };
    const auto clip = [&] { return *project().findClip (clipId); };
    const auto track = [&] { return *project().findTrack (trackId); };
    const auto rate = (double) project().projectSampleRate;

    // Each field: how the user types into it, and whether what it shows afterwards is a value of its range.
    struct Field
    {
        const char* name;
        std::function<void (const juce::String&)> type;
        std::function<bool()> showsAValueOfItsRange;
    };
    // The title is captured by value because the parameter is gone by the time the returned
    // function runs. The synchronous notification has the change handled before setText() returns,
    // so the checks can read the result at once.
    const auto boxTyping = [&] (const char* title)
    { return [&, title] (const juce::String& text) { box (title)->setText (text, juce::sendNotificationSync); }; };
    std::vector<Field> fields{
        {"project tempo", boxTyping ("Project tempo"),
         [&]
         {
             const auto shown = box ("Project tempo")->getText();
             const auto bpm = project().tempoBpm;
             return bpm.has_value() ? *bpm >= 10.0 && *bpm <= 400.0 && numberIn (shown) == bpm : shown == "Not set";
         }},
        {"time signature", boxTyping ("Time signature"),
         [&]
         {
             return box ("Time signature")->getText() ==
                    juce::String (project().numerator) + "/" + juce::String (project().denominator);
         }},
        {"fade in", boxTyping ("Fade in duration"),
         [&]
         {
             // The box shows milliseconds and the clip stores frames, so a difference below 1 ms
             // is allowed for rounding. At a rate of 44100, 441 frames are 10 ms.
             const auto ms = numberIn (box ("Fade in duration")->getText());
             return ms.has_value() && *ms >= 0.0 && *ms <= 1000.0 &&
                    std::abs (*ms - (double) clip().fadeInFrames * 1000.0 / rate) < 1.0;
         }},
        {"fade out", boxTyping ("Fade out duration"),
         [&]
         {
             const auto ms = numberIn (box ("Fade out duration")->getText());
             return ms.has_value() && *ms >= 0.0 && *ms <= 1000.0 &&
                    std::abs (*ms - (double) clip().fadeOutFrames * 1000.0 / rate) < 1.0;
         }},
        {"source tempo", boxTyping ("Source tempo of the sound"),
         [&]
         {
             // A tempo of 0 stands for none, and the box must then show no number. Otherwise a
             // missing number becomes -1, which is more than 0.01 away from any tempo above 0 and
             // so fails.
             const auto settings = pitchTimeSettingsOf (clip());
             const auto bpm = settings.has_value() ? settings->sourceBpm : 0.0;
             const auto shown = box ("Source tempo of the sound")->getText();
             return bpm == 0.0 ? numberIn (shown) == std::nullopt
                               : bpm > 0.0 && bpm < 1000.0 && std::abs (numberIn (shown).value_or (-1.0) - bpm) < 0.01;
         }},
        {"typed pan",
         [&] (const juce::String& text)
         {
             lab().typePan (trackId);
             EXPECT_TRUE (answerDialog ("Pan", "pan", text, "Set"));
         },
         [&] { return track().pan >= -1.0 && track().pan <= 1.0; }},
        {"track name",
         [&] (const juce::String& text)
         {
             lab().onTrackMenuResult (trackId, 1);
             EXPECT_TRUE (answerDialog ("Rename track", "name", text, "Rename"));
         },
         [&] { return track().name.isNotEmpty() && track().name.length() <= 160; }},
        {"mixer gain",
         [&] (const juce::String& text)
         {
             lab().setMixerVisible (true);
             auto& field = lab().getMixerView().getStrip (0)->getGainField();
             field.showEditor();
             ASSERT_NE (field.getCurrentTextEditor(), nullptr);
             field.getCurrentTextEditor()->setText (text, false);
             field.getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
             flushMessages();
             lab().setMixerVisible (false);
         },
         [&] { return track().gainDb >= -120.0 && track().gainDb <= 48.0; }},
    };

    const juce::StringArray meters{
        "9999999/4", "4/9999999", "-5/4", "nan/nan", "inf/4", "123456789012345678901234567890/4",
        "4/",        "/",         "0/0",  "7/8"};
    for (const auto& field : fields)
    {
        auto texts = hostileTexts;
        if (juce::String (field.name) == "time signature")
            texts.addArray (meters);
        for (const auto& text : texts)
        {
            SCOPED_TRACE (juce::String (field.name) + " <- \"" + text.substring (0, 40) + "\"");
            // Each round starts from the same panel and selection, since an earlier text may have
            // changed either. The revision is read after that, so that a change in it comes from
            // the typing.
            lab().showClipPanel (juce::String (field.name) == "source tempo");
            lab().selectClip (clipId);
            const auto revision = project().revision;
            field.type (text);
            juce::String error;
            EXPECT_TRUE (project().validate (error)) << error;
            // A refusal says why; anything taken is a value of the field's range, and the field shows it.
            EXPECT_TRUE ((project().revision == revision && lab().isStatusWarning()) || field.showsAValueOfItsRange())
                << lab().getStatusText();
            paintAll();
        }
    }

    // The ADD SOUND fields take only digits; what they hold never reaches the engine unchecked.
    lab().showAddSound();
    auto& panel = lab().getSourcePanel();
    typeInto (panel.getPromptEditor(), "rain");
    ASSERT_NE (findButton (panel, "SETTINGS +"), nullptr);
    click (*findButton (panel, "SETTINGS +")); // the tempo and seed fields
    for (const auto* title : {"Duration in seconds", "Tempo in BPM", "Seed (empty = random)"})
        for (const auto& text : hostileTexts)
        {
            SCOPED_TRACE (juce::String (title) + " <- \"" + text.substring (0, 40) + "\"");
            auto* editor = findEditor (panel, title);
            ASSERT_NE (editor, nullptr);
            editor->selectAll();
            editor->insertTextAtCaret (text); // as typed: the field's character rules apply
            const auto request = panel.requestFromForm();
            EXPECT_TRUE (std::isfinite (request.durationSec) && std::isfinite (request.options.bpm));
            juce::String durationError;
            const auto duration = request.options.effectiveDuration (request.durationSec, durationError);
            // Either the panel says why it cannot go on, or the duration is above 0 and up to 120
            // and the tempo at most 400. The seed's value has no check of its own.
            EXPECT_TRUE (panel.getBlockingText().isNotEmpty() || (durationError.isEmpty() && duration > 0.0 &&
                                                                  duration <= 120.0 && request.options.bpm <= 400.0))
                << panel.getBlockingText();
            paintAll();
        }
}

TEST_F (LabHostileValues, zoomAndLoopRangeAtTheirEndsStayWithinTheirLimits)
{
    addTracks (lab(), {"Hit"}, env.root(), 1.0);
    auto& timeline = lab().getTimeline();
    const auto centre = timeline.getLocalBounds().getCentre().toFloat();
    // Zooming in comes first, so the second pass runs the whole way from maximum to minimum. The
    // exact comparison holds only if the last step lands on the limit itself.
    for (const auto in : {true, false})
    {
        for (int step = 0; step < 200; ++step)
            wheelAt (timeline, centre, 0.0f, in ? 1.0f : -1.0f, juce::ModifierKeys::ctrlModifier);
        EXPECT_EQ (timeline.view.pixelsPerSecond, in ? TimelineView::maximumZoom : TimelineView::minimumZoom);
        paintAll();
    }
    for (int step = 0; step < 200; ++step)
        wheelAt (timeline, centre, 0.0f, 1.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_GE (timeline.view.viewStartFrame, 0);

    struct Range
    {
        juce::int64 start, end;
    };
    // Covers a negative start, an end one past the limit, both extremes of 64 bits, a reversed
    // range and the full legal one. For the third, end minus start overflows, so a length must not
    // be computed before the limits are checked.
    const Range ranges[] = {{-5, 100},
                            {0, maxProjectFrames + 1},
                            {std::numeric_limits<juce::int64>::min(), 0},
                            {0, std::numeric_limits<juce::int64>::max()},
                            {100, 50},
                            {0, maxProjectFrames}};
    for (const auto& r : ranges)
    {
        SCOPED_TRACE (juce::String (r.start) + " .. " + juce::String (r.end));
        lab().setLoopRange ({r.start, r.end}, true, "Loop range");
        juce::String error;
        EXPECT_TRUE (lab().getProject().validate (error)) << error;
        const auto& kept = lab().getProject().renderRange;
        // A range is refused with a warning or kept exactly as given; one quietly clamped or
        // swapped fails here.
        EXPECT_TRUE (lab().isStatusWarning() ||
                     (kept.has_value() && kept->startFrame == r.start && kept->endFrame == r.end));
        paintAll();
    }
}
