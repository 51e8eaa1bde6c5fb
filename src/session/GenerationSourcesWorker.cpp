// The session worker's side of generation sources: choosing a local WAV or an engine sound as the
// KILN source, checking it again, and preparing the source of a submission.

#include "base/HexIds.h"
#include "base/RuntimeConfig.h"
#include "session/GenerationSources.h"
#include "session/SessionWorker.h"

namespace tonekiln
{
// Common end of choosing a file or a sound. The region is fitted before storeDraft so that the
// saved draft holds the fitted region, and publishing comes last so that source, options and
// notice go out together.
void SessionController::Impl::takeKilnSource (const GenerationSource& source)
{
    view.source = source;
    view.notice.clear();
    view.draftOptions.applySource (view.source);
    fitRegionToSource (view.draftOptions, view.source.durationSec);
    storeDraft();
    markDirty();
    publishState();
}

bool SessionController::Impl::useSourceFile (const juce::File& wav)
{
    GenerationSource inspected;
    juce::String error;
    if (!inspectSourceWav (wav, inspected, error))
    {
        setNotice (error);
        return false;
    }

    takeKilnSource (inspected);
    return true;
}

// Retrieves the sound, inspects its file and makes it the KILN source. Here view.source changes
// only through the final takeKilnSource, so a failure leaves the previous source in place.
bool SessionController::Impl::useSourceSound (const juce::String& artifactId)
{
    // The fetch says nothing when there is no connection, so an older notice must not stand for it.
    auto sound = client.findSound (artifactId).value_or (LibrarySound{});
    view.notice.clear();
    if (!client.fetchArtifact (artifactId, sound, true))
    {
        if (view.notice.isEmpty())
            view.notice = "Connect to retrieve this sound.";
        publishState();
        return false;
    }

    GenerationSource inspected;
    juce::String error;
    // The artifact id must equal the SHA-256 of the file, so a readable WAV with other contents is
    // refused too.
    if (!inspectSourceWav (sound.file, inspected, error) || inspected.sha256 != artifactId)
    {
        setNotice ("The source sound failed integrity validation.");
        return false;
    }

    inspected.artifactId = artifactId;
    inspected.title = sound.name;
    inspected.sampleClass = sound.sampleClass;
    inspected.modelId = {};
    if (const auto record = client.keptRecords.find (artifactId); record != client.keptRecords.end())
    {
        const auto generation = record->second.getProperty ("generation", {});
        // Only sa3 records give a model: small-music is kept, and any other or missing id counts
        // as small-sfx.
        if (generation.getProperty ("backend", {}).toString() == "sa3")
            inspected.modelId =
                generation.getProperty ("modelId", {}).toString() == "small-music" ? "small-music" : "small-sfx";
    }

    takeKilnSource (inspected);
    return true;
}

// Reads the file again and compares it with the stored hash; a source without a proper hash fails
// before the file is read. On success length and peaks are refreshed while the artifact id, class
// and model stay. The byte block may be filled even when the hash differs, so it is usable only
// after true.
bool SessionController::Impl::verifySource (GenerationSource& source, juce::MemoryBlock* bytes)
{
    GenerationSource inspected;
    juce::String error;
    if (isSha256Hex (source.sha256) && inspectSourceWav (source.path, inspected, error, bytes) &&
        inspected.sha256 == source.sha256)
    {
        source.path = inspected.path;
        source.durationSec = inspected.durationSec;
        source.peaks = inspected.peaks;
        source.valid = true;
        if (source.title.isEmpty())
            source.title = inspected.title;
        return true;
    }

    source.valid = false;
    view.notice = "The selected source changed or became unavailable. Choose it again.";
    return false;
}

// Settles which source a submission uses, checks it once more and hands back one whose path is the
// private copy. Returns an empty string on success, otherwise the reason for the failure.
juce::String SessionController::Impl::prepareSubmissionSource (GenerationOptions& options, GenerationSource& prepared)
{
    const auto failWith = [this] (const juce::String& text)
    {
        view.notice = text;
        return text;
    };
    const auto noticeOrDefault = [this]
    { return view.notice.isNotEmpty() ? view.notice : juce::String ("Choose a valid source before generating."); };

    // A reference, so that after useSourceSound or useSourceFile the checks below see the newly
    // taken source.
    auto& source = view.source;
    const auto wantedId = options.sourceArtifactId;
    const auto wantedPath = options.sourcePath;
    if (wantedId.isNotEmpty() && wantedPath.isNotEmpty())
        return failWith ("Choose one source sound or local WAV, not both.");

    const bool hasSource = source.path != juce::File() || source.artifactId.isNotEmpty();
    const bool otherId = wantedId.isNotEmpty() && wantedId != source.artifactId;
    // While the current source is a sound, a requested path counts as a different source even if
    // it names that sound's own file.
    const bool otherPath =
        wantedPath.isNotEmpty() && (source.artifactId.isNotEmpty() || wantedPath != source.path.getFullPathName());
    if (hasSource && (otherId || otherPath))
        return failWith ("The source selection changed. Review it before generating.");

    // Loading happens only when nothing is chosen yet, since a differing request was refused above
    // while a source exists.
    if (wantedId.isNotEmpty() && source.artifactId != wantedId)
    {
        if (!useSourceSound (wantedId))
            return noticeOrDefault();
    }
    else if (wantedPath.isNotEmpty() && wantedPath != source.path.getFullPathName())
    {
        if (!isAbsolutePathText (wantedPath))
            return failWith ("Choose an absolute local WAV path.");
        if (!useSourceFile (juce::File (wantedPath)))
            return noticeOrDefault();
    }

    if (!source.valid)
        return failWith ("Choose a valid source before generating.");

    if (options.sourceSha256.isNotEmpty() && options.sourceSha256 != source.sha256)
        return failWith ("The source selection changed. Review it before generating.");

    juce::MemoryBlock bytes;
    // The block receives the bytes just verified, so the copy written below matches its hash name
    // even if the original changes meanwhile.
    if (!verifySource (source, &bytes))
        return view.notice;

    options.applySource (source);
    if (options.sampleClass.isEmpty())
        options.sampleClass = source.sampleClass;

    const auto copy = privateSourceCopy (stateDir, source.sha256);
    if (const auto problem = storePrivateSourceCopy (copy, bytes, "Cannot prepare a private source comparison copy.",
                                                     "The source comparison copy could not be saved.");
        problem.isNotEmpty())
        return failWith (problem);

    prepared = source;
    // view.source keeps pointing at the original; only the prepared source uses the copy.
    prepared.path = copy;
    return {};
}

juce::String SessionController::Impl::prepareLabClipSource (GenerationOptions& options, GenerationSource& prepared)
{
    // Kept in a member because sourceUnchanged later reads the clip again from its original place.
    labClipFile = isAbsolutePathText (options.sourcePath) ? juce::File (options.sourcePath) : juce::File();

    GenerationSource inspected;
    juce::MemoryBlock bytes;
    juce::String error;
    if (labClipFile == juce::File())
        error = "The LAB clip could not be prepared as a source.";
    else
        inspectSourceWav (labClipFile, inspected, error, &bytes);
    // inspectSourceWav clears the error at its start and sets it on failure, so an empty error
    // here means the clip passed.
    if (error.isNotEmpty())
    {
        view.notice = error;
        return error;
    }

    inspected.title = "LAB clip";
    options.applySource (inspected);
    options.sourceModelId = {};

    const auto copy = privateSourceCopy (stateDir, inspected.sha256);
    if (const auto problem = storePrivateSourceCopy (copy, bytes, "Cannot prepare a private source copy.",
                                                     "The source copy could not be saved.");
        problem.isNotEmpty())
    {
        view.notice = problem;
        return problem;
    }

    prepared = inspected;
    prepared.path = copy;
    return {};
}

// Reads the original again, not the private copy, and compares its hash with the one in the
// options. A changed LAB clip leaves view.source alone, because that describes the KILN source
// instead.
bool SessionController::Impl::sourceUnchanged (const GenerateCommand& command, const GenerationOptions& options)
{
    const auto file = command.fromLab ? labClipFile : view.source.path;
    GenerationSource inspected;
    juce::String error;
    const bool unchanged = inspectSourceWav (file, inspected, error) && inspected.sha256 == options.sourceSha256;
    if (!unchanged && !command.fromLab)
        view.source.valid = false;
    return unchanged;
}
} // namespace tonekiln
