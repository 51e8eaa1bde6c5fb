/*
 * Stretches a block of audio in two passes over the same input: the engine first studies all of
 * it, then processes it in fixed blocks while the drain lambda moves finished frames into an
 * output of preset length. Stops are checked in both passes and give an outcome without audio. The
 * job's input must hold at least one channel and one frame, since the time ratio is divided by the
 * input length.
 */
#include "lab/engine/PitchTimeStretch.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

namespace tonekiln::lab
{
namespace
{
using RubberBand::RubberBandStretcher;

/** The engine reports to stderr by default; the processor logs nothing. */
struct QuietLogger : RubberBandStretcher::Logger
{
    void log (const char*) override {}
    void log (const char*, double) override {}
    void log (const char*, double, double) override {}
};

// Stereo channels are processed together to keep their relation; other channel counts go without
// that option. Quality 1 selects the short window, and every other value keeps the engine's
// default window.
RubberBandStretcher::Options optionsFor (size_t channels, unsigned int quality)
{
    RubberBandStretcher::Options options = RubberBandStretcher::OptionProcessOffline |
                                           RubberBandStretcher::OptionEngineFiner |
                                           RubberBandStretcher::OptionThreadingNever;
    if (channels == 2)
        options |= RubberBandStretcher::OptionChannelsTogether;
    if (quality == 1)
        options |= RubberBandStretcher::OptionWindowShort;
    return options;
}
} // namespace

PitchTimeStretchOutcome runPitchTimeStretch (const PitchTimeStretchJob& job, const JobStop& stop,
                                             const std::function<void (double)>& progress)
{
    PitchTimeStretchOutcome outcome;
    const auto& input = *job.input;
    const size_t channels = input.size();
    const auto inputFrames = (juce::int64) input[0].size();
    const auto isCancelled = [&stop] { return stop.requested(); };

    // The time ratio follows from the two lengths, so 48000 frames in and 72000 out give 1.5.
    // Pitch is a separate factor and does not change the length.
    RubberBandStretcher stretcher ((size_t) job.sampleRate, channels, std::make_shared<QuietLogger>(),
                                   optionsFor (channels, job.quality), (double) job.outputFrames / (double) inputFrames,
                                   job.pitchScale);
    stretcher.setExpectedInputDuration ((size_t) inputFrames);
    stretcher.setMaxProcessSize ((size_t) pitchTimeStretchBlock);
    // Recorded for the caller; no trimming here depends on them.
    outcome.inputLatency = (int) stretcher.getPreferredStartPad();
    outcome.outputLatency = (int) stretcher.getStartDelay();

    // Rounded up, so 10000 frames make 3 blocks of 4096, 4096 and 1808.
    const juce::int64 blocks = (inputFrames + pitchTimeStretchBlock - 1) / pitchTimeStretchBlock;
    // At 48000 Hz this is 12 blocks, or 49152 frames. The minimum of 1 keeps the modulo below from
    // dividing by zero.
    const juce::int64 blocksPerCheck =
        std::max<juce::int64> (1, (job.sampleRate + pitchTimeStretchBlock - 1) / pitchTimeStretchBlock);

    // The study is fed about a second at a time so that a stop is seen during it too.
    std::vector<const float*> in (channels);
    const auto studyFrames = blocksPerCheck * pitchTimeStretchBlock;
    for (juce::int64 start = 0; start < inputFrames; start += studyFrames)
    {
        if (isCancelled())
        {
            outcome.status = PitchTimeStretchOutcome::cancelled;
            return outcome;
        }
        const auto length = std::min (studyFrames, inputFrames - start);
        for (size_t c = 0; c < channels; ++c)
            in[c] = input[c].data() + start;
        // The last portion must be flagged as final: 100000 frames at 48000 Hz are studied as
        // 49152, 49152 and 1696, the third with true.
        stretcher.study (in.data(), (size_t) length, start + length >= inputFrames);
    }

    if (isCancelled())
    {
        outcome.status = PitchTimeStretchOutcome::cancelled;
        return outcome;
    }

    // Filled with zeros, so frames the engine does not deliver stay silent and the length is still
    // outputFrames.
    outcome.output.assign (channels, std::vector<float> ((size_t) job.outputFrames, 0.0f));
    std::vector<std::vector<float>> overflow (channels, std::vector<float> ((size_t) pitchTimeStretchBlock));
    std::vector<float*> out (channels);
    juce::int64 produced = 0;

    // Empties the engine completely, as available() drops to zero, or to -1 at the end of the
    // stream. With 1000 frames of room and 1500 available, 1000 are kept and 500 go to the scratch
    // buffer; they must be retrieved too, or the loop would not end.
    const auto drain = [&]
    {
        for (int available = stretcher.available(); available > 0; available = stretcher.available())
        {
            const auto room = job.outputFrames - produced;
            const auto wanted = (juce::int64) available;
            if (room > 0)
            {
                const auto count = std::min (room, wanted);
                for (size_t c = 0; c < channels; ++c)
                    out[c] = outcome.output[c].data() + produced;
                produced += (juce::int64) stretcher.retrieve (out.data(), (size_t) count);
            }
            else
            {
                // The engine never gives more than the ratio asks; anything past J is dropped.
                const auto count = std::min<juce::int64> (wanted, pitchTimeStretchBlock);
                for (size_t c = 0; c < channels; ++c)
                    out[c] = overflow[c].data();
                stretcher.retrieve (out.data(), (size_t) count);
            }
        }
    };

    for (juce::int64 b = 0; b < blocks; ++b)
    {
        if (b % blocksPerCheck == 0 && isCancelled())
        {
            outcome.status = PitchTimeStretchOutcome::cancelled;
            outcome.output.clear();
            return outcome;
        }

        const auto start = b * pitchTimeStretchBlock;
        const auto length = std::min<juce::int64> (pitchTimeStretchBlock, inputFrames - start);
        for (size_t c = 0; c < channels; ++c)
            in[c] = input[c].data() + start;
        // The final flag on the last block makes the engine release the frames it still holds.
        stretcher.process (in.data(), (size_t) length, b == blocks - 1);
        drain();

        // The divisor has one block extra, so progress stays below 1: with 24 blocks and a check
        // every 12 it reports 0.48 and 0.96.
        if (progress && (b + 1) % blocksPerCheck == 0)
            progress ((double) (b + 1) / (double) (blocks + 1));
    }
    drain();

    // Missing frames matter only below requiredFrames. With 9000 required, 16384 asked for and
    // 16000 produced, the outcome is done and ends in 384 zeros.
    if (produced < job.requiredFrames)
    {
        outcome.status = PitchTimeStretchOutcome::tooShort;
        outcome.output.clear();
    }
    return outcome;
}
} // namespace tonekiln::lab
