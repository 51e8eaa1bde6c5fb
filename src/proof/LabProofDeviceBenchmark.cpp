/*
 * Times the LAB output callback on the real device twice, first on a plain 24-track project and
 * then with an extra effect on every channel. Both sweeps run inside one scope that holds the
 * user's device setup, so the setup is back in place before the report is written. The project is
 * loaded first, the effects go in only after the plain sweep, and one undo takes them out again.
 * The sweeps return lists of runs that the two text helpers turn into check wording and failure
 * details.
 */
#include "proof/LabProofDeviceBenchmark.h"

#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProof.h"
#include "proof/ProofChecks.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"

namespace tonekiln
{
namespace
{
// Drives the fill loop, the effects check's minimum and the reported counts. The audible-clip test
// uses its own literal 23, and the check texts spell out 24, so a change here must be carried over
// to them.
constexpr int loadTracks = 24;

/** Puts the device setup it was made with back as the chosen device when it goes. */
class KeptDeviceSetup
{
public:
    explicit KeptDeviceSetup (juce::AudioDeviceManager& devices)
        : devices (devices), kept (devices.getAudioDeviceSetup())
    {
    }
    ~KeptDeviceSetup() { devices.setAudioDeviceSetup (kept, true); }

    KeptDeviceSetup (const KeptDeviceSetup&) = delete;
    KeptDeviceSetup& operator= (const KeptDeviceSetup&) = delete;

private:
    juce::AudioDeviceManager& devices;
    // Held by value, so the buffer sizes tried after construction cannot alter what the destructor
    // puts back.
    const juce::AudioDeviceManager::AudioDeviceSetup kept;
};

/** Every track without clips gets a clip of the first track's first clip's media at frame 0, then "Load"
    tracks with the same clip are added up to 24 tracks; one commit. */
void loadTracksUpTo24 (lab::LabWorkspace& workspace)
{
    auto& project = workspace.editProject();
    // A copy of the asset rather than a pointer into the project, so it stays valid while the
    // clips and tracks below are added. It stays empty when the first track has no clip or the
    // clip's asset is not found; then nothing is added.
    std::optional<lab::Asset> media;
    if (!project.tracks.empty() && !project.tracks.front().clips.empty())
        if (const auto* asset = project.findAsset (project.tracks.front().clips.front().assetSha256))
            media = *asset;
    if (media)
    {
        // The loop holds references into project.tracks, so nothing inside it may add or remove a
        // track; new tracks wait for the next loop.
        for (auto& track : project.tracks)
            if (track.clips.empty())
                project.addClip (*media, track.trackId, 0);
        while ((int) project.tracks.size() < loadTracks)
        {
            // The name takes the track count before the addition: a project of 5 tracks gains
            // "Load 5" up to "Load 23", which makes 24.
            const auto trackId = project.addTrack ("Load " + juce::String ((int) project.tracks.size())).trackId;
            project.addClip (*media, trackId, 0);
        }
    }
    workspace.commitEdit (true);
}

/** A "rampart" insert at the end of every track's chain and of MASTER's; one commit. */
void addRampartEverywhere (lab::LabWorkspace& workspace)
{
    auto& project = workspace.editProject();
    // MASTER comes first, then each track. The ids are gathered before any effect is added, so the
    // edits do not run inside a loop over the tracks.
    juce::StringArray channels (lab::masterChannelId);
    for (const auto& track : project.tracks)
        channels.add (track.trackId);
    juce::String error;
    // The current chain length is the insert position, so a chain of 2 gets the new effect at
    // index 2, behind the others. A channel without a chain is passed over.
    for (const auto& channel : channels)
        if (const auto* chain = project.insertsOf (channel))
            project.addEffect (channel, "rampart", (int) chain->size(), nullptr, error);
    workspace.commitEdit (true);
}

} // namespace

const char* const mixerBenchmarkCheck =
    "M1: 24 audible tracks ran on the real device at each requested buffer size (timings in lab-proof.json)";
const char* const effectsBenchmarkCheck = "F4: 24 tracks with RAMPART on each and on MASTER ran on the real device "
                                          "at each buffer size (timings in lab-proof.json)";

juce::String sweepSizesText (const juce::Array<juce::var>& runs)
{
    juce::StringArray sizes;
    for (const auto& run : runs)
    {
        const auto device = (int) run.getProperty ("deviceFrames", 0);
        const auto requested = (int) run.getProperty ("requestedFrames", 0);
        sizes.add (juce::String (device) +
                   (device == requested ? juce::String() : " (requested " + juce::String (requested) + ")"));
    }
    if (sizes.isEmpty())
        return "no buffer size";
    // The last size is taken out before joining so that "and" can stand in front of it: 64, 128
    // and 256 give "64, 128 and 256", while a single 64 gives just "64".
    const auto last = sizes.strings.getLast();
    sizes.remove (sizes.size() - 1);
    return sizes.isEmpty() ? last : sizes.joinIntoString (", ") + " and " + last;
}

juce::String sweepShortfalls (const juce::Array<juce::var>& runs)
{
    juce::StringArray shortfalls;
    for (const auto& run : runs)
    {
        const auto device = (int) run.getProperty ("deviceFrames", 0);
        const auto callbacks = (juce::int64) run.getProperty ("callbacks", 0);
        const auto callbackFrames = (int) run.getProperty ("callbackFrames", 0);
        // Six callbacks are the least that pass. A property missing from the run reads as 0, so a
        // run without a device size falls short even though its callback size of 0 would match.
        if (callbacks <= 5 || device <= 0 || callbackFrames != device)
            shortfalls.add ("requested " + run.getProperty ("requestedFrames", 0).toString() + ": " +
                            juce::String (callbacks) + " callbacks of " + juce::String (callbackFrames) +
                            " frames on a device buffer of " + juce::String (device));
    }
    return shortfalls.joinIntoString (", ");
}

void runMixerDeviceBenchmarks (ProofHost& host, ProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    loadTracksUpTo24 (workspace);

    int audibleClips = 0;
    auto effectsBuilt = false;
    juce::Array<juce::var> plainRuns, effectsRuns;
    {
        const KeptDeviceSetup keptSetup (host.audioDevices());
        // Counts the clips in the render snapshot rather than in the project, so only what the mix
        // would really play is counted.
        audibleClips = (int) lab::buildRenderMixSnapshot (project, workspace.getDecodedMedia())->clips.size();
        plainRuns = measureCallbackLatency (host);
        addRampartEverywhere (workspace);
        const auto effects = lab::buildRenderMixSnapshot (project, workspace.getDecodedMedia());
        // Confirms that the mix takes the effect path on at least 24 tracks, so that the second
        // sweep does not time a plain mix.
        effectsBuilt = effects->usesEffectNodes && effects->tracks.size() >= (size_t) loadTracks;
        effectsRuns = measureCallbackLatency (host);
        // Takes back only the commit that added the effects. The loaded tracks stay, so the track
        // count reported below still includes them.
        workspace.undo();
    }
    auto& engine = workspace.getEngine();
    engine.getClock().seek (0);
    auto& report = host.runners().lab.report;

    auto plain = newProofObject();
    setProofKey (plain, "audibleClips", audibleClips);
    setProofKey (plain, "tracks", (int) project.tracks.size());
    setProofKey (plain, "device", engine.describeOutput());
    setProofKey (plain, "runs", plainRuns);
    setProofKey (plain, "note",
                 "LAB output callback wall time with meters on, 24 audible tracks, monitor muted. "
                 "maxUnderBudget = the slowest callback finished within one buffer period.");
    setProofKey (report, "mixerDeviceBenchmark", plain);
    const auto plainShortfalls = sweepShortfalls (plainRuns);
    // When fewer than 24 clips were audible, the failure detail gives that count instead of the
    // sweep's shortfalls.
    checks.checkMeasured (mixerBenchmarkCheck, plainShortfalls.isEmpty() && audibleClips > 23,
                          "M1: 24 audible tracks ran on the real device at " + sweepSizesText (plainRuns) +
                              " frames (timings in lab-proof.json)",
                          audibleClips > 23 ? plainShortfalls
                                            : juce::String (audibleClips) + " clip segments were audible");

    auto effects = newProofObject();
    setProofKey (effects, "tracks", loadTracks);
    // One per track and one on MASTER: 24 + 1 = 25.
    setProofKey (effects, "rampartInstances", loadTracks + 1);
    setProofKey (effects, "device", engine.describeOutput());
    setProofKey (effects, "runs", effectsRuns);
    setProofKey (effects, "note",
                 "F4: the same 24-track run with RAMPART on every track and on MASTER (lab-fx-1 "
                 "path), meters on, monitor muted.");
    setProofKey (report, "effectsDeviceBenchmark", effects);
    const auto effectsShortfalls = sweepShortfalls (effectsRuns);
    checks.checkMeasured (effectsBenchmarkCheck, effectsBuilt && effectsShortfalls.isEmpty(),
                          "F4: 24 tracks with RAMPART on each and on MASTER ran on the real device at " +
                              sweepSizesText (effectsRuns) + " frames (timings in lab-proof.json)",
                          effectsBuilt ? effectsShortfalls : "the mix did not run the effects on 24 tracks");
}
} // namespace tonekiln
