// The Channel Settings page beside a workspace stand-in whose meters report fixed levels: the
// stereo meter's bars on the fader scale, with the part above 0 dB in the clip colour.
#include "lab/mixer/views/LabChannelSettings.h"
#include "lab/mixer/EffectViewWindows.h"
#include "visual/TrackColours.h"

using namespace tonekiln::lab;

namespace
{
class LabChannelSettingsPage : public tktest::EffectViewTest
{
};
} // namespace

TEST_F (LabChannelSettingsPage, theChannelMeterFillsToTheFaderScaleAndShowsTheOverPartInTheClipColour)
{
    fixture.host.meterFor = [] (const juce::String&) {
        return std::optional<LabMixerHost::MeterLevels> ({0.0f, 3.0f});
    };
    auto& page = show (std::make_unique<LabChannelSettings> (fixture.host), 1320, 820);
    page.setChannel (fixture.trackId());
    page.refresh();
    tktest::pump (50);

    const auto meter = page.meterBounds();
    ASSERT_GT (meter.getHeight(), 200.0f);
    const auto image = page.createComponentSnapshot (page.getLocalBounds());
    const auto barWidth = (meter.getWidth() - 3.0f) / 2.0f;
    const auto at = [&] (int side, float fraction)
    {
        return juce::Point<float> (meter.getX() + (float) side * (barWidth + 3.0f) + barWidth / 2.0f,
                                   meter.getBottom() - fraction * meter.getHeight());
    };
    const auto colour = tonekiln::visual::colourForTrackToken (fixture.project().tracks[0].colorToken);
    const juce::Colour background (0xFF222527), over (0xFFE0705A);

    // 0 dB fills to 6/7 with no red part; +3 dB adds red from 6/7 to 6.5/7.
    EXPECT_TRUE (tktest::colourNear (image, at (0, 0.5f), colour, 0));
    EXPECT_TRUE (tktest::colourNear (image, at (0, 0.84f), colour, 0));
    EXPECT_TRUE (tktest::colourNear (image, at (0, 0.875f), background, 0));
    EXPECT_TRUE (tktest::colourNear (image, at (1, 0.84f), colour, 0));
    EXPECT_TRUE (tktest::colourNear (image, at (1, 6.25f / 7.0f), over, 0));
    EXPECT_TRUE (tktest::colourNear (image, at (1, 0.95f), background, 0));

    // Without levels only the backgrounds show.
    fixture.host.meterFor = [] (const juce::String&) { return std::optional<LabMixerHost::MeterLevels>(); };
    page.repaint();
    const auto quiet = page.createComponentSnapshot (page.getLocalBounds());
    EXPECT_TRUE (tktest::colourNear (quiet, at (0, 0.5f), background, 0));
    EXPECT_TRUE (tktest::colourNear (quiet, at (1, 0.1f), background, 0));
}
