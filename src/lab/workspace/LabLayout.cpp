/*
 * Works out the pixel rectangles of the LAB screen from positions on a 1920 by 1080 reference
 * grid. LabLayoutScale does the conversion, and layoutLabScreen sends its reference numbers
 * through it, adding extra height for the editor where the view state calls for it. The result is
 * plain data: no component is moved or shown here. The two panel functions at the end work inside
 * the workspace's own pixel rectangle instead, with limits that keep margins to its edges.
 */
#include "lab/workspace/LabLayout.h"

#include "lab/workspace/LabVisibility.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
int rounded (double value) noexcept
{
    // Halves round away from zero: 46.5 becomes 47.
    return (int) std::lround (value);
}
} // namespace

// The scale follows the parent's full size, while topInParent is the pixel offset that turns a y
// in the parent into a y in the workspace.
LabLayoutScale::LabLayoutScale (int parentWidth_, int parentHeight_, int topInParent)
    : parentWidth (parentWidth_), parentHeight (parentHeight_), top (topInParent)
{
}

// Multiplying before dividing keeps whole reference values exact, so halves round the same at every size.
int LabLayoutScale::x (double referenceX) const noexcept
{
    return rounded (referenceX * parentWidth / 1920.0);
}

int LabLayoutScale::y (double referenceY) const noexcept
{
    // With a parent 720 high and a top of 40, reference 250 gives 166.67 - 40 = 126.67, so 127.
    // Heights must not subtract the top, which is why height() is separate.
    return rounded (referenceY * parentHeight / 1080.0 - top);
}

int LabLayoutScale::width (double referenceWidth) const noexcept
{
    // Position and width are rounded separately, so a right edge can be a pixel off: at half scale
    // x 93 and width 45 give 47 + 23 = 70, while the edge at 138 would map to 69.
    return rounded (referenceWidth * parentWidth / 1920.0);
}

int LabLayoutScale::height (double referenceHeight) const noexcept
{
    return rounded (referenceHeight * parentHeight / 1080.0);
}

juce::Rectangle<int> LabLayoutScale::map (double x_, double y_, double w, double h) const noexcept
{
    return {x (x_), y (y_), width (w), height (h)};
}

juce::Rectangle<float> LabLayoutScale::mapExact (juce::Rectangle<float> reference) const noexcept
{
    // Stays in floats for painting, where nothing has to sit on whole pixels.
    return {reference.getX() * scaleX(), reference.getY() * scaleY() - (float) top, reference.getWidth() * scaleX(),
            reference.getHeight() * scaleY()};
}

LabLayout layoutLabScreen (const LabLayoutScale& scale, const LabViewState& state,
                           const std::array<float, 5>& toolTextWidths)
{
    const auto s = [&scale] (double x, double y, double w, double h) { return scale.map (x, y, w, h); };
    // t makes the timeline area taller and pushes the drop strip and the transport row down by the
    // same amount. The rows from the tabs at 830 downwards do not move with it.
    const double t = editorGrowth (state);
    const auto shown = labVisibility (state);

    LabLayout layout;
    layout.inspectorToggle = s (68, 184, 134, 44);
    layout.editButton = s (208, 184, 84, 44);
    layout.mixButton = s (298, 184, 70, 44);
    layout.processModeButton = s (374, 184, 124, 44);

    {
        std::array<double, 5> widths{};
        double sum = 0.0;
        for (size_t i = 0; i < widths.size(); ++i)
            sum += widths[i] = (double) toolTextWidths[i] + 6.0;
        // The five tool buttons share 296 reference units: each gets its text plus 6 pixels and a
        // fifth of what is left. At scale 1, texts of 40, 30, 30, 24 and 32 need 186 with the
        // padding, so 22 is spare and the first button is 68 wide. Texts too wide for the space
        // leave a spare of 0, and the row then runs past its 296 units.
        const auto spare = std::max (0.0, (296.0 * scale.scaleX() - sum) / 5.0);

        // toolTextWidths must be in this same order, and in pixels.
        std::array<LabLayout::Rect*, 5> buttons{&layout.selectButton, &layout.splitButton, &layout.copyButton,
                                                &layout.cutButton, &layout.undoButton};
        double x = 524.0 * scale.scaleX();
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            // x adds up unrounded widths, so rounding errors do not pile up along the row.
            const auto w = widths[i] + spare;
            *buttons[i] = {rounded (x), scale.y (190), rounded (w), scale.height (32)};
            x += w;
        }
    }

    layout.fadeInButton = s (838, 190, 92, 32);
    layout.fadeOutButton = s (940, 190, 112, 32);
    layout.trimButton = s (1062, 190, 66, 32);
    layout.snapButton = s (1160, 190, 78, 32);
    layout.gridButton = s (1262, 190, 78, 32);
    layout.zoomLabel = s (1512, 190, 66, 32);
    layout.zoomSlider = s (1590, 196, 120, 22);
    layout.projectButton = s (1718, 190, 110, 32);

    layout.timelineFrame = s (58, 250, 1804, 552 + t);
    layout.inspector = s (78, 262, 330, 428 + t);
    // Both forms end at 1842; without the inspector the timeline starts at 78 and covers exactly
    // the mixer's area.
    layout.timeline = shown.inspector ? s (418, 262, 1424, 428 + t) : s (78, 262, 1764, 428 + t);
    layout.mixer = s (78, 262, 1764, 428 + t);
    layout.dropHintStrip = s (78, 690 + t, 1764, 40);
    layout.addSoundButton = s (90, 694 + t, 170, 32);

    layout.playButton = s (93, 745 + t, 44, 44);
    layout.stopButton = s (148, 745 + t, 44, 44);
    layout.loopButton = s (203, 745 + t, 44, 44);
    layout.clock = s (268, 745 + t, 300, 44);
    layout.tempoBox = s (578, 749 + t, 132, 36);
    layout.timeSignatureBox = s (718, 749 + t, 88, 36);
    layout.seekBar = s (840, 752 + t, 420, 30);
    layout.masterMeter = s (1290, 752 + t, 180, 30);
    layout.speakerLabel = s (1490, 752 + t, 110, 30);
    layout.speakerVolume = s (1618, 754 + t, 136, 26);

    layout.clipTab = s (58, 830, 112, 43);
    layout.pitchTimeTab = s (178, 830, 162, 43);
    layout.processTab = s (348, 830, 134, 43);
    layout.analyzeTab = s (490, 830, 132, 43);
    // Folded, the button moves to the lower left and becomes wider.
    layout.foldButton = state.lowerPanelFolded ? s (58, 962, 260, 36) : s (1712, 830, 150, 43);
    layout.candidatesShelf = s (58, 868, 1804, 128);
    layout.lowerPanelBody = s (58, 885, 1804, 115);

    // The controls of the CLIP and PITCH / TIME tabs share this area: the gain and pitch sliders
    // both start at 421, 958. All of them get bounds whichever tab is open, so only one group may
    // be visible at a time.
    layout.clipGainSlider = s (421, 958, 128, 22);
    layout.trackPanSlider = s (630, 958, 128, 22);
    // The fade boxes start 8 units left of the FADE IN and FADE OUT headers that
    // paintClipInspector draws at 1251 and 1472.
    layout.fadeInBox = s (1243, 923, 146, 50);
    layout.fadeOutBox = s (1464, 923, 146, 50);

    layout.pitchSlider = s (421, 958, 150, 22);
    layout.centsSlider = s (600, 958, 150, 22);
    layout.lengthSlider = s (777, 958, 240, 22);
    layout.sourceTempoBox = s (1048, 911, 104, 38);
    layout.fitButton = s (1156, 911, 64, 38);
    layout.followToggle = s (1046, 954, 174, 30);
    layout.previewButton = s (1240, 915, 112, 42);
    layout.abButton = s (1360, 915, 150, 42);
    layout.bypassButton = s (1518, 915, 112, 42);
    layout.revertButton = s (1636, 919, 70, 34);
    layout.applyButton = s (1712, 911, 150, 50);

    layout.processShelf = s (421, 884, 1441, 108);

    layout.renderStrip = s (58, 1015, 1804, 60);
    layout.renderCard = s (470, 1021, 640, 50);
    layout.renderNewButton = s (1470, 1023, 170, 46);
    layout.exportButton = s (1652, 1023, 210, 46);

    layout.headerBand = s (58, 177, 1780, 60);
    layout.headerDividerXs = {scale.x (512), scale.x (828), scale.x (1144), scale.x (1496)};
    // From 38 units right of the ANALYZE tab (ending at 622) to 12 units left of the open fold button (at 1712).
    layout.lowerPanelRule = s (660, 851, 1040, 0).withHeight (1);
    layout.selectionReadout = s (72, 1023, 420, 46);
    // The render card covers 470 to 1110, so the status line shrinks to start at 1122. Both forms
    // end at 1318, 8 units before the scope label.
    layout.statusLine = state.renderCardShown ? s (1122, 1023, 196, 46) : s (500, 1023, 818, 46);
    layout.renderScopeLabel = s (1326, 1023, 136, 46);
    return layout;
}

juce::Rectangle<int> effectBrowserBounds (juce::Rectangle<int> workspace, int effectKindCount)
{
    const auto w = std::min (workspace.getWidth() - 40, 640);
    // Five effect kinds ask for 64 * 5 + 148 = 468 pixels; a low workspace cuts this to leave 12
    // above and below.
    const auto h = std::min (workspace.getHeight() - 24, 64 * effectKindCount + 148);
    return juce::Rectangle<int> (w, h).withCentre (workspace.getCentre());
}

juce::Rectangle<int> addSoundPanelBounds (juce::Rectangle<int> workspace, const LabLayoutScale& scale,
                                          std::optional<juce::Rectangle<int>> userBounds)
{
    const auto W = workspace.getWidth(), H = workspace.getHeight();
    if (userBounds.has_value())
    {
        // The user's size is cut to fit first, since the position limits depend on it. In a
        // workspace 1000 wide, a panel 600 wide with x 700 is moved to 396, leaving 4 pixels at
        // the right.
        const auto w = std::min (userBounds->getWidth(), W - 8);
        const auto h = std::min (userBounds->getHeight(), H - 8);
        const auto x = juce::jlimit (4, 4 + std::max (0, W - 8 - w), userBounds->getX());
        const auto y = juce::jlimit (4, 4 + std::max (0, H - 8 - h), userBounds->getY());
        return {x, y, w, h};
    }

    const auto w = std::min (W - 48, rounded (1000.0 * scale.scaleX() + 120.0));
    // The height is 560 where there is room and never under 470, even when that uses up the
    // 24-pixel margin.
    const auto h = std::max (470, std::min (H - 24, 560));
    // The centre sits half a panel below 250 reference units, but the panel keeps 12 px clear of the bottom.
    const auto top = std::min (rounded (250.0 * scale.scaleY() - scale.topOffset()), H - h - 12);
    return {(W - w) / 2, top, w, h};
}

bool keepsSavedView (bool projectHasFolder, double savedPixelsPerSecond)
{
    // A zoom of 0 or less counts as no saved view.
    return projectHasFolder && savedPixelsPerSecond > 0.0;
}
} // namespace tonekiln::lab
