/*
 * Renders blocks of audio into a temporary WAV, checks that it reads back as intended, and only
 * then moves it to its final name. The range is written in full, followed by as much of the tail
 * as is still audible. For a project, the blocks come from its mix snapshot, and a provenance
 * record is written once the WAV stands under its final name, because the record is built from the
 * finished result. Each failure returns early with a sentence for the user, and success is
 * reported last.
 */
#include "BounceWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

#include "RenderProvenance.h"
#include "base/AtomicFile.h"
#include "base/Sha256OfFile.h"
#include "base/WavFileReader.h"

namespace tonekiln::lab
{
namespace
{
const char* const cancelledMessage = "Bounce cancelled. Nothing was written.";
const char* const writeFailedMessage = "Writing the bounce failed (disk full?). Nothing was kept.";
const char* const flushFailedMessage = "The bounce could not be flushed to disk.";
const char* const existsMessage = "The bounce file already exists; LAB never overwrites a render.";

/** A tail block quieter than this (-100 dBFS) counts as silence. */
constexpr float quietThreshold = 0.00001f;

BounceResult failed (BounceResult result, const juce::String& message)
{
    result.ok = false;
    result.message = message;
    return result;
}

float blockPeak (const float* left, const float* right, int frames)
{
    const auto l = juce::FloatVectorOperations::findMinAndMax (left, frames);
    const auto r = juce::FloatVectorOperations::findMinAndMax (right, frames);
    // Both ends of each channel's range count, since the loudest sample may be negative: -0.9 to
    // 0.4 gives 0.9.
    return std::max ({std::abs (l.getStart()), std::abs (l.getEnd()), std::abs (r.getStart()), std::abs (r.getEnd())});
}

/** The written file must read back as the WAV we meant: the writer reports no error when its final
    header or buffer flush fails. */
bool readsBackAs (const juce::File& file, int sampleRate, juce::int64 frames)
{
    const auto reader = openWavFile (file);
    // The size check catches a file whose header promises more audio than was stored. Two channels
    // of 4 bytes make 8 bytes a frame, so 48000 frames need at least 384000 bytes.
    return reader != nullptr && reader->numChannels == 2 && reader->bitsPerSample == 32 &&
           reader->usesFloatingPointData && (int) reader->sampleRate == sampleRate &&
           reader->lengthInSamples == frames && file.getSize() >= frames * 8;
}

void setProgress (const BounceControl& control, double value)
{
    // Relaxed order is enough because the number stands alone; no other data is published with it.
    if (control.progress != nullptr)
        control.progress->store (value, std::memory_order_relaxed);
}
} // namespace

bool BounceControl::cancelled() const
{
    // Either source is enough to stop the bounce, and both are optional: an empty function tests
    // false and is not called.
    return (cancelFlag != nullptr && cancelFlag->load (std::memory_order_acquire)) || (shouldStop && shouldStop());
}

BounceResult writeBounceWav (const BounceWavSpec& spec, const BounceBlockSource& source, const BounceControl& control)
{
    BounceResult result;
    const auto& target = spec.target;

    // This check spares a long render that could not be kept. A file that appears later is caught
    // by the move at the end.
    if (target.exists())
        return failed (result, existsMessage);

    if (!target.getParentDirectory().createDirectory())
        return failed (result, "The render folder could not be created.");

    // Renders and bounces killed part-way leave their temporaries (and those of their records) here.
    sweepStaleTemporaries (target.getParentDirectory(), "*.wav", ".part");
    sweepStaleTemporaries (target.getParentDirectory(), "*.wav.provenance.json", ".tmp");
    // Declared before the stream and the writer, so an early return destroys those first and the
    // file is closed by the time this object goes.
    TempSibling temp (target, ".part");
    if (!temp.isValid())
        return failed (result, "The bounce file could not be created.");

    auto stream = std::make_unique<juce::FileOutputStream> (temp.file(), 16384);
    if (!stream->openedOk())
        return failed (result, "The bounce file could not be created.");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), spec.sampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
        return failed (result, "The WAV writer could not be created.");
    // Ownership is given up only after the writer exists; when creation fails, the stream is still
    // deleted here.
    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> block (2, bounceBlockFrames);
    float* const left = block.getWritePointer (0);
    float* const right = block.getWritePointer (1);
    const float* const channels[] = {left, right};

    const auto rangeFrames = spec.endFrame - spec.startFrame;
    float peak = 0.0f;

    // The source is asked for consecutive blocks in rising order, and the tail carries on at
    // endFrame without a gap, so effects with state hear one unbroken stream. A range of 20000
    // frames is rendered as 8192, 8192 and 3616.
    for (auto p = spec.startFrame; p < spec.endFrame; p += bounceBlockFrames)
    {
        if (control.cancelled())
            return failed (result, cancelledMessage);

        const int n = (int) std::min<juce::int64> (spec.endFrame - p, bounceBlockFrames);
        source (p, left, right, n);
        peak = std::max (peak, blockPeak (left, right, n));

        if (!writer->writeFromFloatArrays (channels, 2, n))
            return failed (result, writeFailedMessage);

        // Progress covers the range only, so it already stands at 1 while the tail is rendered.
        setProgress (control, rangeFrames > 0 ? (double) (p + n - spec.startFrame) / (double) rangeFrames : 0.0);
    }

    juce::int64 tailFrames = 0;

    if (spec.tailLimitFrames >= 1)
    {
        // Quiet blocks are held back so the file ends with the last audible block; at most half a
        // second of them is ever held.
        const juce::int64 quietLimit = spec.sampleRate / 2;
        // The loop stops once quietRun reaches the limit, so at most one block goes past it. At
        // 48000 Hz the limit is 24000 frames: three quiet blocks make 24576, which fits in the
        // 32192 allocated.
        juce::AudioBuffer<float> held (2, (int) quietLimit + bounceBlockFrames);
        int heldFrames = 0;
        juce::int64 quietRun = 0;
        const auto tailEnd = spec.endFrame + spec.tailLimitFrames;

        for (auto p = spec.endFrame; p < tailEnd && quietRun < quietLimit; p += bounceBlockFrames)
        {
            if (control.cancelled())
                return failed (result, cancelledMessage);

            const int n = (int) std::min<juce::int64> (tailEnd - p, bounceBlockFrames);
            source (p, left, right, n);
            const float level = blockPeak (left, right, n);

            if (level >= quietThreshold)
            {
                // Sound has returned after a pause, so the held quiet blocks belong to the file
                // and must be written before the current block to keep the timing.
                if (heldFrames > 0 && !writer->writeFromFloatArrays (held.getArrayOfReadPointers(), 2, heldFrames))
                    return failed (result, writeFailedMessage);

                if (!writer->writeFromFloatArrays (channels, 2, n))
                    return failed (result, writeFailedMessage);

                tailFrames += heldFrames + n;
                heldFrames = 0;
                peak = std::max (peak, level);
                quietRun = 0;
            }
            else
            {
                // Held frames that no audible block follows are never written or counted, which is
                // what trims the end of the file.
                held.copyFrom (0, heldFrames, left, n);
                held.copyFrom (1, heldFrames, right, n);
                heldFrames += n;
                quietRun += n;
            }
        }
    }

    if (!writer->flush())
        return failed (result, flushFailedMessage);

    // This must come before the read-back, which opens the same file and checks its finished
    // header.
    writer.reset(); // completes the header and closes the stream

    const auto frames = rangeFrames + tailFrames;
    if (!readsBackAs (temp.file(), spec.sampleRate, frames) || !temp.sync())
        return failed (result, flushFailedMessage);

    // Another file may have taken the name during the render; it is left alone and reported with
    // the same sentence as at the start.
    if (const auto moved = temp.moveToTargetNoReplace(); !moved)
        return failed (result, moved.targetExists ? existsMessage : "The bounce could not be finalised.");

    result.file = target;
    result.frames = frames;
    result.tailFrames = tailFrames;
    result.peak = peak;
    // A peak of exactly 1.0 is still full scale, not over it.
    result.overFullScale = peak > 1.0f;
    result.sha256 = sha256OfFile (target);
    result.ok = true;
    return result;
}

BounceResult bounceProject (const Project& frozen, const MixSnapshot& snapshot, const juce::File& target,
                            const std::atomic<bool>* cancel)
{
    BounceControl control;
    control.cancelFlag = cancel;
    return bounceProject (frozen, snapshot, target, control);
}

BounceResult bounceProject (const Project& frozen, const MixSnapshot& snapshot, const juce::File& target,
                            const BounceControl& control)
{
    BounceResult result;
    // These two are kept aside because writeBounceWav starts from an empty result and does not
    // know the project; they are copied over once it returns.
    result.sampleRate = frozen.projectSampleRate;
    result.revision = frozen.revision;

    if (!snapshot.missingClipIds.isEmpty())
        return failed (result, juce::String (snapshot.missingClipIds.size()) +
                                   " audible clip(s) have missing media. Locate or remove them before bouncing; "
                                   "LAB does not render silence in their place.");

    BounceWavSpec spec;
    spec.target = target;
    spec.sampleRate = frozen.projectSampleRate;
    spec.startFrame = frozen.renderRange ? frozen.renderRange->startFrame : 0;
    spec.endFrame = frozen.renderRange ? frozen.renderRange->endFrame : snapshot.lengthFrames;

    if (spec.startFrame >= spec.endFrame)
        return failed (result, "Nothing to bounce: the project has no audible clips.");

    // A whole mix always gets its tail, while a render range ends exactly at its last frame unless
    // the snapshot asks for more. A tailLimitFrames of 0 skips the tail loop altogether.
    if (!frozen.renderRange || snapshot.includeTail)
        spec.tailLimitFrames = std::max<juce::int64> (snapshot.tailFrames, 0);

    snapshot.resetNodes();

    auto written = writeBounceWav (
        spec,
        [&snapshot] (juce::int64 start, float* left, float* right, int frames)
        { snapshot.render (start, left, right, frames, nullptr); },
        control);

    written.sampleRate = result.sampleRate;
    written.revision = result.revision;

    if (!written.ok)
        return written;

    // Success means that the record exists too, so it is withdrawn until then. If the record
    // fails, the WAV stays on disk and the result still names it.
    written.ok = false;
    written.provenance = provenanceFileFor (target);

    const auto record = renderProvenanceJson (frozen, snapshot.usesEffectNodes, written, spec.startFrame);
    if (!writeRenderProvenance (written.provenance, record))
        return failed (written, "The bounce was written but its provenance record failed.");

    written.ok = true;
    return written;
}
} // namespace tonekiln::lab
