/*
 * Wraps one content component in a small desktop window. setSound hands the file, label and colour
 * to the body, which paints them and starts a system file drag once the mouse has moved far
 * enough. Two flags steer this: rendering blocks the drag while there is no file, and dragging
 * spans the time from the start of a drag to its end.
 */
#include "lab/workspace/LabDragTile.h"

#include "visual/Appearance.h"
#include "visual/ExternalDragEnd.h"
#include "visual/TitleBarAppearance.h"

namespace tonekiln::lab
{
LabDragTile::Body::Body() : colour (visual::currentPalette().accent)
{
    setTooltip ("Drag this sound into Cubase, Explorer or any app (a copy; nothing moves)");
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // The window takes its size from its content, so this also fixes the size of the tile.
    setSize (320, 76);
}

void LabDragTile::Body::paint (juce::Graphics& g)
{
    const auto& palette = visual::currentPalette();
    // The swatch is the height less 10 pixels above and below: 56 at a height of 76, which puts
    // the text at x = 78.
    const auto w = (float) getWidth(), d = (float) getHeight() - 20.0f;
    g.fillAll (palette.paper);
    g.setColour (rendering ? colour.withMultipliedAlpha (0.4f) : colour);
    g.fillEllipse (10.0f, 10.0f, d, d);

    g.setColour (juce::Colour (0xFF1B1C1C).withAlpha (0.85f));
    for (int i = 0; i < 9; ++i)
    {
        const auto c = i % 3 == 1 ? 0.34f : (i % 2 == 1 ? 0.22f : 0.12f);
        g.fillRect (0.26f * d + 10.0f + 0.055f * d * (float) i, d / 2.0f + 10.0f - c * d / 2.0f, 1.2f, c * d);
    }

    g.setColour (palette.ink);
    g.setFont (juce::Font ("Arial", 13.0f, juce::Font::bold));
    g.drawFittedText (label, juce::Rectangle<float> (d + 22.0f, 12.0f, w - d - 30.0f, 24.0f).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.8f);
    g.setColour (palette.muted);
    g.setFont (juce::Font ("Consolas", 10.0f, juce::Font::plain));
    g.drawText (rendering ? "RENDERING..." : "DRAG ME INTO ANY APP",
                juce::Rectangle<float> (d + 22.0f, 38.0f, w - d - 30.0f, 20.0f), juce::Justification::centredLeft,
                true);
}

void LabDragTile::Body::mouseDrag (const juce::MouseEvent& e)
{
    // The file is checked on disk at each attempt, since it may have gone after setSound. A
    // movement of 5 pixels is still a click; 6 starts the drag.
    if (rendering || dragging || !file.existsAsFile() || juce::roundToInt (e.getDistanceFromDragStart()) <= 5)
        return;
    // Set before the call, because further mouseDrag events would otherwise start a second drag.
    // The callback may arrive after the body is gone, hence the SafePointer.
    dragging = true;
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({file.getFullPathName()}, false, this,
                                                                [safe = juce::Component::SafePointer<Body> (this)]
                                                                {
                                                                    if (safe != nullptr)
                                                                        safe->dragging = false;
                                                                });
}

void LabDragTile::Body::mouseUp (const juce::MouseEvent&)
{
    if (!dragging)
        return;
    dragging = false;
    if (auto* peer = getPeer())
        visual::endExternalDrag (peer->getNativeHandle());
}

LabDragTile::LabDragTile()
    : juce::DocumentWindow ("Drag out", visual::currentPalette().paper, juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setAlwaysOnTop (true);
    setResizable (false, false);
    setContentNonOwned (&body, true);
}

LabDragTile::~LabDragTile()
{
    // The body is a member and dies before the base class destructor runs, so the window must let
    // go of it here.
    clearContentComponent();
}

void LabDragTile::setSound (const juce::File& file, const juce::String& label, juce::Colour colour)
{
    body.file = file;
    body.label = label;
    body.colour = colour;
    // A default File is the sign for a sound still being rendered.
    body.rendering = file == juce::File();
    body.repaint();
}

void LabDragTile::closeButtonPressed()
{
    // Closing only hides the tile, so the same object can be shown again.
    setVisible (false);
}

void LabDragTile::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    visual::applyNativeTitleBar (*this);
}
} // namespace tonekiln::lab
