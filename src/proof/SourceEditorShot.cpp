/*
 * Applies the options after the layout and refreshes before the advanced panel is added. The panel
 * gets its own copy with the operation set to text, so the inpaint options shown beneath keep
 * theirs.
 */
#include "proof/SourceEditorShot.h"

#include "proof/ProofHost.h"

namespace tonekiln
{
juce::String showSourceEditor (ProofHost& host, GenerationOptions options, int editor, double startSec, double endSec,
                               juce::Point<int> size)
{
    options.operation = editor == 1 ? "continue" : "inpaint";
    options.startSec = startSec;
    options.endSec = endSec;
    host.layOutAt (size.x, size.y);
    host.showOptions (options);
    host.refresh();
    if (editor == 2)
    {
        auto advanced = options;
        advanced.operation = "text";
        advanced.bpm = 120.0;
        advanced.rootMidi = 60;
        host.showAdvancedPanel (advanced);
    }
    return editor == 0 ? "inpaint-editor" : editor == 1 ? "continue-editor" : "advanced-panel";
}
} // namespace tonekiln
