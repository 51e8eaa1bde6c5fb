// Offline render benchmark: 16 stereo tracks of 60 s at 48 kHz bounced through the bounce writer,
// (a) as a plain mix and (b) with a channel EQ and two inserts per track, against `sox -m` mixing
// the same WAV files and against sox's own effects on each file then mixed, in the same run, each
// the best of three runs; then the LAB device callback's cost. Or, given a project folder, one
// render of it through the same bounce writer, so renders can be checked from outside.
//
//   bench_render [--inserts stereo-filter,delay]
//   bench_render --project DIR --out FILE.wav [--start FRAME] [--end FRAME]
//
// render_plain_speedup is sox's CPU time over ours for the same mix, render_effects_speedup that of
// sox running each track through its nearest chain (SoxChain.h) and then mixing them over our
// effects render: above 1 means we are faster.

#include <iostream>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include "BenchSupport.h"
#include "CallbackTiming.h"
#include "SoxChain.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/engine/BounceWriter.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/model/MediaDecoding.h"
#include "lab/model/MediaImport.h"
#include "lab/model/ProjectStore.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using tonekiln::bench::childrenCpuSeconds;
using tonekiln::bench::threadCpuSeconds;

namespace
{
constexpr int benchRate = 48000;
constexpr int benchTracks = 16;
constexpr int benchSeconds = 60;

constexpr const char* usage = "Usage: bench_render [--inserts stereo-filter,delay]\n"
                              "       bench_render --project DIR --out FILE.wav [--start FRAME] [--end FRAME]\n";

/** The command line: the value of each flag given, by flag. */
struct Arguments
{
    juce::StringPairArray values;

    bool has (const char* flag) const { return values.containsKey (flag); }
    juce::String operator[] (const char* flag) const { return values[flag]; }
};

/** The decoded media of every asset of a project folder; reports the assets that failed. */
MediaMap decodeAll (const juce::File& folder, const Project& project)
{
    MediaMap media;
    for (const auto& asset : project.assets)
    {
        auto decoded = decodeProjectAsset (folder, asset, project.projectSampleRate);
        if (decoded.asset != nullptr)
            media[asset.sha256] = decoded.asset;
        else
            std::cout << "# " << asset.path << ": " << decoded.message << std::endl;
    }
    return media;
}

void printResult (const juce::String& name, const BounceResult& result)
{
    if (!result.ok)
        std::cout << "# " << name << " failed: " << result.message << std::endl;
}

int renderProjectFolder (const Arguments& args)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args["--project"]);
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (args["--out"]);

    Project project;
    juce::String error;
    if (!loadProjectFolder (folder, project, error))
    {
        std::cerr << error << std::endl;
        return 1;
    }

    // The range given on the command line, else the whole project with its tail.
    project.renderRange.reset();
    if (args.has ("--start") || args.has ("--end"))
    {
        RenderRange range;
        range.startFrame = args.has ("--start") ? args["--start"].getLargeIntValue() : 0;
        range.endFrame = args.has ("--end") ? args["--end"].getLargeIntValue() : project.endFrame();
        project.renderRange = range;
    }

    const auto media = decodeAll (folder, project);
    const auto snapshot = buildRenderMixSnapshot (project, media);
    const auto result = bounceProject (project, *snapshot, out, nullptr);
    if (!result.ok)
    {
        std::cerr << result.message << std::endl;
        return 1;
    }

    std::cout << "file: " << result.file.getFullPathName() << std::endl
              << "frames: " << result.frames << " frames" << std::endl
              << "tail: " << result.tailFrames << " frames" << std::endl
              << "peak: " << juce::String (result.peak, 6) << " linear" << std::endl
              << "sha256: " << result.sha256 << std::endl;
    return 0;
}

/** A 60 s stereo test file per track: two detuned partials and a little noise, different per track. */
bool writeSourceFile (const juce::File& file, int index)
{
    juce::Random random (index + 1);
    const double f = 55.0 * std::pow (2.0, index / 5.0);
    BounceWavSpec spec{file, benchRate, 0, (juce::int64) benchSeconds * benchRate, 0};
    const auto result = writeBounceWav (
        spec,
        [&] (juce::int64 start, float* l, float* r, int n)
        {
            for (int i = 0; i < n; ++i)
            {
                const double t = (double) (start + i) / benchRate;
                const float noise = 0.02f * (random.nextFloat() - 0.5f);
                l[i] = 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * f * t) + noise;
                r[i] = 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * f * 1.003 * t) + noise;
            }
        },
        {});
    return result.ok;
}

EffectInstance insertOf (const juce::String& kind)
{
    EffectInstance e;
    e.instanceId = newUuidString();
    e.kind = kind;
    e.parameters = findEffectSpec (kind)->defaultValues();
    return e;
}

struct Timed
{
    BounceResult result;
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
};

Timed timedBounce (const Project& project, const MediaMap& media, const juce::File& target)
{
    Timed timed;
    const auto wall = juce::Time::getMillisecondCounterHiRes();
    const auto cpu = threadCpuSeconds();
    const auto snapshot = buildRenderMixSnapshot (project, media);
    timed.result = bounceProject (project, *snapshot, target, nullptr);
    timed.cpuSeconds = threadCpuSeconds() - cpu;
    timed.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wall) / 1000.0;
    return timed;
}

/** The best of three bounces (each into its own file, as a bounce never overwrites), so page faults
    and frequency ramps do not count. */
Timed bestOfThreeBounces (const Project& project, const MediaMap& media, const juce::File& folder,
                          const juce::String& name)
{
    Timed best;
    for (int pass = 0; pass < 3; ++pass)
    {
        const auto timed =
            timedBounce (project, media, folder.getChildFile (name + "-" + juce::String (pass) + ".wav"));
        if (!timed.result.ok)
            return timed;
        if (pass == 0 || timed.cpuSeconds < best.cpuSeconds)
        {
            best.cpuSeconds = timed.cpuSeconds;
            best.result = timed.result;
        }
        best.wallSeconds = pass == 0 ? timed.wallSeconds : std::min (best.wallSeconds, timed.wallSeconds);
    }
    return best;
}

/** CPU and wall seconds of the best of three passes of sox runs with these arguments, one after
    the other; negative when one fails. */
std::pair<double, double> bestOfThreeSox (const std::vector<juce::StringArray>& runs)
{
    auto cpu = -1.0, wall = -1.0;
    for (int pass = 0; pass < 3; ++pass)
    {
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const auto cpuBefore = childrenCpuSeconds();
        for (const auto& arguments : runs)
        {
            juce::StringArray command{"sox"};
            command.addArray (arguments);
            juce::ChildProcess sox;
            if (!sox.start (command, 0) || !sox.waitForProcessToFinish (600000) || sox.getExitCode() != 0)
                return {-1.0, -1.0};
        }
        const auto used = childrenCpuSeconds() - cpuBefore;
        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        cpu = pass == 0 ? used : std::min (cpu, used);
        wall = pass == 0 ? elapsed : std::min (wall, elapsed);
    }
    return {cpu, wall};
}

int runBenchmark (const Arguments& args)
{
    juce::StringArray inserts{"stereo-filter", "delay"};
    if (args.has ("--inserts"))
        inserts = juce::StringArray::fromTokens (args["--inserts"], ",", "");
    for (const auto& kind : inserts)
        if (findEffectSpec (kind) == nullptr)
        {
            std::cerr << "Unknown effect kind: " << kind << std::endl;
            return 1;
        }

    const auto work = juce::File::createTempFile ("bench-render");
    const auto folder = work.getChildFile ("Bench.tkiln");
    folder.createDirectory();

    auto project = Project::createNew ("Bench", benchRate);
    juce::StringArray soxArgs{"-m"};
    juce::StringArray sources;

    for (int i = 0; i < benchTracks; ++i)
    {
        const auto source = work.getChildFile ("source-" + juce::String (i) + ".wav");
        const auto imported = writeSourceFile (source, i) ? importWavIntoProject (source, folder) : ImportResult{};
        if (!imported.ok)
        {
            std::cerr << "Could not make the test media: " << imported.error << std::endl;
            work.deleteRecursively();
            return 1;
        }
        project.assets.push_back (imported.asset);
        soxArgs.add ("-v");
        soxArgs.add ("1");
        soxArgs.add (source.getFullPathName());
        sources.add (source.getFullPathName());

        Track track;
        track.trackId = newUuidString();
        track.name = "Track " + juce::String (i + 1);
        track.pan = (i % 3 - 1) * 0.3;
        Clip clip;
        clip.clipId = newUuidString();
        clip.assetSha256 = imported.asset.sha256;
        clip.timelineDurationFrames = imported.asset.frames;
        clip.sourceOutFrame = imported.asset.frames;
        clip.gainDb = -12.0;
        track.clips.push_back (clip);
        project.tracks.push_back (track);
    }

    const auto media = decodeAll (folder, project);
    const double audioSeconds = benchSeconds;
    // Speeds are over the audio written, the effect tail included.
    auto writtenSeconds = [] (const Timed& t) { return (double) t.result.frames / benchRate; };

    const auto plain = bestOfThreeBounces (project, media, work, "plain");
    printResult ("plain render", plain.result);

    auto withEffects = project;
    for (auto& track : withEffects.tracks)
    {
        track.channelEq.on = true;
        track.channelEq.bands[1].gainDb = 3.0;
        track.channelEq.bands[3].gainDb = -2.0;
        for (const auto& kind : inserts)
            track.inserts.push_back (insertOf (kind));
    }
    const auto effects = bestOfThreeBounces (withEffects, media, work, "effects");
    printResult ("effects render", effects.result);

    const juce::StringArray floatWav{"-e", "floating-point", "-b", "32"};
    soxArgs.addArray (floatWav);
    soxArgs.add (work.getChildFile ("sox.wav").getFullPathName());
    const auto [soxCpu, soxWallSeconds] = bestOfThreeSox ({soxArgs});
    const bool soxRan = soxCpu >= 0.0;

    // What a user would run instead of the effects render: each track through sox's nearest chain
    // at the clip's gain, then sox -m over the results.
    std::vector<juce::StringArray> soxEffectsRuns;
    juce::StringArray soxEffectsMix{"-m"};
    juce::String unmatched;
    for (int i = 0; i < benchTracks && unmatched.isEmpty(); ++i)
    {
        const auto& track = withEffects.tracks[(size_t) i];
        const auto chain =
            soxEffectsFor (resolveTempoSyncedDelays (track.inserts, withEffects), track.channelEq, unmatched);
        const auto out = work.getChildFile ("sox-track-" + juce::String (i) + ".wav").getFullPathName();
        juce::StringArray run{"-v", juce::String (juce::Decibels::decibelsToGain (track.clips[0].gainDb), 6),
                              sources[i]};
        run.addArray (floatWav);
        run.add (out);
        run.addArray (chain);
        soxEffectsRuns.push_back (run);
        soxEffectsMix.addArray ({"-v", "1", out});
        if (i == 0 && unmatched.isEmpty())
            std::cout << "# sox per track: " << chain.joinIntoString (" ") << std::endl;
    }
    soxEffectsMix.addArray (floatWav);
    soxEffectsMix.add (work.getChildFile ("sox-effects.wav").getFullPathName());
    soxEffectsRuns.push_back (soxEffectsMix);
    const auto soxEffectsCpu = unmatched.isEmpty() ? bestOfThreeSox (soxEffectsRuns).first : -1.0;

    std::cout << "# " << benchTracks << " stereo tracks x " << benchSeconds << " s at " << benchRate
              << " Hz; effects: channel EQ + " << inserts.joinIntoString (" + ") << " per track, "
              << juce::String ((double) effects.result.tailFrames / benchRate, 2) << " s of tail" << std::endl;
    std::cout << "render_plain_realtime: " << juce::String (writtenSeconds (plain) / plain.cpuSeconds, 1) << " x"
              << std::endl;
    std::cout << "render_plain_wall_realtime: " << juce::String (writtenSeconds (plain) / plain.wallSeconds, 1) << " x"
              << std::endl;
    std::cout << "render_effects_realtime: " << juce::String (writtenSeconds (effects) / effects.cpuSeconds, 1) << " x"
              << std::endl;
    std::cout << "render_effects_wall_realtime: " << juce::String (writtenSeconds (effects) / effects.wallSeconds, 1)
              << " x" << std::endl;

    if (soxRan)
    {
        std::cout << "sox_mix_realtime: " << juce::String (audioSeconds / soxCpu, 1) << " x" << std::endl;
        std::cout << "sox_mix_wall_realtime: " << juce::String (audioSeconds / soxWallSeconds, 1) << " x" << std::endl;
        std::cout << "render_plain_speedup: " << juce::String (soxCpu / plain.cpuSeconds, 2) << " x" << std::endl;
    }
    else
    {
        std::cout << "# sox -m did not run" << std::endl;
    }
    if (soxEffectsCpu >= 0.0)
        std::cout << "render_effects_speedup: " << juce::String (soxEffectsCpu / effects.cpuSeconds, 2) << " x"
                  << std::endl;
    else if (unmatched.isNotEmpty())
        std::cout << "# render_effects_speedup skipped: sox has no near equivalent of " << unmatched << std::endl;
    else
        std::cout << "# sox's effects chain did not run" << std::endl;

    work.deleteRecursively();
    reportCallbackTiming();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    Arguments args;
    const juce::StringArray flags{"--inserts", "--project", "--out", "--start", "--end"};
    for (int i = 1; i < argc; ++i)
    {
        if (bench::asksForHelp (argv[i]))
            return bench::printUsage (usage);
        if (!flags.contains (argv[i]) || i + 1 >= argc)
            return bench::usageError (usage, std::string ("Unknown or incomplete argument: ") + argv[i]);
        args.values.set (argv[i], juce::String::fromUTF8 (argv[i + 1]));
        ++i;
    }

    const auto renders = args.has ("--project") || args.has ("--out") || args.has ("--start") || args.has ("--end");
    if (renders && (!args.has ("--project") || !args.has ("--out") || args.has ("--inserts")))
        return bench::usageError (usage, "A render needs --project and --out, and takes no --inserts.");

    juce::ScopedJuceInitialiser_GUI juce;
    return renders ? renderProjectFolder (args) : runBenchmark (args);
}
