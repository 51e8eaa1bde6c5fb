/*
 * Times the reset of a reverb kernel, then compares the kernel's four algorithms with sox's reverb
 * by CPU time over the same samples. sox reads them from a temporary WAV and is charged through
 * the CPU time of finished children, while the kernel runs in this process on the thread clock. A
 * failed sox run travels as a negative time from soxSeconds through bestOfThree to
 * printReverbFigures, which then prints a note instead of the comparison.
 */
#include "ReverbBench.h"

#include <iostream>

#include <juce_audio_formats/juce_audio_formats.h>

#include "BenchSupport.h"
#include "lab/effects/EffectDsp.h"
#include "lab/effects/catalogue/EffectCatalogue.h"

namespace tonekiln::lab
{
namespace
{
using bench::childrenCpuSeconds;
using bench::threadCpuSeconds;

/** CPU seconds of one sox run with these arguments, or a negative value when it fails. */
double soxSeconds (const juce::StringArray& arguments)
{
    juce::StringArray command{"sox"};
    command.addArray (arguments);
    juce::ChildProcess sox;
    // A child's time is added only once it has ended and been waited for, so the difference is
    // valid only after the wait below. Another child finishing in between would be counted too.
    const auto before = childrenCpuSeconds();

    if (!sox.start (command, 0) || !sox.waitForProcessToFinish (120000) || sox.getExitCode() != 0)
        return -1.0;

    return childrenCpuSeconds() - before;
}

// Both channels must be equally long, as the buffer takes its length from left.
bool writeFloatWav (const juce::File& file, const std::vector<float>& left, const std::vector<float>& right,
                    double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, (int) left.size());
    buffer.copyFrom (0, 0, left.data(), (int) left.size());
    buffer.copyFrom (1, 0, right.data(), (int) right.size());

    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    // The writer is destroyed on return, which completes the header before the caller starts sox
    // on the file.
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

double bestOfThree (const juce::StringArray& arguments)
{
    auto best = 1.0e30;

    for (int pass = 0; pass < 3; ++pass)
    {
        const auto seconds = soxSeconds (arguments);

        // Has to stop here: a negative time would otherwise win the minimum and look like the
        // fastest run.
        if (seconds < 0.0)
            return -1.0;

        best = std::min (best, seconds);
    }

    return best;
}

double kernelSeconds (int algorithm, const std::vector<float>& sourceLeft, const std::vector<float>& sourceRight,
                      double sampleRate)
{
    auto values = findEffectSpec ("reverb")->defaultValues();
    // Set by position, so "algorithm" must stay the reverb's first parameter.
    values[0] = (float) algorithm;
    auto dsp = createEffectDsp ("reverb");
    dsp->prepare (sampleRate);
    dsp->setParameters (values.data(), (int) values.size());
    dsp->reset();

    const auto n = (int) sourceLeft.size();
    auto best = 1.0e30;

    for (int pass = 0; pass < 4; ++pass)
    {
        // Fresh copies before the clock starts, since process overwrites them. Pass 0 only warms
        // up.
        auto left = sourceLeft;
        auto right = sourceRight;
        const auto start = threadCpuSeconds();

        for (int i = 0; i < n; i += EffectDsp::maxBlockSamples)
            dsp->process (left.data() + i, right.data() + i, std::min (EffectDsp::maxBlockSamples, n - i));

        const auto used = threadCpuSeconds() - start;

        if (pass > 0)
            best = std::min (best, used);
    }

    return best;
}
} // namespace

void printReverbFigures (const std::vector<float>& left, const std::vector<float>& right, double sampleRate)
{
    {
        auto dsp = createEffectDsp ("reverb");
        dsp->prepare (sampleRate);
        auto l = left, r = right;
        // One block first, so that the resets start from a kernel that has run.
        dsp->process (l.data(), r.data(), EffectDsp::maxBlockSamples);

        constexpr int resets = 1000;
        const auto start = threadCpuSeconds();

        for (int i = 0; i < resets; ++i)
            dsp->reset();

        const auto perReset = (threadCpuSeconds() - start) / resets;
        std::cout << "reverb_reset: " << juce::String (perReset * 1.0e6, 2) << " us" << std::endl;
    }

    // Deletes its file when it goes out of scope, on the early returns as well.
    const juce::TemporaryFile input (".wav");

    if (!writeFloatWav (input.getFile(), left, right, sampleRate))
    {
        std::cout << "# reverb versus sox skipped: cannot write the input file" << std::endl;
        return;
    }

    const auto path = input.getFile().getFullPathName();
    // "-n" gives sox a null output, so both runs read the file and write none, and differ only in
    // the effect.
    const auto plain = bestOfThree ({"-q", path, "-n"});
    const auto withReverb = bestOfThree ({"-q", path, "-n", "reverb"});

    if (plain < 0.0 || withReverb < 0.0)
    {
        std::cout << "# reverb versus sox skipped: sox did not run" << std::endl;
        return;
    }

    // Timing noise can make the difference zero or negative, and the floor of one microsecond
    // keeps the ratios positive. With 0.30 s and 0.10 s the effect costs 0.20 s: 10 s of audio
    // prints 50.0 x, and a kernel needing 0.05 s prints a speedup of 4.00 x.
    const auto soxReverb = std::max (withReverb - plain, 1.0e-6);
    const auto audioSeconds = (double) left.size() / sampleRate;
    std::cout << "sox_reverb_realtime: " << juce::String (audioSeconds / soxReverb, 1) << " x" << std::endl;

    const char* const names[] = {"heritage", "farshore", "lattice", "keystone"};

    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        const auto ours = kernelSeconds (algorithm, left, right, sampleRate);
        std::cout << "reverb_" << names[algorithm] << "_speedup: " << juce::String (soxReverb / ours, 2) << " x"
                  << std::endl;
    }
}
} // namespace tonekiln::lab
