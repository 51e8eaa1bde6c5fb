// Effect kernel benchmark: CPU time per second of 48 kHz stereo for every kind the factory makes,
// at default settings, the cost of one reset with the block after it and of one reset with cold
// caches; or, given --in and --out, one kernel run over a WAV file so its sound can be checked from
// outside.
//
//   bench_effects
//   bench_effects --kind delay --set timeMs=250 --set feedback=0.6 --in dry.wav --out wet.wav
//
// The channel EQ is kind "eq", with keys band1Hz, band1Db, band1Q … band4Q.

#include <iostream>
#include <map>
#include <random>

#include <juce_audio_formats/juce_audio_formats.h>

#include "BenchSupport.h"
#include "ReverbBench.h"
#include "base/AtomicFile.h"
#include "lab/effects/EffectDsp.h"
#include "lab/effects/catalogue/EffectCatalogue.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using tonekiln::bench::threadCpuSeconds;

namespace
{
constexpr const char* usage =
    "Usage: bench_effects [--only K,K...]  every kernel's (or the named ones') speed and reset cost, the\n"
    "                                      reverb against sox (when a reverb kind is named or none is)\n"
    "       bench_effects --kind K [--set key=value ...] --in A.wav --out B.wav\n";

// keys and values run in parallel: values[i] is the setting named keys[i], and for a catalogue
// kind the same index picks spec->params[i]. spec points at the catalogue's entry and stays null
// for the channel EQ, which is how runOverFile knows there is no sanitize step to apply.
struct KindSetup
{
    juce::String name;   // as given on the command line and printed
    juce::String kernel; // the factory key
    juce::StringArray keys;
    std::vector<float> values;
    const EffectKindSpec* spec = nullptr;
};

// Builds the list both modes pick from: one setup per catalogue entry, then the rampart and reverb
// variants, then the channel EQ. The catalogue must hold kinds named "rampart" and "reverb", since
// the variants are copied from them.
std::vector<KindSetup> benchKinds()
{
    std::vector<KindSetup> kinds;
    for (const auto& spec : effectCatalogue())
    {
        // name and kernel start out equal. The variants below change name only, so createEffectDsp
        // still gets a key the factory knows.
        KindSetup k{spec.kind, spec.kind, {}, spec.defaultValues(), &spec};
        for (const auto& p : spec.params)
            k.keys.add (p.key);
        kinds.push_back (std::move (k));
    }

    // RAMPART's default is full band; its multiband paths cost more.
    const auto rampart =
        *std::find_if (kinds.begin(), kinds.end(), [] (const KindSetup& k) { return k.name == "rampart"; });
    // rampart is a copy, not a reference or iterator, because push_back may move the elements of
    // kinds. The same goes for reverb below.
    for (const int bands : {2, 3})
    {
        auto k = rampart;
        k.name = "rampart-" + juce::String (bands) + "band";
        // The parameter holds a choice index, not the band count: rampart-2band stores 1 and
        // rampart-3band stores 2.
        k.values[(size_t) k.spec->indexOf ("bandMode")] = (float) (bands - 1);
        kinds.push_back (std::move (k));
    }

    // The reverb's default is FAR SHORE; every algorithm gets its own lines.
    const auto reverb =
        *std::find_if (kinds.begin(), kinds.end(), [] (const KindSetup& k) { return k.name == "reverb"; });
    // The position in this array is the value written to "algorithm", so the order matters:
    // "lattice" is benchmarked with 2.
    const char* const algorithms[] = {"heritage", "farshore", "lattice", "keystone"};
    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        auto k = reverb;
        k.name = juce::String ("reverb-") + algorithms[algorithm];
        k.values[(size_t) k.spec->indexOf ("algorithm")] = (float) algorithm;
        kinds.push_back (std::move (k));
    }

    // Four bands of frequency, gain and Q, twelve values in all, with every gain at 0 dB.
    KindSetup eq{
        "eq", "channel-eq", {}, {80.0f, 0.0f, 0.707f, 400.0f, 0.0f, 1.0f, 2500.0f, 0.0f, 1.0f, 10000.0f, 0.0f, 0.707f}};
    // Has to produce the keys in the order of the values above: band b starts at index 3 * (b -
    // 1), so band3Q is index 8 and holds 1.0.
    for (int band = 1; band <= 4; ++band)
        for (const char* suffix : {"Hz", "Db", "Q"})
            eq.keys.add ("band" + juce::String (band) + suffix);
    kinds.push_back (std::move (eq));
    return kinds;
}

// Processes in place and never hands the kernel more than maxBlockSamples at once. The last block
// takes what is left: with n two full blocks plus 10 samples, the calls are full, full, 10. With n
// at 0 nothing is called.
void runInBlocks (EffectDsp& dsp, float* left, float* right, int n)
{
    for (int start = 0; start < n; start += EffectDsp::maxBlockSamples)
        dsp.process (left + start, right + start, std::min (EffectDsp::maxBlockSamples, n - start));
}

/** One reset as the transport does it at play, stop and seek: sixteen kernels at 96 kHz that have
    run for a second each, their memory evicted from the caches, reset one after the other; the
    time of one reset. */
double coldResetSeconds (const KindSetup& kind)
{
    constexpr double sampleRate = 96000.0;
    constexpr int instances = 16;
    std::vector<std::unique_ptr<EffectDsp>> kernels;
    std::vector<float> left ((size_t) sampleRate, 0.1f), right ((size_t) sampleRate, -0.1f);

    // All sixteen stay alive in the vector, so each reset below touches a kernel's own memory
    // instead of reusing what the one before it loaded.
    for (int i = 0; i < instances; ++i)
    {
        // Used without a null test: runBenchmark calls this only for a kind whose kernel it has
        // already made.
        auto dsp = createEffectDsp (kind.kernel);
        dsp->prepare (sampleRate);
        dsp->setParameters (kind.values.data(), (int) kind.values.size());
        dsp->reset();
        runInBlocks (*dsp, left.data(), right.data(), (int) left.size());
        kernels.push_back (std::move (dsp));
    }

    // Larger than any last-level cache here.
    std::vector<char> evict ((size_t) 256 << 20);
    // One write per 64 bytes reaches every cache line of that size: 256 MiB takes 4,194,304
    // writes.
    for (size_t i = 0; i < evict.size(); i += 64)
        evict[i] = (char) i;

    // The clock starts after the setup and the eviction, so neither counts. Nothing may touch the
    // kernels between the eviction and this loop, or they would be warm again.
    const auto start = threadCpuSeconds();
    for (auto& dsp : kernels)
        dsp->reset();
    return (threadCpuSeconds() - start) / instances;
}

// An empty list means every kind. A name that matches no kind is passed over without a message,
// and the exit status is still 0.
int runBenchmark (const juce::StringArray& only)
{
    constexpr double sampleRate = 48000.0;
    constexpr int seconds = 10;
    const int n = (int) sampleRate * seconds;

    // The fixed seed gives every kernel, and every run of the same build, the same noise, so
    // figures can be compared.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> sourceLeft ((size_t) n), sourceRight ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        sourceLeft[(size_t) i] = uniform (random);
        sourceRight[(size_t) i] = uniform (random);
    }
    // Working copies, because process overwrites its input. The source stays untouched for the
    // next kind and for the reverb comparison.
    std::vector<float> left ((size_t) n), right ((size_t) n);

    for (const auto& kind : benchKinds())
    {
        if (!only.isEmpty() && !only.contains (kind.name))
            continue;
        auto dsp = createEffectDsp (kind.kernel);
        if (dsp == nullptr)
            continue;
        dsp->prepare (sampleRate);
        dsp->setParameters (kind.values.data(), (int) kind.values.size());
        dsp->reset();

        // One warm-up pass, then the best of three, so page faults and frequency ramps do not count.
        double best = 1.0e30;
        // There is no reset between passes, so the timed ones continue from the state the warm-up
        // left. Refilling the buffers happens before the clock is read.
        for (int pass = 0; pass < 4; ++pass)
        {
            left = sourceLeft;
            right = sourceRight;
            const auto start = threadCpuSeconds();
            runInBlocks (*dsp, left.data(), right.data(), n);
            const auto used = threadCpuSeconds() - start;
            if (pass > 0)
                best = std::min (best, used);
        }
        // Audio seconds per CPU second: if the best pass took 0.05 s for the 10 s of input, this
        // prints 200.0 x.
        std::cout << kind.name << "_realtime: " << juce::String (seconds / best, 1) << " x" << std::endl;

        // The transport resets every effect on the audio thread at play, stop and seek.
        constexpr int resets = 200;
        // Each round is a reset plus one full block, and the figure is the cost of both together.
        // The block reuses the start of left and right, which by now hold processed output.
        const auto resetStart = threadCpuSeconds();
        for (int r = 0; r < resets; ++r)
        {
            dsp->reset();
            dsp->process (left.data(), right.data(), EffectDsp::maxBlockSamples);
        }
        const auto perReset = (threadCpuSeconds() - resetStart) / resets;
        std::cout << kind.name << "_reset_and_block: " << juce::String (perReset * 1.0e6, 1) << " us" << std::endl;
        std::cout << kind.name << "_reset_cold: " << juce::String (coldResetSeconds (kind) * 1.0e6, 1) << " us"
                  << std::endl;
    }

    // A prefix test, so "reverb-lattice" also brings in the sox comparison, which then covers all
    // four algorithms.
    const auto namesReverb = [&]
    {
        for (const auto& name : only)
            if (name.startsWith ("reverb"))
                return true;
        return false;
    };
    if (only.isEmpty() || namesReverb())
        printReverbFigures (sourceLeft, sourceRight, sampleRate);
    return 0;
}

int fail (const juce::String& message)
{
    std::cerr << message << std::endl;
    return 1;
}

int runOverFile (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String kindName, inPath, outPath;
    juce::StringArray settings;
    // args leaves out the program name, so args[i] is argv[i + 1], as the error message needs. An
    // option that comes last without its value falls through to the error. A repeated --kind, --in
    // or --out replaces the earlier one, while --set accumulates.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto hasValue = i + 1 < args.size();
        if (a == "--kind" && hasValue)
            kindName = args[++i];
        else if (a == "--set" && hasValue)
            settings.add (args[++i]);
        else if (a == "--in" && hasValue)
            inPath = args[++i];
        else if (a == "--out" && hasValue)
            outPath = args[++i];
        else
            return bench::usageError (usage, std::string ("Unknown or incomplete argument: ") + argv[i + 1]);
    }
    if (kindName.isEmpty() || inPath.isEmpty() || outPath.isEmpty())
        return bench::usageError (usage, "--kind, --in and --out are needed.");

    const auto kinds = benchKinds();
    const auto found =
        std::find_if (kinds.begin(), kinds.end(), [&] (const KindSetup& k) { return k.name == kindName; });
    if (found == kinds.end())
        return fail ("Unknown kind: " + kindName);
    // A copy, since the settings below change its values and the list is const. Keys not set keep
    // their defaults.
    auto kind = *found;

    for (const auto& setting : settings)
    {
        // Splits at the first "=": "timeMs=250" gives the key timeMs and the text 250. Settings
        // apply in order, so the last one for a key wins.
        const auto key = setting.upToFirstOccurrenceOf ("=", false, false);
        const auto text = setting.fromFirstOccurrenceOf ("=", false, false).trim();
        const auto index = kind.keys.indexOf (key);
        // Without "=" the key is the whole text, so a bare "timeMs" would be found in keys; the
        // second test turns it away.
        if (index < 0 || !setting.contains ("="))
            return fail ("Unknown parameter for " + kindName + ": " + setting);
        // getDoubleValue turns a word into 0, so text with other characters is refused before it
        // can pass as a setting.
        if (!text.containsOnly ("0123456789.-+eE") || text.isEmpty())
            return fail ("Not a number: " + setting);
        const auto value = text.getDoubleValue();
        kind.values[(size_t) index] =
            kind.spec != nullptr ? kind.spec->params[(size_t) index].sanitize (value) : (float) value;
    }

    const juce::File inFile = juce::File::getCurrentWorkingDirectory().getChildFile (inPath);
    const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile (outPath);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inFile));
    if (reader == nullptr)
        return fail ("Cannot read " + inFile.getFullPathName());
    // The buffer and the block loop count samples in int, so a longer file must be refused before
    // the cast below.
    if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() || reader->numChannels < 1)
        return fail ("Unsupported input " + inFile.getFullPathName());

    const auto n = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> buffer (2, n);
    reader->read (&buffer, 0, n, 0, true, true);
    // The kernel takes a left and a right channel, so a mono file feeds both with the same signal.
    if (reader->numChannels == 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    auto dsp = createEffectDsp (kind.kernel);
    if (dsp == nullptr)
        return fail ("The kernel for " + kindName + " is not available.");
    // Prepared at the file's own rate, with the same order of prepare, setParameters and reset as
    // in the benchmark.
    dsp->prepare (reader->sampleRate);
    dsp->setParameters (kind.values.data(), (int) kind.values.size());
    dsp->reset();
    runInBlocks (*dsp, buffer.getWritePointer (0), buffer.getWritePointer (1), n);

    juce::MemoryBlock bytes;
    {
        // The inner scope ends the writer, and with it the stream, before bytes is used: closing
        // them completes the WAV header and the block's size. 32 bits means float samples here.
        auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), reader->sampleRate, 2, 32, {}, 0));
        if (writer == nullptr)
            return fail ("Cannot encode the output.");
        stream.release(); // the writer owns it now
        if (!writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return fail ("Cannot encode the output.");
    }
    // The output path is touched only once encoding has succeeded, so a failure up to here leaves
    // an existing file as it was.
    const auto written = writeAtomically (outFile, bytes.getData(), bytes.getSize());
    if (!written)
        return fail ("Cannot write " + outFile.getFullPathName() + ": " + written.error);
    return 0;
}
} // namespace

// Help is looked for first, so it wins wherever it stands. --only counts only as the first
// argument; anywhere else it reaches runOverFile, which rejects it.
int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (bench::asksForHelp (argv[i]))
            return bench::printUsage (usage);
    if (argc == 1)
        return runBenchmark ({});
    if (juce::String (argv[1]) == "--only")
    {
        if (argc != 3)
            return bench::usageError (usage, "--only takes one list of kinds.");
        // Names are split at commas and not trimmed, so "delay, reverb" would look for " reverb"
        // and miss it.
        return runBenchmark (juce::StringArray::fromTokens (argv[2], ",", ""));
    }
    return runOverFile (argc, argv);
}
