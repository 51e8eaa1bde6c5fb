/*
 * Carries an offline render from request to status line. prepareRender freezes the project, builds
 * its mix snapshot and picks the target name; RenderJob then bounces that request, copies the file
 * to an export target if there is one, takes the peaks and posts the outcome to the message
 * thread. The job works on the request's own project copy, so later edits do not reach it. The
 * remaining functions build names and texts from the same scope, revision and result.
 */
#include "RenderJob.h"

#include <cmath>

#include "BounceWriter.h"
#include "MixSnapshotBuilder.h"
#include "base/AtomicFile.h"
#include "lab/model/LabRoot.h"

namespace tonekiln::lab
{
namespace
{
/** Longest render file name in bytes: its provenance record's temporary (name + ".provenance.json" +
    ".<12 hex>.tmp", 33 bytes more) must stay within 255 bytes, with room for a "_NNNNN" that makes the
    name unique. */
constexpr size_t maximumNameBytes = 255 - 33 - 6;

// File-name limits count bytes, not characters: an accented letter can take two.
size_t utf8Bytes (const juce::String& text)
{
    return text.getNumBytesAsUTF8();
}

/** minutes:ss.mmm, as the LAB writes lengths. */
juce::String formatLength (juce::int64 frames, int rate)
{
    // Adding half the rate rounds to the nearest millisecond: 100000 frames at 44100 Hz give 2268
    // ms, shown as 0:02.268. Negative lengths count as 0, a rate of 0 is treated as 1, and minutes
    // run on past 59.
    const auto ms = (std::max<juce::int64> (frames, 0) * 1000 + rate / 2) / std::max (rate, 1);
    return juce::String (ms / 60000) + ":" + juce::String ((ms / 1000) % 60).paddedLeft ('0', 2) + "." +
           juce::String (ms % 1000).paddedLeft ('0', 3);
}
} // namespace

// A selection wins even when the frozen copy also keeps a render range.
RenderScope renderScopeOf (const Project& frozen, bool selection)
{
    if (selection)
        return RenderScope::selection;
    return frozen.renderRange ? RenderScope::loop : RenderScope::wholeProject;
}

juce::String renderScopeFileSuffix (RenderScope scope)
{
    switch (scope)
    {
        case RenderScope::loop:
            return "_loop";
        case RenderScope::selection:
            return "_selection";
        case RenderScope::wholeProject:
            break;
    }
    return {};
}

juce::String renderScopeStatusSuffix (RenderScope scope)
{
    switch (scope)
    {
        case RenderScope::loop:
            return " (loop range)";
        case RenderScope::selection:
            return " (selection)";
        case RenderScope::wholeProject:
            break;
    }
    return {};
}

juce::File freeRenderFile (const juce::File& folder, const juce::String& text, const juce::String& rest)
{
    auto name = visibleFileStem (text, 60);
    // Only the text is shortened, never rest, so revision and time stay readable. The 4 is for
    // ".wav": with a rest of 20 bytes, 60 characters of four bytes each are cut to 48, because 192
    // + 20 + 4 is exactly 216.
    while (name.isNotEmpty() && utf8Bytes (name) + utf8Bytes (rest) + 4 > maximumNameBytes)
        name = name.dropLastCharacters (1);
    // The name is free at this moment, but no file is created to reserve it.
    return folder.getNonexistentChildFile (name + rest, ".wav", false);
}

juce::File renderTargetFor (const juce::File& projectFolder, const Project& frozen, RenderScope scope, juce::Time now)
{
    const auto rest =
        "_r" + juce::String (frozen.revision) + renderScopeFileSuffix (scope) + "_" + now.formatted ("%Y%m%d-%H%M%S");
    return freeRenderFile (projectFolder.getChildFile ("renders"), frozen.title, rest);
}

RenderRequest prepareRender (const Project& frozen, bool selection, const MediaMap& media,
                             const juce::File& projectFolder, juce::Time now)
{
    RenderRequest request;
    request.frozen = std::make_shared<const Project> (frozen);
    // Built from the request's own copy and not from the caller's project, so snapshot and project
    // describe the same state.
    request.snapshot = buildRenderMixSnapshot (*request.frozen, media);
    request.snapshot->includeTail = selection;
    request.scope = renderScopeOf (frozen, selection);
    request.target = renderTargetFor (projectFolder, frozen, request.scope, now);
    request.startStatus = "Rendering revision " + juce::String (frozen.revision) +
                          renderScopeStatusSuffix (request.scope) + " offline...";
    return request;
}

double peakDbfs (float peak)
{
    if (!(peak > 0.0f))
        return -120.0;
    return std::max (20.0 * std::log10 ((double) peak), -120.0);
}

RenderStatus renderFinishedStatus (const BounceResult& result, const juce::File& exportTarget)
{
    // A failure shows its message alone, because length and peak describe a finished render.
    if (!result.ok)
        return {result.message, true};

    juce::String text = exportTarget != juce::File() ? "Exported " + exportTarget.getFileName()
                                                     : "Rendered " + result.file.getFileName();
    text << "  /  " << formatLength (result.frames, result.sampleRate) << "  /  peak "
         << juce::String (peakDbfs (result.peak), 1) << " dBFS";
    if (result.overFullScale)
        text << "  /  ABOVE FULL SCALE: kept in 32-bit float, lower gain before integer export";
    text << "  /  r" << juce::String (result.revision);
    // A render above full scale succeeded, yet it is marked as a warning so that the hint about
    // integer export stands out.
    return {text, result.overFullScale};
}

juce::String renderScopeLabel (bool loopEnabled, const juce::String& loopStart, const juce::String& loopEnd)
{
    // The dash is given as UTF-8 bytes through CharPointer_UTF8, because juce::String expects
    // plain char literals to be ASCII.
    if (loopEnabled)
        return "RENDERS LOOP\n" + loopStart + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")) + loopEnd;
    return "RENDERS WHOLE\nPROJECT";
}

juce::String renderCardLabel (const juce::String& projectTitle, juce::int64 revision)
{
    return projectTitle + "  /  render r" + juce::String (revision);
}

bool copyFileNoReplace (const juce::File& source, const juce::File& target)
{
    // Saves copying in vain; the move at the end is what decides, since the target may appear
    // during the copy.
    if (target.exists())
        return false;

    // Exports killed part-way leave their temporaries in this folder; only ours with their random part go.
    sweepStaleTemporaries (target.getParentDirectory(), "*.wav", ".part", TemporaryNames::withRandomPart);
    TempSibling temp (target, ".part");
    if (!temp.isValid())
        return false;

    {
        // Both streams live in this inner block so that they are closed before the size
        // comparison, the sync and the move.
        juce::FileInputStream in (source);
        juce::FileOutputStream out (temp.file(), 1 << 16);
        if (!in.openedOk() || !out.openedOk())
            return false;

        const auto size = source.getSize();
        // Minus one copies to the end of the source. Fewer or more bytes than its size at the
        // start means a failed read or write, or a source that changed.
        if (out.writeFromInputStream (in, -1) != size || !out.getStatus().wasOk())
            return false;

        // Up to 65536 bytes may still sit in the stream's buffer, so a full disk may show only
        // after this flush.
        out.flush();
        if (!out.getStatus().wasOk())
            return false;
    }

    // The source's size is read again here, which also catches a file that grew or shrank during
    // the copy.
    if (temp.file().getSize() != source.getSize() || !temp.sync())
        return false;

    return temp.moveToTargetNoReplace().ok;
}

RenderJob::RenderJob (RenderRequest requestToRun, juce::File exportFile, PeaksFunction peaks, Completion completion)
    : juce::ThreadPoolJob ("LAB render"), request (std::move (requestToRun)), exportTarget (std::move (exportFile)),
      peaksOf (std::move (peaks)), onFinished (std::move (completion))
{
}

RenderOutcome RenderJob::render()
{
    RenderOutcome outcome;
    outcome.exportTarget = exportTarget;

    BounceControl control;
    // Lets the bounce see the pool's request to exit. Capturing this is fine because bounceProject
    // is called and returns within render().
    control.shouldStop = [this] { return shouldExit(); };
    control.progress = &progress;
    outcome.result = bounceProject (*request.frozen, *request.snapshot, request.target, control);

    auto& result = outcome.result;
    // Exporting onto the render itself needs no copy, and copyFileNoReplace would refuse it
    // because the target exists. When a copy fails, the outcome counts as failed, but the render
    // stays in the project and result.file still names it.
    if (result.ok && exportTarget != juce::File() && exportTarget != result.file &&
        !copyFileNoReplace (result.file, exportTarget))
    {
        result.ok = false;
        result.message = "Rendered inside the project, but copying to " + exportTarget.getFullPathName() + " failed.";
    }

    // Comes after the export step, so a failed copy also leaves the peaks empty.
    if (result.ok && peaksOf)
        outcome.peaks = peaksOf (result.file, 40);

    return outcome;
}

// Posts the outcome whether it succeeded, failed or was stopped. The callback is copied into the
// message because the job may be deleted before the message thread gets to it. Returning
// jobHasFinished in every case keeps the pool from running the render again.
juce::ThreadPoolJob::JobStatus RenderJob::runJob()
{
    auto outcome = render();
    if (onFinished)
        juce::MessageManager::callAsync ([completion = onFinished, outcome = std::move (outcome)]
                                         { completion (outcome); });
    return jobHasFinished;
}
} // namespace tonekiln::lab
