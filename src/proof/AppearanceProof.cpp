/*
 * Steers one ProofHost through its modes and writes a PNG of the workbench, or of a single
 * window's content, in each state. runAppearanceProof is the full sequence: region editors,
 * enlarged renders, the contrast entry, PLAY, KILN and LIBRARY, then LAB with its panels and two
 * windows. The steps share the host's mode, layout and panels, so each sets the mode it needs
 * before it takes a picture. File names are built from the appearance, the screen and the size,
 * which keeps the runs for different appearances apart in one folder.
 */
#include "proof/AppearanceProof.h"

#include "lab/workspace/LabWorkspace.h"
#include "proof/ContrastReport.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"
#include "proof/ProofSnapshot.h"
#include "proof/SourceEditorShot.h"
#include "visual/Appearance.h"

namespace tonekiln
{
namespace
{
GenerationSource proofSource (const juce::File& wav)
{
    // Only the path comes from the real WAV. The duration and the peaks are fixed here, so the
    // drawn waveform is the same whichever file was found.
    GenerationSource source;
    source.title = "Proof source";
    source.path = wav;
    source.durationSec = 3.0;
    source.valid = true;
    // A rectified sine that decays over a floor of 0.15: the first peak is exactly 0.15 and none
    // can exceed 0.8 + 0.15 = 0.95.
    for (int i = 0; i < 256; ++i)
        source.peaks.push_back ((float) (std::abs (std::sin (0.11 * i)) * 0.8 * std::exp (-i / 160.0) + 0.15));
    return source;
}

juce::String prefixOf (const juce::String& appearance, const juce::String& rest)
{
    return "appearance-" + appearance + "-" + rest;
}
} // namespace

void appearanceSnapshot (ProofHost& host, const juce::String& prefix)
{
    sizedSnapshots (host, host.runners().lab.labFolder, prefix, {{1920, 1080}, {1440, 900}, {1280, 800}});
}

void snapshotComponentTo (const juce::File& folder, juce::Component& component, const juce::String& name)
{
    writeComponentPng (component, folder.getChildFile (name + ".png"));
}

void appearanceRegionEditorSnapshots (ProofHost& host, const juce::String& appearance)
{
    const auto& folder = host.runners().lab.labFolder;
    const auto wavs = folder.getChildFile ("inputs").findChildFiles (juce::File::findFiles, false, "*.wav");
    if (wavs.isEmpty())
        return;

    // Paired with restoreSourceState at the end. The early return stands above this line, so a
    // kept state is not left unrestored.
    host.keepSourceState();
    host.showGenerationSource (proofSource (wavs[0]));
    host.switchMode (ProofMode::kiln);
    host.previewGenerationSource();

    for (const auto size : {juce::Point<int> (1920, 1080), {1280, 800}})
        for (int i = 0; i < 3; ++i)
        {
            // The proof source lasts 3 s. Editors 0 and 2 get the region 0.75 to 2.25 s inside it,
            // while editor 1 ends at 7 s, 4 s past the source's end.
            const auto editor = showSourceEditor (host, host.shownOptions(), i, 0.75, i == 1 ? 7.0 : 2.25, size);
            writeComponentPng (host.workbench(),
                               folder.getChildFile (sizedSnapshotName (prefixOf (appearance, editor), size.x, size.y)));
            host.hideAdvancedPanel();
        }

    host.restoreSourceState();
}

void appearanceScaleSnapshots (ProofHost& host, const juce::String& appearance)
{
    const auto& folder = host.runners().lab.labFolder;
    for (const auto mode : {ProofMode::lab, ProofMode::kiln})
    {
        host.switchMode (mode);
        host.layOutAt (1280, 800);
        // The layout stays at 1280x800 and only the rendering scale changes, so 1.5 gives a name
        // ending in "-1280x800-at-150.png".
        for (const auto scale : {1.5f, 2.0f})
            writeComponentPng (host.workbench(),
                               folder.getChildFile (prefixOf (appearance, mode == ProofMode::lab ? "lab" : "kiln") +
                                                    "-1280x800-at-" + juce::String (juce::roundToInt (scale * 100)) +
                                                    ".png"),
                               scale);
    }
    // Leaves LAB at full size rather than the small layout used for the scaled renders.
    host.switchMode (ProofMode::lab);
    host.layOutAt (1920, 1080);
}

void runAppearanceProof (ProofHost& host, const juce::String& appearance, juce::Array<juce::var>& reports,
                         const juce::String& rampartId)
{
    appearanceRegionEditorSnapshots (host, appearance);
    appearanceScaleSnapshots (host, appearance);
    reports.add (contrastReport (appearance, visual::currentPalette()));

    for (const auto mode : {ProofMode::play, ProofMode::kiln, ProofMode::library})
    {
        host.switchMode (mode);
        appearanceSnapshot (host, prefixOf (appearance, mode == ProofMode::play   ? "play"
                                                        : mode == ProofMode::kiln ? "kiln"
                                                                                  : "library"));
    }

    host.switchMode (ProofMode::lab);
    // The workspace is fetched after the switch to LAB, and the host must have one by then.
    auto& workspace = *host.labWorkspace();
    workspace.setMixerVisible (false);
    workspace.setInspectorVisible (false);
    // The fit is made once, with mixer and inspector both hidden, and is not repeated for the two
    // shots that follow.
    workspace.getTimeline().zoomToFit();
    appearanceSnapshot (host, prefixOf (appearance, "lab-edit"));
    workspace.setInspectorVisible (true);
    appearanceSnapshot (host, prefixOf (appearance, "lab-inspector"));
    workspace.setInspectorVisible (false);
    workspace.setMixerVisible (true);
    appearanceSnapshot (host, prefixOf (appearance, "lab-mix"));
    workspace.setMixerVisible (false);

    const auto& project = workspace.getProject();
    // Without a track there is no channel to open. Mixer and inspector are already hidden here, so
    // the end state is the same as after a full run.
    if (project.tracks.empty())
        return;

    const auto& folder = host.runners().lab.labFolder;
    const auto& callbacks = workspace.getChannelCallbacks();
    if (callbacks.openChannelSettings)
        callbacks.openChannelSettings (project.tracks.front().trackId, {});
    // The window's content is captured, without its frame, and only if the callback really led to
    // a window.
    if (auto* window = workspace.getChannelWindow(); window != nullptr && window->getContentComponent() != nullptr)
        snapshotComponentTo (folder, *window->getContentComponent(), prefixOf (appearance, "channel-settings"));

    if (callbacks.openEffect)
        callbacks.openEffect (rampartId);
    if (auto* window = workspace.findEffectWindow (rampartId))
        snapshotComponentTo (folder, window->getEditor(), prefixOf (appearance, "rampart-editor"));

    // Both are closed whether or not they were captured, so that no window stays open for the next
    // appearance.
    workspace.closeEffectWindow (rampartId);
    workspace.closeChannelSettings();
}
} // namespace tonekiln
