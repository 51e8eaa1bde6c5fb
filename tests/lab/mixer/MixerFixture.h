#pragma once

// A mixer view on the test display with the workspace's side played by a host over a real project:
// its gain, pan, mute and solo calls change the project as the workspace does, rebuild the mix
// snapshot (and hand it to a LAB engine when one plays) and the view, and count recorded commits.

#include "lab/effects/EffectNodeRegistry.h"
#include "lab/engine/LabEngine.h"
#include "lab/engine/MixRender.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/engine/MixTestProject.h"
#include "lab/mixer/views/LabMixerView.h"
#include "lab/mixer/views/LabMixerViewWiring.h"
#include "support/ViewHarness.h"
#include "visual/Appearance.h"
#include "visual/Style.h"

#include <gtest/gtest.h>

namespace tktest
{
/** What the view asked of the host. */
struct HostCall
{
    juce::String what; // "gain", "pan", "muteSolo", "select", "open"
    juce::String channel;
    double value = 0.0; // dB, pan, or 1 for solo and 0 for mute
    bool final = false;
};

/** The LAB editor's dark display card with the view inside it, in the program's look-and-feel. */
class MixFace : public juce::Component
{
public:
    MixFace()
    {
        setLookAndFeel (&style);
        addAndMakeVisible (view);
    }
    ~MixFace() override { setLookAndFeel (nullptr); }

    void resized() override { view.setBounds (getLocalBounds().reduced (16)); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (tonekiln::visual::currentPalette().paper);
        g.setColour (juce::Colour (0xFF141617));
        g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (4.0f), 26.0f);
    }

    tonekiln::visual::Style style;
    LabMixerView view;
};

class MixerFixture
{
public:
    struct Options
    {
        int width = 1804;
        int height = 600;
        int clipFrames = 4800;
        bool tones = false; // a sine at half level in place of the constant levels
    };

    /** Tracks of constant mono levels 0.1, 0.2, 0.3 ... (wrapping past 0.8) at 48 kHz from frame 0. */
    explicit MixerFixture (int trackCount) : MixerFixture (trackCount, Options{}) {}

    MixerFixture (int trackCount, Options options)
    {
        for (int t = 0; t < trackCount; ++t)
        {
            auto& track = mix.addTrack();
            track.name = "Track " + juce::String (t + 1);
            const auto level = 0.1f * (float) (t % 8 + 1);
            const auto samples = options.tones ? sineSamples (options.clipFrames, 220.0 * (t + 1), 48000.0, 0.5f)
                                               : constantSamples (options.clipFrames, level);
            mix.addClip (t, mix.addMedia ({samples}), 0, options.clipFrames);
        }
        mix.project.title = "Night Market";

        host.project = [this]() -> const Project& { return mix.project; };
        host.gainChanged = [this] (const juce::String& channel, double dB, bool final)
        {
            calls.push_back ({"gain", channel, dB, final});
            if (channel == masterChannelId)
                mix.project.masterGainDb = juce::jlimit (-120.0, 12.0, dB);
            else if (auto* track = mix.project.findTrack (channel))
                track->gainDb = juce::jlimit (-120.0, 48.0, dB);
            commit (final);
        };
        host.panChanged = [this] (const juce::String& trackId, double pan, bool final)
        {
            calls.push_back ({"pan", trackId, pan, final});
            if (auto* track = mix.project.findTrack (trackId))
                track->pan = juce::jlimit (-1.0, 1.0, pan);
            commit (final);
        };
        host.toggleMuteSolo = [this] (const juce::String& trackId, bool solo)
        {
            calls.push_back ({"muteSolo", trackId, solo ? 1.0 : 0.0, true});
            if (auto* track = mix.project.findTrack (trackId))
            {
                auto& flag = solo ? track->solo : track->mute;
                flag = !flag;
            }
            commit (true);
        };
        host.selectChannel = [this] (const juce::String& trackId)
        {
            calls.push_back ({"select", trackId, 0.0, true});
            selectedTrack = trackId;
            view().rebuild (mix.project, selectedTrack);
        };
        host.openChannelSettings = [this] (const juce::String& channel, const juce::String&) {
            calls.push_back ({"open", channel, 0.0, true});
        };

        auto face = std::make_unique<MixFace>();
        face->view.rebuild (mix.project, {});
        connectMixerViewToHost (face->view, host);
        window = std::make_unique<ViewWindow> (std::move (face), options.width, options.height);
        publishMix();
    }

    ~MixerFixture()
    {
        window.reset();
        tonekiln::visual::setAppearance (tonekiln::visual::lightAppearance);
    }

    LabMixerView& view() { return window->as<MixFace>().view; }
    LabMixerStrip& strip (int index) { return *view().getStrip (index); }

    /** The calls of one kind. */
    std::vector<HostCall> callsOf (const juce::String& what) const
    {
        std::vector<HostCall> found;
        for (const auto& call : calls)
            if (call.what == what)
                found.push_back (call);
        return found;
    }

    /** The live mix's output at frame 1000 (constant clips are constant there). */
    std::pair<float, float> liveOutput() const { return outputOf (*liveMix); }

    /** The output at frame 1000 of a project built apart from the view. */
    std::pair<float, float> outputOf (const Project& project) const
    {
        return outputOf (*buildMixSnapshot (project, mix.media, nullptr, false));
    }

    /** Plays the live mix through this engine from now on. */
    void playThrough (LabEngine& labEngine)
    {
        engine = &labEngine;
        engine->publish (liveMix);
    }

    /** Switches the appearance as the program does: palette, look-and-feel colours, strip colours, repaint. */
    void setAppearance (int appearance)
    {
        tonekiln::visual::setAppearance (appearance);
        window->as<MixFace>().style.applyPalette();
        view().rebuild (mix.project, selectedTrack);
        window->content().repaint();
        pump (50);
    }

    static constexpr int frames = 4800; // rendered by the output checks
    MixTestProject mix{48000};
    EffectNodeRegistry registry{true};
    LabMixerHost host;
    std::vector<HostCall> calls;
    int recordedCommits = 0;
    int liveCommits = 0;
    std::shared_ptr<MixSnapshot> liveMix;
    juce::String selectedTrack;
    std::unique_ptr<ViewWindow> window;

private:
    /** The workspace's commit: a new live mix every time, a history entry only when final. */
    void commit (bool final)
    {
        (final ? recordedCommits : liveCommits)++;
        publishMix();
        view().rebuild (mix.project, selectedTrack);
    }

    void publishMix()
    {
        liveMix = buildMixSnapshot (mix.project, mix.media, &registry, false);
        if (engine != nullptr)
            engine->publish (liveMix);
    }

    static std::pair<float, float> outputOf (const MixSnapshot& snapshot)
    {
        std::vector<float> left (frames), right (frames);
        snapshot.resetNodes();
        renderMixRange (snapshot, 0, frames, left.data(), right.data());
        return {left[1000], right[1000]};
    }

    LabEngine* engine = nullptr;
};
} // namespace tktest
