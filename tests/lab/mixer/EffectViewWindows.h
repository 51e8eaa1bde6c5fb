#pragma once

// Windows for the effect view tests: the mixer-side views shown on the test display in the
// program's look-and-feel, in the light or the dark appearance, beside a workspace stand-in that
// outlives them.

#include "lab/mixer/MixerHostFixture.h"
#include "support/ViewHarness.h"
#include "visual/Appearance.h"
#include "visual/Style.h"

#include <gtest/gtest.h>

namespace tktest
{
/** Starts every test in the light appearance and leaves it there. */
class EffectViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
        useAppearance (tonekiln::visual::lightAppearance);
    }

    void TearDown() override
    {
        windows.clear();
        pump (30);
        useAppearance (tonekiln::visual::lightAppearance);
    }

    void useAppearance (int appearance)
    {
        tonekiln::visual::setAppearance (appearance);
        style.applyPalette();
        for (auto& window : windows)
            window->window().repaint();
    }

    /** Shows the view in its own window in the program's look-and-feel, at the top left of the
        display unless told where; the window lives until the end of the test or until closed. */
    template <typename View>
    View& show (std::unique_ptr<View> view, int width, int height, juce::Point<int> topLeft = {})
    {
        view->setLookAndFeel (&style);
        auto& shown = *view;
        windows.push_back (std::make_unique<ViewWindow> (std::move (view), width, height));
        if (topLeft != juce::Point<int>())
        {
            windows.back()->window().setTopLeftPosition (topLeft);
            pump (50);
        }
        return shown;
    }

    /** Snapshots of the view in the light and the dark appearance. */
    void snapshotBothAppearances (juce::Component& view, const juce::String& name)
    {
        for (const auto appearance : {tonekiln::visual::lightAppearance, tonekiln::visual::darkAppearance})
        {
            useAppearance (appearance);
            pump (30);
            const auto file =
                saveSnapshot (view, name + (appearance == tonekiln::visual::darkAppearance ? "-dark" : "-light"));
            EXPECT_TRUE (file.existsAsFile()) << name;
        }
        useAppearance (tonekiln::visual::lightAppearance);
    }

    MixerHostFixture fixture;
    tonekiln::visual::Style style;
    std::vector<std::unique_ptr<ViewWindow>> windows;
};

/** Types a value into a control's value box (opened by a right-click) and ends it with the key.
    The box closes when its window loses the keyboard, which the shared test display may do at
    any moment; the typing is tried again then, up to three times. False when it never held. */
template <typename Control>
bool typeIntoValueBox (Control& control, const juce::String& text, int keyCode = juce::KeyPress::returnKey)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        rightClickAt (control, {control.getWidth() / 2, 34});
        auto* box = control.valueEditor();
        if (box == nullptr)
            continue;
        box->grabKeyboardFocus();
        box->selectAll();
        typeInto (*box, text);
        box = control.valueEditor();
        if (box == nullptr)
            continue;
        box->grabKeyboardFocus();
        pressKey (*box, juce::KeyPress (keyCode));
        pump (30);
        return true;
    }
    return false;
}

/** Whether a pixel within radius of the point has nearly the colour. */
inline bool colourNear (const juce::Image& image, juce::Point<float> at, juce::Colour colour, int radius = 2)
{
    const auto cx = juce::roundToInt (at.x), cy = juce::roundToInt (at.y);
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
        {
            if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
                continue;
            const auto pixel = image.getPixelAt (x, y);
            if (std::abs (pixel.getRed() - colour.getRed()) + std::abs (pixel.getGreen() - colour.getGreen()) +
                    std::abs (pixel.getBlue() - colour.getBlue()) <
                40)
                return true;
        }
    return false;
}
} // namespace tktest
