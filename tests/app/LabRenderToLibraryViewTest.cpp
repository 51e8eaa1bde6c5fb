// A LAB render kept in the Library through the program as it runs: rendered, shown on the render card, bounced
// to the reference engine's Library with its lineage, and used there as the source of a KILN variation.
#include "WorkbenchFixture.h"

#include "app/WorkbenchMode.h"
#include "lab/workspace/LabWorkspace.h"

using namespace tonekiln;

using LabRenderToLibrary = WorkbenchFixture;

// Follows a single sound through four stages: LAB render, Library entry, KILN source, engine
// request. The artifact id found in the Library ties the last two to the render, since the request
// must name that same id.
TEST_F (LabRenderToLibrary, aRenderGoesToTheLibraryWithItsLineageAndFeedsAKilnVariation)
{
    open();
    ASSERT_TRUE (waitReady());
    tktest::click (button ("LAB"));
    auto& lab = wb().getLabWorkspace();
    const auto take = env.root().getChildFile ("in/Take.wav");
    tktest::writeSineWav (take, 2, 1.0, 48000.0);
    lab.addSourcesByKey ({take.getFullPathName()}, {}, 0);
    ASSERT_TRUE (tktest::pumpUntil ([&] { return lab.getProject().tracks.size() == 1; })) << lab.getStatusText();

    tktest::click (button ("RENDER NEW"));
    auto& card = lab.getRenderCard();
    ASSERT_TRUE (tktest::pumpUntil ([&] { return card.isShowing(); })) << lab.getStatusText();
    const auto render = card.file;
    ASSERT_TRUE (render.existsAsFile());
    EXPECT_TRUE (card.label.endsWith ("  /  render r" + juce::String (lab.getProject().revision)));

    // Counted before the click, so the check below looks for exactly one new sound whatever the
    // Library held already.
    const auto before = session().library.size();
    tktest::click (card.getLibraryButton());
    // Builds the name the bounce should get. Characters that file names cannot hold are dropped,
    // so a title of "Mix: A" at revision 3 gives "Mix A_r3".
    const auto name =
        juce::File::createLegalFileName (lab.getProject().title) + "_r" + juce::String (lab.getProject().revision);
    ASSERT_TRUE (tktest::pumpUntil ([&] { return lab.getStatusText().startsWith ("In the Library as "); }, 30000))
        << lab.getStatusText();
    EXPECT_EQ (lab.getStatusText(), "In the Library as " + name + ": PLAY, KILN and the Library can use it now.");
    EXPECT_FALSE (lab.isStatusWarning());

    // The LAB's status line and the session's listing are updated separately, so the listing is
    // awaited before it is searched.
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.library.size() == before + 1; }));
    juce::String id;
    for (const auto& sound : session().library)
        if (sound.name == name)
            id = sound.artifactId;
    ASSERT_TRUE (id.isNotEmpty()) << "the Library lists the bounce under its name";
    const auto lineage = juce::JSON::parse (
        env.root().getChildFile ("engine-data/artifacts/" + id + ".lineage.json").loadFileAsString());
    // A missing or differently typed property gives null here. The pointer outlives the temporary
    // value because lineage shares the same reference-counted array.
    const auto* sources = lineage.getProperty ("sources", {}).getArray();
    ASSERT_NE (sources, nullptr) << "the engine keeps the render's lineage";
    // One file was imported above, so one source is expected.
    EXPECT_EQ (sources->size(), 1);

    // The kept sound is a KILN source like any other.
    wb().pickSound (id);
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.selectedId == id; }));
    tktest::click (button ("LIBRARY"));
    juce::Button* openInKiln = nullptr;
    ASSERT_TRUE (tktest::pumpUntil (
        [&]
        {
            // Looked up again on each poll, and the click waits until the button is enabled as
            // well as showing.
            openInKiln = tktest::findShowing<juce::Button> (
                wb(), [] (juce::Button& b) { return b.getTooltip() == "Use selected sound in Audio to Audio"; });
            return openInKiln != nullptr && openInKiln->isEnabled();
        },
        10000));
    tktest::click (*openInKiln);
    EXPECT_EQ (wb().getMode(), mode::kiln);
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.source.valid && s.source.artifactId == id; }, 10000))
        << session().notice;
    replacePrompt ("rougher, with more grit");
    const auto jobId = generateAndWait();
    ASSERT_TRUE (jobId.isNotEmpty());
    // Read from what the engine received, not from the program's own state, so this proves that
    // the source really went out with the request.
    const auto input = env.engineRequest (jobId)["audioInput"];
    EXPECT_EQ (input["mode"].toString(), "variation");
    EXPECT_EQ (input["artifactId"].toString(), id) << "the variation starts from the kept render";
}
