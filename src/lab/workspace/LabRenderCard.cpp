/*
 * Lays out, paints and handles the card from public fields that its owner fills in. Those are
 * plain members, so a change to them shows only after the owner repaints the card. The layout
 * comes first: painting and dragging both take the left edge of the add button as the end of the
 * free area. Three of the buttons hand over to callbacks, while the fourth acts on the file
 * directly.
 */
#include "lab/workspace/LabRenderCard.h"

#include "lab/workspace/TimeFormats.h"
#include "visual/Appearance.h"
#include "visual/NamedIcons.h"

namespace tonekiln::lab
{
namespace
{
// The wide buttons take 494 px with gaps and margin, leaving 146 px for waveform and text on a 640
// px card; the narrow ones take 292 px.
constexpr int narrowCardWidth = 640;

// The entries below must stay in the order of the buttons array in resized(), which pairs the two
// by index.
struct CardButton
{
    const char *wideText, *narrowText;
    int wideWidth, narrowWidth;
};

// Right to left: reveal, Library, KILN, add.
constexpr CardButton cardButtons[] = {{"REVEAL", "SHOW", 76, 54},
                                      {"TO LIBRARY", "LIBRARY", 112, 70},
                                      {"SEND TO KILN", "KILN", 128, 66},
                                      {"+ ADD AS TRACK", "+ TRACK", 150, 74}};
} // namespace

LabRenderCard::LabRenderCard()
{
    setTitle ("Latest render");
    setTooltip ("Drag onto a track or an empty spot to place it there; drag out of the app for the WAV file");
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    const auto setUp = [this] (juce::TextButton& button, const char* id, const juce::String& tooltip)
    {
        button.setComponentID (id);
        button.setTooltip (tooltip);
        // Both focus settings are needed so that neither tabbing nor a click moves the keyboard
        // focus onto a button.
        button.setWantsKeyboardFocus (false);
        button.setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (button);
    };
    setUp (addButton, "mode",
           "Add this render as a new track at its start time (bounce in place). Mute the source tracks to hear it "
           "alone.");
    setUp (kilnButton, "tool", "Open KILN with this render as the source (Variation, Inpaint or Continue)");
    setUp (libraryButton, "tool",
           "Keep this render as a Library sound (with where it came from); PLAY and KILN can use it");
    setUp (revealButton, "tool", "Show the render in its folder");
    // The callback is tested at click time, so the owner may set it after construction or leave it
    // empty.
    addButton.onClick = [this]
    {
        if (onAddAsTrack)
            onAddAsTrack();
    };
    kilnButton.onClick = [this]
    {
        if (onSendToKiln)
            onSendToKiln();
    };
    libraryButton.onClick = [this]
    {
        if (onToLibrary)
            onToLibrary();
    };
    revealButton.onClick = [this] { file.revealToUser(); };
}

juce::String LabRenderCard::detailText() const
{
    // The separators are UTF-8 bytes, which juce::String decodes properly only through
    // CharPointer_UTF8.
    return formatTime (frames, sampleRate) + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 peak ")) +
           juce::String (peakDb, 1) + " dBFS" +
           (overFullScale ? juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 OVER 0 dBFS")) : juce::String());
}

void LabRenderCard::resized()
{
    const auto narrow = getWidth() < narrowCardWidth;
    const auto b = std::min (getHeight() - 10, 36);
    // Works leftwards from a 10 px margin with 6 px gaps. On a 700 x 56 card the buttons are 36 px
    // high and reveal spans 614 to 690, Library 496 to 608, KILN 362 to 490 and add 206 to 356.
    auto right = getWidth() - 10;
    juce::TextButton* buttons[] = {&revealButton, &libraryButton, &kilnButton, &addButton};
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& spec = cardButtons[i];
        const auto width = narrow ? spec.narrowWidth : spec.wideWidth;
        buttons[i]->setButtonText (narrow ? spec.narrowText : spec.wideText);
        buttons[i]->setBounds (right - width, (getHeight() - b) / 2, width, b);
        right -= width + 6;
    }
}

void LabRenderCard::paint (juce::Graphics& g)
{
    const auto& palette = visual::currentPalette();
    const auto h = (float) getHeight(), d = h - 14.0f;
    const auto card = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (palette.card);
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (palette.hair);
    g.drawRoundedRectangle (card, 10.0f, 1.0f);

    g.setColour (palette.accent);
    g.fillEllipse (8.0f, 7.0f, d, d);
    visual::drawPeakBars (g, &peaks, {8.0f + 0.2f * d, 7.0f + 0.28f * d, 0.6f * d, 0.44f * d},
                          juce::Colour (0xFFFFFBF2), 13);

    // Text starts at h + 6 and ends 8 px before the add button: with h = 56 and the button at 206
    // it is 136 px wide, from 62 to 198.
    const auto textWidth = (int) ((float) addButton.getX() - h - 14.0f);
    const auto ih = (int) h;
    g.setColour (palette.ink);
    g.setFont (juce::Font ("Arial", 13.0f, juce::Font::bold));
    g.drawFittedText (label, {ih + 6, 6, textWidth, ih / 2 - 4}, juce::Justification::bottomLeft, 1, 0.8f);
    g.setColour (overFullScale ? palette.error : palette.muted);
    g.setFont (juce::Font ("Arial", 11.5f, juce::Font::plain));
    g.drawFittedText (detailText(), {ih + 6, ih / 2 + 1, textWidth, ih / 2 - 6}, juce::Justification::topLeft, 1, 0.8f);
}

void LabRenderCard::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() && onRightClick)
        onRightClick (e.getScreenPosition());
}

void LabRenderCard::mouseDrag (const juce::MouseEvent& e)
{
    // The 6 px threshold keeps a slightly shaky click from becoming a drag, and without a render
    // there is nothing to drag.
    if (e.mods.isRightButtonDown() || juce::roundToInt (e.getDistanceFromDragStart()) < 6 || file == juce::File())
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // mouseDrag keeps arriving while the button is held, so a drag already under way must not be
    // started again.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    // The drag image stops at the add button, leaving the buttons out.
    const auto imageArea = getLocalBounds().withWidth (std::min (addButton.getX(), getWidth()));
    container->startDragging ("lab-file:" + file.getFullPathName(), this,
                              juce::ScaledImage (createComponentSnapshot (imageArea, true, 1.0f)), true);
}
} // namespace tonekiln::lab
