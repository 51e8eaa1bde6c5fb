/*
 * Computes each sample as a pure function of channel, frame and rate, with no state carried
 * between calls. The fixture table and proofCandidate() pair such a generator with a name and
 * format, and writeFixtureWav() runs it over the frames and encodes the result.
 */
#include "proof/ProofFixtures.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tonekiln
{
float decayingPartial (const ProofPartial& partial, int channel, juce::int64 frame, double rate)
{
    const auto t = (double) frame / rate;
    // The slight detune makes the channels drift apart: a 1240 Hz partial sounds at 1244.96 Hz on
    // channel 1.
    const auto k = channel == 0 ? 1.0 : 1.004;
    return (float) (partial.amplitude * std::exp (-t / partial.decaySec) *
                    std::sin (2.0 * juce::MathConstants<double>::pi * partial.frequency * k * t));
}

float metallicHitSample (int channel, juce::int64 frame, double rate)
{
    // The amplitudes add up to 0.9, so the sum stays below full scale.
    return decayingPartial ({0.25, 0.35, 3170.0}, channel, frame, rate) +
           decayingPartial ({0.5, 0.9, 1240.0}, channel, frame, rate) +
           decayingPartial ({0.15, 0.2, 5410.0}, channel, frame, rate);
}

float subImpactSample (int channel, juce::int64 frame, double rate)
{
    return decayingPartial ({0.85, 1.6, 46.0}, channel, frame, rate);
}

float noiseLayerSample (double amplitude, double attackSec, double decaySec, juce::int64 frame, double rate)
{
    // The product is taken unsigned, where wrapping is well defined, then its low 32 bits are read
    // as signed. Frame 0 gives 17 and frame 1 gives 7936; from frame 271182 the seed turns
    // negative. Changing these casts would change the later noise.
    const auto seed = (std::int32_t) (std::uint32_t) ((std::uint64_t) frame * 7919u + 17u);
    juce::Random random ((juce::int64) seed);
    const auto n = random.nextFloat();
    const auto t = (double) frame / rate;
    return (float) ((2.0 * n - 1.0) * amplitude * std::min (t / attackSec, 1.0) * std::exp (-t / decaySec));
}

const std::vector<ProofFixture>& proofFixtures()
{
    static const std::vector<ProofFixture> fixtures = []
    {
        auto noise = [] (double amplitude, double attack, double decay)
        {
            // Captures by value, since the three parameters are gone once noise() has returned.
            return [=] (int, juce::int64 frame, double rate)
            { return noiseLayerSample (amplitude, attack, decay, frame, rate); };
        };
        return std::vector<ProofFixture>{
            {"metallic_hit.wav", "Metallic Hit", 44100, 2, 4.98, metallicHitSample, 0},
            {"sub_impact.wav", "Sub Impact", 48000, 1, 4.3, subImpactSample, 33075},
            {"texture_bed.wav", "Texture Bed", 44100, 2, 7.3, noise (0.35, 0.6, 5.0), 82688},
            {"tail_reverb.wav", "Tail Reverb", 44100, 2, 7.4, noise (0.22, 0.02, 2.2), 110250},
            {"air_layer.wav", "Air Layer", 44100, 2, 6.05, noise (0.18, 1.2, 3.0), 222705},
        };
    }();
    return fixtures;
}

// For k = 2 this gives "cand_c.wav", label "C" and 360 Hz. The decay constant is 30000 frames,
// about 0.68 s at the default 44100 Hz, so it would shorten in seconds at a higher rate.
ProofFixture proofCandidate (int k)
{
    ProofFixture candidate;
    const auto letter = juce::String::charToString ((juce::juce_wchar) ('a' + k));
    candidate.fileName = "cand_" + letter + ".wav";
    candidate.label = letter.toUpperCase();
    candidate.seconds = 2.0;
    candidate.generator = [k] (int, juce::int64 frame, double rate)
    {
        const auto i = (double) frame;
        return (float) (std::sin (juce::MathConstants<double>::twoPi * (180.0 + 90.0 * k) * i / rate) * 0.4 *
                        std::exp (-i / 30000.0));
    };
    return candidate;
}

bool writeFixtureWav (const ProofFixture& fixture, const juce::File& file)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file, 16384);
    if (!stream->openedOk())
        return false;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), fixture.sampleRate, (unsigned int) fixture.channels, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream only once it has been created, so releasing comes after the null
    // check: earlier would leak the stream on failure, and never would delete it twice.
    stream.release();

    const auto frames = fixture.frames();
    juce::AudioBuffer<float> buffer (fixture.channels, (int) frames);
    for (int c = 0; c < fixture.channels; ++c)
        for (juce::int64 i = 0; i < frames; ++i)
            buffer.setSample (c, (int) i, fixture.generator (c, i, fixture.sampleRate));
    // Destroying the writer on return completes the WAV header and closes the file.
    return writer->writeFromAudioSampleBuffer (buffer, 0, (int) frames);
}
} // namespace tonekiln
