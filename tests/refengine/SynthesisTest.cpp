// The procedural sounds, measured: determinism, lengths, levels and a telling measure per class.

#include "refengine/synth/Renderer.h"
#include "refengine/synth/WavFiles.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

using namespace tonekiln::refengine;

namespace
{
// Specs for one-shot sounds. Trimming is on unless the caller turns it off; tests that measure
// fixed time windows pass false, because a trimmed tail would move or remove those windows.
RenderSpec textSpec (SampleClass sampleClass, const juce::String& prompt, double seconds, bool trim = true)
{
    RenderSpec spec;
    spec.sampleClass = sampleClass;
    spec.prompt = prompt;
    spec.durationSec = seconds;
    spec.trim = trim;
    return spec;
}

RenderSpec loopSpec (SampleClass sampleClass, double bpm, int beats)
{
    // The duration follows from the beats: 3 beats at 90 BPM give 3 * 60 / 90 = 2 s. Trimming is
    // off, since a shortened loop would no longer last its whole beats.
    auto spec = textSpec (sampleClass, "loop", beats * 60.0 / bpm, false);
    spec.loop = true;
    spec.bpm = bpm;
    spec.beats = beats;
    spec.loopRepair = true;
    return spec;
}

// Averages the two channels over frames [start, end). A negative end means the end of the buffer,
// and a range reaching outside is cut to what exists, so the result can be empty. Channel 1 is
// read as well, so the audio must be stereo.
std::vector<float> monoOf (const juce::AudioBuffer<float>& audio, int start = 0, int end = -1)
{
    end = end < 0 ? audio.getNumSamples() : juce::jmin (end, audio.getNumSamples());
    std::vector<float> mono;
    for (int i = juce::jmax (0, start); i < end; ++i)
        mono.push_back (0.5f * (audio.getSample (0, i) + audio.getSample (1, i)));
    return mono;
}

/** Power spectrum of up to 2^15 frames of a mono signal, in bins of 44100 / 32768 Hz. */
std::vector<double> powerSpectrum (const std::vector<float>& mono)
{
    // 32768 frames are about 0.74 s, so a longer sound is judged by its beginning only, and a
    // shorter one is padded with zeros.
    constexpr int order = 15, size = 1 << order;
    juce::dsp::FFT fft (order);
    // JUCE's frequency-only transform works in place and needs room for twice the FFT size.
    std::vector<float> data (size * 2, 0.0f);
    for (size_t i = 0; i < mono.size() && i < (size_t) size; ++i)
        data[i] = mono[i];
    fft.performFrequencyOnlyForwardTransform (data.data());
    std::vector<double> power (size / 2);
    for (int i = 0; i < size / 2; ++i)
        power[(size_t) i] = (double) data[(size_t) i] * data[(size_t) i];
    return power;
}

// The fraction of the power that lies under hz, from 0 to 1. Silence gives 0 / 0, a NaN, which
// fails a greater-than or less-than check alike.
double shareBelow (const juce::AudioBuffer<float>& audio, double hz)
{
    const auto power = powerSpectrum (monoOf (audio));
    double low = 0.0, total = 0.0;
    // Bin 0 is left out so that a constant offset does not count as low frequency.
    for (size_t i = 1; i < power.size(); ++i)
    {
        total += power[i];
        // Bins are about 1.346 Hz apart, so for 150 Hz the last one counted is 111 (149.4 Hz), and
        // 112 (150.7 Hz) is out.
        if (i * 44100.0 / 32768.0 < hz)
            low += power[i];
    }
    return low / total;
}

// The mean frequency weighted by power, a measure of brightness: equal power at 1000 and 3000 Hz
// gives 2000 Hz. Like shareBelow it skips bin 0 and sees only the first 32768 frames.
double centroid (const std::vector<float>& mono)
{
    const auto power = powerSpectrum (mono);
    double weighted = 0.0, total = 0.0;
    for (size_t i = 1; i < power.size(); ++i)
    {
        weighted += power[i] * i * 44100.0 / 32768.0;
        total += power[i];
    }
    return weighted / total;
}

// Level of the mono mix between two times. Times past the end are cut by monoOf, and a window with
// no frames counts as silence (0) instead of dividing by zero.
double rms (const juce::AudioBuffer<float>& audio, double fromSec, double toSec)
{
    const auto mono = monoOf (audio, (int) (fromSec * 44100.0), (int) (toSec * 44100.0));
    double sum = 0.0;
    for (auto s : mono)
        sum += (double) s * s;
    return mono.empty() ? 0.0 : std::sqrt (sum / (double) mono.size());
}

// Quarters count from 0 and follow the actual length of the audio: in a 2 s sound, quarter 3 is
// 1.5 to 2 s.
double quarterRms (const juce::AudioBuffer<float>& audio, int quarter)
{
    const double length = audio.getNumSamples() / 44100.0;
    return rms (audio, length * quarter / 4.0, length * (quarter + 1) / 4.0);
}

/** Attacks: where the left channel's high-frequency energy over 5 ms first exceeds four times the
    most it had in any 5 ms of the 30 ms before (and is within 15 dB of the loudest), one per 20 ms. */
std::vector<int> onsets (const juce::AudioBuffer<float>& audio)
{
    // In frames at 44.1 kHz: the window moves by about 1 ms, is about 5 ms long, and looks back
    // over 30 ms.
    constexpr int hop = 44, window = 220, lookBack = 1323;
    // Running sum of squared differences between neighbouring samples. Differencing favours high
    // frequencies, so a slow bass swing hardly counts, and with the running sum the energy of a
    // window is one subtraction.
    std::vector<double> cumulative{0.0};
    for (int i = 1; i < audio.getNumSamples(); ++i)
        cumulative.push_back (cumulative.back() +
                              std::pow ((double) audio.getSample (0, i) - audio.getSample (0, i - 1), 2.0));
    // Indexes before the start are held at 0, so the time before the first sample counts as silent
    // and an attack at the very beginning can be found.
    const auto energy = [&] (int end)
    { return cumulative[(size_t) juce::jmax (0, end)] - cumulative[(size_t) juce::jmax (0, end - window)]; };

    double loudest = 0.0;
    for (int end = window; end < (int) cumulative.size(); end += hop)
        loudest = juce::jmax (loudest, energy (end));
    std::vector<int> found;
    // Starts one hop in, not one full window, so that a hit on the first beat is reported close to
    // frame 0.
    for (int end = hop; end < (int) cumulative.size(); end += hop)
    {
        double before = 0.0;
        // The earlier windows end where the current one begins or before, so the attack being
        // tested never raises its own threshold.
        for (int earlier = end - window; earlier > end - window - lookBack; earlier -= hop)
            before = juce::jmax (before, energy (earlier));
        const double now = energy (end);
        // A thirtieth of the loudest energy is about 15 dB down, and 882 frames are 20 ms. Both
        // comparisons are strict, so pure silence yields no onset. The frame kept is the end of
        // the window, slightly after the attack itself.
        if (now > loudest / 30.0 && now > 4.0 * before && (found.empty() || end - found.back() > 882))
            found.push_back (end);
    }
    return found;
}

// Renders anew on each call, so comparing two results tests the renderer's repeatability down to
// the last bit of each encoded sample.
juce::MemoryBlock bytesOf (const RenderSpec& spec, uint64_t seed)
{
    return encodeFloatWav (renderSound (spec, seed).audio, engineSampleRate);
}
} // namespace

TEST (Synthesis, EveryClassRendersAFiniteNormalisedStereoSoundAndRepeatsExactly)
{
    // Walks the enumeration by number up to other, so a class declared after other would not be
    // tested here.
    for (int index = 0; index <= (int) SampleClass::other; ++index)
    {
        const auto sampleClass = (SampleClass) index;
        const auto spec =
            isLoopClass (sampleClass) ? loopSpec (sampleClass, 140.0, 2) : textSpec (sampleClass, "a sound", 0.6);
        const auto result = renderSound (spec, 11);
        const auto name = sampleClassName (sampleClass);
        // These two stop the test at once, because the loops below read both channels and a peak
        // of an empty sound means nothing.
        ASSERT_EQ (result.audio.getNumChannels(), 2) << name;
        ASSERT_GT (result.audio.getNumSamples(), 0) << name;
        // An upper bound only: the one-shots are rendered with trimming and may end before their
        // 0.6 s.
        EXPECT_LE (result.audio.getNumSamples(), (int) std::llround (spec.durationSec * 44100.0)) << name;
        float peak = 0.0f;
        bool finite = true;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < result.audio.getNumSamples(); ++i)
            {
                finite = finite && std::isfinite (result.audio.getSample (c, i));
                peak = juce::jmax (peak, std::abs (result.audio.getSample (c, i)));
            }
        EXPECT_TRUE (finite) << name;
        // -1 dBFS is 10^(-1/20) = 0.8913 of full scale. The peak is taken over both channels
        // together, so one of them may be quieter.
        EXPECT_NEAR (peak, 0.8913f, 1.0e-3f) << name << ": peak at -1 dBFS";

        EXPECT_EQ (bytesOf (spec, 11), bytesOf (spec, 11)) << name << ": a locked seed repeats exactly";
        EXPECT_NE (bytesOf (spec, 11), bytesOf (spec, 12)) << name << ": another seed, another sound";
    }
}

TEST (Synthesis, WavIsFloatStereoAtTheEngineRate)
{
    const auto wav = bytesOf (textSpec (SampleClass::pluck, "pluck", 0.3), 1);
    const auto info = inspectWav (wav);
    ASSERT_TRUE (info.ok);
    EXPECT_EQ (info.channels, 2);
    EXPECT_EQ (info.sampleRate, 44100.0);
    // The format tag and bit depth are read from the raw bytes, apart from what inspectWav
    // reports.
    const auto* bytes = static_cast<const unsigned char*> (wav.getData());
    const char tag[] = "fmt ";
    // The array also holds a terminating zero, so the search takes 4 characters, not 5.
    const auto fmt = std::search (bytes, bytes + 100, tag, tag + 4);
    ASSERT_NE (fmt, bytes + 100);
    // The chunk's 4-byte name and 4-byte size come first, so its fields start at offset 8: the
    // format tag there, the bits per sample 14 bytes later at 22, both little-endian.
    EXPECT_EQ (fmt[8] | (fmt[9] << 8), 3) << "format tag IEEE float";
    EXPECT_EQ (fmt[22] | (fmt[23] << 8), 32);
}

TEST (Synthesis, KickIsLowAndDecaysWithinItsLength)
{
    const auto kick = renderSound (textSpec (SampleClass::kick, "punchy kick", 2.0), 5).audio;
    EXPECT_GT (shareBelow (kick, 150.0), 0.6);
    const double length = kick.getNumSamples() / 44100.0;
    EXPECT_LT (length, 2.0) << "the silent tail is trimmed";
    // The last tenth must be at least 40 dB below the first 50 ms, so the kick has died away by
    // its end and is not cut off.
    EXPECT_LT (rms (kick, length * 0.9, length), 0.01 * rms (kick, 0.0, 0.05));

    // Same seed and requested length, so the difference comes from the word in the prompt.
    // Trimming is on, which is what lets the frame count show how long each one rings.
    const auto shortKick = renderSound (textSpec (SampleClass::kick, "short kick", 2.0), 5).audio;
    const auto longKick = renderSound (textSpec (SampleClass::kick, "long kick", 2.0), 5).audio;
    EXPECT_LT (shortKick.getNumSamples(), longKick.getNumSamples());
}

TEST (Synthesis, ClassesAreTellApartByTheirMeasures)
{
    // One seed and no trimming, so the time windows below refer to the length asked for.
    const auto render = [] (SampleClass sampleClass, const juce::String& prompt, double seconds = 1.0)
    { return renderSound (textSpec (sampleClass, prompt, seconds, false), 21).audio; };

    EXPECT_GT (shareBelow (render (SampleClass::sub, "sub"), 100.0), 0.8);
    EXPECT_GT (centroid (monoOf (render (SampleClass::metallicFx, "closed hat"))), 5000.0);
    EXPECT_LT (shareBelow (render (SampleClass::metallicFx, "closed hat"), 150.0), 0.02);

    const auto riser = render (SampleClass::riser, "riser", 2.0);
    // Four times the RMS is about 12 dB, between the first and last quarter: 0.5 s each of the 2 s
    // sound.
    EXPECT_GT (quarterRms (riser, 3), 4.0 * quarterRms (riser, 0));
    const auto downlifter = render (SampleClass::downlifter, "downlifter", 2.0);
    EXPECT_GT (quarterRms (downlifter, 0), 4.0 * quarterRms (downlifter, 3));

    const auto pad = render (SampleClass::pad, "pad", 3.0);
    EXPECT_LT (rms (pad, 0.0, 0.05), 0.3 * rms (pad, 1.2, 1.8)) << "slow attack";
    const auto perc = render (SampleClass::percHit, "snare");
    EXPECT_GT (rms (perc, 0.0, 0.2), 10.0 * rms (perc, 0.6, 1.0)) << "short decay";

    const auto zap = monoOf (render (SampleClass::laserZap, "laser"));
    // Compares the first 1300 frames (about 29 ms) with those from about 100 to 200 ms. The
    // iterators need at least 8800 frames, which the untrimmed one-second render is there to
    // provide.
    EXPECT_GT (centroid ({zap.begin(), zap.begin() + 1300}), 1.5 * centroid ({zap.begin() + 4400, zap.begin() + 8800}))
        << "falling pitch";

    EXPECT_GT (centroid (monoOf (render (SampleClass::pad, "bright pad"))),
               1.5 * centroid (monoOf (render (SampleClass::pad, "dark pad"))));
}

TEST (Synthesis, LoopsLastExactlyTheirBeatsAndStrikeOnTheGrid)
{
    // Includes odd beat counts and lengths that are not whole frames: 4 beats at 128 BPM are
    // 82687.5 frames, which llround takes up to 82688.
    for (const auto& [bpm, beats] : {std::pair{120.0, 8}, std::pair{90.0, 3}, std::pair{128.0, 4}, std::pair{173.0, 5}})
    {
        for (const auto sampleClass : {SampleClass::loopRhythmic, SampleClass::loopTonal})
        {
            const auto loop = renderSound (loopSpec (sampleClass, bpm, beats), 8).audio;
            EXPECT_EQ (loop.getNumSamples(), loopFrames (bpm, beats));
            EXPECT_EQ (loop.getNumSamples(), (int) std::llround (beats * 60.0 / bpm * 44100.0));

            // The grid is a quarter of a beat: at 120 BPM 0.125 s, or 5512.5 frames. It stays
            // fractional so that rounding does not add up along the loop.
            const double step = 15.0 / bpm * 44100.0;
            const auto found = onsets (loop);
            EXPECT_GE ((int) found.size(), beats) << sampleClassName (sampleClass) << " at " << bpm;
            EXPECT_LT (found.front(), 200) << sampleClassName (sampleClass) << ": the loop starts on its first beat";
            for (const auto frame : found)
            {
                const double offGrid = std::abs (frame - std::round (frame / step) * step);
                EXPECT_LT (offGrid, 0.005 * 44100.0)
                    << sampleClassName (sampleClass) << " at " << bpm << " BPM, frame " << frame;
            }
        }
    }
}

TEST (Synthesis, SourceOperationsUseTheSource)
{
    // The source is made with seed 3 and the operations run with seed 9, so regenerated material
    // does not match it merely by repeating the seed.
    auto source = std::make_shared<juce::AudioBuffer<float>> (
        renderSound (textSpec (SampleClass::pad, "pad", 1.0, false), 3).audio);
    // Similarity over the shorter length: 1 for the same waveform even at another level, near 0
    // for unrelated ones. The tiny constant makes a silent signal score 0 instead of dividing by
    // zero.
    const auto correlation = [] (const std::vector<float>& a, const std::vector<float>& b)
    {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (size_t i = 0; i < juce::jmin (a.size(), b.size()); ++i)
        {
            ab += (double) a[i] * b[i];
            aa += (double) a[i] * a[i];
            bb += (double) b[i] * b[i];
        }
        return ab / std::sqrt (aa * bb + 1.0e-30);
    };
    const auto sourceMono = monoOf (*source);

    RenderSpec spec;
    spec.sampleClass = SampleClass::pad;
    spec.prompt = "pad";
    spec.source = source;
    spec.operation = Operation::variation;
    // The same seed at both ends of the amount: a small one stays close to the source, the full
    // one departs from it.
    spec.amount = 0.05;
    EXPECT_GT (correlation (monoOf (renderSound (spec, 9).audio), sourceMono), 0.95);
    spec.amount = 1.0;
    EXPECT_LT (correlation (monoOf (renderSound (spec, 9).audio), sourceMono), 0.9);

    spec.operation = Operation::inpaint;
    // The region covers frames 17640 to 30870. The comparisons stop at 17000 and run from 19000 to
    // 29000, keeping clear of both edges, where old and new sound may mix.
    spec.startSec = 0.4;
    spec.endSec = 0.7;
    const auto inpainted = renderSound (spec, 9).audio;
    EXPECT_EQ (inpainted.getNumSamples(), source->getNumSamples());
    EXPECT_GT (correlation (monoOf (inpainted, 0, 17000), monoOf (*source, 0, 17000)), 0.999)
        << "untouched before the region";
    EXPECT_LT (correlation (monoOf (inpainted, 19000, 29000), monoOf (*source, 19000, 29000)), 0.9)
        << "regenerated inside";

    spec.operation = Operation::continuation;
    // Starts where the 1 s source ends. The result holds source and new part together, 1.75 s or
    // 77175 frames, and the comparison ends at frame 42000, short of the join at 44100.
    spec.startSec = 1.0;
    spec.endSec = 1.75;
    const auto continued = renderSound (spec, 9).audio;
    EXPECT_EQ (continued.getNumSamples(), (int) std::llround (1.75 * 44100.0));
    EXPECT_GT (correlation (monoOf (continued, 0, 42000), monoOf (*source, 0, 42000)), 0.999)
        << "the source comes first";
    // A low bar, about 26 dB under the source, which tells new sound from a silent extension. The
    // window starts 0.1 s after the join so that the source's end does not count.
    EXPECT_GT (rms (continued, 1.1, 1.6), 0.05 * rms (continued, 0.4, 0.9)) << "new material follows";
}
