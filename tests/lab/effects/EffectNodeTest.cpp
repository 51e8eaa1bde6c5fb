/*
 * Exercises EffectNode from the outside: a test builds a node for a kernel kind, pushes stereo
 * blocks through process() in place and checks samples, idle state and peaks. The settings make
 * dry and wet signals predictable, so expected fades can be written as plain formulas. The node
 * carries its bypass fade, staged parameters and held peaks from block to block, so the order of
 * setBypassed, reset, process and the take calls matters. The last constructor argument decides
 * whether an active node fades in from dry (true) or is wet at once (false).
 */
#include <gtest/gtest.h>

#include "EffectTestSignals.h"
#include "lab/effects/EffectNode.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "support/AllocationCounter.h"

namespace tonekiln::lab
{
using namespace testing;

namespace
{
// TAPE at 0 dB drive, full mix: tanh, a kernel whose output is easy to know.
const std::vector<float> tapeParams{0.0f, 0.0f, 0.5f, 1.0f, 8.0f, 0.3f, 0.0f};
// An echo far later than any test block: the wet signal is silence for 0.5 s.
const std::vector<float> lateEchoParams{0.0f, 6.0f, 500.0f, 0.0f, 0.0f, 0.5f, 1.0f};

// Processing overwrites both channels, so after runThrough the vectors hold the output. The length
// comes from left alone, so right must be at least as long.
struct Block
{
    std::vector<float> left, right;

    explicit Block (int n, float value = 0.0f) : left ((size_t) n, value), right ((size_t) n, value) {}
    Block (std::vector<float> l, std::vector<float> r) : left (std::move (l)), right (std::move (r)) {}

    void runThrough (EffectNode& node) { node.process (left.data(), right.data(), (int) left.size()); }
};
} // namespace

TEST (EffectNode, UnknownKindPassesAudioAndIsIdle)
{
    EffectNode node ("x", "no-such-kind", {1.0f, 2.0f}, false, 48000.0, true);
    EXPECT_EQ (node.getDsp(), nullptr);
    EXPECT_TRUE (node.isIdle());
    Block block (256, 0.7f);
    block.runThrough (node);
    EXPECT_EQ (block.left, std::vector<float> (256, 0.7f));
    // Without a kernel the node does not meter either: the 0.7 that just passed leaves both peaks
    // at zero.
    EXPECT_EQ (node.takeInputPeak(), 0.0f);
    EXPECT_EQ (node.takeOutputPeak(), 0.0f);
    node.reset();
    EXPECT_TRUE (node.isIdle());
}

TEST (EffectNode, BypassedFromTheStartPassesThroughAndMeters)
{
    EffectNode node ("x", "distortion", tapeParams, true, 48000.0, false);
    EXPECT_TRUE (node.isIdle());
    Block block (256, 0.5f);
    block.right[10] = -0.9f;
    block.runThrough (node);
    EXPECT_EQ (block.left, std::vector<float> (256, 0.5f));
    EXPECT_EQ (block.right[10], -0.9f);
    // The peak is a magnitude taken over both channels, so the single -0.9 on the right outranks
    // the 0.5 elsewhere.
    EXPECT_EQ (node.takeInputPeak(), 0.9f);
    EXPECT_EQ (node.takeOutputPeak(), 0.9f);

    // Taking a peak also clears it. If it were only read, the 0.9 of the first block would still
    // show after this silent one.
    Block silence (256);
    silence.runThrough (node);
    EXPECT_EQ (node.takeInputPeak(), 0.0f);
    EXPECT_EQ (node.takeOutputPeak(), 0.0f);
}

TEST (EffectNode, PeaksFindTheLargestSampleAnywhereInTheBlock)
{
    // Blocks of every length up to a few lanes, the loudest sample on either side at every place.
    for (const int n : {1, 3, 4, 7, 8, 13, 256})
        for (int at = 0; at < n; ++at)
            for (const bool onRight : {false, true})
            {
                // The node is bypassed, so input and output peaks must agree. 0.25 and 0.75 are
                // exact in binary, which permits exact comparison.
                EffectNode node ("x", "distortion", tapeParams, true, 48000.0, false);
                Block block (n, 0.25f);
                (onRight ? block.right : block.left)[(size_t) at] = -0.75f;
                block.runThrough (node);
                ASSERT_EQ (node.takeInputPeak(), 0.75f) << n << " " << at << " " << onRight;
                ASSERT_EQ (node.takeOutputPeak(), 0.75f) << n << " " << at << " " << onRight;
            }
}

TEST (EffectNode, LiveNodeFadesInOverItsFirstBlock)
{
    EffectNode live ("x", "distortion", tapeParams, false, 48000.0, true);
    EffectNode offline ("y", "distortion", tapeParams, false, 48000.0, false);

    Block fading (256, 1.0f), full (256, 1.0f);
    fading.runThrough (live);
    full.runThrough (offline);

    // The wet share at sample i is (i + 1) / 256: sample 0 gives 1 + (0.7616 - 1) / 256, about
    // 0.9991, and sample 255 is fully wet, hence the exact match with the offline node below.
    const auto wet = std::tanh (1.0f);
    EXPECT_FLOAT_EQ (full.left[0], wet);
    for (int i = 0; i < 256; ++i)
        EXPECT_FLOAT_EQ (fading.left[(size_t) i], 1.0f + (wet - 1.0f) * (float) (i + 1) / 256.0f) << i;
    EXPECT_EQ (fading.left[255], full.left[255]);
    EXPECT_FLOAT_EQ (live.takeInputPeak(), 1.0f);
    // The fade falls from dry 1.0 towards 0.7616, so the loudest output is the very first sample.
    EXPECT_FLOAT_EQ (live.takeOutputPeak(), 1.0f - (1.0f - wet) / 256.0f);
}

TEST (EffectNode, BypassFadesOutFreezesAndResetsOnReturn)
{
    auto params = lateEchoParams;
    params[2] = 2.0f; // 2 ms: the echo of a block shows in the next
    EffectNode node ("x", "delay", params, false, 48000.0, false);

    Block first (256);
    first.left[0] = first.right[0] = 1.0f;
    first.runThrough (node);
    // 2 ms at 48 kHz is 96 samples, so the impulse at index 0 returns at index 96.
    EXPECT_FLOAT_EQ (first.left[96], 1.0f);

    // The block after bypass still runs the kernel while it fades to dry.
    node.setBypassed (true);
    // A bypass request alone does not make the node idle; one more block has to carry the fade
    // first.
    EXPECT_FALSE (node.isIdle());
    Block fading (256, 0.25f);
    fading.runThrough (node);
    EXPECT_TRUE (node.isIdle());
    EXPECT_FLOAT_EQ (fading.left[255], 0.25f);
    // The fade has barely begun here, and the wet signal is the silence 96 samples earlier in the
    // first block, so the output is far from the dry 0.25.
    EXPECT_NE (fading.left[0], 0.25f);

    Block frozen (256, 0.5f);
    frozen.runThrough (node);
    EXPECT_EQ (frozen.left, std::vector<float> (256, 0.5f));

    // Coming back: the kernel starts from silence, so nothing of the 0.25 and 0.5 blocks echoes.
    node.setBypassed (false);
    // Input is silent, so dry and wet are both zero unless the delay still holds old audio; its
    // last 96 samples would otherwise come out here.
    Block back (256);
    back.runThrough (node);
    EXPECT_EQ (back.left, std::vector<float> (256, 0.0f));
    EXPECT_FALSE (node.isIdle());
}

TEST (EffectNode, ResetJumpsToTheRequestedState)
{
    EffectNode node ("x", "distortion", tapeParams, false, 48000.0, true);
    // Reset skips the pending fade-in: without it the first sample would be about 0.9991 instead
    // of tanh (1) = 0.7616.
    node.reset();
    Block block (256, 1.0f);
    block.runThrough (node);
    EXPECT_FLOAT_EQ (block.left[0], std::tanh (1.0f));

    node.setBypassed (true);
    // Here reset completes the bypass without a fading block, so the node is idle at once and the
    // next block is dry from its first sample.
    node.reset();
    EXPECT_TRUE (node.isIdle());
    Block dry (256, 1.0f);
    dry.runThrough (node);
    EXPECT_EQ (dry.left[0], 1.0f);
}

TEST (EffectNode, StagedParametersReachTheKernelAtTheNextBlock)
{
    EffectNode node ("x", "distortion", tapeParams, false, 48000.0, false);
    EXPECT_EQ (node.getParamCount(), 7);

    auto hardClip = tapeParams;
    hardClip[0] = 3.0f;
    // 36 dB is a gain of about 63, which lifts the 0.5 input to about 31.5, deep into saturation.
    // Only the last sample is checked, so the test does not pin how fast the change takes hold
    // within the block.
    hardClip[1] = 36.0f;
    hardClip.resize (40, 99.0f); // values beyond the node's count are dropped
    node.setParameters (hardClip);
    Block block (256, 0.5f);
    block.runThrough (node);
    EXPECT_NEAR (block.left[255], 1.0f, 1.0e-6f);

    // A shorter vector changes only its first values: the algorithm, not the drive.
    node.setParameters (std::vector<float>{2.0f});
    Block diode (256, 0.5f);
    diode.runThrough (node);
    EXPECT_NEAR (diode.left[255], 0.8f, 1.0e-6f);

    // A node with no kernel still keeps a parameter count, limited to maxParams when 40 values are
    // given.
    EffectNode wide ("w", "no-such-kind", std::vector<float> (40, 1.0f), false, 48000.0, false);
    EXPECT_EQ (wide.getParamCount(), EffectNode::maxParams);
}

TEST (EffectNode, ProcessesAtMost256Samples)
{
    EffectNode node ("x", "distortion", tapeParams, false, 48000.0, false);
    Block block (300, 1.0f);
    block.runThrough (node);
    EXPECT_FLOAT_EQ (block.left[255], std::tanh (1.0f));
    // The 44 samples past the limit are left as they came in, so a caller with longer buffers has
    // to split them.
    EXPECT_EQ (std::vector<float> (block.left.begin() + 256, block.left.end()), std::vector<float> (44, 1.0f));
}

TEST (EffectNode, BypassFlipsLeaveNoStep)
{
    // Dry is a sine, wet is the silence before a late echo: without the fade each flip would jump
    // by up to the full amplitude.
    const double sampleRate = 48000.0;
    EffectNode node ("x", "delay", lateEchoParams, false, sampleRate, true);
    // 40 blocks last about 0.21 s, less than the 0.5 s echo time, so the wet side stays silent
    // throughout.
    auto left = sine (440.0, sampleRate, 256 * 40), right = left;
    const auto naturalStep = largestStep (left);
    for (int b = 0; b < 40; ++b)
    {
        // Hits blocks 1, 4, 7 and so on, which alternate between odd and even, so each call really
        // flips the state: on at 1, off at 4, on at 7.
        if (b % 3 == 1)
            node.setBypassed (b % 2 == 1);
        node.process (left.data() + 256 * b, right.data() + 256 * b, 256);
    }
    // A fade between a sine of amplitude 0.5 and silence moves at most 0.5 / 256 per sample on top
    // of the sine's own slope; the last term is rounding slack.
    EXPECT_LT (largestStep (left), naturalStep + 0.5f / 256.0f + 1.0e-4f);
    // Guards against an output of pure silence, which would meet the upper bound trivially.
    EXPECT_GT (largestStep (left), 0.0f);
}

TEST (EffectNode, ProcessDoesNotTouchTheHeap)
{
    for (const char* kind : {"stereo-filter", "distortion", "chorus", "delay", "reverb", "rampart", "channel-eq"})
    {
        const auto* spec = findEffectSpec (kind);
        const auto params = spec != nullptr ? spec->defaultValues() : std::vector<float> (12, 1000.0f);
        EffectNode node ("x", kind, params, false, 48000.0, true);
        auto left = sine (440.0, 48000.0, 256 * 8), right = left;

        // Counting starts after the node and signals exist, because constructing them may
        // allocate.
        const tktest::AllocationCounter counter;
        for (int b = 0; b < 8; ++b)
        {
            if (b == 2 || b == 5)
                node.setParameters (params);
            // Bypass goes on at block 3 and off at block 4, so the fade out, the kernel's reset on
            // return and the fade in are all counted.
            if (b == 3 || b == 4)
                node.setBypassed (b == 3);
            if (b == 6)
                node.reset();
            node.process (left.data() + 256 * b, right.data() + 256 * b, 256);
        }
        node.takeInputPeak();
        node.takeOutputPeak();
        EXPECT_EQ (counter.count(), 0u) << kind;
    }
}
} // namespace tonekiln::lab
