/*
 * Draws one sound as a disc button and lets it be dragged. setSound() stores what is to be shown
 * and asks for a repaint, and paintButton() draws from that state alone; a candidate index of 0 or
 * more selects the result layout, a negative one the Library layout. discSize() serves both the
 * painting and the drag image, so the two agree. mouseDrag() sets the dragging flag, which
 * mouseUp() uses to tell a drop from a click.
 */
#include "library/SoundTile.h"

#include "engine/SoundDisplayName.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"
#include "visual/Separator.h"

namespace tonekiln
{
juce::String soundDetailsText (const LibrarySound& sound)
{
    // Pads to five characters: 4 seconds become "04.00", while "12.50" is already long enough.
    auto text = juce::String (sound.durationSec, 2).paddedLeft ('0', 5) + " s";
    if (sound.channels == 2)
        text << visual::separator() << "STEREO";
    return text;
}

SoundTile::SoundTile() : juce::Button ("Sound")
{
    setEnabled (false);
}

int SoundTile::discSize (int height, bool resultTile)
{
    // The height kept back holds the text below the disc: a result label ends at size + 38, a
    // Library details line at size + 56. At height 180 a result disc is min(138, 122) = 122 and a
    // Library disc min(122, 113) = 113.
    return resultTile ? juce::jmin (height - 42, 122) : juce::jmin (height - 58, 113);
}

void SoundTile::setSound (const LibrarySound* newSound, const std::vector<float>* newPeaks, bool isSelectedSound,
                          int index, bool isPending)
{
    // The sound is copied but the peaks are only pointed to, so they must outlive their use here.
    // A null sound becomes an empty one, whose missing id disables the tile.
    sound = newSound != nullptr ? *newSound : LibrarySound();
    peaks = newPeaks;
    selected = isSelectedSound;
    candidateIndex = index;
    pending = isPending;

    const auto hasSound = sound.artifactId.isNotEmpty();
    setEnabled (hasSound);
    setTitle (hasSound ? soundDisplayName (sound) : juce::String ("Pending candidate"));
    if (sound.name.isNotEmpty())
        setTooltip (peaks == nullptr ? sound.name + " - Select to load its audio preview" : sound.name);
    else
        setTooltip ({});
    repaint();
}

juce::Rectangle<int> SoundTile::discSquare() const
{
    // Matches the square in paintButton() to whole pixels; change the top margin of 9 in both
    // places.
    const auto s = discSize (getHeight(), candidateIndex >= 0);
    return {getWidth() / 2 - s / 2, 9, s, s};
}

void SoundTile::mouseDrag (const juce::MouseEvent& e)
{
    juce::Button::mouseDrag (e);
    // The distance is cut to whole pixels, so a drag starts at 8 and smaller movements remain a
    // click.
    if (sound.artifactId.isEmpty() || dragging || (int) e.position.getDistanceFrom (e.mouseDownPosition) <= 7)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;

    // Set only once a container is found and free; otherwise mouseUp() would swallow an ordinary
    // click.
    dragging = true;
    // The disc can be wider than a narrow tile, so the snapshot is kept within the tile's bounds.
    const auto image = createComponentSnapshot (discSquare().getIntersection (getLocalBounds()), true, 1.0f);
    container->startDragging ("tk-artifact:" + sound.artifactId, this, juce::ScaledImage (image, 1.0), true);
}

void SoundTile::mouseUp (const juce::MouseEvent& e)
{
    if (!dragging)
    {
        juce::Button::mouseUp (e);
        return;
    }
    // The base class is not called after a drag, because it would treat the release over the tile
    // as a click; the pressed look is therefore reset by hand.
    dragging = false;
    setState (juce::Button::buttonNormal);
}

void SoundTile::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = visual::currentPalette();
    const auto resultTile = candidateIndex >= 0;
    const auto w = getWidth();
    const auto s = (float) discSize (getHeight(), resultTile);
    const auto x0 = (float) w / 2.0f - s / 2.0f;
    const auto hasSound = sound.artifactId.isNotEmpty();

    juce::Colour colour;
    // A result takes its swatch by position, with indexes above 3 sharing the last. A Library
    // sound takes it from its id, so it keeps its colour wherever it is shown; the mask gives 0 to
    // 3 even for a negative hash.
    if (hasSound)
        colour = visual::swatchColour (p, resultTile ? juce::jlimit (0, 3, candidateIndex)
                                                     : (sound.artifactId.hashCode() & 3));
    else
        colour = visual::isDarkAppearance() ? juce::Colour (0xFF25292B) : p.stone.withAlpha (0.5f);

    const juce::Rectangle<float> square (x0, 9.0f, s, s);
    const auto lift = highlighted && !down ? -2.0f : 0.0f;
    if (visual::isDarkAppearance())
        g.setColour (colour);
    else
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.025f), square.getTopLeft(), colour.darker (0.025f),
                                                 square.getBottomRight(), false));
    g.fillEllipse (square.translated (0.0f, lift));

    if (peaks != nullptr)
    {
        // The box's corners lie about 0.45 s from the centre, inside the disc's radius of 0.5 s.
        const auto box = juce::Rectangle<float> (0.72f * s, 0.53f * s).withCentre (square.getCentre());
        visual::drawPeakBars (g, peaks, box,
                              resultTile && candidateIndex == 0 ? juce::Colour (0xFFFFFBF2) : juce::Colour (0xFF262625),
                              35);
    }

    if (selected || highlighted)
    {
        g.setColour (p.ink);
        juce::Path brackets;
        // Two open corners, 8 pixels outside the disc on either side; the gap between them is left
        // by starting a second sub-path.
        brackets.startNewSubPath (x0 - 8, 17);
        brackets.lineTo (x0 - 8, 5);
        brackets.quadraticTo (x0 - 8, 1, x0 - 4, 1);
        brackets.lineTo (x0 + 9, 1);
        brackets.startNewSubPath (x0 + s - 9, 1);
        brackets.lineTo (x0 + s + 4, 1);
        brackets.quadraticTo (x0 + s + 8, 1, x0 + s + 8, 5);
        brackets.lineTo (x0 + s + 8, 17);
        g.strokePath (brackets, juce::PathStrokeType (1.7f));
    }

    g.setColour (p.ink);
    const auto labelArea = juce::Rectangle<int> (1, (int) s + 20, w - 2, 18);
    if (resultTile)
    {
        g.setFont (visual::monoFont (12.0f, juce::Font::bold));
        // 65 is the code of "A", so candidate 0 shows A and candidate 2 shows C.
        g.drawFittedText (juce::String::charToString ((juce::juce_wchar) (65 + candidateIndex)), labelArea,
                          juce::Justification::centred, 1);
    }
    else
    {
        g.setFont (visual::uiFont (12.0f, juce::Font::bold));
        g.drawFittedText (hasSound ? soundDisplayName (sound) : juce::String(), labelArea, juce::Justification::centred,
                          1);
        if (hasSound)
        {
            g.setColour (p.muted);
            g.setFont (visual::uiFont (10.5f));
            g.drawText (soundDetailsText (sound), juce::Rectangle<int> (0, (int) s + 41, w, 15),
                        juce::Justification::centred, true);
        }
    }

    if (resultTile && pending)
    {
        g.setColour (p.muted);
        g.setFont (visual::monoFont (10.0f));
        g.drawText ("PENDING", square, juce::Justification::centred, false);
    }
}
} // namespace tonekiln
