// The effect plots as drawn on screen: at sample points each picture's curve stands where the
// effect's own response functions put it, and a plot repaints only when what it shows changed.
#include "lab/mixer/views/LabEffectPlot.h"
#include "lab/effects/DistortionDsp.h"
#include "lab/effects/FilterDsp.h"
#include "lab/effects/ReverbDecayCurve.h"
#include "lab/mixer/EffectValuesFixture.h"
#include "lab/mixer/EffectViewWindows.h"
#include "visual/FixedColours.h"

#include <cmath>

using namespace tonekiln::lab;

namespace
{
// The expected plot area and the sample points in the tests are worked out for this size.
constexpr int plotWidth = 700, plotHeight = 320;

// Counts how often the plot is painted. A snapshot paints the component too, so none may be taken
// between two counts that are compared.
class CountingPlot : public LabEffectPlot
{
public:
    void paint (juce::Graphics& g) override
    {
        ++paints;
        LabEffectPlot::paint (g);
    }

    int paints = 0;
};

// Shows a plot with given values, takes a picture and looks for the accent colour where the
// effect's own functions put the curve. The plots have no insert or host behind them; setState is
// their only source of values.
class EffectPlotView : public tktest::EffectViewTest
{
protected:
    CountingPlot& showPlot (const tktest::EffectPlotValuesInit& init, int width = plotWidth, int height = plotHeight)
    {
        auto& plot = show (std::make_unique<CountingPlot>(), width, height);
        plot.setKind (init.kind);
        // Not bypassed, at 48 kHz and 120 BPM. The expected values in the tests use the same rate
        // and tempo.
        plot.setState (init.values, false, 48000, 120.0);
        tktest::pump (30);
        return plot;
    }

    juce::Image image (juce::Component& plot) { return plot.createComponentSnapshot (plot.getLocalBounds()); }

    /** A point on linear axes of the plot area. */
    static juce::Point<float> at (juce::Rectangle<float> area, double x, double x0, double x1, double y, double y0,
                                  double y1)
    {
        // Only y is held to its range: a level of -50 on an axis from -36 to 30 lands on the
        // bottom edge, while an x outside its range would leave the area. Callers that need just
        // the height pass 0, 0, 1 for x.
        return {area.getX() + (float) ((x - x0) / (x1 - x0)) * area.getWidth(),
                area.getBottom() - (float) ((juce::jlimit (y0, y1, y) - y0) / (y1 - y0)) * area.getHeight()};
    }

    void expectCurveAt (const juce::Image& shown, juce::Point<float> point, const char* what)
    {
        // An EXPECT, so one miss does not hide the other sample points.
        EXPECT_TRUE (tktest::colourNear (shown, point, tonekiln::visual::currentPalette().accent))
            << what << " at " << point.toString();
    }
};
} // namespace

TEST_F (EffectPlotView, theFilterResponseIsTheFiltersMagnitudeOnALogAxis)
{
    auto& plot =
        showPlot (tktest::plotInit ("stereo-filter", {{"type", 2.0f}, {"cutoffHz", 1000.0f}, {"resonance", 0.3f}}));
    plot.onChange = [] (const juce::String&, float, bool) {};
    const auto area = plot.plotArea();
    // Within 700 by 320 this leaves 42 px on the left, 16 on the right, 30 above and 26 below.
    EXPECT_EQ (area, juce::Rectangle<float> (42.0f, 30.0f, 642.0f, 264.0f));
    const auto shown = image (plot);
    for (const int step : {20, 90, 200, 280})
    {
        const auto x = area.getX() + 2.0f * (float) step;
        // The axis runs from 20 Hz to 20 kHz, a factor of 1000. Step 200 is 400 px of 642, which
        // gives about 1480 Hz.
        const auto f = 20.0 * std::pow (1000.0, (x - area.getX()) / area.getWidth());
        const auto level = stereoFilterResponseDb (2, 1000.0, 0.3, f, 48000.0);
        expectCurveAt (shown, {x, at (area, 0, 0, 1, level, -36.0, 30.0).y}, "band pass");
    }
    // The handle: at the cutoff, as high as the filter's Q in dB.
    const auto handle = at (area, std::log (1000.0 / 20.0) / std::log (1000.0), 0, 1,
                            20.0 * std::log10 (0.5 + 24.5 * 0.3), -36.0, 30.0);
    // The handle is a ring: accent colour 5.5 px from its centre, plot background at 4 px. For
    // 1000 Hz and resonance 0.3 the centre is at 57 % of the width and, with a Q of 7.85, at 17.9
    // dB.
    EXPECT_TRUE (tktest::colourNear (shown, handle + juce::Point<float> (5.5f, 0.0f),
                                     tonekiln::visual::currentPalette().accent, 1));
    EXPECT_TRUE (tktest::colourNear (shown, handle + juce::Point<float> (0.0f, 4.0f),
                                     tonekiln::visual::fixed::plotBackground(), 1));
    snapshotBothAppearances (plot, "effect-plot-response");
}

TEST_F (EffectPlotView, rampartsTransferCurveKneeLimitAndLiveInput)
{
    // With no knee and no automatic makeup the curve is two straight lines, so the expected output
    // can be worked out by hand.
    auto& plot = showPlot (tktest::plotInit (
        "rampart", {{"thresholdDb", -20.0f}, {"ratio", 4.0f}, {"kneeDb", 0.0f}, {"autoMakeup", 0.0f}}));
    const auto area = plot.plotArea();
    auto shown = image (plot);
    for (const double in : {-50.0, -30.0, -10.0, 4.0})
    {
        // Above the threshold four dB in give one dB out: an input of -10 comes out at -17.5 and 4
        // at -14.
        const auto out = in < -20.0 ? in : -20.0 + (in + 20.0) / 4.0;
        expectCurveAt (shown, at (area, in, -60, 6, out, -60, 6), "4:1 above -20 dB");
    }

    // The live input level is a white dot on the curve.
    plot.setInputLevel (-8.0f);
    tktest::pump (30);
    shown = image (plot);
    // The dot's height follows the same rule: -8 is 12 dB over the threshold, so it stands 3 dB
    // above it, at -17.
    EXPECT_TRUE (tktest::colourNear (shown, at (area, -8.0, -60, 6, -17.0, -60, 6), juce::Colours::white, 1));

    // LIMIT: flat at the ceiling.
    plot.setState (tktest::plotInit ("rampart", {{"mode", 4.0f}, {"ceilingDb", -6.0f}}).values, false, 48000, 120.0);
    tktest::pump (30);
    shown = image (plot);
    // Two inputs below the ceiling and two above it, to see both the straight part and the flat
    // one.
    for (const double in : {-40.0, -12.0, -3.0, 5.0})
        expectCurveAt (shown, at (area, in, -60, 6, std::min (in, -6.0), -60, 6), "limited at -6 dB");
    snapshotBothAppearances (plot, "effect-plot-transfer-limit");
}

TEST_F (EffectPlotView, theDistortionCurveIsTheKernelsOutputForEachInputSample)
{
    auto& plot = showPlot (tktest::plotInit ("distortion", {{"algorithm", 6.0f}, {"driveDb", 18.0f}}));
    const auto area = plot.plotArea();
    const auto shown = image (plot);
    // The samples cover both signs, a value near zero and one beyond full scale, as the axis
    // reaches to 1.2 on either side.
    for (const float s : {-1.1f, -0.5f, -0.05f, 0.3f, 0.95f})
        expectCurveAt (shown, at (area, s, -1.2, 1.2, distortionTransferSample (6, s, 18.0f, 8.0f), -1.2, 1.2),
                       "wavefold");
}

TEST_F (EffectPlotView, theReverbDecayIsTheKernelsImpulseResponseLevel)
{
    const auto init = tktest::plotInit ("reverb", {{"size", 0.3f}, {"algorithm", 2.0f}});
    auto& plot = showPlot (init);
    // The curve arrives from another thread, so the picture may be taken only once the plot calls
    // it current; the short pump after that lets it repaint.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return plot.showsCurrentDecay(); }, 5000)) << "rendered on the plot's thread";
    tktest::pump (30);
    const auto area = plot.plotArea();
    const auto shown = image (plot);
    // The points are 0.02 s apart over 6 s, about 300 in all; index 25 stands at 0.5 s and index
    // 120 at 2.4 s.
    const auto curve = reverbDecayCurveDb (init.values, 48000.0, 6.0, 20.0);
    ASSERT_GE (curve.size(), 299u);
    for (const size_t i : {size_t (5), size_t (25), size_t (60), size_t (120)})
        expectCurveAt (shown, at (area, (double) i * 0.02, 0, 6, curve[i], -72, 0), "decay");
    snapshotBothAppearances (plot, "effect-plot-decay");
}

TEST_F (EffectPlotView, theReverbDecayRenderedNowIsTheCurrentOneWithoutTheMessageLoop)
{
    // This plot is never shown and no messages are pumped, so the curve can come only from the
    // direct call.
    LabEffectPlot plot;
    const auto init = tktest::plotInit ("reverb", {{"size", 0.8f}});
    plot.setKind ("reverb");
    plot.setState (init.values, false, 48000, 120.0);
    plot.renderDecayNow();
    EXPECT_TRUE (plot.showsCurrentDecay());
    // Exact equality holds because both sides run the same function on the same settings.
    EXPECT_EQ (plot.decayCurve(), reverbDecayCurveDb (init.values, 48000.0, 6.0, 20.0));

    LabEffectPlot delay;
    delay.setKind ("delay");
    delay.renderDecayNow();
    EXPECT_TRUE (delay.decayCurve().empty()) << "only the reverb has a decay";
}

TEST_F (EffectPlotView, chorusLinesAndDelayEchoesStandWhereTheirSettingsPutThem)
{
    auto& chorus = showPlot (tktest::plotInit ("chorus", {{"delayMs", 12.0f}, {"depth", 0.5f}, {"width", 1.0f}}));
    auto area = chorus.plotArea();
    auto shown = image (chorus);
    for (const int step : {10, 70, 160, 300})
    {
        const auto x = area.getX() + 2.0f * (float) step;
        // Two full periods span the width. Around the 12 ms delay the line swings by 5 ms, between
        // 7 and 17 on an axis from 2 to 22.
        const auto phase = (x - area.getX()) / area.getWidth() * 4.0 * juce::MathConstants<double>::pi;
        expectCurveAt (shown, {x, at (area, 0, 0, 1, 12.0 + 5.0 * std::sin (phase), 2.0, 22.0).y}, "left line");
    }

    // This destroys the chorus plot, so its reference ends here; area and shown are filled again
    // for the delay.
    windows.clear();
    auto& delay = showPlot (tktest::plotInit ("delay", {{"division", 8.0f}, {"feedback", 0.5f}, {"mix", 0.5f}}));
    area = delay.plotArea();
    shown = image (delay);
    // This division is one beat, and a beat at 120 BPM lasts 500 ms.
    EXPECT_EQ (delay.delayTimeMs(), 500.0);
    for (int n = 1; n <= 6; ++n)
    {
        // The first echo is at the mix level, -6 dB for 0.5, and with a feedback of 0.5 each later
        // one is 6 dB lower, down to about -36 dB for the sixth. The test point lies 2 px below
        // the top of the bar, inside it.
        const auto level = 20.0 * std::log10 (0.5 * std::pow (0.5, n - 1));
        expectCurveAt (shown, at (area, 500.0 * n, 0, 4250, level, -60, 0) + juce::Point<float> (0.0f, 2.0f), "echo");
    }

    // Without feedback only the first echo stands.
    delay.setState (tktest::plotInit ("delay", {{"division", 8.0f}, {"feedback", 0.0f}}).values, false, 48000, 120.0);
    tktest::pump (30);
    shown = image (delay);
    EXPECT_TRUE (tktest::colourNear (shown, at (area, 500, 0, 4250, -60, -60, 0) - juce::Point<float> (0.0f, 3.0f),
                                     tonekiln::visual::currentPalette().accent, 1));
    // Looks 3 px above the floor, where even a low second echo would show.
    EXPECT_FALSE (tktest::colourNear (shown, at (area, 1000, 0, 4250, -60, -60, 0) - juce::Point<float> (0.0f, 3.0f),
                                      tonekiln::visual::currentPalette().accent, 1));
    snapshotBothAppearances (delay, "effect-plot-echoes");
}

TEST_F (EffectPlotView, plotsRepaintOnlyWhenWhatTheyShowChanged)
{
    const auto init = tktest::plotInit ("reverb");
    auto& plot = showPlot (init);
    ASSERT_TRUE (tktest::pumpUntil ([&] { return plot.showsCurrentDecay(); }, 5000));
    // Lets the repaint for the finished decay go by before the counting starts.
    tktest::pump (60);
    // Unchanged settings and an input level the picture does not show paint nothing. The display
    // may expose the window now and then, so one quiet round of three is asked for.
    auto quiet = false;
    for (int round = 0; round < 3 && !quiet; ++round)
    {
        const auto before = plot.paints;
        for (int i = 0; i < 5; ++i)
        {
            plot.setState (init.values, false, 48000, 120.0);
            plot.setInputLevel (-10.0f - (float) i); // only RAMPART shows its input
        }
        tktest::pump (60);
        // One round without any paint is enough, as a repaint caused by the plot itself would turn
        // up in all three.
        quiet = plot.paints == before;
    }
    EXPECT_TRUE (quiet);
    const auto painted = plot.paints;
    plot.setState (init.values, true, 48000, 120.0);
    tktest::pump (60);
    EXPECT_GT (plot.paints, painted);
    EXPECT_TRUE (plot.showsCurrentDecay()) << "bypass is no reason to render the decay again";

    // Settings that change while the decay renders: the newest are rendered last.
    auto settings = init.values;
    // The values differ on each pass, from 0.65 to 0.85, and the short pumps let older settings
    // get under way before newer ones arrive.
    for (int i = 1; i <= 5; ++i)
    {
        settings[1] = 0.6f + 0.05f * (float) i;
        plot.setState (settings, true, 48000, 120.0);
        tktest::pump (5);
    }
    // The curve at hand belongs to older settings, so it must not count as current until the last
    // ones have been rendered.
    EXPECT_FALSE (plot.showsCurrentDecay());
    ASSERT_TRUE (tktest::pumpUntil ([&] { return plot.showsCurrentDecay(); }, 5000));

    // A plot area under 20 px shows only the background.
    auto& tiny = showPlot (init, 70, 60);
    // With the same margins, 70 by 60 leaves an area of only 12 by 4 px.
    const auto shown = image (tiny);
    EXPECT_EQ (shown.getPixelAt (35, 30), tonekiln::visual::fixed::plotBackground());
    EXPECT_EQ (shown.getPixelAt (20, 12), tonekiln::visual::fixed::plotBackground()) << "not even the title";
}
