/*
 * Imports generated WAV files into a temporary project, decodes them at a chosen rate and measures
 * the result. Decoding at the file's own rate must return identical samples, while resampled sines
 * are judged by level, frequency and residual. Failures are told apart by status: 1 for missing
 * media, 2 for a changed hash, 3 for content that contradicts its description or cannot be used.
 * The tests of damaged media therefore recompute the hash whenever they want to get past the hash
 * check. The last test checks the resampler's filter table against its formula.
 */
#include "lab/model/MediaDecoding.h"
#include "base/Sha256OfFile.h"
#include "lab/model/MediaDecodingResampler.h"
#include "lab/model/MediaImport.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

using namespace tonekiln::lab;
using tonekiln::sha256OfFile;

namespace
{
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

juce::AudioBuffer<float> sine (int channels, int frames, double rate, double hz, float level)
{
    juce::AudioBuffer<float> audio (channels, frames);
    // The channel number is added to the phase in radians, so the channels differ and swapped or
    // duplicated ones are noticed.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate + c));
    return audio;
}

juce::File writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    file.getParentDirectory().createDirectory();
    // juce::FileOutputStream continues at the end of an existing file, so without this a second
    // write would be appended to the old one.
    file.deleteFile();
    auto* stream = new juce::FileOutputStream (file);
    // The writer takes over the stream. Both go when the function returns, which completes the
    // file before a caller reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream, rate, (unsigned) audio.getNumChannels(), 32, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

struct ProjectWithMedia
{
    tktest::TempFolder dir;
    juce::File folder = dir.child ("p.tkiln");

    Asset import (const juce::AudioBuffer<float>& audio, double rate, const juce::String& name = "tone.wav")
    {
        const auto source = writeFloatWav (dir.child ("sources").getChildFile (name), audio, rate);
        const auto result = importWavIntoProject (source, folder);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE (result.ok) << result.error;
        return result.asset;
    }
};

/** Level and frequency of a sine, measured over the middle of a channel. */
struct SineMeasure
{
    double level = 0, hz = 0, residual = 0;
};

SineMeasure measure (const float* x, int frames, double rate, double hz)
{
    // A tenth is left out at both ends, where a resampling filter reaches beyond the signal. The
    // fit below is exact only over whole periods: 44100 frames leave 35280, or 0.8 s, which is 800
    // periods at 1000 Hz.
    const int start = frames / 10, end = frames - frames / 10;
    double c = 0, s = 0;
    for (int i = start; i < end; ++i)
    {
        const double ph = juce::MathConstants<double>::twoPi * hz * i / rate;
        c += x[i] * std::cos (ph);
        s += x[i] * std::sin (ph);
    }
    const int n = end - start;
    SineMeasure m;
    // Correlating with cosine and sine gives the two parts of the tone whatever its phase; their
    // root sum of squares is the level.
    const double a = 2 * c / n, b = 2 * s / n;
    m.level = std::sqrt (a * a + b * b);

    double err = 0, sig = 0;
    for (int i = start; i < end; ++i)
    {
        const double ph = juce::MathConstants<double>::twoPi * hz * i / rate;
        const double fit = a * std::cos (ph) + b * std::sin (ph);
        err += (x[i] - fit) * (x[i] - fit);
        sig += fit * fit;
    }
    // What the fitted sine does not explain, relative to that sine, so noise, distortion and a
    // wrong frequency all raise it.
    m.residual = std::sqrt (err / sig);

    double first = -1, last = -1;
    int crossings = 0;
    for (int i = start; i < end - 1; ++i)
    {
        if (x[i] < 0 && x[i + 1] >= 0)
        {
            // Places the rising zero crossing between two samples by a straight line: -0.1
            // followed by 0.3 gives i + 0.25.
            const double at = i + x[i] / (x[i] - x[i + 1]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    // A number of crossings encloses one period fewer, and at least two are needed for a usable
    // result.
    m.hz = (crossings - 1) * rate / (last - first);
    return m;
}
} // namespace

TEST (MediaDecoding, SameRateKeepsEverySample)
{
    ProjectWithMedia p;
    const auto audio = sine (2, 3000, 44100, 440, 0.8f);
    const auto asset = p.import (audio, 44100);

    const auto result = decodeProjectAsset (p.folder, asset, 44100);
    ASSERT_EQ (result.status, 0) << result.message;
    ASSERT_NE (result.asset, nullptr);
    EXPECT_TRUE (result.message.isEmpty());
    EXPECT_EQ (result.asset->sha256, asset.sha256);
    EXPECT_EQ (result.asset->frames, 3000);
    EXPECT_EQ (result.asset->channels, 2);
    EXPECT_EQ (result.asset->sampleRate, 44100);
    // Exact comparison is possible because the file holds 32-bit floats and no resampling takes
    // place.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ (result.asset->audio.getSample (c, i), audio.getSample (c, i));
}

TEST (MediaDecoding, ResampledLengths)
{
    ProjectWithMedia p;
    const auto second = p.import (sine (1, 48000, 48000, 100, 0.5f), 48000, "second.wav");
    const auto ten = p.import (sine (1, 10, 44100, 100, 0.5f), 44100, "ten.wav");

    const auto down = decodeProjectAsset (p.folder, second, 44100);
    ASSERT_EQ (down.status, 0) << down.message;
    EXPECT_EQ (down.asset->frames, 44100);
    EXPECT_EQ (down.asset->audio.getNumSamples(), 44100);
    EXPECT_EQ (down.asset->sampleRate, 44100);
    // One peak per started block of 256 frames: 44100 frames fill 172 blocks and leave 68 frames
    // for a 173rd.
    EXPECT_EQ (down.asset->peaks.size(), (size_t) (44100 + 255) / 256);

    const auto up = decodeProjectAsset (p.folder, ten, 48000);
    ASSERT_EQ (up.status, 0) << up.message;
    // 10 * 48000 / 44100 is about 10.88, so the fraction must not simply be dropped.
    EXPECT_EQ (up.asset->frames, 11);
    EXPECT_EQ (up.asset->audio.getNumSamples(), 11);
}

TEST (MediaDecoding, ResampledSineKeepsFrequencyAndLevel)
{
    struct Case
    {
        int from, to;
        double hz;
    };
    // The last pair has too many distinct phases for cached weights.
    const Case cases[] = {
        {48000, 44100, 1000}, {44100, 96000, 5000}, {96000, 48000, 15000}, {22050, 44100, 9000}, {44101, 48000, 3000},
    };

    for (const auto& c : cases)
    {
        ProjectWithMedia p;
        // One second of sound, so the output must have as many frames as its sample rate.
        const auto asset = p.import (sine (2, c.from, c.from, c.hz, 0.5f), c.from);
        const auto result = decodeProjectAsset (p.folder, asset, c.to);
        ASSERT_EQ (result.status, 0) << result.message;
        ASSERT_EQ (result.asset->frames, c.to);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto m = measure (result.asset->audio.getReadPointer (ch), c.to, c.to, c.hz);
            EXPECT_NEAR (m.level, 0.5, 0.5 * 2e-4) << c.from << " -> " << c.to; // within 0.002 dB
            EXPECT_NEAR (m.hz, c.hz, c.hz * 1e-5) << c.from << " -> " << c.to;
            EXPECT_LT (m.residual, 1e-4) << c.from << " -> " << c.to; // distortion below -80 dB
        }
    }
}

TEST (MediaDecoding, DownsamplingRemovesToneAboveTheNewNyquist)
{
    ProjectWithMedia p;
    // 30000 Hz lies above the new limit of 22050 Hz and would fold down to 44100 - 30000 = 14100
    // Hz if it were not filtered out.
    const auto asset = p.import (sine (1, 96000, 96000, 30000, 0.5f), 96000);
    const auto result = decodeProjectAsset (p.folder, asset, 44100);
    ASSERT_EQ (result.status, 0) << result.message;

    const auto* x = result.asset->audio.getReadPointer (0);
    double energy = 0;
    for (int i = 4410; i < 44100 - 4410; ++i)
        energy += x[i] * x[i];
    const double rms = std::sqrt (energy / (44100 - 8820));
    // Compares with the RMS of the source sine, its peak of 0.5 divided by the square root of two.
    // Complete silence gives minus infinity and passes.
    EXPECT_LT (20 * std::log10 (rms / (0.5 / std::sqrt (2.0))), -90.0);
}

TEST (MediaDecoding, PeaksPer256Frames)
{
    ProjectWithMedia p;
    // One frame more than a block, so the second peak rests on frame 256 alone. A peak is the
    // largest magnitude over both channels: 0.25 and -0.5 give 0.5.
    juce::AudioBuffer<float> audio (2, 257);
    audio.clear();
    audio.setSample (0, 10, 0.25f);
    audio.setSample (1, 200, -0.5f);
    audio.setSample (1, 256, -0.75f);
    const auto asset = p.import (audio, 48000);

    const auto result = decodeProjectAsset (p.folder, asset, 48000);
    ASSERT_EQ (result.status, 0) << result.message;
    ASSERT_EQ (result.asset->peaks.size(), 2u);
    EXPECT_EQ (result.asset->peaks[0], 0.5f);
    EXPECT_EQ (result.asset->peaks[1], 0.75f);
}

TEST (MediaDecoding, FailuresByStatus)
{
    ProjectWithMedia p;
    const auto asset = p.import (sine (1, 1000, 44100, 440, 0.5f), 44100, "kick.wav");
    const auto media = p.folder.getChildFile (asset.path);

    {
        // Without a source name the message falls back to the path.
        auto noName = asset;
        noName.sourceName = {};
        noName.path = "assets/" + juce::String::repeatedString ("0", 64) + ".wav";
        const auto r = decodeProjectAsset (p.folder, noName, 44100);
        EXPECT_EQ (r.status, 1);
        EXPECT_EQ (r.message, "Missing media: " + noName.path);
        EXPECT_EQ (r.asset, nullptr);
    }
    {
        // Runs while the file is still intact, so its hash matches and only the sample rate is
        // wrong.
        auto other = asset;
        other.sampleRate = 48000;
        const auto r = decodeProjectAsset (p.folder, other, 44100);
        EXPECT_EQ (r.status, 3);
        EXPECT_EQ (r.message, "Media does not match its project description: kick.wav");
    }
    {
        // Overwrites one byte in place. The block closes the stream, so the change is on disk
        // before the next decode.
        juce::FileOutputStream out (media);
        out.setPosition (200);
        out.writeByte (0x11);
    }
    {
        const auto r = decodeProjectAsset (p.folder, asset, 44100);
        EXPECT_EQ (r.status, 2);
        EXPECT_EQ (r.message, "Media changed on disk (hash mismatch): kick.wav");
    }
    media.deleteFile();
    {
        const auto r = decodeProjectAsset (p.folder, asset, 44100);
        EXPECT_EQ (r.status, 1);
        EXPECT_EQ (r.message, "Missing media: kick.wav");
    }
}

TEST (MediaDecoding, ShortDataAndNonFiniteSamplesAreRefused)
{
    ProjectWithMedia p;
    const auto asset = p.import (sine (1, 1000, 44100, 440, 0.5f), 44100, "cut.wav");
    const auto media = p.folder.getChildFile (asset.path);

    // Cut the last sample off and describe the cut file truthfully, hash included.
    auto bytes = bytesOf (media);
    // Four bytes are one mono float sample, so 999 remain where the description still says 1000.
    bytes.setSize (bytes.getSize() - 4);
    tktest::writeBytes (media, bytes.getData(), bytes.getSize());
    auto cut = asset;
    cut.sha256 = sha256OfFile (media);
    const auto shortRead = decodeProjectAsset (p.folder, cut, 44100);
    EXPECT_EQ (shortRead.status, 3);
    EXPECT_EQ (shortRead.message, "Media could not be decoded: cut.wav");

    auto audio = sine (1, 1000, 44100, 440, 0.5f);
    audio.setSample (0, 500, std::numeric_limits<float>::infinity());
    // Restores the full 1000 frames, so the rest of the description holds again and only the
    // infinite sample is left to refuse.
    writeFloatWav (media, audio, 44100);
    cut.sha256 = sha256OfFile (media);
    const auto infinite = decodeProjectAsset (p.folder, cut, 44100);
    EXPECT_EQ (infinite.status, 3);
    EXPECT_EQ (infinite.message, "Media contains non-finite samples.");
}

TEST (MediaDecodingResampler, KaiserSincTable)
{
    EXPECT_DOUBLE_EQ (besselI0 (0.0), 1.0);
    EXPECT_NEAR (besselI0 (1.0), 1.2660658777520084, 1e-15);
    EXPECT_NEAR (besselI0 (9.0), 1093.5883545113745, 1e-9);

    const auto& table = kaiserSincTable();
    // 512 entries per zero crossing times 32 crossings makes 16384, plus the end point and one
    // entry beyond it, so reading the neighbour of the end point stays in range.
    EXPECT_EQ (table.size(), 16386u);
    EXPECT_EQ (table[0], 1.0f);
    EXPECT_NEAR (table[512], 0.0f, 1e-7f); // first zero crossing
    // Entry 256 is position 0.5, where the sinc is 2 / pi. The window there uses 1 - (0.5 / 32)^2
    // = 1 - 1 / 4096, and dividing by besselI0 (9) makes entry 0 exactly 1.
    EXPECT_NEAR (
        table[256],
        (float) (2 / juce::MathConstants<double>::pi * besselI0 (9 * std::sqrt (1 - 1.0 / 4096)) / besselI0 (9)),
        1e-7f);
    EXPECT_EQ (table[16384], 0.0f);
    EXPECT_EQ (table[16385], 0.0f);
    // Repeated calls hand out the same table, not a new copy.
    EXPECT_EQ (&kaiserSincTable(), &table);
}
