#pragma once

// Captures every screen of the program in the current appearance and reports the contrast of its
// main colour pairs; the LAB proof script calls it once per appearance.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
class ProofHost;

/** Snapshots appearance-<appearance>-... into the LAB proof folder and appends the contrast report to
    reports. rampartId names the RAMPART insert whose editor is captured. Ends in LAB at 1920x1080 with
    the mixer and the inspector hidden. */
void runAppearanceProof (ProofHost& host, const juce::String& appearance, juce::Array<juce::var>& reports,
                         const juce::String& rampartId);

/** Snapshots prefix-WxH.png at 1920x1080, 1440x900 and 1280x800 into the LAB proof folder. */
void appearanceSnapshot (ProofHost& host, const juce::String& prefix);

/** The component's local bounds at scale 1 as folder/name.png. */
void snapshotComponentTo (const juce::File& folder, juce::Component& component, const juce::String& name);

/** The KILN inpaint, continue and advanced-panel editors with the first WAV of the "inputs" folder
    as the source; nothing without one. */
void appearanceRegionEditorSnapshots (ProofHost& host, const juce::String& appearance);

/** LAB and KILN at 1280x800 rendered at scales 1.5 and 2. */
void appearanceScaleSnapshots (ProofHost& host, const juce::String& appearance);
} // namespace tonekiln
