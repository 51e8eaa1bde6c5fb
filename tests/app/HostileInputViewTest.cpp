// Every number a user can type on PLAY and KILN, and every number the session file carries, taken
// through one table of hostile values: the program stays up, keeps drawing, and either says why the
// recipe cannot run or shows the value limited to its range.
#include "WorkbenchFixture.h"

#include "app/WorkbenchMode.h"
#include "base/Sha256OfFile.h"
#include "generate/AdvancedPanel.h"
#include "generate/KilnWaveEditor.h"

using namespace tonekiln;

namespace
{
const juce::String amountTitle = "Variation amount, 0.01 to 1";
const juce::String startTitle = "Inpaint start in seconds";
const juce::String endTitle = "Inpaint end or added continuation duration in seconds";

/** What a user can type or paste, the field's own restrictions applying. */
const char* const hostileTexts[] = {
    "9999999", "999999999999999999999999999999", "1000000", "0", "", "-5", "nan", "inf", "1e400", "..", "0.001",
};

class HostileInput : public WorkbenchFixture
{
protected:
    KilnWaveEditor* regionEditor()
    {
        return tktest::findShowing<KilnWaveEditor> (wb(), [] (auto&) { return true; });
    }

    /** Paints the whole window as the screen would; a drawing fault ends the test here. */
    void paintsWhole (const juce::String& name)
    {
        const auto image = wb().createComponentSnapshot (wb().getLocalBounds());
        EXPECT_EQ (image.getWidth(), wb().getWidth()) << name;
    }

    /** Why GENERATE is off, or empty while the recipe may run. */
    juce::String generateReason() { return button ("GENERATE").getTooltip(); }

    void operation (const juce::String& buttonText, const juce::String& op)
    {
        tktest::click (button (buttonText));
        ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.draftOptions.operation == op; }, 10000));
        tktest::pump (100);
    }
};
} // namespace

TEST_F (HostileInput, typedNumbersAreSaidOrLimitedAndDrawingGoesOn)
{
    open();
    ASSERT_TRUE (waitReady());
    replacePrompt ("a short clap");

    // PLAY: the free length and the optional tempo of the recipe bar.
    for (const auto* title : {"Free duration in seconds", "Fixed loop tempo in BPM"})
        for (const auto* text : hostileTexts)
        {
            retype (editor (title), text);
            paintsWhole (title);
            const auto shown = editor (title).getText();
            const auto value = shown.getDoubleValue();
            const auto usable =
                juce::String (title).contains ("duration") ? value >= 0.1 && value <= 120.0 : value <= 400.0;
            EXPECT_TRUE (generateReason().isNotEmpty() || usable) << title << " '" << text << "' shows " << shown;
        }
    retype (editor ("Free duration in seconds"), "2");
    retype (editor ("Fixed loop tempo in BPM"), "");

    // The locked seed of the advanced card.
    tktest::click (button ("ADVANCED +"));
    auto* panel = tktest::findShowing<AdvancedPanel> (wb(), [] (auto&) { return true; });
    ASSERT_NE (panel, nullptr);
    tktest::click (panel->lockToggle);
    for (const auto* text : hostileTexts)
    {
        retype (panel->seedField, text);
        paintsWhole ("seed");
        const auto seed = panel->seedField.getText();
        const auto fits = seed.isNotEmpty() && seed.length() < 19;
        EXPECT_TRUE (panel->validationError().isNotEmpty() || fits) << "seed '" << text << "' shows " << seed;
        EXPECT_EQ (panel->applyButton.isEnabled(), panel->validationError().isEmpty());
    }
    tktest::click (panel->cancelButton);

    // KILN with a source of 1.36 s: the amount, the inpaint region and the added length of continue.
    const auto take = env.root().getChildFile ("sources/take.wav");
    tktest::writeSineWav (take, 1, 1.36);
    ASSERT_TRUE (tktest::dropFiles (wb(), {take.getFullPathName()}, {700, 500}));
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.source.valid; }, 10000)) << session().notice;
    ASSERT_EQ (wb().getMode(), mode::kiln);
    replacePrompt ("a longer clap");

    for (const auto* text : hostileTexts)
    {
        retype (editor (amountTitle), text);
        paintsWhole ("amount");
        const auto amount = wb().getLiveOptions().amount;
        EXPECT_TRUE (generateReason().isNotEmpty() || (amount >= 0.01 && amount <= 1.0)) << "amount '" << text << "'";
    }
    retype (editor (amountTitle), "0.5");

    for (const auto& [buttonText, op] : {std::pair{"INPAINT", "inpaint"}, std::pair{"CONTINUE", "continue"}})
    {
        operation (buttonText, op);
        ASSERT_TRUE (tktest::pumpUntil ([&] { return regionEditor() != nullptr; }, 5000)) << op;
        for (const auto& title : {startTitle, endTitle})
        {
            if (!editor (title).isEnabled())
                continue;
            for (const auto* text : hostileTexts)
            {
                retype (editor (title), text);
                paintsWhole (title);
                const auto& live = wb().getLiveOptions();
                EXPECT_GE (live.startSec, 0.0) << op << " " << title << " '" << text << "'";
                EXPECT_LE (live.endSec, 120.0) << op << " " << title << " '" << text << "'";
                const auto added = juce::String (op) == "continue" ? session().source.durationSec : 0.0;
                EXPECT_NEAR (editor (endTitle).getText().getDoubleValue() + added, live.endSec, 1e-9)
                    << "the field shows the end in use: " << op << " '" << text << "'";
                ASSERT_NE (regionEditor(), nullptr);
                EXPECT_LE (regionEditor()->getEndSec(), 120.0);
            }
        }
        tktest::saveSnapshot (wb(), juce::String ("hostile-") + op);
    }

    // The continue draft the session saved is the limited one.
    EXPECT_TRUE (waitFor ([] (const SessionView& s) { return s.draftOptions.endSec <= 120.0; }, 5000));
}

TEST_F (HostileInput, aSessionFileWithANumberFarOutOfRangeOpensLimited)
{
    // The session a region end of 10^7 seconds once left behind: every later start drew it.
    const auto take = env.root().getChildFile ("sources/take.wav");
    tktest::writeSineWav (take, 1, 1.36);
    const auto sha = sha256OfFile (take);
    env.stateDir().createDirectory();
    const auto source = R"({"artifactId": "", "title": "take.wav", "sha256": ")" + sha + R"(", "path": ")" +
                        take.getFullPathName() + R"(", "durationSec": 1.36})";
    tktest::writeText (env.sessionFile(),
                       R"({"schemaVersion": 1, "prompt": "longer", "durationSec": 4, "variants": 2,
        "selectedId": "", "jobId": "", "jobState": "",
        "options": {"operation": "continue", "startSec": 1.36, "endSec": 10000000.36, "amount": 1e999,
                    "bpm": -1e300, "rootMidi": 100000, "beats": -3, "seed": -9, "strength": 1e308},
        "source": )" + source +
                           R"(,
        "modeDrafts": {"inpaint": {"options": {"operation": "inpaint", "startSec": -1e300, "endSec": 1e300},
                                   "source": )" +
                           source + R"(}},
        "playRecipe": {"prompt": "p", "durationSec": 2, "variants": 1,
                       "options": {"bpm": 1e999, "rootMidi": -40, "beats": 2000000000}}})");

    open();
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.restored && s.source.valid; }, 10000))
        << session().notice;
    ASSERT_EQ (wb().getMode(), mode::kiln);
    ASSERT_TRUE (tktest::pumpUntil ([&] { return regionEditor() != nullptr; }, 5000));
    paintsWhole ("restored");
    EXPECT_EQ (wb().getLiveOptions().endSec, 120.0);
    EXPECT_EQ (regionEditor()->getEndSec(), 120.0);
    EXPECT_EQ (editor (endTitle).getText(), "118.64");
    EXPECT_EQ (session().notice, "Some saved settings were out of range and were reset to the nearest allowed values.");
    tktest::saveSnapshot (wb(), "hostile-session-restored");

    // The other drafts were kept in range too.
    operation ("INPAINT", "inpaint");
    paintsWhole ("inpaint draft");
    EXPECT_GE (wb().getLiveOptions().startSec, 0.0);
    EXPECT_LE (wb().getLiveOptions().endSec, 1.36);
    tktest::click (button ("PLAY"));
    paintsWhole ("play recipe");
    EXPECT_EQ (wb().getLiveOptions().rootMidi, -1);
    EXPECT_LE (wb().getLiveOptions().bpm, 400.0);
}
