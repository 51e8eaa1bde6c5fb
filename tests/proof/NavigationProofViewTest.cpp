// The navigation proof on the real program: PLAY shows a text recipe, and a KILN draft survives a
// visit to PLAY.
#include "app/WorkbenchFixture.h"
#include "app/WorkbenchMode.h"
#include "proof/NavigationProof.h"
#include "proof/WorkbenchProofHost.h"

using namespace tonekiln;

class NavigationProofView : public WorkbenchFixture
{
};

TEST_F (NavigationProofView, aKilnDraftSurvivesPlayAndTheModeOnEntryIsTheModeOnReturn)
{
    tktest::ViewEnvironment env;
    auto& workbench = open();
    ASSERT_TRUE (waitReady());
    tktest::TempFolder folder;
    auto& host = WorkbenchProofHost::addTo (workbench);
    // Has to be set before the proof runs, as the report is read back from this folder.
    host.runners().preview.folder = folder.path();

    host.switchMode (ProofMode::kiln);
    // Starts from the options on screen and changes just three fields, so the rest of the draft
    // stays valid.
    auto draft = host.shownOptions();
    draft.operation = "inpaint";
    draft.startSec = 0.5;
    draft.endSec = 1.25;
    host.showOptions (draft);
    // Leaving KILN before the proof makes the mode on entry differ from both modes it visits, so a
    // return to LIBRARY cannot come about by accident.
    host.switchMode (ProofMode::library);

    EXPECT_TRUE (runNavigationProof (host));
    EXPECT_EQ (workbench.getMode(), mode::library);
    const auto report = juce::JSON::parse (folder.child ("navigation-proof.json"));
    EXPECT_TRUE ((bool) report["passed"]);
    EXPECT_TRUE ((bool) report["playTextAndNoEditOverlay"]);
    EXPECT_TRUE ((bool) report["kilnDraftAndSourcePreserved"]);

    // Back in KILN, the draft itself is looked at, independently of what the report says about it.
    host.switchMode (ProofMode::kiln);
    EXPECT_EQ (host.shownOptions().operation, "inpaint");
    EXPECT_EQ (host.shownOptions().endSec, 1.25);
}
