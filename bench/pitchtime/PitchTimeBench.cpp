// Pitch/time benchmark: the offline processor against the stretch library's command-line tool on the
// same file and settings, and a file-in, file-out mode for checking the processor from outside.
//
//   bench_pitchtime                       the benchmark cases
//   bench_pitchtime --in A.wav [--semitones S] [--cents C] [--ratio R] [--rate FO] --out B.wav
//
// pitchtime_<case>_speedup is the tool's CPU time over ours, both reading, processing and writing
// the same files: above 1 means we are faster.

#include "lab/engine/PitchTimeProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "BenchSupport.h"

namespace
{
using namespace tonekiln::lab;
using tonekiln::bench::childrenCpuSeconds;
using tonekiln::bench::threadCpuSeconds;

constexpr const char* usage =
    "Usage: bench_pitchtime               the benchmark cases, against the stretch library's command-line tool\n"
    "       bench_pitchtime --in A.wav [--semitones S] [--cents C] [--ratio R] [--rate FO] [--out B.wav]\n";

// Loads the whole file into memory as one float vector per channel. The old channels are replaced
// only after the read succeeds, but the sample rate is set before it, so after a false return the
// input must not be used.
bool readWav (const juce::File& file, PitchTimeInput& input)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    // The reader takes over the released stream, and the true argument has JUCE delete it if the
    // data is no WAV, so neither path leaks it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return false;
    input.sampleRate = (int) reader->sampleRate;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (!reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true))
        return false;
    input.channels.clear();
    // Each channel is built from a begin and end pointer into the buffer, which copies the samples
    // out before the buffer goes away.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        input.channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    return true;
}

// Needs at least one channel, all of the same length, because the first one's size is used as the
// frame count for every channel.
bool writeWav (const juce::File& file, int rate, const std::vector<std::vector<float>>& channels)
{
    // A JUCE file stream opens an existing file at its end, so without this a second run would
    // append to the old output instead of replacing it.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // At 32 bits JUCE's WAV writer stores floating-point samples, so the processed values are not
    // rounded to integers on the way out.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) channels.size(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back (c.data());
    return writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels[0].size());
}

/** Reads, processes and writes, as the command-line tool does. */
PitchTimeResult processFile (const juce::File& in, const juce::File& out, const PitchTimeParams& params)
{
    PitchTimeInput input;
    if (!readWav (in, input))
    {
        PitchTimeResult unreadable;
        unreadable.code = pitchTimeSourceUnreadable;
        unreadable.detail = "not a readable WAV file";
        return unreadable;
    }
    auto result = processPitchTime (input, params, PitchTimeLimits{}, nullptr, {});
    // Writing is tried only after a successful run, and a failed write replaces the ok code.
    // Callers therefore need to check just one code for reading, processing and writing.
    if (result.code == pitchTimeOk && !writeWav (out, result.sampleRate, result.channels))
    {
        result.code = pitchTimeOutputWriteFailed;
        result.detail = "the output could not be written";
    }
    return result;
}

/** CPU seconds of work on this thread (the processor runs without threads of its own). */
double cpuSecondsOf (const std::function<void()>& work)
{
    const auto start = threadCpuSeconds();
    work();
    return threadCpuSeconds() - start;
}

// Runs one setting through processFile, then through the tool, and prints the figures. Our side is
// measured as this thread's CPU time and the tool's as child-process CPU time, so time spent
// waiting for the tool counts for neither.
void benchCase (const char* name, const juce::File& source, double sourceSeconds, const PitchTimeParams& params,
                const juce::File& folder)
{
    PitchTimeResult result;
    const double ours = cpuSecondsOf ([&] { result = processFile (source, folder.getChildFile ("ours.wav"), params); });
    if (result.code != pitchTimeOk)
    {
        std::printf ("pitchtime_%s_failed: %s %s\n", name, pitchTimeCodeName (result.code), result.detail.toRawUTF8());
        return;
    }

    juce::ChildProcess cli;
    // The tool takes a single pitch figure in semitones, so cents are folded in as hundredths: 3
    // semitones and 50 cents become 3.500000.
    juce::StringArray args{"rubberband",
                           "-q",
                           "--fine",
                           "--centre-focus",
                           "-t",
                           juce::String (params.timeRatio, 6),
                           "-p",
                           juce::String (params.semitones + params.cents / 100.0, 6),
                           source.getFullPathName(),
                           folder.getChildFile ("cli.wav").getFullPathName()};
    // The children's counter also holds earlier cases, so only the difference across this run
    // belongs to the tool.
    const auto before = childrenCpuSeconds();
    // The chain stops at the first failure, so the exit code is read only once the process has
    // ended. The wait is limited to 600000 ms, ten minutes.
    const bool cliOk = cli.start (args, 0) && cli.waitForProcessToFinish (600000) && cli.getExitCode() == 0;
    const double theirs = childrenCpuSeconds() - before;

    // Speed is counted over the source length, not the stretched output: 60 s of source in 2 s of
    // CPU time prints 30.00 x, although a ratio of 1.25 makes 75 s of audio.
    std::printf ("pitchtime_%s_realtime: %.2f x\n", name, sourceSeconds / ours);
    if (cliOk)
        std::printf ("pitchtime_%s_speedup: %.3f x\n", name, theirs / ours);
    else
        std::printf ("# pitchtime_%s_speedup skipped: the rubberband command-line tool did not run\n", name);
}

int runBenchmark()
{
    // createTempFile only picks an unused name, so the folder still has to be made before anything
    // is written into it.
    const auto folder = juce::File::createTempFile ("pitchtime-bench");
    folder.createDirectory();
    const auto source = folder.getChildFile ("source.wav");

    const int rate = 48000;
    const int frames = rate * 60;
    std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) frames));
    // The fixed seed gives the same noise on every run, which keeps figures from different runs
    // comparable.
    juce::Random random (17);
    for (int i = 0; i < frames; ++i)
    {
        const double t = (double) i / rate;
        // The partials peak at 0.45 together and the noise adds at most 0.01, so the source stays
        // well below full scale. The right channel is quieter and draws its own noise, so the two
        // channels are not copies of each other.
        const double tone = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t) +
                            0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 1375.0 * t);
        channels[0][(size_t) i] = (float) tone + 0.02f * (random.nextFloat() - 0.5f);
        channels[1][(size_t) i] = (float) (0.8 * tone) + 0.02f * (random.nextFloat() - 0.5f);
    }
    if (!writeWav (source, rate, channels))
    {
        std::printf ("pitchtime_source_failed: the source could not be written\n");
        return 1;
    }

    PitchTimeParams params;
    params.semitones = 3.0;
    params.timeRatio = 1.25;
    benchCase ("stretch", source, 60.0, params, folder);

    // The pitch and ratio of the first case still apply, so this one adds a change of rate from
    // 48000 to 44100 Hz to the same stretch.
    params.outputRate = 44100;
    benchCase ("stretch_src", source, 60.0, params, folder);

    folder.deleteRecursively();
    return 0;
}

int runFile (const juce::StringPairArray& args)
{
    // Returns the text given for a flag, or the fallback when the flag is absent. The numeric
    // conversions below turn text that is no number into 0 rather than reporting it.
    const auto value = [&] (const char* key, const juce::String& fallback)
    { return args.containsKey (key) ? args[key] : fallback; };

    // getChildFile resolves a relative path against the working directory and takes an absolute
    // path as it is.
    const auto in = juce::File::getCurrentWorkingDirectory().getChildFile (value ("--in", {}));
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (value ("--out", "pitchtime-out.wav"));
    PitchTimeParams params;
    params.semitones = value ("--semitones", "0").getDoubleValue();
    params.cents = value ("--cents", "0").getDoubleValue();
    params.timeRatio = value ("--ratio", "1").getDoubleValue();
    params.outputRate = value ("--rate", "0").getIntValue();

    // Code and route are printed for failures too, and the frame line only on success. The exit
    // status is reduced to 0 or 1, so a script that needs the exact reason has to read the code
    // line.
    const auto result = processFile (in, out, params);
    std::printf ("code: %d %s\n", result.code, pitchTimeCodeName (result.code));
    if (result.detail.isNotEmpty())
        std::printf ("detail: %s\n", result.detail.toRawUTF8());
    std::printf ("route: %s\n", result.route.toRawUTF8());
    if (result.code == pitchTimeOk)
        std::printf ("frames: %lld at %d Hz, %.1f ms\n", (long long) result.targetFrames, result.sampleRate,
                     result.elapsedMs);
    return result.code == pitchTimeOk ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringPairArray args;
    const juce::StringArray flags{"--in", "--out", "--semitones", "--cents", "--ratio", "--rate"};
    // Arguments are taken in pairs of flag and value, with the extra step at the end of the body
    // skipping the value. A flag in last place has no value and is refused, and a repeated flag
    // keeps its last value.
    for (int i = 1; i < argc; ++i)
    {
        if (tonekiln::bench::asksForHelp (argv[i]))
            return tonekiln::bench::printUsage (usage);
        if (!flags.contains (argv[i]) || i + 1 >= argc)
            return tonekiln::bench::usageError (usage, std::string ("Unknown or incomplete argument: ") + argv[i]);
        args.set (argv[i], juce::String::fromUTF8 (argv[i + 1]));
        ++i;
    }

    if (argc == 1)
        return runBenchmark();
    if (!args.containsKey ("--in"))
        return tonekiln::bench::usageError (usage, "--in is needed.");
    return runFile (args);
}
