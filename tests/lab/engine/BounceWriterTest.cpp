/*
 * Checks bounces by reading back the file that was written and comparing it with the reported
 * result. bounceProject takes a project with its snapshot and also writes a provenance record;
 * writeBounceWav takes a plain source callback, which lets a test decide the samples and act while
 * the render runs. Each test works in a temporary folder, so listing it shows what a bounce left
 * behind. A changed copy of a project needs a snapshot built from that copy, or the two would
 * describe different renders.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "BounceWriterFixture.h"
#include "base/AtomicFile.h"
#include "base/Sha256OfFile.h"
#include "lab/engine/BounceWriter.h"
#include "lab/engine/RenderProvenance.h"
#include "support/TestFiles.h"

using namespace tonekiln::lab;
using tonekiln::sha256OfFile;

namespace
{
float largestAbs (const juce::AudioBuffer<float>& audio, int start, int count)
{
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max (peak, audio.getMagnitude (c, start, count));
    return peak;
}

// Compares without tolerance, because a slice should hold the very samples of the full render. Two
// channels are assumed and lengths are not compared, so callers check the frame count first.
bool sameSamples (const juce::AudioBuffer<float>& a, int aStart, const juce::AudioBuffer<float>& b, int bStart,
                  int count)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < count; ++i)
            if (a.getSample (c, aStart + i) != b.getSample (c, bStart + i))
                return false;
    return true;
}

/** Files left in a folder, for checking that nothing stayed behind. */
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

/** Two tones on two tracks, apart in time so that a range over one of them is a clean slice. */
tktest::MixFixture twoTones()
{
    // Low fills frames 0 to 20000 and High 30000 to 50000, so the mix is 50000 frames long with
    // 10000 silent frames between them.
    tktest::MixFixture fx;
    auto& a = fx.addTrack ("Low");
    fx.addClip (a, fx.addSine (20000, 220.0), 0);
    auto& b = fx.addTrack ("High");
    auto& clip = fx.addClip (b, fx.addSine (20000, 880.0, 0.25f), 30000);
    clip.fadeInFrames = 100;
    b.pan = 0.4;
    return fx;
}
} // namespace

TEST (BounceWriter, WritesFloatWavWithHashPeakAndDelayTail)
{
    tktest::TempFolder dir;
    tktest::MixFixture fx;
    auto& track = fx.addTrack ("Hit");
    fx.addClip (track, fx.addMedia (2, 4800, [] (int, juce::int64 i) { return i < 10 ? 0.8f : 0.0f; }), 0);
    // 250 ms is 12000 frames. If each echo halves the one before, 0.8 falls below 0.00001 after 17
    // of them, about 4.3 s, so the tail should end by itself well before the 10 s limit.
    fx.project.masterInserts.push_back (tktest::MixFixture::delay (250.0f, 0.5f));

    const auto target = dir.child ("renders/hit.wav");
    const auto result = bounceProject (fx.project, *fx.snapshot(), target, nullptr);

    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_EQ (result.file, target);
    EXPECT_EQ (result.sampleRate, 48000);
    EXPECT_EQ (result.revision, 7);
    EXPECT_EQ (result.sha256, sha256OfFile (target));
    EXPECT_EQ (result.provenance, provenanceFileFor (target));
    EXPECT_TRUE (result.provenance.existsAsFile());

    const auto wav = tktest::readWav (target);
    ASSERT_TRUE (wav.readable);
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.bits, 32);
    EXPECT_TRUE (wav.isFloat);
    EXPECT_EQ (wav.sampleRate, 48000.0);
    ASSERT_EQ ((juce::int64) wav.audio.getNumSamples(), result.frames);

    // The echoes ring past the clip; the file stops within 10 s, on the last block above -100 dBFS.
    EXPECT_GT (result.tailFrames, 48000);
    EXPECT_LE (result.tailFrames, 10 * 48000);
    EXPECT_EQ (result.frames, 4800 + result.tailFrames);
    // A tail that ends through silence is a whole number of blocks; one cut by the limit need not
    // be, as the 10000-frame case further down shows.
    EXPECT_EQ (result.tailFrames % bounceBlockFrames, 0);
    // An amplitude of 0.00001 is -100 dBFS. If the last block did not reach it, a block of silence
    // was kept.
    EXPECT_GE (largestAbs (wav.audio, wav.audio.getNumSamples() - bounceBlockFrames, bounceBlockFrames), 0.00001f);
    EXPECT_FLOAT_EQ (result.peak, largestAbs (wav.audio, 0, wav.audio.getNumSamples()));
    EXPECT_FALSE (result.overFullScale);

    // Nothing but the render and its record stays in the folder.
    EXPECT_EQ (namesIn (target.getParentDirectory()), juce::StringArray ({"hit.wav", "hit.wav.provenance.json"}));
}

TEST (BounceWriter, LoopAndSelectionRendersAreSlicesOfTheFullRender)
{
    tktest::TempFolder dir;
    auto fx = twoTones();
    const auto full = bounceProject (fx.project, *fx.snapshot(), dir.child ("full.wav"), nullptr);
    ASSERT_TRUE (full.ok) << full.message;
    ASSERT_EQ (full.frames, 50000);
    const auto fullWav = tktest::readWav (full.file);

    auto loop = fx.project;
    // Starts off any round position and crosses the end of the low tone: 7655 frames of sound,
    // then 2345 of silence.
    loop.renderRange = RenderRange{12345, 12345 + 10000};
    const auto loopResult = bounceProject (loop, *buildMixSnapshot (loop, fx.decodedMedia, nullptr, false),
                                           dir.child ("loop.wav"), nullptr);
    ASSERT_TRUE (loopResult.ok) << loopResult.message;
    EXPECT_EQ (loopResult.frames, 10000);
    EXPECT_TRUE (sameSamples (tktest::readWav (loopResult.file).audio, 0, fullWav.audio, 12345, 10000));

    // A selection copy holds only the selected clip and renders its span, tail included.
    auto selection = fx.project;
    selection.tracks[0].clips.clear();
    selection.renderRange = RenderRange{30000, 50000};
    auto snapshot = buildMixSnapshot (selection, fx.decodedMedia, nullptr, false);
    // A range alone gives no tail, so it is asked for after building. With no effects nothing
    // rings on, and the length stays 20000.
    snapshot->includeTail = true;
    const auto selectionResult = bounceProject (selection, *snapshot, dir.child ("sel.wav"), nullptr);
    ASSERT_TRUE (selectionResult.ok) << selectionResult.message;
    EXPECT_EQ (selectionResult.frames, 20000);
    EXPECT_TRUE (sameSamples (tktest::readWav (selectionResult.file).audio, 0, fullWav.audio, 30000, 20000));
}

TEST (BounceWriter, TailFollowsRangeKindAndEffects)
{
    tktest::TempFolder dir;
    tktest::MixFixture fx;
    auto& track = fx.addTrack ("Tone");
    fx.addClip (track, fx.addSine (48000, 440.0), 0);
    fx.project.masterInserts.push_back (tktest::MixFixture::effect ("reverb"));

    // A loop render is exactly its range, reverb or not.
    auto loop = fx.project;
    loop.renderRange = RenderRange{1000, 11000};
    const auto loopResult = bounceProject (loop, *buildMixSnapshot (loop, fx.decodedMedia, nullptr, false),
                                           dir.child ("loop.wav"), nullptr);
    ASSERT_TRUE (loopResult.ok) << loopResult.message;
    EXPECT_EQ (loopResult.frames, 10000);
    EXPECT_EQ (loopResult.tailFrames, 0);

    // The same range as a selection gets the reverb tail.
    auto snapshot = buildMixSnapshot (loop, fx.decodedMedia, nullptr, false);
    snapshot->includeTail = true;
    const auto selection = bounceProject (loop, *snapshot, dir.child ("sel.wav"), nullptr);
    ASSERT_TRUE (selection.ok) << selection.message;
    EXPECT_GT (selection.tailFrames, 0);

    // An echo that has died away before the end of the mix leaves no tail, and the record says none.
    tktest::MixFixture quiet;
    auto& hit = quiet.addTrack ("Hit");
    quiet.addClip (hit, quiet.addMedia (2, 100, [] (int, juce::int64) { return 0.5f; }), 0);
    quiet.addClip (hit, quiet.addMedia (2, 96000, [] (int, juce::int64) { return 0.0f; }), 100);
    // 20 ms is 960 frames and there is no feedback, so the single echo of the 100-frame hit is
    // over by frame 1060, long before the mix ends at 96100.
    quiet.project.masterInserts.push_back (tktest::MixFixture::delay (20.0f, 0.0f));
    const auto none = bounceProject (quiet.project, *quiet.snapshot(), dir.child ("quiet.wav"), nullptr);
    ASSERT_TRUE (none.ok) << none.message;
    EXPECT_EQ (none.tailFrames, 0);
    EXPECT_EQ (none.frames, 96100);
    // The property is left out rather than written as zero, so code reading the record has to take
    // its absence as no tail.
    EXPECT_FALSE (readRenderProvenance (none.file)["output"].getDynamicObject()->hasProperty ("tailFrames"));
}

// Drives writeBounceWav with known samples. A quiet block in the tail is held back: it is written
// if sound follows soon enough and dropped otherwise, so the file ends on the last loud block kept
// or at the limit.
TEST (BounceWriter, TailKeepsHeldBlocksOnlyBeforeSound)
{
    // The source is loud wherever `loud` says; the range is one block.
    struct Case
    {
        const char* name;
        // Frames here count from the end of the range, not from the start of the file.
        std::function<bool (juce::int64 tailFrame)> loud;
        juce::int64 tailLimit;
        juce::int64 expectedTail;
    };
    // Tail frame 20000 has to lie in the third block, so a block size outside roughly 6700 to 9999
    // would break these expected counts. In the fourth case 39900 quiet frames pass, more than the
    // 24000 in half a second, so just the first tail block stays. The last case shows that the
    // limit may cut a block short.
    const Case cases[] = {
        {"silent tail", [] (juce::int64) { return false; }, 480000, 0},
        {"sound into the third block", [] (juce::int64 f) { return f < 20000; }, 480000, 3 * bounceBlockFrames},
        {"quiet block then sound", [] (juce::int64 f) { return f < 100 || (f >= 20000 && f < 20010); }, 480000,
         3 * bounceBlockFrames},
        {"sound after half a second of quiet is cut", [] (juce::int64 f) { return f < 100 || f >= 40000; }, 480000,
         bounceBlockFrames},
        {"never quiet: the limit", [] (juce::int64) { return true; }, 10000, 10000},
    };

    for (const auto& c : cases)
    {
        tktest::TempFolder dir;
        BounceWavSpec spec;
        spec.target = dir.child ("t.wav");
        spec.sampleRate = 48000;
        spec.startFrame = 0;
        spec.endFrame = bounceBlockFrames;
        spec.tailLimitFrames = c.tailLimit;

        auto source = [&] (juce::int64 start, float* l, float* r, int n)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto f = start + i;
                const bool on = f < spec.endFrame || c.loud (f - spec.endFrame);
                l[i] = on ? 0.5f : 0.0f;
                r[i] = on ? -0.25f : 0.0f;
            }
        };

        const auto result = writeBounceWav (spec, source, {});
        ASSERT_TRUE (result.ok) << c.name << ": " << result.message;
        EXPECT_EQ (result.tailFrames, c.expectedTail) << c.name;
        EXPECT_EQ (result.frames, spec.endFrame + c.expectedTail) << c.name;

        const auto wav = tktest::readWav (spec.target);
        ASSERT_EQ ((juce::int64) wav.audio.getNumSamples(), result.frames) << c.name;
        for (int i = 0; i < wav.audio.getNumSamples(); ++i)
        {
            const bool on = i < spec.endFrame || c.loud (i - spec.endFrame);
            // 0.5 and 0 are exact as floats, so equality can be asked for. This also shows that a
            // quiet block held before sound was written in its place.
            ASSERT_EQ (wav.audio.getSample (0, i), on ? 0.5f : 0.0f) << c.name << " frame " << i;
        }
    }
}

TEST (BounceWriter, NeverReplacesAnExistingFile)
{
    tktest::TempFolder dir;
    auto fx = twoTones();
    const auto target = dir.child ("r.wav");
    ASSERT_TRUE (bounceProject (fx.project, *fx.snapshot(), target, nullptr).ok);
    const auto firstHash = sha256OfFile (target);

    // The same project would render the same audio, so the refusal and its message, not the hash
    // alone, show that nothing was rewritten.
    const auto again = bounceProject (fx.project, *fx.snapshot(), target, nullptr);
    EXPECT_FALSE (again.ok);
    EXPECT_EQ (again.message, "The bounce file already exists; LAB never overwrites a render.");
    EXPECT_EQ (sha256OfFile (target), firstHash);

    // A file that appears under the name while the render runs is kept, and the temporary goes.
    const auto raced = dir.child ("raced.wav");
    BounceWavSpec spec{raced, 48000, 0, 20000, 0};
    auto source = [&] (juce::int64, float* l, float* r, int n)
    {
        // The first block requested creates the file, when the render has already begun. A check
        // made only at the start would miss it, so the final step has to refuse as well.
        if (!raced.exists())
            raced.replaceWithText ("someone else's");
        juce::FloatVectorOperations::fill (l, 0.1f, n);
        juce::FloatVectorOperations::fill (r, 0.1f, n);
    };
    const auto lost = writeBounceWav (spec, source, {});
    EXPECT_FALSE (lost.ok);
    EXPECT_EQ (lost.message, "The bounce file already exists; LAB never overwrites a render.");
    EXPECT_EQ (raced.loadFileAsString(), "someone else's");
    EXPECT_EQ (namesIn (dir.path()), juce::StringArray ({"r.wav", "r.wav.provenance.json", "raced.wav"}));
}

TEST (BounceWriter, TheNextRenderSweepsWhatKilledRendersLeft)
{
    tktest::TempFolder dir;
    const auto renders = dir.child ("renders");
    ASSERT_TRUE (renders.createDirectory());
    // Left by renders that were killed: no writer holds them.
    for (const auto* name :
         {"render-1.wav.0123456789ab.part", "render-2.wav.part", "render-1.wav.provenance.json.00000000abcd.tmp"})
        tktest::writeText (renders.getChildFile (name), "partial");
    tktest::writeText (renders.getChildFile ("notes.txt.0123456789ab.part"), "another family");
    // Stays in scope until the names are compared, standing for a render still in progress whose
    // part file the sweep must leave alone.
    const tonekiln::TempSibling live (renders.getChildFile ("render-3.wav"), ".part");
    ASSERT_TRUE (live.isValid());

    auto fx = twoTones();
    // The bounce goes to render-4 while the leftovers belong to render-1 and render-2, so the
    // sweep has to look beyond its own target's name.
    ASSERT_TRUE (bounceProject (fx.project, *fx.snapshot(), renders.getChildFile ("render-4.wav"), nullptr).ok);

    juce::StringArray kept{live.file().getFileName(), "notes.txt.0123456789ab.part", "render-4.wav",
                           "render-4.wav.provenance.json"};
    kept.sort (false);
    EXPECT_EQ (namesIn (renders), kept);
}

TEST (BounceWriter, CancelledRenderLeavesNothing)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("renders/c.wav");

    // Three moments: before anything is rendered, inside the range of 10 blocks, and in the tail
    // after it. The target is the same each time, so a file left by one round would make the next
    // fail with a different message.
    for (const juce::int64 cancelAt :
         {(juce::int64) 0, (juce::int64) 3 * bounceBlockFrames, (juce::int64) 12 * bounceBlockFrames})
    {
        std::atomic<bool> cancel{false};
        std::atomic<double> progress{0.0};
        BounceControl control;
        control.cancelFlag = &cancel;
        control.progress = &progress;
        BounceWavSpec spec{target, 48000, 0, 10 * bounceBlockFrames, 480000};

        auto source = [&] (juce::int64 start, float* l, float* r, int n)
        {
            // The request comes from inside the block that passes cancelAt: for three blocks, that
            // is the fourth. The constant 0.5 keeps the tail from going quiet, so the render is
            // still running when twelve blocks are reached.
            if (start + n > cancelAt)
                cancel = true;
            juce::FloatVectorOperations::fill (l, 0.5f, n);
            juce::FloatVectorOperations::fill (r, 0.5f, n);
        };
        if (cancelAt == 0)
            cancel = true;

        const auto result = writeBounceWav (spec, source, control);
        EXPECT_FALSE (result.ok) << cancelAt;
        EXPECT_EQ (result.message, "Bounce cancelled. Nothing was written.");
        EXPECT_TRUE (namesIn (target.getParentDirectory()).isEmpty()) << cancelAt;
        // A cancel in the tail comes after the range is complete, so progress is checked just for
        // the two earlier moments.
        if (cancelAt < spec.endFrame)
        {
            EXPECT_LT (progress.load(), 1.0);
        }
    }

    // The pool's stop request reaches a project bounce the same way.
    auto fx = twoTones();
    BounceControl stop;
    stop.shouldStop = [] { return true; };
    const auto stopped = bounceProject (fx.project, *fx.snapshot(), target, stop);
    EXPECT_EQ (stopped.message, "Bounce cancelled. Nothing was written.");
    EXPECT_FALSE (target.exists());
}

TEST (BounceWriter, OverFullScaleIsWrittenUnclipped)
{
    tktest::TempFolder dir;
    tktest::MixFixture fx;
    auto& track = fx.addTrack ("Loud");
    auto& clip = fx.addClip (track, fx.addMedia (2, 1000, [] (int, juce::int64) { return 0.65f; }), 0);
    // 20 log10 (2), about 6.02 dB, is a gain of two: 0.65 becomes 1.3, above full scale.
    clip.gainDb = 20.0 * std::log10 (2.0);

    const auto result = bounceProject (fx.project, *fx.snapshot(), dir.child ("loud.wav"), nullptr);
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_NEAR (result.peak, 1.3f, 1e-5f);
    EXPECT_TRUE (result.overFullScale);
    // A clipped file would read back as 1.0; the float format keeps the 1.3.
    EXPECT_NEAR (largestAbs (tktest::readWav (result.file).audio, 0, 1000), 1.3f, 1e-5f);
    EXPECT_EQ (readRenderProvenance (result.file)["output"]["oversAboveFullScale"], juce::var (true));
}

TEST (BounceWriter, RefusalsComeBeforeAnyFileAndInOrder)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("renders/x.wav");

    tktest::MixFixture missing;
    auto& track = missing.addTrack ("T");
    missing.addClip (track, missing.addSine (1000, 100.0), 0);
    // This clip's media is left undecoded while the first clip is complete: one missing clip is
    // enough to refuse the whole bounce.
    missing.addClip (track,
                     missing.addMedia (
                         2, 1000, [] (int, juce::int64) { return 0.0f; }, false),
                     2000);
    const auto m = bounceProject (missing.project, *missing.snapshot(), target, nullptr);
    EXPECT_FALSE (m.ok);
    EXPECT_EQ (m.message, "1 audible clip(s) have missing media. Locate or remove them before bouncing; LAB does "
                          "not render silence in their place.");
    EXPECT_EQ (m.sampleRate, 48000);
    EXPECT_EQ (m.revision, 7);
    EXPECT_FALSE (target.getParentDirectory().exists());

    tktest::MixFixture empty;
    const auto e = bounceProject (empty.project, *empty.snapshot(), target, nullptr);
    EXPECT_EQ (e.message, "Nothing to bounce: the project has no audible clips.");
    EXPECT_FALSE (target.getParentDirectory().exists());

    // A file standing where the render folder should be.
    dir.child ("blocked").replaceWithText ("x");
    // A project with audible clips and all its media gets past the earlier refusals and reaches
    // the folder step.
    auto fx = twoTones();
    const auto b = bounceProject (fx.project, *fx.snapshot(), dir.child ("blocked/r.wav"), nullptr);
    EXPECT_EQ (b.message, "The render folder could not be created.");
}

TEST (BounceWriter, FileSystemFailuresLeaveNothing)
{
    struct Case
    {
        tonekiln::FileWriteStep step;
        const char* message;
    };
    const Case cases[] = {
        {tonekiln::FileWriteStep::createTemporary, "The bounce file could not be created."},
        {tonekiln::FileWriteStep::flush, "The bounce could not be flushed to disk."},
        {tonekiln::FileWriteStep::rename, "The bounce could not be finalised."},
    };

    auto fx = twoTones();
    for (const auto& c : cases)
    {
        tktest::TempFolder dir;
        // The hook returns true for the step that is to fail. It is not tied to one writer, so it
        // is cleared straight after the bounce, before the checks, and cannot reach later writes.
        tonekiln::setFileWriteFault ([step = c.step] (tonekiln::FileWriteStep s) { return s == step; });
        const auto result = bounceProject (fx.project, *fx.snapshot(), dir.child ("r.wav"), nullptr);
        tonekiln::setFileWriteFault ({});

        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, c.message);
        EXPECT_TRUE (namesIn (dir.path()).isEmpty()) << c.message;
    }

    // A record that cannot be written keeps the render and says so.
    tktest::TempFolder dir;
    const auto target = dir.child ("r.wav");
    // A directory standing at the record's path makes the record fail while the audio can still be
    // written.
    provenanceFileFor (target).createDirectory();
    const auto result = bounceProject (fx.project, *fx.snapshot(), target, nullptr);
    // ok is false although the WAV is complete and its hash filled in, so a caller must not read
    // it as meaning that no file exists.
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "The bounce was written but its provenance record failed.");
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (result.sha256, sha256OfFile (target));
}
