// Offline render benchmark: 16 stereo tracks of 60 s at 48 kHz bounced through the bounce writer,
// (a) as a plain mix and (b) with a channel EQ and two inserts per track, against `sox -m` mixing
// the same WAV files in the same run; then the LAB device callback's cost. Or, given a project
// folder, one render of it through the same bounce writer, so renders can be checked from outside.
//
//   bench_render [--inserts stereo-filter,delay]
//   bench_render --project DIR --out FILE.wav [--start FRAME] [--end FRAME]
//
// Ratios "vs_sox" are our CPU time over sox's for the same mix: below 1 means faster.

#include <ctime>
#include <iostream>
#include <sys/resource.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include "CallbackTiming.h"
#include "lab/effects/EffectCatalogue.h"
#include "lab/engine/BounceWriter.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/model/MediaDecoding.h"
#include "lab/model/MediaImport.h"
#include "lab/model/ProjectStore.h"

using namespace tonekiln;
using namespace tonekiln::lab;

namespace
{
constexpr int benchRate = 48000;
constexpr int benchTracks = 16;
constexpr int benchSeconds = 60;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_CHILDREN, &usage);
    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_sec +
           1.0e-6 * (double) usage.ru_stime.tv_usec;
}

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

int renderProjectFolder (const juce::StringArray& args)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[args.indexOf ("--project") + 1]);
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (args[args.indexOf ("--out") + 1]);

    Project project;
    juce::String error;
    if (!loadProjectFolder (folder, project, error))
    {
        std::cerr << error << std::endl;
        return 1;
    }

    // The range given on the command line, else the whole project with its tail.
    project.renderRange.reset();
    if (args.contains ("--start") || args.contains ("--end"))
    {
        RenderRange range;
        range.startFrame = args.contains ("--start") ? args[args.indexOf ("--start") + 1].getLargeIntValue() : 0;
        range.endFrame =
            args.contains ("--end") ? args[args.indexOf ("--end") + 1].getLargeIntValue() : project.endFrame();
        project.renderRange = range;
    }

    const auto media = decodeAll (folder, project);
    const auto snapshot = buildMixSnapshot (project, media, nullptr, false);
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
    const auto snapshot = buildMixSnapshot (project, media, nullptr, false);
    timed.result = bounceProject (project, *snapshot, target, nullptr);
    timed.cpuSeconds = threadCpuSeconds() - cpu;
    timed.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wall) / 1000.0;
    return timed;
}

int runBenchmark (const juce::StringArray& args)
{
    juce::StringArray inserts{"stereo-filter", "delay"};
    if (args.contains ("--inserts"))
        inserts = juce::StringArray::fromTokens (args[args.indexOf ("--inserts") + 1], ",", "");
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

    const auto plain = timedBounce (project, media, work.getChildFile ("plain.wav"));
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
    const auto effects = timedBounce (withEffects, media, work.getChildFile ("effects.wav"));
    printResult ("effects render", effects.result);

    soxArgs.addArray ({"-e", "floating-point", "-b", "32", work.getChildFile ("sox.wav").getFullPathName()});
    juce::StringArray command{"sox"};
    command.addArray (soxArgs);
    juce::ChildProcess sox;
    const auto soxWall = juce::Time::getMillisecondCounterHiRes();
    const auto soxCpuBefore = childrenCpuSeconds();
    const bool soxRan = sox.start (command, 0) && sox.waitForProcessToFinish (600000) && sox.getExitCode() == 0;
    const auto soxCpu = childrenCpuSeconds() - soxCpuBefore;
    const auto soxWallSeconds = (juce::Time::getMillisecondCounterHiRes() - soxWall) / 1000.0;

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
        std::cout << "render_plain_vs_sox: " << juce::String (plain.cpuSeconds / soxCpu, 2) << " ratio" << std::endl;
        std::cout << "render_plain_wall_vs_sox: " << juce::String (plain.wallSeconds / soxWallSeconds, 2) << " ratio"
                  << std::endl;
    }
    else
    {
        std::cout << "# sox -m did not run" << std::endl;
    }

    work.deleteRecursively();
    reportCallbackTiming();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.contains ("--project") || args.contains ("--out"))
    {
        if (!args.contains ("--project") || !args.contains ("--out"))
        {
            std::cerr << "Usage: bench_render --project DIR --out FILE.wav [--start FRAME] [--end FRAME]" << std::endl;
            return 2;
        }
        return renderProjectFolder (args);
    }
    return runBenchmark (args);
}
