/*
 * Draws the muted 20 by 20 icon after the base class has painted, centred on the editor's height.
 */
#include "library/SearchEditor.h"

#include "visual/Appearance.h"
#include "visual/NamedIcons.h"

namespace tonekiln
{
void SearchEditor::paintOverChildren (juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren (g);
    visual::drawNamedIcon (g, "search", {10.0f, (float) getHeight() / 2.0f - 10.0f, 20.0f, 20.0f},
                           visual::currentPalette().muted);
}
} // namespace tonekiln
