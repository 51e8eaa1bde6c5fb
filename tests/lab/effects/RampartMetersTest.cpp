/*
 * Runs a RAMPART kernel block by block and checks the meter snapshots it hands to a reader. Each
 * processed block offers one snapshot to a small ring; drainMeters empties the ring and returns
 * the newest one waiting, or false when there is nothing current. The block count in a snapshot
 * therefore shows which blocks were dropped, discarded by a reset or read out of turn. Other tests
 * compare levels, gains and spectra with known signals, and check the table that maps spectrum
 * bands to bins.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "RampartTestRig.h"
#include "lab/effects/RampartCore.h"

namespace tonekiln::lab
{
using namespace rampart_test;

namespace
{
// The buffers are processed in place, so from the second block on the input is the previous
// output. That is enough for tests that look at block counts or silence.
void processBlocks (RampartRig& rig, int blocks, float amplitude = 0.5f)
{
    std::vector<float> left (256, amplitude), right (256, amplitude);
    for (int b = 0; b < blocks; ++b)
        rig.dsp->process (left.data(), right.data(), 256);
}
} // namespace

TEST (RampartMeters, RingHoldsThreeSnapshotsAndDropsTheRest)
{
    RampartRig rig;
    rig.start();

    RampartMeterSnapshot record;
    record.blockCount = -7;
    EXPECT_FALSE (rig.dsp->drainMeters (&record));
    EXPECT_EQ (record.blockCount, -7);

    // Blocks 1 to 3 fill the ring, and 4 and 5 find it full. One drain returns block 3 and leaves
    // nothing waiting; dropped blocks still count, so the next snapshot is number 6.
    processBlocks (rig, 5);
    ASSERT_TRUE (rig.dsp->drainMeters (&record));
    EXPECT_EQ (record.blockCount, 3);
    EXPECT_FALSE (rig.dsp->drainMeters (&record));

    processBlocks (rig, 1);
    ASSERT_TRUE (rig.dsp->drainMeters (&record));
    EXPECT_EQ (record.blockCount, 6);
}

TEST (RampartMeters, ResetDiscardsWaitingSnapshots)
{
    RampartRig rig;
    rig.start();
    RampartMeterSnapshot record;

    processBlocks (rig, 2);
    rig.dsp->reset();
    processBlocks (rig, 1);
    ASSERT_TRUE (rig.dsp->drainMeters (&record));
    EXPECT_EQ (record.blockCount, 1);

    // A full ring of old snapshots is skipped by the reader, never returned after the reset.
    processBlocks (rig, 3);
    // Snapshots 2 to 4 still occupy the ring after the reset, so the new block 1 is dropped. The
    // drain that returns false frees the slots all the same, and block 2 gets through.
    rig.dsp->reset();
    processBlocks (rig, 1);
    EXPECT_FALSE (rig.dsp->drainMeters (&record));
    processBlocks (rig, 1);
    ASSERT_TRUE (rig.dsp->drainMeters (&record));
    EXPECT_EQ (record.blockCount, 2);
}

TEST (RampartMeters, ReaderOnAnotherThreadSeesWholeSnapshotsInOrder)
{
    RampartRig rig;
    rig.set ("mode", 3);
    rig.start();
    std::atomic<bool> done{false};
    std::atomic<int> taken{0}, torn{0}, outOfOrder{0};

    // Each block runs with its own threshold, so a snapshot mixing two blocks shows.
    auto thresholdOf = [] (int block) { return -(float) (block % 50); };

    std::thread reader (
        [&]
        {
            RampartMeterSnapshot record;
            auto last = 0;
            while (!done.load())
            {
                if (!rig.dsp->drainMeters (&record))
                    continue;

                ++taken;
                // Counts may skip, since a slow reader loses blocks, but they must rise strictly;
                // starting last at 0 demands a first count of at least 1.
                outOfOrder += record.blockCount <= last ? 1 : 0;
                last = record.blockCount;
                torn += (record.thresholdDb != thresholdOf (record.blockCount) || record.mode != 3 || !record.multiband)
                            ? 1
                            : 0;
            }
        });

    std::vector<float> left (256, 0.25f), right (256, 0.25f);
    for (int block = 1; block <= 20000; ++block)
    {
        // The loop index equals the kernel's block count, because start() has just reset it and
        // each pass processes one block. Block 57, for instance, must carry -7 dB.
        rig.set ("thresholdDb", thresholdOf (block)).update();
        rig.dsp->process (left.data(), right.data(), 256);
    }

    done = true;
    reader.join();

    EXPECT_GT (taken.load(), 0);
    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (outOfOrder.load(), 0);
}

TEST (RampartMeters, SilenceReadsMinus180)
{
    RampartRig rig;
    rig.set ("bandMode", 2);
    rig.start();
    processBlocks (rig, 2, 0.0f);

    RampartMeterSnapshot record;
    ASSERT_TRUE (rig.dsp->drainMeters (&record));
    EXPECT_EQ (record.inputPeakDb, -180.0f);
    EXPECT_EQ (record.outputPeakDb, -180.0f);
    EXPECT_TRUE (record.multiband);
    for (int band = 0; band < 3; ++band)
        EXPECT_EQ (record.bandLevel[(size_t) band], 0.0f);
    for (int band = 0; band < RampartMeterSnapshot::numSpectrumBands; ++band)
    {
        EXPECT_EQ (record.inputSpectrumDb[(size_t) band], -180.0f);
        EXPECT_EQ (record.outputSpectrumDb[(size_t) band], -180.0f);
    }
}

TEST (RampartMeters, GainReductionMatchesTheMeasuredLevelChange)
{
    struct Case
    {
        int bandMode;
        double frequency;
        int band;
        float toleranceDb;
    };
    // Each tone sits well inside its band; the small share of it that the other, uncompressed bands
    // pass is what the wider multiband tolerance allows for.
    const Case cases[] = {{0, 1000.0, -1, 0.15f}, {2, 548.0, 1, 0.5f}, {1, 5000.0, 2, 0.5f}, {2, 30.0, 0, 0.5f}};

    for (const auto& c : cases)
    {
        RampartRig rig;
        rig.transparent().set ("bandMode", (float) c.bandMode).set ("thresholdDb", -18).set ("ratio", 4);
        rig.set ("kneeDb", 0).set ("amount", 1).set ("attackMs", 0.1f).set ("releaseMs", 1500);
        rig.start();

        const auto length = 48000;
        auto left = sine (c.frequency, 0.5f, length, 48000.0);
        auto right = left;
        const auto input = peakOf (left, length - 4800);
        rig.process (left, right);

        RampartMeterSnapshot record;
        // The rig does not drain while it runs, so this is the snapshot of block 3, at most 16 ms
        // in. The short attack has to settle by then, and the long release holds the gain nearly
        // flat, for the comparison with the last 0.1 s to hold.
        ASSERT_TRUE (rig.dsp->drainMeters (&record));
        const auto measuredDb = dbOf (peakOf (left, length - 4800) / input);
        // A peak of 0.5 is -6 dB, 12 dB above the threshold; at 4:1 about 9 dB of that is taken
        // off. The bound makes sure that there is real compression to compare.
        EXPECT_LT (measuredDb, -6.0f);
        EXPECT_NEAR (record.gainReductionDb, measuredDb, c.toleranceDb) << c.bandMode << " " << c.frequency;

        if (c.band >= 0)
        {
            EXPECT_NEAR (record.bandGainDb[(size_t) c.band], measuredDb, c.toleranceDb)
                << c.bandMode << " " << c.frequency;
        }
    }
}

TEST (RampartMeters, SpectrumFindsASineAndFollowsTheHop)
{
    for (const auto quality : {0, 1})
    {
        RampartRig rig;
        rig.set ("quality", (float) quality).set ("clip", 0).set ("ratio", 1).set ("autoMakeup", 0);
        rig.start();

        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
        auto left = sine (937.5, 0.5f, 256 * 32, 48000.0); // on bin 10
        // A block of 256 samples holds exactly five periods of the sine, so without this noise
        // successive spectra could be equal and a new analysis would go unnoticed.
        for (auto& v : left)
            v += noise (random) * 0.01f;
        auto right = left;

        RampartMeterSnapshot record;
        std::vector<int> changedAt;
        RampartSpectrum::Spectrum previous{};
        previous.fill (-120.0f);
        for (int block = 0; block < 32; ++block)
        {
            rig.dsp->process (left.data() + block * 256, right.data() + block * 256, 256);
            ASSERT_TRUE (rig.dsp->drainMeters (&record));
            if (record.inputSpectrumDb != previous)
                changedAt.push_back (block + 1);
            previous = record.inputSpectrumDb;
        }

        // Quality 0 analyses every eighth block, which is 2048 samples; quality 1 does so in each
        // block.
        if (quality == 0)
            EXPECT_EQ (changedAt, (std::vector<int>{8, 16, 24, 32}));
        else
            EXPECT_EQ (changedAt.size(), 32u);

        const auto& table = rig.core().spectrum();
        auto loudest = 0;
        for (int k = 1; k < RampartMeterSnapshot::numSpectrumBands; ++k)
            if (record.inputSpectrumDb[(size_t) k] > record.inputSpectrumDb[(size_t) loudest])
                loudest = k;

        EXPECT_LE (table.bandFirstBin (loudest), 10);
        EXPECT_GT (table.bandEndBin (loudest), 10);
        // A Hann window halves a sine's amplitude: 0.5 reads about -12 dB.
        EXPECT_NEAR (record.inputSpectrumDb[(size_t) loudest], -12.0f, 1.5f);
    }
}

TEST (RampartMeters, BandTable)
{
    RampartSpectrum spectrum;
    spectrum.prepare (44100.0);
    EXPECT_EQ (spectrum.bandFirstBin (0), 0);
    EXPECT_EQ (spectrum.bandEndBin (0), 1);
    EXPECT_EQ (spectrum.bandFirstBin (40), 4);
    EXPECT_EQ (spectrum.bandEndBin (40), 5);
    // End bins are exclusive. Bins are about 86.1 Hz wide at 44.1 kHz and 93.75 Hz at 48 kHz, so
    // the last band runs from about 18.6 to 20.1 kHz at both rates.
    EXPECT_EQ (spectrum.bandFirstBin (95), 216);
    EXPECT_EQ (spectrum.bandEndBin (95), 233);

    spectrum.prepare (48000.0);
    EXPECT_EQ (spectrum.bandFirstBin (95), 198);
    EXPECT_EQ (spectrum.bandEndBin (95), 214);
}
} // namespace tonekiln::lab
