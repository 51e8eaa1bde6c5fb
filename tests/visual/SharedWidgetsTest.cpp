/*
 * Drives SeekBar and P0Button with made-up mouse and key events and samples their pixels over the
 * current paper. The bar reports the wanted position through onSeek, and SeekRecorder keeps the
 * last one. The drawing tests set an appearance before making the widget, and return to light at
 * the end because the appearance outlives the test.
 */
#include "PixelProbe.h"
#include "visual/Appearance.h"
#include "visual/P0Button.h"
#include "visual/SeekBar.h"
#include "visual/Style.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tonekiln;

namespace
{
struct SeekRecorder
{
    explicit SeekRecorder (SeekBar& bar)
    {
        // The callback holds this recorder's address, so the recorder must stay in place for as
        // long as the bar may call it.
        bar.onSeek = [this] (double p) { sought = p; };
    }
    // Empty until the first call, which tells a seek to 0.0 from no seek at all.
    std::optional<double> sought;
};

// Calls mouseDown directly, past juce's own event delivery, so no window is needed and the bar
// itself has to refuse a click while disabled.
void clickAt (SeekBar& bar, float x)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent event (source, {x, 5.0f}, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                                  0.0f, &bar, &bar, juce::Time::getCurrentTime(), {x, 5.0f},
                                  juce::Time::getCurrentTime(), 1, false);
    bar.mouseDown (event);
}
} // namespace

TEST (SeekBar, ClicksMapThroughTheInsetTrackAndClamp)
{
    struct Case
    {
        int width;
        float x;
        double expected;
    };
    // The rows fit a track inset by 5 at both ends and at least 1 wide. At width 110, x 55 gives
    // (55 - 5) / 100 = 0.5. At width 10 nothing is left between the insets, so 5.5 gives 0.5 / 1.
    // At width 4, x 3 lies before the inset and clamps to 0.
    const Case cases[]{{110, 5.0f, 0.0}, {110, 55.0f, 0.5}, {110, 105.0f, 1.0}, {110, 140.0f, 1.0},
                       {110, 2.0f, 0.0}, {10, 5.5f, 0.5},   {10, 9.0f, 1.0},    {4, 3.0f, 0.0}};
    for (const auto& c : cases)
    {
        SeekBar bar;
        bar.setSize (c.width, 12);
        SeekRecorder recorder (bar);
        clickAt (bar, c.x);
        ASSERT_TRUE (recorder.sought.has_value()) << c.width << " " << c.x;
        EXPECT_DOUBLE_EQ (*recorder.sought, c.expected) << c.width << " " << c.x;
        EXPECT_EQ (bar.position, 0.0) << "the owner moves the bar";
    }
}

TEST (SeekBar, DisabledOrUnwiredBarIgnoresTheMouse)
{
    SeekBar bar;
    bar.setSize (110, 12);
    // No callback is set yet; calling an empty std::function would throw and fail the test here.
    clickAt (bar, 50.0f);
    SeekRecorder recorder (bar);
    bar.setEnabled (false);
    clickAt (bar, 50.0f);
    EXPECT_FALSE (recorder.sought.has_value());
}

TEST (SeekBar, ArrowKeysStepAndClamp)
{
    SeekBar bar;
    SeekRecorder recorder (bar);
    bar.position = 0.99;
    // One step is 0.02, as 0.5 to 0.52 below shows, so 0.99 would reach 1.01 and is held at 1.
    // Likewise 0.01 would fall to -0.01 and is held at 0.
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_DOUBLE_EQ (*recorder.sought, 1.0);
    bar.position = 0.01;
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_DOUBLE_EQ (*recorder.sought, 0.0);
    bar.position = 0.5;
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_DOUBLE_EQ (*recorder.sought, 0.52);
    // Clears the earlier result, so a value found after the up key could only come from that key.
    recorder.sought.reset();
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FALSE (recorder.sought.has_value());

    SeekBar unwired;
    EXPECT_TRUE (unwired.keyPressed (juce::KeyPress (juce::KeyPress::leftKey))) << "consumed with nothing to call";
    EXPECT_EQ (unwired.getTitle(), "Playback position");
    EXPECT_TRUE (unwired.getWantsKeyboardFocus());
}

TEST (SeekBar, DrawsTrackProgressAndKnob)
{
    for (const auto appearance : {visual::lightAppearance, visual::darkAppearance})
    {
        visual::setAppearance (appearance);
        SeekBar bar;
        bar.setBounds (0, 0, 110, 12);
        bar.position = 0.5;
        // Made after setBounds, because the backdrop takes its size from the widget's bounds when
        // it is constructed.
        tktest::PaperBackdrop backdrop (bar);
        auto image = tktest::snapshot (backdrop);
        const auto track = appearance == visual::darkAppearance ? "FF333639" : "FFD2CEC7";
        EXPECT_EQ (tktest::hex (image.getPixelAt (90, 6)), track);
        EXPECT_EQ (tktest::hex (image.getPixelAt (20, 6)), tktest::hex (visual::accent));
        EXPECT_EQ (tktest::hex (image.getPixelAt (55, 6)), tktest::hex (visual::ink)) << "knob at the position";

        // On a dark panel both appearances expect the same two fixed colours, so track and knob no
        // longer follow the palette.
        bar.onDarkPanel = true;
        image = tktest::snapshot (backdrop);
        EXPECT_EQ (tktest::hex (image.getPixelAt (90, 6)), "FF55595A");
        EXPECT_EQ (tktest::hex (image.getPixelAt (55, 6)), "FFF9F9F7");
    }
    // The checks above are EXPECTs, so a failed one does not skip this reset.
    visual::setAppearance (visual::lightAppearance);
}

TEST (P0Button, PrimaryAndPlainFacesInBothAppearances)
{
    for (const auto appearance : {visual::lightAppearance, visual::darkAppearance})
    {
        visual::setAppearance (appearance);
        const auto& p = visual::currentPalette();
        for (const auto primary : {true, false})
        {
            P0Button button ("CONTINUE MMMM", primary);
            button.setBounds (0, 0, 200, 34);
            EXPECT_EQ (button.getTitle(), "CONTINUE MMMM");
            EXPECT_TRUE (button.getWantsKeyboardFocus());
            tktest::PaperBackdrop backdrop (button);
            auto image = tktest::snapshot (backdrop);
            const auto fill = primary ? p.accent : p.button.withAlpha (1.0f); // taken at alpha 1 when enabled
            const auto text = primary ? p.accentInk : p.ink;
            EXPECT_EQ (tktest::hex (image.getPixelAt (10, 17)), tktest::hex (fill)) << primary;
            // Letter edges blend with the fill, so it is enough that some pixel comes within 12 of
            // the text colour.
            EXPECT_LE (tktest::closestInArea (image, {20, 8, 160, 18}, text), 12) << primary;

            if (primary)
            {
                button.setEnabled (false);
                image = tktest::snapshot (backdrop);
                // The faded fill is worked out over paper. In light, green starts at 243 and goes
                // 45% of the way to the accent's 86, giving about 172.
                const auto disabledFill = p.paper.overlaidWith (p.accent.withAlpha (0.45f));
                EXPECT_LE (tktest::channelDistance (image.getPixelAt (10, 17), disabledFill), 2);
                // Two checks together: the full text colour must be gone, and the half-strength
                // one over the faded fill must be present.
                EXPECT_GT (tktest::closestInArea (image, {20, 8, 160, 18}, text), 12) << "text at alpha 0.5";
                EXPECT_LE (
                    tktest::closestInArea (image, {20, 8, 160, 18}, disabledFill.overlaidWith (text.withAlpha (0.5f))),
                    12);
            }
        }
    }
    visual::setAppearance (visual::lightAppearance);
}

TEST (P0Button, TheToggleStateShowsAndAComponentIdChoosesTheLookAndFeelsFace)
{
    visual::Style style;
    for (const auto appearance : {visual::lightAppearance, visual::darkAppearance})
    {
        visual::setAppearance (appearance);
        // Follows setAppearance, so the style is refreshed once the new palette is in force.
        style.applyPalette();
        const auto& p = visual::currentPalette();
        for (const juce::String id : {"", "mode"})
            for (const auto on : {false, true})
            {
                P0Button button ("EQ ON", false);
                button.setComponentID (id);
                button.setToggleState (on, juce::dontSendNotification);
                button.setBounds (0, 0, 96, 30);
                tktest::PaperBackdrop backdrop (button);
                // Set on the parent: the button has no look-and-feel of its own and finds this one
                // through the backdrop.
                backdrop.setLookAndFeel (&style);
                const auto image = tktest::snapshot (backdrop);
                backdrop.setLookAndFeel (nullptr);
                // Off, the button's own pill is opaque; the look-and-feel's face lays the colour over the paper.
                const auto off = id.isEmpty() ? p.button.withAlpha (1.0f) : p.paper.overlaidWith (p.button);
                // The two off colours differ in light, where the button colour has alpha A6: over
                // paper its red is about 233 against 227 when opaque, more than the tolerance of
                // 2. In dark the colour is already opaque and both are equal.
                EXPECT_LE (tktest::channelDistance (image.getPixelAt (8, 15), on ? p.accent : off), 2)
                    << "id \"" << id << "\" on " << on << " appearance " << appearance;
            }
    }
    visual::setAppearance (visual::lightAppearance);
}
