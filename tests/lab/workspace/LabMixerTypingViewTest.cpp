// What a user types into the mixer and its windows, on the test display: every prefilled field draws
// in the palette's ink, hostile values typed into each field end in range or change nothing, and
// hostile values in the project paint within the mixer, Channel Settings, the inspector and every
// effect editor.
#include "LabHost.h"
#include "WorkspaceFixture.h"

#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/mixer/logic/GainText.h"
#include "lab/mixer/views/LabParamControl.h"
#include "lab/mixer/views/LabValueField.h"
#include "lab/workspace/menus/ProjectMenu.h"
#include "lab/workspace/menus/TrackMenu.h"
#include "visual/Appearance.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
/** The shown alert window with the title, or null. */
juce::AlertWindow* shownAlert (const juce::String& title)
{
    return findShowingOnDesktop<juce::AlertWindow> ([&] (juce::AlertWindow& w) { return w.getName() == title; });
}

/** How near the text of the editor, drawn unselected and without its caret, comes to the palette's ink:
    the smallest channel distance over the pixels where its first characters stand. */
int inkDistance (juce::TextEditor& editor)
{
    // Selection and caret bring in colours of their own, so both are off for the snapshot; the
    // caret is turned back on afterwards.
    editor.setHighlightedRegion ({});
    editor.setCaretVisible (false);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    editor.setCaretVisible (true);
    const auto ink = visual::currentPalette().ink;
    int best = 255;
    // Reads only the middle half of the height and x from 4 to 39 at most, away from the editor's
    // edges. For each pixel the largest channel difference counts: off by 10, 30 and 5 gives 30.
    // Glyph edges blend with the background, so the best pixel decides. With no pixel to read, the
    // result stays at 255, the worst.
    for (int y = image.getHeight() / 4; y < image.getHeight() * 3 / 4; ++y)
        for (int x = 4; x < std::min (image.getWidth() - 8, 40); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            best = std::min (
                best, std::max ({std::abs (pixel.getRed() - ink.getRed()), std::abs (pixel.getGreen() - ink.getGreen()),
                                 std::abs (pixel.getBlue() - ink.getBlue())}));
        }
    return best;
}

// Each test starts with one track, "Hit", holding a delay, with its Channel Settings window open
// and the mixer shown. Project reads go through the small accessors, which look things up anew on
// each call.
class LabMixerTyping : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
        // The appearance is shared by the whole process, so it is set before the window is built
        // and set again in TearDown for the tests that follow.
        visual::setAppearance (visual::lightAppearance);
        window = std::make_unique<ViewWindow> (std::make_unique<LabHost> (makeWorkspace()), 1440, 800);
        labHost().style.applyPalette();
        addTracks (lab(), {"Hit"}, env.root());
        host().addEffect (track(), "delay");
        // Leaves the delay's window closed, so the tests that need it open it themselves.
        lab().closeEffectWindow (insert());
        host().openChannelSettings (track(), {});
        // Beside the mixer's first strip, whose fields are typed into as well.
        lab().getChannelWindow()->setTopLeftPosition (600, 100);
        lab().setMixerVisible (true);
        flushMessages();
    }

    void TearDown() override
    {
        // The window goes first, while the palette and the base fixture it was built with are
        // still in place.
        window.reset();
        visual::setAppearance (visual::lightAppearance);
        WorkspaceTest::TearDown();
    }

    LabHost& labHost() { return window->as<LabHost>(); }
    LabWorkspace& lab() { return *labHost().workspace; }
    const LabMixerHost& host() { return lab().getChannelCallbacks(); }
    juce::String track() { return trackId (lab(), 0); }
    juce::String insert() { return lab().getProject().tracks[0].inserts[0].instanceId; }
    const Track& hit() { return lab().getProject().tracks[0]; }

    /** Replaces the editor's text as typing over a selection does, then presses Return in it. */
    static void typeAndReturn (juce::TextEditor& editor, const juce::String& text)
    {
        editor.selectAll();
        editor.insertTextAtCaret (text);
        pressKeyOn (editor, juce::KeyPress (juce::KeyPress::returnKey));
        flushMessages();
    }

    std::unique_ptr<ViewWindow> window;
};
} // namespace

TEST_F (LabMixerTyping, everyPrefilledFieldDrawsInThePalettesInk)
{
    // Written straight into the live project and then committed, so that the Pan dialog below has
    // a value other than centre to prefill: 0.5 reads "R 50".
    live (lab()).tracks[0].pan = 0.5;
    lab().commitEdit (true);
    // The dialog must already be showing, as shownAlert() looks once and does not wait. A failed
    // ASSERT in here leaves only this function, and the test goes on.
    const auto dialogField = [&] (const juce::String& title, const juce::String& field, const juce::String& prefilled)
    {
        auto* dialog = shownAlert (title);
        ASSERT_NE (dialog, nullptr) << title;
        auto* editor = dialog->getTextEditor (field);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getText(), prefilled);
        EXPECT_LE (inkDistance (*editor), 40) << title;
        saveSnapshot (*dialog, "prefilled-" + title.replaceCharacter (' ', '-').toLowerCase());
        // Closes the dialog without pressing its buttons, and the flush lets it go before the next
        // one opens.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        flushMessages();
    };
    lab().onProjectMenuResult (projectMenuRename);
    dialogField ("Rename project", "name", lab().getProject().title);
    lab().onTrackMenuResult (track(), trackMenuRename);
    dialogField ("Rename track", "name", "Hit");
    lab().typePan (track());
    dialogField ("Pan", "pan", "R 50");

    // The value boxes of an effect parameter and of an EQ band.
    host().openEffect (insert());
    auto* mix = dynamic_cast<LabParamControl*> (findTitled (lab().findEffectWindow (insert())->getEditor(), "Mix"));
    ASSERT_NE (mix, nullptr);
    // An effect parameter opens its value box on a right click, an EQ field on a double click. The
    // mix is shown as a percentage, so its default of 0.3 reads 30.
    rightClickAt (*mix, mix->getLocalBounds().getCentre());
    ASSERT_NE (mix->valueEditor(), nullptr);
    EXPECT_EQ (mix->valueEditor()->getText(), "30");
    EXPECT_LE (inkDistance (*mix->valueEditor()), 40);
    auto& frequency = lab().getChannelSettings().getEq().field (1, 0);
    doubleClickAt (frequency, frequency.getLocalBounds().getCentre());
    ASSERT_NE (frequency.inlineEditor(), nullptr);
    EXPECT_EQ (frequency.inlineEditor()->getText(), "400");
    EXPECT_LE (inkDistance (*frequency.inlineEditor()), 40);
}

TEST_F (LabMixerTyping, hostileTypedValuesEndInRangeOrChangeNothing)
{
    // Each field's outcome for one text: the value it ends with, or nothing for a text it refuses.
    using Outcome = std::optional<double>;
    // An empty outcome: the value set before typing has to remain.
    const Outcome kept;
    struct Case
    {
        const char* text;
        Outcome gain, pan, mix, frequency, bandGain, q;
    };
    // The fields read the same text differently, so each has its own column: "inf" is silence for
    // the gain, 1 for the pan and the top of the range for frequency and Q, while the mix and the
    // band gain refuse it.
    const Case cases[] = {
        {"1e308", 12.0, 1.0, 1.0, 20000.0, 24.0, 18.0},
        {"123456789012345678901234567890", 12.0, 1.0, 1.0, 20000.0, 24.0, 18.0},
        {"1e999", 12.0, 1.0, 0.3, 20000.0, 24.0, 18.0}, // overflows to infinity: the parameter's default
        {"-99999999", -120.0, -1.0, 0.0, kept, -24.0, kept},
        {"nan", kept, 0.0, kept, kept, kept, kept},
        {"inf", -120.0, 1.0, kept, 20000.0, kept, 18.0},
        {"-inf", -120.0, -1.0, kept, kept, kept, kept},
        {"", kept, 0.0, kept, kept, kept, kept},
    };
    // The strip, the EQ and the mix control are looked up once and used after every edit, so an
    // edit must update these views in place and not rebuild them.
    auto& strip = *lab().getMixerView().getStrip (0);
    auto& gainField = strip.getGainField();
    auto& eq = lab().getChannelSettings().getEq();
    host().openEffect (insert());
    auto* mix = dynamic_cast<LabParamControl*> (findTitled (lab().findEffectWindow (insert())->getEditor(), "Mix"));
    ASSERT_NE (mix, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("typed \"") + c.text + "\"");
        // Every round starts from known values that differ from what the texts lead to, so a kept
        // value cannot be mistaken for a default: the mix starts at 0.6, while its default is 0.3.
        host().gainChanged (track(), -6.0, true);
        host().panChanged (track(), 0.25, true);
        host().effectParameterChanged (insert(), "mix", 0.6, true);
        host().channelEqChanged (track(), ChannelEq(), true);
        // An outcome without a value falls back to the one set before typing: "nan" in the gain
        // field must leave -6.
        const auto expect = [] (double shown, const Outcome& outcome, double before, const char* what)
        {
            EXPECT_TRUE (std::isfinite (shown)) << what;
            EXPECT_NEAR (shown, outcome.value_or (before), 1e-6) << what;
        };

        doubleClickAt (gainField, gainField.getLocalBounds().getCentre());
        ASSERT_NE (gainField.getCurrentTextEditor(), nullptr);
        typeAndReturn (*gainField.getCurrentTextEditor(), c.text);
        expect (hit().gainDb, c.gain, -6.0, "strip gain");
        EXPECT_EQ (gainField.getText(), gainDbText (hit().gainDb)) << "the field shows the gain it set";

        lab().typePan (track());
        auto* pan = shownAlert ("Pan");
        ASSERT_NE (pan, nullptr);
        pan->getTextEditor ("pan")->setText (c.text);
        findButtonOnDesktop ("Set")->triggerClick();
        flushMessages();
        expect (hit().pan, c.pan, 0.25, "typed pan");

        rightClickAt (*mix, mix->getLocalBounds().getCentre());
        ASSERT_NE (mix->valueEditor(), nullptr);
        typeAndReturn (*mix->valueEditor(), c.text);
        // Set by the key "mix" but read by position, so the 6 has to follow the order of the
        // delay's parameters.
        expect (hit().inserts[0].parameters[6], c.mix, 0.6, "effect mix");

        // What a default ChannelEq holds for band 1, in the order of the field index: frequency,
        // gain, Q.
        const double before[] = {400.0, 0.0, 1.0};
        const Outcome* outcomes[] = {&c.frequency, &c.bandGain, &c.q};
        const char* names[] = {"band frequency", "band gain", "band Q"};
        for (int which = 0; which < 3; ++which)
        {
            auto& field = eq.field (1, which);
            doubleClickAt (field, field.getLocalBounds().getCentre());
            ASSERT_NE (field.inlineEditor(), nullptr) << names[which];
            typeAndReturn (*field.inlineEditor(), c.text);
            const auto& band = hit().channelEq.bands[1];
            const double values[] = {band.frequencyHz, band.gainDb, band.q};
            expect (values[which], *outcomes[which], before[which], names[which]);
        }
    }
}

// Writes nan, both infinities and huge numbers straight into the live project, which skips the
// clamping in the input fields. The views and effect editors then have to paint and clamp what
// they show on their own.
TEST_F (LabMixerTyping, hostileProjectValuesPaintWithinTheViews)
{
    for (const auto& kind : effectCatalogue())
        host().addEffect (track(), kind.kind);
    lab().selectTrack (track());

    const auto nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const auto hostile : {nan, inf, -inf, 1e308, -1e308})
    {
        SCOPED_TRACE (hostile);
        auto& project = live (lab());
        auto& t = project.tracks[0];
        t.gainDb = hostile;
        t.pan = hostile;
        project.masterGainDb = hostile;
        for (auto& band : t.channelEq.bands)
            band = {hostile, hostile, hostile};
        t.channelEq.on = true;
        for (auto& instance : t.inserts)
            for (auto& value : instance.parameters)
                value = (float) hostile;
        lab().commitEdit (false);

        // Every view paints to the end.
        auto& mixer = lab().getMixerView();
        EXPECT_TRUE (mixer.createComponentSnapshot (mixer.getLocalBounds()).isValid());
        // The inspector does not show while the mixer does, so the mixer is hidden for this part
        // and shown again for the last snapshot.
        lab().setMixerVisible (false);
        lab().setInspectorVisible (true);
        for (auto* view : std::initializer_list<juce::Component*>{&lab().getChannelSettings(), &lab().getInspector()})
        {
            ASSERT_TRUE (view->isShowing());
            EXPECT_TRUE (view->createComponentSnapshot (view->getLocalBounds()).isValid());
        }
        for (const auto& instance : t.inserts)
            if (auto* editor = lab().findEffectEditor (instance.instanceId))
            {
                EXPECT_TRUE (editor->createComponentSnapshot (editor->getLocalBounds()).isValid()) << instance.kind;
                saveSnapshot (*editor, "hostile-" + juce::String (hostile) + "-" + instance.kind);
                // Each control shows a legal value of its parameter.
                for (auto* child : editor->getChildren())
                {
                    if (auto* control = dynamic_cast<LabParamControl*> (child))
                    {
                        // sanitize() must leave a legal value as it is. A nan fails too, since it
                        // is equal to nothing, itself included.
                        EXPECT_EQ (control->getParameter().sanitize (control->getValue()), control->getValue())
                            << instance.kind << " " << control->getParameter().key;
                    }
                }
            }

        // The texts and controls show clamped values: silence for what is not a number.
        const auto shownGain = hostile > 0.0 ? juce::String ("+48.0 dB") : gainDbText (-120.0);
        // nan > 0 is false, so nan lands with the negative values on -120 dB, the text for
        // silence.
        EXPECT_EQ (lab().getMixerView().getStrip (0)->getGainField().getText(), shownGain);
        auto& page = lab().getChannelSettings();
        // Comparisons with nan are false, so a nan that reached the pan or a band fails these
        // range checks as well.
        EXPECT_LE (std::abs (page.getPan().getValue()), 1.0);
        for (const auto& band : page.getEq().getEq().bands)
        {
            EXPECT_TRUE (band.frequencyHz >= 20.0 && band.frequencyHz <= 20000.0) << band.frequencyHz;
            EXPECT_TRUE (band.gainDb >= -24.0 && band.gainDb <= 24.0) << band.gainDb;
            EXPECT_TRUE (band.q >= 0.1 && band.q <= 18.0) << band.q;
        }
        saveSnapshot (lab().getChannelSettings(), "hostile-" + juce::String (hostile) + "-channel-settings");
        lab().setMixerVisible (true);
        saveSnapshot (mixer, "hostile-" + juce::String (hostile) + "-mixer");
    }
}
