/*
 * Draws widgets through the Style object and compares chosen pixels with the palette, once for
 * each appearance. render() draws a whole widget over paper, so translucent faces come out
 * blended; background() draws just the button background on a clear image, so its alpha can be
 * read. The component id picks the face, and toggle state, enablement and button text vary it. The
 * fixture switches the shared appearance before refreshing its style, and returns to light
 * afterwards.
 */
#include "PixelProbe.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/Style.h"

#include <gtest/gtest.h>

using namespace tonekiln::visual;

namespace
{
struct StyleFixture : ::testing::TestWithParam<int>
{
    StyleFixture()
    {
        setAppearance (GetParam());
        style.applyPalette();
    }
    ~StyleFixture() override { setAppearance (lightAppearance); }

    // Looks the palette up at each call, so it is the one the constructor selected.
    const Palette& palette() const { return currentPalette(); }

    /** Draws one widget through the style over the current paper. */
    juce::Image render (juce::Component& widget)
    {
        // The backdrop lives only for this call. Its end leaves the widget without a parent, so a
        // test can change the same widget and render it again.
        tktest::PaperBackdrop backdrop (widget);
        backdrop.setLookAndFeel (&style);
        auto image = tktest::snapshot (backdrop);
        // Detached while the style still exists; juce requires a look-and-feel to outlive its use
        // by components.
        backdrop.setLookAndFeel (nullptr);
        return image;
    }

    /** Only the button background, as the style draws it for the given hover and down flags. */
    juce::Image background (juce::Button& button, bool hover = false, bool down = false)
    {
        // Cleared to transparent, so a face that draws nothing reads as alpha 0.
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        style.drawButtonBackground (g, button, {}, hover, down);
        return image;
    }

    Style style;
};

// The button sits at the origin, so a backdrop sized to its right and bottom edges fits it
// exactly. An empty id leaves the choice to the style's ordinary face.
std::unique_ptr<juce::TextButton> button (const juce::String& id, const juce::String& text, int w, int h,
                                          bool on = false)
{
    auto b = std::make_unique<juce::TextButton> (text);
    b->setComponentID (id);
    b->setToggleState (on, juce::dontSendNotification);
    b->setBounds (0, 0, w, h);
    return b;
}
} // namespace

TEST_P (StyleFixture, PrimaryButtonShowsAccentFillAndInkText)
{
    auto primary = button ("primary", "GENERATE", 200, 40);
    const auto image = render (*primary);
    EXPECT_EQ (tktest::hex (image.getPixelAt (14, 20)), tktest::hex (palette().accent));
    EXPECT_EQ (tktest::hex (image.getPixelAt (100, 6)), tktest::hex (palette().accent));
    EXPECT_LE (tktest::closestInArea (image, {40, 12, 100, 16}, palette().ink), 12) << "text";
    // The arrow's thin strokes blend with the fill, hence a wider tolerance than for the text.
    EXPECT_LE (tktest::closestInArea (image, {170, 12, 16, 16}, palette().ink), 60) << "arrow";
    EXPECT_EQ (tktest::hex (image.getPixelAt (185, 20)), tktest::hex (palette().accent)) << "right of the arrow";
}

TEST_P (StyleFixture, ToggleShowsTrackKnobAndText)
{
    juce::ToggleButton toggle ("LOOP MMMM");
    toggle.setBounds (0, 0, 200, 28);
    toggle.setToggleState (true, juce::dontSendNotification);
    auto image = render (toggle);
    EXPECT_EQ (tktest::hex (image.getPixelAt (8, 14)), tktest::hex (palette().accent)) << "track on";
    EXPECT_EQ (tktest::hex (image.getPixelAt (26, 14)), tktest::hex (palette().switchKnob)) << "knob on the right";
    EXPECT_LE (tktest::closestInArea (image, {46, 4, 120, 20}, palette().ink), 12) << "text";

    toggle.setToggleState (false, juce::dontSendNotification);
    image = render (toggle);
    EXPECT_EQ (tktest::hex (image.getPixelAt (30, 14)), tktest::hex (palette().switchTrack)) << "track off";
    // The knob changes sides with the state: x 26 when on, x 11 when off. The track is therefore
    // sampled on the opposite side each time, at 8 and at 30.
    EXPECT_EQ (tktest::hex (image.getPixelAt (11, 14)), tktest::hex (palette().switchKnob)) << "knob on the left";
}

TEST_P (StyleFixture, TextEditorShowsSurfaceAndInk)
{
    // An editor takes its text colour when text goes in, so it is under the style first, as in a view.
    juce::TextEditor editor;
    editor.setLookAndFeel (&style);
    editor.setBounds (0, 0, 240, 40);
    editor.setFont (uiFont (22.0f, juce::Font::bold));
    editor.setText ("MMMM");
    const auto image = render (editor);
    editor.setLookAndFeel (nullptr);
    EXPECT_EQ (tktest::hex (image.getPixelAt (200, 20)), tktest::hex (palette().surface));
    EXPECT_LE (tktest::closestInArea (image, {0, 0, 120, 40}, palette().ink), 8);
    // Takes a column one pixel wide over the full height, so it crosses the top and bottom outline
    // without fixing the row where either is drawn.
    EXPECT_LE (tktest::closestInArea (image, {120, 0, 1, 40}, palette().hair), 30) << "outline";

    juce::TextEditor field;
    field.setComponentID ("field");
    field.setBounds (0, 0, 240, 40);
    const auto fieldImage = render (field);
    // The field id makes the editor's background clear, so the paper behind it shows instead of
    // the surface colour.
    EXPECT_EQ (tktest::hex (fieldImage.getPixelAt (200, 20)), tktest::hex (palette().paper)) << "transparent";
    EXPECT_EQ (tktest::hex (fieldImage.getPixelAt (120, 0)), tktest::hex (palette().paper)) << "no outline unfocused";
}

TEST_P (StyleFixture, FacesFollowTheirIds)
{
    const auto& p = palette();
    const auto dark = GetParam() == darkAppearance;

    auto facet = button ("facet", "SOUNDS", 80, 30);
    facet->setEnabled (false);
    EXPECT_EQ (background (*facet).getPixelAt (40, 15).getAlpha(), 0) << "a disabled transparent face stays clear";
    auto plain = button ("", "FILTERS +", 80, 30);
    plain->setEnabled (false);
    const auto plainFill = background (*plain).getPixelAt (40, 15);
    // channelDistance ignores alpha, which is checked on its own below. The slack of 3 allows for
    // rounding when colours are stored at half alpha.
    EXPECT_LE (tktest::channelDistance (plainFill, p.button), 3);
    // The alpha is set to 0.5, not multiplied by it: the light button colour starts at A6 (166),
    // and halving that would give 83 instead of 128.
    EXPECT_NEAR (plainFill.getAlpha(), 128, 1) << "a disabled fill takes alpha 0.5";

    auto primary = button ("primary", "GENERATE", 160, 40);
    // Hover and press go darker in light and brighter in dark, with the press further from the
    // accent. In light, red 247 becomes about 241 on hover and 229 when pressed.
    const auto expectedHover = dark ? p.accent.brighter (0.1f) : p.accent.darker (0.025f);
    EXPECT_EQ (tktest::hex (background (*primary, true).getPixelAt (80, 20)), tktest::hex (expectedHover));
    const auto expectedDown = dark ? p.accent.brighter (0.2f) : p.accent.darker (0.08f);
    // Both flags are set, as when a button is pressed under the pointer; the down colour must win
    // over the hover colour.
    EXPECT_EQ (tktest::hex (background (*primary, true, true).getPixelAt (80, 20)), tktest::hex (expectedDown));

    auto nav = button ("nav", "PLAY", 120, 36, true);
    const auto navImage = background (*nav);
    EXPECT_EQ (tktest::hex (navImage.getPixelAt (60, 18)), tktest::hex (p.accent));
    EXPECT_LE (tktest::channelDistance (navImage.getPixelAt (60, 0), p.accent), 3) << "no outline over the edge";

    auto stop = button ("dark:stop", "", 34, 34, true);
    const auto stopImage = render (*stop);
    // The dark face keeps this fixed fill in both appearances and even when toggled on; the state
    // shows in the outline and icon instead.
    EXPECT_EQ (tktest::hex (stopImage.getPixelAt (4, 17)), "FF17191A");
    // The outline's edge pixel is blended, so an exact match is not asked for: it must be nearer
    // to the accent than to the grey.
    EXPECT_LT (tktest::channelDistance (stopImage.getPixelAt (17, 0), p.accent),
               tktest::channelDistance (stopImage.getPixelAt (17, 0), juce::Colour (0xFF656969)))
        << "accent outline";
    stop->setToggleState (false, juce::dontSendNotification);
    EXPECT_GT (tktest::channelDistance (render (*stop).getPixelAt (17, 0), p.accent), 60) << "grey outline when off";
    // Reads the earlier picture, taken while the button was still on, although the button has been
    // switched off since.
    EXPECT_EQ (tktest::hex (stopImage.getPixelAt (17, 17)), tktest::hex (p.accent)) << "accent icon";

    auto ordinary = button ("", "Ordinary", 100, 32);
    EXPECT_EQ (tktest::hex (render (*ordinary).getPixelAt (6, 16)), tktest::hex (p.paper.overlaidWith (p.button)));
    ordinary->setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (tktest::hex (render (*ordinary).getPixelAt (6, 16)), tktest::hex (p.accent));

    auto transport = button ("transport", "Pause", 40, 40);
    // The button's text selects the icon. The centre pixel tells the two apart: it falls in the
    // gap between the pause bars but inside the play triangle.
    EXPECT_EQ (tktest::hex (render (*transport).getPixelAt (20, 20)), tktest::hex (p.accent))
        << "between the pause bars";
    transport->setButtonText ("Play");
    EXPECT_EQ (tktest::hex (render (*transport).getPixelAt (20, 20)), tktest::hex (p.ink))
        << "inside the play triangle";

    auto solo = button ("round:solo", "S", 24, 24, true);
    // Sampled near the top of the circle, above the letter, so that the fill is read and not the
    // text.
    EXPECT_EQ (tktest::hex (render (*solo).getPixelAt (12, 5)), tktest::hex (p.yellow));
    auto mute = button ("round:mute", "M", 24, 24, true);
    // This fill is a fixed colour, the same in both appearances, unlike the solo button's palette
    // yellow.
    EXPECT_EQ (tktest::hex (render (*mute).getPixelAt (12, 5)), "FFE9E7E2");
}

TEST_P (StyleFixture, ATrailingNorthEastArrowIsDrawnAsTheArrowIcon)
{
    // The fonts have no such glyph: drawn as text it would be an empty box, hollow at its centre. The icon's
    // diagonal runs through its centre; the text before it stays text.
    for (const auto* text : {"\xe2\x86\x97", "OPEN CHANNEL SETTINGS \xe2\x86\x97"})
    {
        juce::TextButton button (juce::String::fromUTF8 (text));
        button.setComponentID ("dark");
        button.setBounds (0, 0, 260, 30);
        const auto image = render (button);
        const auto ink = juce::Colour (0xFFDDDDDA);
        // After decoding, the arrow's three bytes are one character, so dropping one character
        // removes it whole. For the lone arrow this leaves an empty label.
        const auto label = juce::String::fromUTF8 (text).dropLastCharacters (1).trimEnd();
        const auto font = uiFont (11.5f);
        const auto iconSize = std::round (font.getHeight());
        const auto gap = label.isEmpty() ? 0.0f : 5.0f;
        const auto textWidth = std::ceil (font.getStringWidthFloat (label));
        // Repeats the layout expected of the style: text, gap and icon are centred as one group on
        // 130, half the width of 260. With no label the text and gap are 0, so the icon's centre
        // falls on 130. A change to the icon size, gap or font in the style has to be made here
        // too.
        const auto iconLeft = 130.0f - (textWidth + gap + iconSize) / 2.0f + textWidth + gap;
        const auto centre = juce::Point<float> (iconLeft + iconSize / 2.0f, 15.0f).roundToInt();
        // A 3 by 3 area absorbs the rounding of the centre, and the tolerance allows for a blended
        // diagonal stroke.
        EXPECT_LE (tktest::closestInArea (image, {centre.x - 1, centre.y - 1, 3, 3}, ink), 60) << text;
        if (label.isNotEmpty())
            EXPECT_LE (tktest::closestInArea (image, {(int) (iconLeft - gap - textWidth), 8, (int) textWidth, 14}, ink),
                       30)
                << "the text before it";
    }
}

TEST_P (StyleFixture, ComboSliderAndMenuFaces)
{
    const auto& p = palette();

    juce::ComboBox boxed;
    boxed.setComponentID ("boxed");
    boxed.setBounds (0, 0, 160, 32);
    auto image = render (boxed);
    EXPECT_EQ (tktest::hex (image.getPixelAt (100, 4)), tktest::hex (p.surface));
    EXPECT_LE (tktest::channelDistance (image.getPixelAt (80, 0), p.hair), 30);
    EXPECT_EQ (tktest::hex (image.getPixelAt (151, 15)), tktest::hex (p.muted)) << "arrow";

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 200, 24);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    image = render (slider);
    // At 0.5 the thumb stands near the middle, so x 40 lies on the filled part and x 170 on the
    // rest of the track.
    EXPECT_EQ (tktest::hex (image.getPixelAt (40, 12)), tktest::hex (p.accent)) << "fill";
    EXPECT_EQ (tktest::hex (image.getPixelAt (170, 12)), tktest::hex (p.hair)) << "track";
    slider.setEnabled (false);
    EXPECT_EQ (tktest::hex (render (slider).getPixelAt (40, 12)), tktest::hex (p.muted)) << "disabled fill";

    int width = 0, height = 0;
    style.getIdealPopupMenuItemSize ("A", false, 20, width, height);
    // Short text gets the minimum width. The height of 34 is the style's own, not the 20 passed
    // in, and a separator gets 12.
    EXPECT_EQ (width, 180);
    EXPECT_EQ (height, 34);
    style.getIdealPopupMenuItemSize ("", true, 20, width, height);
    EXPECT_EQ (height, 12);
    const juce::String longText ("A rather long menu item that is wider than the minimum");
    style.getIdealPopupMenuItemSize (longText, false, 20, width, height);
    // Past the minimum, the width is the text's width plus 70, rounded up.
    EXPECT_EQ (width, juce::roundToInt (std::ceil (uiFont (13.0f).getStringWidthFloat (longText) + 70.0f)));

    juce::Image menu (juce::Image::ARGB, 200, 34, true);
    {
        // The inner block ends the drawing context before the pixels are read.
        juce::Graphics g (menu);
        // The flags say: not a separator, active, not highlighted, ticked, no submenu. The tick is
        // what puts the dot there.
        style.drawPopupMenuItem (g, {0, 0, 200, 34}, false, true, false, true, false, "Dark", "", nullptr, nullptr);
    }
    EXPECT_EQ (tktest::hex (menu.getPixelAt (16, 17)), tktest::hex (p.accent)) << "ticked dot";
}

// Runs each TEST_P above once per appearance. googletest requires these name suffixes to be unique
// and alphanumeric, so a third appearance would need a name of its own.
INSTANTIATE_TEST_SUITE_P (Appearances, StyleFixture, ::testing::Values (lightAppearance, darkAppearance),
                          [] (const auto& info) { return info.param == darkAppearance ? "Dark" : "Light"; });
