// Mixer view benchmark on the message thread, CPU time per operation, with 64 tracks: the refresh after
// an edit that keeps the track list (the values copied into the strips), the rebuild after a track was
// added (every strip made again), one step of a fader drag and of an effect parameter drag (the project
// operation, the value staged into the running mix, the fader's strip shown again), one 30 Hz meter tick
// with the mixer hidden and with it shown, and the paint a meter frame asks for with every meter moving,
// beside one fill of a 1920x1080 frame.
//
//   bench_mixer [--repeats N]

#include <iostream>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BenchSupport.h"
#include "DamageRecorder.h"
#include "lab/engine/LiveMixStaging.h"
#include "lab/engine/MeterStore.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/mixer/views/LabMixerView.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using tonekiln::bench::msPerCall;
using tonekiln::bench::printFigure;

namespace
{
constexpr const char* usage = "Usage: bench_mixer [--repeats N]\n";
constexpr int trackCount = 64;

/** Peaks for every track and MASTER, as a playing mix leaves them between two ticks. */
void raisePeaks (MeterStore& store, int tick)
{
    for (int t = 0; t < trackCount; ++t)
    {
        const auto peak = 0.1f + 0.8f * (float) ((t + tick) % 9) / 9.0f;
        store.raise (2 * t, peak);
        store.raise (2 * t + 1, peak * 0.9f);
    }
    store.raise (MeterStore::masterLeft, 0.9f);
    store.raise (MeterStore::masterRight, 0.85f);
}
} // namespace

int main (int argc, char** argv)
{
    int repeats = 200;
    if (const auto status = bench::readRepeatsOnly (argc, argv, usage, repeats))
        return *status;

    juce::ScopedJuceInitialiser_GUI gui;
    auto project = Project::createNew ("busy", 48000);
    juce::StringArray delays;
    for (int t = 0; t < trackCount; ++t)
    {
        const auto trackId = project.addTrack ("Track " + juce::String (t + 1)).trackId;
        juce::String error, delay;
        project.addEffect (trackId, "delay", -1, &delay, error);
        delays.add (delay);
    }
    EffectNodeRegistry nodes (true);
    LiveMixStaging staging (nodes);
    const auto running = buildLiveMixSnapshot (project, {}, nodes);
    staging.follow (*running);

    LabMixerView view;
    view.setBounds (0, 0, 1764, 428);
    view.rebuild (project, {});
    printFigure ("refresh_unchanged_tracks",
                 msPerCall (repeats,
                            [&] (int i)
                            {
                                project.tracks[(size_t) (i % trackCount)].gainDb = -0.1 * i;
                                view.rebuild (project, {});
                            }),
                 "ms");
    printFigure ("rebuild_new_track_list",
                 msPerCall (std::max (1, repeats / 10),
                            [&] (int)
                            {
                                project.addTrack ("More");
                                view.rebuild (project, {});
                                project.tracks.pop_back();
                                view.rebuild (project, {});
                            }) /
                     2.0,
                 "ms");
    printFigure ("fader_drag_step",
                 msPerCall (repeats,
                            [&] (int i)
                            {
                                const auto& trackId = project.tracks[(size_t) (i % trackCount)].trackId;
                                project.setChannelGain (trackId, -0.1 * i);
                                staging.stage (project, LiveTarget::channelMix, trackId);
                                view.showChannel (project, trackId, {});
                            }),
                 "ms");
    printFigure ("effect_parameter_drag_step",
                 msPerCall (repeats,
                            [&] (int i)
                            {
                                juce::String error;
                                const auto& delay = delays[i % trackCount];
                                project.setEffectParameter (delay, "feedback", 0.001 * (i % 900), error);
                                staging.stage (project, LiveTarget::effect, delay);
                            }),
                 "ms");

    MeterStore store;
    double now = 100.0;
    for (const auto shown : {false, true})
        printFigure (shown ? "meter_tick_shown" : "meter_tick_hidden",
                     msPerCall (repeats,
                                [&] (int i)
                                {
                                    raisePeaks (store, i);
                                    now += 1.0 / 30.0;
                                    view.updateMeters (store, shown, now);
                                }),
                     "ms");

    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    auto& damage = bench::DamageRecorder::attachTo (view);
    view.repaint();
    damage.paintDamage (image);
    juce::Image frame (juce::Image::ARGB, 1920, 1080, true); // the baseline: filling a whole frame once
    const auto fill = msPerCall (repeats,
                                 [&] (int)
                                 {
                                     juce::Graphics g (frame);
                                     g.fillAll (juce::Colours::darkgrey);
                                 });
    printFigure ("mixer_frame_fill", fill, "ms");
    const auto meters = msPerCall (std::max (1, repeats / 4),
                                   [&] (int i)
                                   {
                                       raisePeaks (store, i);
                                       now += 1.0 / 30.0;
                                       view.updateMeters (store, true, now);
                                       damage.paintDamage (image);
                                   });
    printFigure ("paint_with_moving_meters", meters, "ms");
    printFigure ("paint_with_moving_meters_over_fill", meters / fill, "x");
    return 0;
}
