// The LAB timeline's painting on a big project: 64 tracks of 40 clips each, with waveforms, fades and crossfades,
// drawn at 1920 x 1080 by the software renderer the windows use. Figures are CPU milliseconds per paint of what
// the step asked to repaint, as a window repaints it, over the cost of filling the frame once measured in the
// same batches (the fill printed last is the best of all). A scroll's move of pixels already shown is the display's
// work in a window; here it is made in the frame, so that the frame stays the picture, and its time is printed apart
// (the figure's "_display_copy").
#include "BenchSupport.h"
#include "DamageRecorder.h"

#include "lab/workspace/timeline/LabTimeline.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cmath>
#include <cstdio>
#include <functional>

using namespace tonekiln::lab;
using tonekiln::bench::threadCpuSeconds;

namespace
{
constexpr const char* usage =
    "Usage: bench_timeline [--repeats N] [--only F,F...]  CPU milliseconds per full repaint and per scroll step\n"
    "                                                    of a 64 x 40 clip project at 1920 x 1080; F is a figure's\n"
    "                                                    name without \"timeline_\" (fit, 100pps, zoom_step ...)\n";

constexpr int rate = 44100, trackCount = 64, clipsPerTrack = 40, assetCount = 8;
constexpr juce::int64 clipFrames = 2 * rate, clipStep = clipFrames + rate / 5;

std::shared_ptr<DecodedAsset> decodedTone (int index)
{
    auto media = std::make_shared<DecodedAsset>();
    media->sha256 =
        juce::SHA256 (juce::String (index).toUTF8()).toHexString(); // keys that differ early, as real ones do
    media->channels = 2;
    media->sampleRate = rate;
    media->frames = clipFrames + rate;
    media->audio.setSize (2, (int) media->frames);
    for (int i = 0; i < (int) media->frames; ++i)
    {
        const auto t = (double) i / rate;
        const auto s =
            (float) (std::exp (-2.0 * t) * std::sin (juce::MathConstants<double>::twoPi * 80.0 * (index + 1) * t));
        media->audio.setSample (0, i, s);
        media->audio.setSample (1, i, 0.7f * s);
    }
    for (juce::int64 start = 0; start < media->frames; start += 256)
        media->peaks.push_back (
            media->audio.getMagnitude (0, (int) start, (int) std::min ((juce::int64) 256, media->frames - start)));
    return media;
}

/** Clips 0.2 s apart with short fades; every fifth clip starts inside the one before it, making a crossfade. */
void makeProject (Project& project, MediaMap& media, std::map<juce::String, int>& status)
{
    project.projectSampleRate = rate;
    project.tempoBpm = 120.0;
    for (int a = 0; a < assetCount; ++a)
    {
        const auto decoded = decodedTone (a);
        media[decoded->sha256] = decoded;
        status[decoded->sha256] = 0;
        Asset asset;
        asset.sha256 = decoded->sha256;
        asset.path = "assets/" + asset.sha256 + ".wav";
        asset.sampleRate = rate;
        asset.channels = 2;
        asset.frames = decoded->frames;
        project.assets.push_back (asset);
    }

    static const char* tokens[] = {"orange", "cyan", "yellow", "neutral", "aqua"};
    for (int t = 0; t < trackCount; ++t)
    {
        Track track;
        track.trackId = "track-" + juce::String (t);
        track.name = "Track " + juce::String (t + 1);
        track.colorToken = tokens[t % 5];
        for (int c = 0; c < clipsPerTrack; ++c)
        {
            Clip clip;
            clip.clipId = "clip-" + juce::String (t) + "-" + juce::String (c);
            clip.assetSha256 = project.assets[(size_t) ((t + c) % assetCount)].sha256;
            clip.timelineStartFrame = c * clipStep + t * 997 - (c % 5 == 4 ? rate / 2 : 0);
            clip.timelineDurationFrames = clipFrames;
            clip.sourceOutFrame = clipFrames;
            clip.fadeInFrames = rate / 20;
            clip.fadeOutFrames = rate / 10;
            track.clips.push_back (clip);
        }
        project.tracks.push_back (track);
    }
    Project().syncCrossfades (project);
    project.uiState.selectedClipIds = {"clip-1-3", "clip-2-3"};
}

/** The frame as a window's pixels: a scroll moves what it shows within it. */
class FramePixels final : public tonekiln::visual::ShownPixels
{
public:
    FramePixels (juce::Image& f, tonekiln::bench::DamageRecorder& d) : frame (f), damage (d) {}

    bool prepare (juce::Component&) override
    {
        damage.paintDamage (frame);
        return true;
    }

    bool move (juce::Component&, juce::Rectangle<int> area, juce::Point<int> delta) override
    {
        const auto start = threadCpuSeconds();
        const auto kept = area.getIntersection (area + delta);
        frame.moveImageSection (kept.getX(), kept.getY(), kept.getX() - delta.x, kept.getY() - delta.y, kept.getWidth(),
                                kept.getHeight());
        copySeconds += threadCpuSeconds() - start;
        return true;
    }

    double copySeconds = 0; // every move's, so far

private:
    juce::Image& frame;
    tonekiln::bench::DamageRecorder& damage;
};

/** CPU milliseconds per call: of step (which changes the view or not, then paints) without the display's copies,
    of those copies, and of one fill of the frame, each the best of five batches that alternate the step and the
    fill, so that other work on the machine and a changing clock disturb the figures and their ratio as little as
    they can. */
struct Timing
{
    double step = 1.0e9, copy = 1.0e9, fill = 1.0e9;
};

template <typename Step, typename Fill>
Timing timingOf (int repeats, const FramePixels& pixels, Step&& step, Fill&& fill)
{
    step(); // warm the caches, glyphs and paths
    Timing best;
    for (int batch = 0; batch < 5; ++batch)
    {
        auto start = threadCpuSeconds();
        for (int i = 0; i < repeats; ++i)
            fill();
        best.fill = std::min (best.fill, (threadCpuSeconds() - start) * 1000.0 / repeats);

        const auto copied = pixels.copySeconds;
        start = threadCpuSeconds();
        for (int i = 0; i < repeats; ++i)
            step();
        const auto copy = pixels.copySeconds - copied;
        best.step = std::min (best.step, (threadCpuSeconds() - start - copy) * 1000.0 / repeats);
        best.copy = std::min (best.copy, copy * 1000.0 / repeats);
    }
    return best;
}

int runBenchmark (int repeats, const juce::StringArray& only)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Project project;
    MediaMap media;
    std::map<juce::String, int> status;
    makeProject (project, media, status);

    LabTimeline timeline (project, media, status);
    timeline.setSize (1920, 1080);
    juce::int64 playhead = 20 * rate;
    timeline.playheadFrame = [&playhead] { return playhead; };
    timeline.trackMeter = [] (int lane) { return TrackMeterReading{-20.0f + (float) (lane % 12), -6.0f, 0.0f}; };
    timeline.loopEnabled = true;
    project.renderRange = RenderRange{10 * rate, 30 * rate};

    juce::Image image (juce::Image::ARGB, 1920, 1080, true); // what the windows paint into with shared memory
    auto& damage = tonekiln::bench::DamageRecorder::attachTo (timeline);
    FramePixels pixels (image, damage);
    timeline.shownPixels = &pixels;
    auto paintAll = [&]
    {
        timeline.repaint();
        damage.paintDamage (image);
    };
    // An edit on one clip: its lane is painted again.
    auto editAndPaint = [&, gain = 0.0]() mutable
    {
        gain = gain == 0.0 ? -1.0 : 0.0;
        project.tracks[2].clips[3].gainDb = gain;
        paintAll();
    };

    struct Figure
    {
        const char* name;
        std::function<void()> setUp, step;
    };
    const Figure figures[] = {
        // The whole view painted again with nothing in it changed (an exposure, a repaint after an edit elsewhere).
        {"fit", [&] { timeline.zoomToFit(); }, paintAll},
        {"100pps", [&] { timeline.setZoom (100.0, 0); }, paintAll},
        {"fit_after_edit", [&] { timeline.zoomToFit(); }, editAndPaint},
        {"100pps_after_edit", [&] { timeline.setZoom (100.0, 0); }, editAndPaint},
        // A zoom step in and out again around 100 px/s: everything in the lanes is painted again.
        {"zoom_step", [&] { timeline.setZoom (100.0, 0); },
         [&, in = true]() mutable
         {
             timeline.scrollByWheel (900.0f, 0.0f, in ? 0.1f : -0.1f, true, false);
             in = !in;
             damage.paintDamage (image);
         }},
        // A sideways wheel step at 100 px/s moves the view by 0.4 s.
        {"scroll_step", [&] { timeline.setZoom (100.0, 0); },
         [&]
         {
             timeline.scrollByWheel (900.0f, 0.0f, -0.1f, false, true);
             damage.paintDamage (image);
         }},
        {"lane_scroll_step",
         [&]
         {
             timeline.setZoom (100.0, 0);
             timeline.view.scrollY = 0.0f;
         },
         [&]
         {
             timeline.scrollByWheel (900.0f, 0.0f, timeline.view.scrollY > 2000.0f ? 10.0f : -0.1f, false, false);
             damage.paintDamage (image);
         }},
        // While playing, only the strips where the playhead was and is are painted again.
        {"playhead_step",
         [&]
         {
             timeline.setZoom (100.0, 0);
             timeline.view.viewStartFrame = playhead - 5 * rate;
         },
         [&]
         {
             playhead += rate / 30;
             timeline.followPlayhead (playhead);
             damage.paintDamage (image);
         }},
    };

    std::printf ("# %d tracks x %d clips, 1920 x 1080; best of 5 batches of %d paints\n", trackCount, clipsPerTrack,
                 repeats);
    auto fill = [&]
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::darkgrey);
    };
    auto fillOnce = 1.0e9;
    for (const auto& figure : figures)
        if (only.isEmpty() || only.contains (figure.name))
        {
            figure.setUp();
            damage.paintDamage (image);
            const auto timing = timingOf (repeats, pixels, figure.step, fill);
            fillOnce = std::min (fillOnce, timing.fill);
            std::printf ("timeline_%s: %.3f ms\n", figure.name, timing.step);
            std::printf ("timeline_%s_over_fill: %.2f x\n", figure.name, timing.step / timing.fill);
            if (timing.copy > 0.0)
                std::printf ("timeline_%s_display_copy: %.3f ms\n", figure.name, timing.copy);
            std::fflush (stdout);
        }
    if (fillOnce < 1.0e9)
        std::printf ("timeline_frame_fill: %.3f ms\n", fillOnce);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    int repeats = 20;
    juce::StringArray only;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);
        if (tonekiln::bench::asksForHelp (argv[i]))
            return tonekiln::bench::printUsage (usage);
        if (argument == "--repeats" && i + 1 < argc && std::atoi (argv[i + 1]) >= 1)
            repeats = std::atoi (argv[++i]);
        else if (argument == "--only" && i + 1 < argc)
            only = juce::StringArray::fromTokens (argv[++i], ",", {});
        else
            return tonekiln::bench::usageError (usage, "Unknown or incomplete argument: " + argument);
    }
    return runBenchmark (repeats, only);
}
