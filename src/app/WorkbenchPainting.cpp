// What the Workbench draws itself: the backdrop, each part's drawing in the order of the screen, the
// status line and the toast.
#include "app/Workbench.h"

#include "app/StatusLine.h"
#include "library/AudioPreview.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln
{
// The toast is stamped with the same high-resolution millisecond counter that isToastShowing
// reads, and the two must stay on one clock for its time on screen to come out right. The repaint
// is what brings it up, since it is drawn only in paintOverChildren.
void Workbench::showStatus (const juce::String& text)
{
    toast.show (text, juce::Time::getMillisecondCounterHiRes());
    repaint();
}

bool Workbench::isToastShowing() const
{
    return toast.isShowing (juce::Time::getMillisecondCounterHiRes());
}

void Workbench::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    if (visual::isDarkAppearance())
        g.fillAll (p.paper);
    else
    {
        // The gradient is radial: at 1000 by 700 its centre lies at (500, 294) and its edge colour
        // is reached at the distance of the bottom left corner (0, 700).
        backdrop.fill (g,
                       juce::ColourGradient (p.backdropCentre, 0.5f * (float) getWidth(), 0.42f * (float) getHeight(),
                                             p.backdropEdge, 0.0f, (float) getHeight(), true),
                       getWidth(), getHeight());
    }

    header.paint (g, geometry, getWidth());
    if (mode == mode::library)
    {
        libraryScreen.paint (g, geometry);
        audition.paintLibraryTransport (g);
    }
    else if (mode != mode::lab)
    {
        generation.paintOperationBar (g, geometry);
        audition.paintCard (g, geometry);
        generation.paintRecipeFrame (g, geometry);
    }
    // In LAB only the backdrop and the header are drawn here.
    if (mode != mode::lab)
        paintStatusLine (g);
}

void Workbench::paintStatusLine (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto& error = audition.getPreviewView().error;
    // An error of the loaded preview goes before a problem of the audio output, so only one of
    // them reaches the status line.
    const auto line = statusLineFor (session, error.isNotEmpty() ? error : preview->getOutputProblem(), mode);
    if (line.text.isEmpty())
        return;
    g.setColour (line.isError ? p.error : p.muted);
    g.setFont (visual::monoFont (11.0f));
    g.drawFittedText (line.text, 40, getHeight() - 30, getWidth() - 80, 20, juce::Justification::centred, 1);
}

// JUCE calls this after the child components have painted, which keeps the toast above them.
void Workbench::paintOverChildren (juce::Graphics& g)
{
    if (isToastShowing())
        toast.paint (g, getWidth(), getHeight());
}
} // namespace tonekiln
