// The Workbench's layout: every part placed from the rectangles of the design grid.
#include "app/Workbench.h"

#include "lab/workspace/LabWorkspace.h"

namespace tonekiln
{
void Workbench::resized()
{
    geometry = layoutWorkbench (getWidth(), getHeight(), mode, generation.getLiveOptions().operation,
                                generation.isPromptFocused());
    header.place (geometry);
    if (labWorkspace != nullptr)
        labWorkspace->setBounds (geometry.labWorkspace);
    audition.place (geometry);
    soundActions.place (geometry);
    quickStart.place (geometry);
    resultRow.place (geometry);
    libraryScreen.place (geometry);
    // Last: the advanced panel covers the whole window and comes to the front while it shows.
    generation.place (geometry, getLocalBounds());
}
} // namespace tonekiln
