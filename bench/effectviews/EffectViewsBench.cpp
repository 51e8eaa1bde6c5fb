// Effect editor benchmark on the message thread: eight effect editors open on a busy project (32
// tracks of eight inserts each), CPU time per operation. One drag step of a parameter (the report,
// the value written into the project, the live values staged into the running node and the refresh
// of every open editor), a refresh of the eight editors when nothing changed, a paint of each plot
// kind after a value changed (the reverb's includes rendering its decay) and with nothing changed
// since the last paint, a whole RAMPART editor, and one 30 Hz meter frame of the eight editors;
// and the render of a reverb decay, which the reverb plot runs on a thread of its own.
//
//   bench_effect_views [--repeats N]

#include <iostream>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BenchSupport.h"
#include "lab/engine/LiveMixStaging.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/mixer/views/LabEffectEditor.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using tonekiln::bench::msPerCall;
using tonekiln::bench::printFigure;

namespace
{
constexpr const char* usage = "Usage: bench_effect_views [--repeats N]\n";
constexpr int trackCount = 32;
constexpr int openEditors = 8;

/** The workspace's side of the edit path, as its handlers do it: each report changes the project,
    a final one rebuilds the live mix, one that is not final is staged into the running node, and every
    report refreshes the open editors. */
struct BusyWorkspace
{
    BusyWorkspace()
    {
        project = Project::createNew ("busy", 48000);
        project.tempoBpm = 124.0;
        const char* kinds[] = {"rampart", "stereo-filter", "distortion", "chorus",
                               "reverb",  "delay",         "rampart",    "delay"};
        for (int t = 0; t < trackCount; ++t)
        {
            auto& track = project.addTrack ("Track " + juce::String (t + 1));
            for (const auto* kind : kinds)
            {
                juce::String error, id;
                project.addEffect (track.trackId, kind, -1, &id, error);
                if (t == trackCount - 1)
                    watched.add (id);
            }
        }
        rebuild();

        host.project = [this]() -> const Project& { return project; };
        host.takeEffectMeters = [this] (const juce::String& id) { return staging.takeMeters (id); };
        host.effectParameterChanged = [this] (const juce::String& id, const juce::String& key, double value, bool final)
        {
            juce::String error;
            if (project.setEffectParameter (id, key, value, error))
            {
                if (final)
                    rebuild();
                else
                    staging.stage (project, LiveTarget::effect, id);
            }
            syncEditors();
        };
        host.setEffectBypass = [] (const juce::String&, bool) {};
        host.removeEffect = [] (const juce::String&) {};
    }

    void rebuild()
    {
        mix = buildMixSnapshot (project, {}, &registry, false);
        staging.follow (*mix);
    }

    void syncEditors()
    {
        for (auto& editor : editors)
            editor->setInsert (editor->insertId());
    }

    Project project;
    EffectNodeRegistry registry{true};
    LiveMixStaging staging{registry};
    std::shared_ptr<MixSnapshot> mix;
    LabMixerHost host;
    juce::StringArray watched;
    std::vector<std::unique_ptr<LabEffectEditor>> editors;
};

void paintInto (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
}
} // namespace

int main (int argc, char** argv)
{
    int repeats = 200;
    if (const auto status = bench::readRepeatsOnly (argc, argv, usage, repeats))
        return *status;

    juce::ScopedJuceInitialiser_GUI gui;
    BusyWorkspace workspace;
    for (int e = 0; e < openEditors; ++e)
    {
        auto editor = std::make_unique<LabEffectEditor> (workspace.host);
        editor->setBounds (0, 0, 1000, 680);
        editor->setInsert (workspace.watched[e]);
        workspace.editors.push_back (std::move (editor));
    }

    // A drag on the filter's cutoff, step by step, with the other seven editors open.
    auto& filter = *workspace.editors[1];
    auto* cutoff = filter.controlFor ("cutoffHz");
    printFigure ("drag_step_8_open",
                 msPerCall (repeats, [&] (int i) { cutoff->onChange (100.0f + (float) (i % 400) * 10.0f, false); }),
                 "ms");
    printFigure ("refresh_8_open_unchanged", msPerCall (repeats, [&] (int) { workspace.syncEditors(); }), "ms");
    printFigure ("final_edit_8_open",
                 msPerCall (std::max (1, repeats / 10), [&] (int i) { cutoff->onChange (500.0f + (float) i, true); }),
                 "ms");

    // Each plot kind painted after one of its values changed, then again without a change.
    struct PlotCase
    {
        int editor;
        const char* key;
        float from, step;
    };
    const PlotCase plots[] = {{0, "thresholdDb", -40.0f, 0.05f}, {1, "cutoffHz", 200.0f, 5.0f},
                              {2, "driveDb", 6.0f, 0.02f},       {3, "depth", 0.2f, 0.0005f},
                              {4, "size", 0.2f, 0.0005f},        {5, "feedback", 0.2f, 0.0005f}};
    for (const auto& p : plots)
    {
        auto& editor = *workspace.editors[(size_t) p.editor];
        auto& plot = editor.getPlot();
        auto* control = editor.controlFor (p.key);
        const auto kind = editor.getKind();
        const auto changedRepeats = kind == "reverb" ? std::max (1, repeats / 20) : repeats;
        printFigure ("plot_paint_changed_" + kind.toStdString(),
                     msPerCall (changedRepeats,
                                [&] (int i)
                                {
                                    control->onChange (p.from + p.step * (float) i, false);
                                    paintInto (plot);
                                }),
                     "ms");
        printFigure ("plot_paint_unchanged_" + kind.toStdString(), msPerCall (repeats, [&] (int) { paintInto (plot); }),
                     "ms");
    }
    const auto reverbValues = workspace.project.tracks.back().inserts[4].parameters;
    printFigure ("reverb_decay_render_off_thread",
                 msPerCall (std::max (1, repeats / 20), [&] (int) { ReverbDecayCache::render (reverbValues, 48000); }),
                 "ms");
    printFigure ("editor_paint_rampart",
                 msPerCall (std::max (1, repeats / 4), [&] (int) { paintInto (*workspace.editors[0]); }), "ms");

    // One meter frame: every editor's meter strip takes new levels and paints.
    printFigure ("meter_frame_8_open",
                 msPerCall (repeats,
                            [&] (int i)
                            {
                                for (auto& editor : workspace.editors)
                                {
                                    EffectMeterState levels;
                                    levels.inputDb = -12.0f - (float) (i % 20);
                                    levels.outputDb = levels.inputDb - 3.0f;
                                    levels.gainReductionDb = -4.0f;
                                    editor->getMeters().setLevels (levels);
                                    paintInto (editor->getMeters());
                                }
                            }),
                 "ms");
    workspace.editors.clear();
    return 0;
}
