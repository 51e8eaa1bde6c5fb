// The buffer-size sweep of the LAB output on the real device.
#include "app/WorkbenchFixture.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProof.h"
#include "proof/WorkbenchProofHost.h"

using namespace tonekiln;

class LatencySweepView : public WorkbenchFixture
{
};

TEST_F (LatencySweepView, oneRecordPerRequestedSizeWithItsBudget)
{
    tktest::ViewEnvironment env;
    auto& workbench = open();
    const auto records = measureCallbackLatency (WorkbenchProofHost::addTo (workbench));

    ASSERT_EQ (records.size(), 3);
    // Records come in the order of the requests, whatever size the device settled on.
    const int requested[] = {64, 256, 1024};
    for (int i = 0; i < 3; ++i)
    {
        const auto& record = records[i];
        EXPECT_EQ ((int) record["requestedFrames"], requested[i]);
        const auto frames = (int) record["deviceFrames"];
        const auto rate = (double) record["deviceRate"];
        // Without a device there is neither a size nor a rate to divide by, so such a record may
        // not claim to have stayed in its budget.
        if (frames > 0 && rate > 0.0)
        {
            EXPECT_GT ((juce::int64) record["callbacks"], 20);
            // The budget is the playing time of one buffer: 256 frames at 48000 Hz leave 5.33 ms.
            // A longest callback that uses exactly this much does not count as under it.
            EXPECT_DOUBLE_EQ ((double) record["budgetMs"], frames * 1000.0 / rate);
            EXPECT_EQ ((bool) record["maxUnderBudget"], (double) record["budgetMs"] > (double) record["maxMs"]);
        }
        else
            EXPECT_FALSE ((bool) record["maxUnderBudget"]);
    }
    // The sweep has to leave the LAB transport stopped.
    EXPECT_FALSE (workbench.getLabWorkspace().getEngine().getClock().isPlaying());
}
