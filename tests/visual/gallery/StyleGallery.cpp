// Lays out every widget face, icon and drawing of the style in both appearances and writes one
// PNG per appearance ("light.png", "dark.png") into the folder named on the command line.

#include "base/AtomicFile.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"
#include "visual/P0Button.h"
#include "visual/Palette.h"
#include "visual/RecolourTree.h"
#include "visual/SeekBar.h"
#include "visual/Style.h"
#include "visual/Wordmark.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
using namespace tonekiln;
using namespace tonekiln::visual;

/** A caption in the mono font above each group. */
void drawCaption (juce::Graphics& g, const juce::String& text, int x, int y)
{
    // The colour is read from the palette at paint time, so a caption follows a change of
    // appearance with a plain repaint.
    g.setColour (currentPalette().label);
    g.setFont (monoFont (10.0f, juce::Font::bold));
    g.drawText (text, x, y, 400, 14, juce::Justification::centredLeft, false);
}

/** Popup menu rows drawn through the style, as an open menu would show them. */
class MenuSample : public juce::Component
{
public:
    // Only a reference is kept, so the style must outlive this component.
    explicit MenuSample (Style& s) : style (s) {}

    void paint (juce::Graphics& g) override
    {
        style.drawPopupMenuBackground (g, getWidth(), getHeight());
        // Each translate moves down by the height of the row just drawn, so a changed row height
        // needs the same change in the translate after it. The rows add up to 24 + 34 + 34 + 12 +
        // 34 + 34 = 172 pixels, which has to fit the height the gallery gives this component.
        auto row = getLocalBounds().withHeight (24);
        style.drawPopupMenuSectionHeader (g, row, "APPEARANCE");
        row.translate (0, 24);
        // The five flags are separator, active, highlighted, ticked and submenu, in that order.
        // The rows cover them in turn: ticked here, then highlighted with a shortcut, a separator,
        // a submenu arrow and an inactive entry.
        style.drawPopupMenuItem (g, row.withHeight (34), false, true, false, true, false, "Dark", "", nullptr, nullptr);
        row.translate (0, 34);
        style.drawPopupMenuItem (g, row.withHeight (34), false, true, true, false, false, "Light", "Ctrl+L", nullptr,
                                 nullptr);
        row.translate (0, 34);
        style.drawPopupMenuItem (g, row.withHeight (12), true, true, false, false, false, "", "", nullptr, nullptr);
        row.translate (0, 12);
        style.drawPopupMenuItem (g, row.withHeight (34), false, true, false, false, true, "Open recent", "", nullptr,
                                 nullptr);
        row.translate (0, 34);
        style.drawPopupMenuItem (g, row.withHeight (34), false, false, false, false, false, "Unavailable", "", nullptr,
                                 nullptr);
    }

private:
    Style& style;
};

/** Every named icon with its name, then the chevron, peak bars, wave glyph and palette swatches. */
class Drawings : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        const auto& p = currentPalette();
        drawCaption (g, "ICONS", 0, 0);
        int x = 0;
        // Cells are 40 wide at a step of 54. The name box is 48 wide and starts 4 to the left,
        // which centres it under its cell and leaves 6 pixels before the next name.
        for (const auto& name : namedIconNames())
        {
            g.setColour (p.hair);
            g.drawRect (x, 18, 40, 40);
            drawNamedIcon (g, name, juce::Rectangle<float> ((float) x, 18.0f, 40.0f, 40.0f), p.ink);
            g.setColour (p.muted);
            g.setFont (monoFont (9.0f));
            g.drawText (name, x - 4, 60, 48, 12, juce::Justification::centred, false);
            x += 54;
        }

        drawCaption (g, "DRAWING HELPERS", 0, 84);
        drawChevronDown (g, {10.0f, 120.0f}, p.ink, 5.0f);
        // A made-up waveform from two sines of the index. Their product stays within -1 and 1, so
        // each peak lies between 0.05 and 0.95, and the same picture comes out on every run.
        std::vector<float> peaks;
        for (int i = 0; i < 256; ++i)
            peaks.push_back (0.5f + 0.45f * std::sin ((float) i * 0.11f) * std::cos ((float) i * 0.031f));
        drawPeakBars (g, &peaks, {30.0f, 100.0f, 240.0f, 40.0f}, p.accent, 60);
        drawPeakBars (g, &peaks, {290.0f, 100.0f, 120.0f, 40.0f}, p.ink, 15);
        drawWaveGlyph (g, {430.0f, 100.0f, 60.0f, 40.0f}, p.muted);

        drawCaption (g, "ICONS, MAGNIFIED", 0, 156);
        for (int k = 0; k < namedIconNames().size(); ++k)
        {
            // Restores the transform at the end of each pass; without it the scales and offsets
            // would pile up from icon to icon.
            juce::Graphics::ScopedSaveState saved (g);
            // Scaling comes first, so the offset is in unscaled pixels: the 20 unit box becomes 50
            // pixels wide, and icon 2 starts at x = 112. The 0.2 line below is in scaled units too
            // and comes out half a pixel thick.
            g.addTransform (juce::AffineTransform::scale (2.5f).translated (56.0f * (float) k, 174.0f));
            g.setColour (p.hair.withAlpha (0.5f));
            g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, 20.0f, 20.0f), 0.2f);
            drawNamedIcon (g, namedIconNames()[k], {0.0f, 0.0f, 20.0f, 20.0f}, p.ink);
        }

        drawCaption (g, "PALETTE", 0, 240);
        const Palette& q = p;
        // The list is written by hand, so a colour added to the palette shows up here only once it
        // gets an entry.
        const std::pair<const char*, juce::Colour> entries[]{{"paper", q.paper},
                                                             {"ink", q.ink},
                                                             {"muted", q.muted},
                                                             {"hair", q.hair},
                                                             {"accent", q.accent},
                                                             {"yellow", q.yellow},
                                                             {"cyan", q.cyan},
                                                             {"stone", q.stone},
                                                             {"surface", q.surface},
                                                             {"band", q.band},
                                                             {"panelLine", q.panelLine},
                                                             {"card", q.card},
                                                             {"inset", q.inset},
                                                             {"popup", q.popup},
                                                             {"button", q.button},
                                                             {"switchTrack", q.switchTrack},
                                                             {"switchKnob", q.switchKnob},
                                                             {"selection", q.selection},
                                                             {"rowTint", q.rowTint},
                                                             {"rule", q.rule},
                                                             {"label", q.label},
                                                             {"divider", q.divider},
                                                             {"error", q.error},
                                                             {"backdropCentre", q.backdropCentre},
                                                             {"backdropEdge", q.backdropEdge},
                                                             {"accentInk", q.accentInk},
                                                             {"wordmark", q.wordmark}};
        int i = 0;
        for (const auto& [name, colour] : entries)
        {
            // Nine swatches to a row, 120 apart across and 34 down. Entry 10 falls in column 1 of
            // row 1, at x = 120 and y = 292.
            const auto sx = (i % 9) * 120, sy = 258 + (i / 9) * 34;
            g.setColour (colour);
            g.fillRoundedRectangle ((float) sx, (float) sy, 26.0f, 26.0f, 5.0f);
            g.setColour (p.hair);
            // The half-pixel inset keeps the one-pixel stroke, which is centred on its path,
            // inside the 26 pixel square.
            g.drawRoundedRectangle ((float) sx + 0.5f, (float) sy + 0.5f, 25.0f, 25.0f, 5.0f, 1.0f);
            g.setColour (p.ink);
            g.setFont (monoFont (10.0f));
            g.drawText (name, sx + 32, sy, 88, 26, juce::Justification::centredLeft, false);
            ++i;
        }
    }
};

// The whole sheet as one component. The constructor fills numbered rows through add(), resized()
// turns row numbers into positions, and switchTo() recolours the same widgets in place, so both
// pictures show identical content.
class Gallery : public juce::Component
{
public:
    Gallery()
    {
        // Children without a look and feel of their own take their parent's, so setting it here
        // covers every widget added below.
        setLookAndFeel (&style);

        // Only the first entry spells out std::pair: the list's element type is deduced from it
        // and the other braces convert to it. These buttons go to row 0, the initial value of
        // currentRow.
        for (const auto& [text, on] : {std::pair{"PLAY", true}, {"KILN", false}, {"LAB", false}, {"LIBRARY", false}})
            add (makeButton ("nav", text, on), 120, 36);

        // add() stamps this number on each widget that follows, so it has to be set before the
        // first widget of a row. Widgets of one row must be added together, because resized()
        // starts again at the left edge whenever the number changes.
        currentRow = 1;
        add (makeButton ("primary", "GENERATE"), 160, 40);
        add (makeButton ("primary", "GENERATE", false, false), 160, 40);
        add (makeButton ("", "Ordinary"), 100, 32);
        add (makeButton ("", "Ordinary on", true), 110, 32);
        add (makeButton ("", "Disabled", false, false), 100, 32);
        add (makeButton ("mode", "TEXT"), 90, 32);
        add (makeButton ("mode", "VARIATION", true), 110, 32);
        currentRow = 2;
        add (makeButton ("facet", "SOUNDS", true), 90, 32);
        add (makeButton ("facet", "RESULTS"), 90, 32);
        add (makeButton ("text", "ADVANCED"), 90, 32);
        add (makeButton ("tool", "SNAP v"), 80, 32);
        add (makeButton ("tool", "GRID v", true), 80, 32);
        add (makeButton ("tool", "SNAP"), 60, 32);
        add (makeButton ("engine", "Engine ready"), 120, 32);

        currentRow = 3;
        add (makeButton ("round:mute", "M", true), 24, 24);
        add (makeButton ("round:mute", "M"), 24, 24);
        add (makeButton ("round:solo", "S", true), 24, 24);
        add (makeButton ("icon:grid", "", true), 30, 30);
        add (makeButton ("icon:list", ""), 30, 30);
        add (makeButton ("icon:settings", ""), 30, 30);
        // The name is wrapped in a juce::String so that == compares text; on two const char
        // pointers it would compare addresses. Only the stop button is shown switched on.
        for (const auto* name : {"dark:stop", "dark:keep", "dark:export", "dark:more", "dark:loop"})
            add (makeButton (name, "", juce::String (name) == "dark:stop"), 34, 34);
        add (makeButton ("transport", "Play"), 60, 34);
        add (makeButton ("transport-circle", "Pause"), 40, 40);

        currentRow = 4;
        for (const auto& [text, on, enabled] :
             {std::tuple{"Loop", true, true}, {"Follow tempo", false, true}, {"Disabled", true, false}})
        {
            auto toggle = std::make_unique<juce::ToggleButton> (text);
            toggle->setToggleState (on, juce::dontSendNotification);
            toggle->setEnabled (enabled);
            add (std::move (toggle), 150, 28);
        }

        auto boxed = std::make_unique<juce::ComboBox>();
        boxed->setComponentID ("boxed");
        // Item ids count up from 1, since a combo box uses 0 for no selection. Id 1 therefore
        // selects "Drum loop", and id 2 in the next box selects "48 kHz".
        boxed->addItemList ({"Drum loop", "One-shot"}, 1);
        boxed->setSelectedId (1);
        add (std::move (boxed), 160, 32);
        auto plain = std::make_unique<juce::ComboBox>();
        plain->addItemList ({"44.1 kHz", "48 kHz"}, 1);
        plain->setSelectedId (2);
        add (std::move (plain), 120, 32);
        currentRow = 5;
        for (const auto enabled : {true, false})
        {
            auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
            slider->setRange (0.0, 1.0);
            slider->setValue (0.6);
            slider->setEnabled (enabled);
            add (std::move (slider), 160, 24);
        }

        auto editor = std::make_unique<juce::TextEditor>();
        editor->setText ("warm analog kick, short tail");
        add (std::move (editor), 260, 34);
        auto field = std::make_unique<juce::TextEditor>();
        field->setComponentID ("field");
        field->setTextToShowWhenEmpty ("Describe a sound", currentPalette().muted);
        add (std::move (field), 200, 34);

        currentRow = 6;
        add (std::make_unique<P0Button> ("CONTINUE", true), 130, 34);
        add (std::make_unique<P0Button> ("Not now", false), 110, 34);
        auto disabledP0 = std::make_unique<P0Button> ("CONTINUE", true);
        disabledP0->setEnabled (false);
        add (std::move (disabledP0), 130, 34);

        currentRow = 7;
        auto seek = std::make_unique<SeekBar>();
        seek->position = 0.35;
        add (std::move (seek), 300, 20);
        auto darkSeek = std::make_unique<SeekBar>();
        darkSeek->position = 0.7;
        darkSeek->onDarkPanel = true;
        // Taken before the move, which hands over ownership but leaves the object where it is. The
        // pointer stays good for as long as the widget list holds the bar.
        seekOnDark = darkSeek.get();
        add (std::move (darkSeek), 300, 20);

        // The menu and the drawings are not in the widget list, so resized() places them
        // separately.
        menu = std::make_unique<MenuSample> (style);
        addAndMakeVisible (*menu);
        addAndMakeVisible (drawings);

        // Must come last: changing the size calls resized() at once, which dereferences the menu
        // and walks the finished widget list.
        setSize (1240, 1080);
    }

    // The style is a member and is destroyed before the Component base, so the base must let go of
    // it first.
    ~Gallery() override { setLookAndFeel (nullptr); }

    // Moves the whole tree to the given appearance. The steps depend on their order: the style and
    // the recolouring both need the new palette to be current already.
    void switchTo (int appearance)
    {
        // A copy, not a reference, because recolourTree() needs the old colours after
        // setAppearance() has changed the current ones.
        const auto oldPalette = currentPalette();
        setAppearance (appearance);
        style.applyPalette();
        recolourTree (*this, oldPalette, currentPalette());
        sendLookAndFeelChange();
    }

    void paint (juce::Graphics& g) override
    {
        const auto& p = currentPalette();
        if (isDarkAppearance())
        {
            g.fillAll (p.paper);
        }
        else
        {
            const auto centre = getLocalBounds().toFloat().getCentre();
            // A radial gradient from the middle to the top left corner. At 1240 by 1080 the radius
            // is about 822 pixels, so all four corners get exactly the edge colour.
            g.setGradientFill (juce::ColourGradient (p.backdropCentre, centre, p.backdropEdge, {0.0f, 0.0f}, true));
            g.fillAll();
        }

        drawWordmark (g, {20.0f, 16.0f, 200.0f, 40.0f}, p.wordmark);
        g.setColour (p.rule);
        g.fillRect (236, 36, 40, 1);
        g.setColour (p.ink);
        g.setFont (uiFont (12.0f));
        g.drawText (isDarkAppearance() ? "Dark appearance" : "Light appearance", 290, 28, 200, 18,
                    juce::Justification::centredLeft, false);

        // Captions stand 20 pixels above the row or menu they name, so they must move along with
        // rowTops and the menu bounds in resized().
        drawCaption (g, "BUTTON FACES", 20, 70);
        drawCaption (g, "CONTROLS", 20, 300);
        drawCaption (g, "SHARED WIDGETS", 20, 430);
        drawCaption (g, "POPUP MENU", 860, 300);

        // A fixed dark panel in both appearances, 8 pixels wider on each side and 6 taller than
        // the seek bar. A parent paints before its children, so the bar lands on top of it.
        g.setColour (juce::Colour (0xFF17191A));
        g.fillRoundedRectangle (seekOnDark->getBounds().expanded (8, 6).toFloat(), 8.0f);
    }

    void resized() override
    {
        // Indexed by the row number given in the constructor, 0 to 7; a further row needs another
        // entry here.
        const int rowTops[]{90, 140, 190, 240, 320, 370, 450, 500};
        int x = 20, row = -1;
        for (auto& placed : widgets)
        {
            if (placed.row != row)
            {
                row = placed.row;
                x = 20;
            }
            // Centres each widget in a band 44 high, so mixed heights share a middle line: a 24
            // high button in row 3 sits at 240 + 10 = 250.
            placed.widget->setBounds (x, rowTops[row] + (44 - placed.height) / 2, placed.width, placed.height);
            // The wider gap in row 7 makes room for the dark panel: the first bar ends at 320, the
            // second starts at 360 and its panel at 352.
            x += placed.width + (row == 7 ? 40 : 12);
        }
        menu->setBounds (860, 320, 240, 176);
        drawings.setBounds (20, 560, 1200, 500);
    }

private:
    // Buttons made here differ only in component ID, text and the two states; setting the toggle
    // state notifies no listener.
    static std::unique_ptr<juce::TextButton> makeButton (const juce::String& id, const juce::String& text,
                                                         bool on = false, bool enabled = true)
    {
        auto button = std::make_unique<juce::TextButton> (text);
        button->setComponentID (id);
        button->setToggleState (on, juce::dontSendNotification);
        button->setEnabled (enabled);
        return button;
    }

    // Shows the widget and takes ownership of it. The child is attached before the move, which
    // leaves the parameter empty; the component tree itself does not own it.
    void add (std::unique_ptr<juce::Component> widget, int w, int h)
    {
        addAndMakeVisible (*widget);
        widgets.push_back ({std::move (widget), currentRow, w, h});
    }

    // add() fills this by position, so the order of the members matters.
    struct Placed
    {
        std::unique_ptr<juce::Component> widget;
        int row, width, height;
    };

    // Declared before the widgets and the menu, so it is destroyed after them.
    Style style;
    std::vector<Placed> widgets;
    int currentRow = 0;
    std::unique_ptr<MenuSample> menu;
    Drawings drawings;
    SeekBar* seekOnDark = nullptr;
};

// Encodes into memory first, so a failed encoding never reaches the target file. Returns false
// when either the encoding or the writing fails.
bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream png;
    if (!juce::PNGImageFormat().writeImageToStream (image, png))
        return false;
    return writeAtomically (file, png.getData(), png.getDataSize()).ok;
}
} // namespace

// Returns 2 for a wrong argument count, 1 when the folder or a picture cannot be written, and 0
// once both pictures are done.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tk_style_gallery <output folder>\n";
        return 2;
    }

    // Declared before the gallery so that JUCE is set up before the first component exists and
    // shut down after the last is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is resolved against the working directory, while an absolute one is
    // taken as it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    if (!folder.createDirectory().wasOk())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    Gallery gallery;
    for (const auto& [appearance, name] : {std::pair{lightAppearance, "light.png"}, {darkAppearance, "dark.png"}})
    {
        gallery.switchTo (appearance);
        // Renders into an image without opening a window; at scale 1 the picture is 1240 by 1080
        // pixels.
        const auto image = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 1.0f);
        // The first failure ends the run, so light.png may already be in place when dark.png
        // fails.
        if (!writePng (image, folder.getChildFile (name)))
        {
            std::cerr << "cannot write " << name << "\n";
            return 1;
        }
    }
    return 0;
}
