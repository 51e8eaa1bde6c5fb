#pragma once

// The LAB workspace as the mixer-side views meet it, for the view tests: a real project changed by
// its own operations, a live effect-node registry kept by real mix snapshots (rebuilt at every
// commit), an undo history of the recorded edits, the status line, and a record of what the views
// asked the workspace to open. A parameter report changes the project; a final one commits, one that
// is not final goes to the running node through the live staging the workspace uses.

#include "lab/effects/EffectDsp.h"
#include "lab/engine/LiveMixStaging.h"
#include "lab/engine/MixRender.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/engine/MixTestProject.h"
#include "lab/mixer/logic/ChannelDisplayName.h"
#include "lab/mixer/views/LabInsertMenu.h"
#include "lab/mixer/views/LabMixerHost.h"

#include <random>

namespace tktest
{
using namespace tonekiln::lab;

/** A stereo test signal: a 220 Hz sine at 0.4 on the left, 0.3 on the right, and a little noise. */
inline std::vector<std::vector<float>> testSignal (int frames, double rate)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) frames));
    for (int i = 0; i < frames; ++i)
    {
        const auto s = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate);
        channels[0][(size_t) i] = 0.4f * s + noise (random);
        channels[1][(size_t) i] = 0.3f * s + noise (random);
    }
    return channels;
}

class MixerHostFixture
{
public:
    static constexpr int rate = 48000;
    static constexpr int clipFrames = 24000;

    struct Report
    {
        juce::String instanceId, key;
        double value;
        bool final;
    };

    MixerHostFixture() : mix (rate)
    {
        dry = testSignal (clipFrames, rate);
        const auto sha = mix.addMedia (dry);
        mix.addTrack().name = "Bass";
        mix.addClip (0, sha, 0, clipFrames);
        history.push_back (mix.project);
        wire();
        rebuildLiveMix();
    }

    /** Back to the first project: one track, no inserts, a history of one entry, nothing recorded. */
    void restart()
    {
        mix.project = history.front();
        history.resize (1);
        reports.clear();
        statusText.clear();
        statusWarning = false;
        lastAdded.clear();
        opened.clear();
        removed.clear();
        browsersOpened.clear();
        settingsOpened.clear();
        menusShown.clear();
        onViewsRefresh = nullptr;
        onLiveMix = nullptr;
        rebuildLiveMix();
    }

    Project& project() { return mix.project; }
    juce::String trackId() const { return mix.project.tracks.front().trackId; }

    /** Appends an insert to the track's chain through the host, as the effect browser's pick does. */
    juce::String addInsert (const juce::String& kind, const juce::String& channelId = {})
    {
        host.addEffect (channelId.isEmpty() ? trackId() : channelId, kind);
        return lastAdded;
    }

    const EffectInstance* insert (const juce::String& instanceId) const
    {
        return mix.project.locateEffect (instanceId);
    }

    float storedValue (const juce::String& instanceId, const juce::String& key) const
    {
        const auto* found = insert (instanceId);
        return found != nullptr ? found->parameterValue (key) : std::nanf ("");
    }

    int finalReports() const
    {
        return (int) std::count_if (reports.begin(), reports.end(), [] (const Report& r) { return r.final; });
    }

    /** The whole project rendered offline, through private effect nodes. */
    Rendered render() const
    {
        const auto snapshot = buildMixSnapshot (mix.project, mix.media, nullptr, false);
        Rendered out{std::vector<float> (clipFrames), std::vector<float> (clipFrames)};
        snapshot->resetNodes();
        renderMixRange (*snapshot, 0, clipFrames, out.left.data(), out.right.data());
        return out;
    }

    /** What the effect bench says the track's chain makes of the clip: fresh kernels of every
        active insert in chain order, each set to the values the mix hands it. */
    Rendered predictedRender() const
    {
        Rendered out{dry[0], dry[1]};
        for (const auto& instance : resolveTempoSyncedDelays (mix.project.tracks.front().inserts, mix.project))
            if (!instance.bypass)
                runKernel (instance.kind, instance.parameters, out);
        return out;
    }

    /** Runs a fresh kernel of the kind over the signal in place, in blocks of 256. */
    static void runKernel (const juce::String& kind, const std::vector<float>& values, Rendered& signal)
    {
        auto kernel = createEffectDsp (kind);
        kernel->prepare (rate);
        kernel->setParameters (values.data(), (int) values.size());
        kernel->reset();
        kernel->setParameters (values.data(), (int) values.size());
        for (size_t i = 0; i < signal.left.size(); i += 256)
            kernel->process (signal.left.data() + i, signal.right.data() + i,
                             (int) std::min<size_t> (256, signal.left.size() - i));
    }

    /** What the running node of the insert makes of the clip now: its staged values taken and
        settled (0.1 s of silence, longer than any kernel's glide), its signal state cleared, then the
        clip processed. */
    Rendered throughLiveNode (const juce::String& instanceId) const
    {
        Rendered out{dry[0], dry[1]};
        const auto node = registry.find (instanceId);
        if (node == nullptr)
            return {};
        for (int block = 0; block < rate / 10 / 256 + 1; ++block)
        {
            std::array<float, 256> silentLeft{}, silentRight{};
            node->process (silentLeft.data(), silentRight.data(), 256);
        }
        node->reset();
        for (size_t i = 0; i < out.left.size(); i += 256)
            node->process (out.left.data() + i, out.right.data() + i,
                           (int) std::min<size_t> (256, out.left.size() - i));
        return out;
    }

    /** One more block of the clip through the running node, as playback would hand it. */
    void feedLiveNode (const juce::String& instanceId)
    {
        const auto node = registry.find (instanceId);
        if (node == nullptr)
            return;
        const auto start = (size_t) (fedBlocks++ % (clipFrames / 256)) * 256;
        std::array<float, 256> left{}, right{};
        std::copy_n (dry[0].begin() + (std::ptrdiff_t) start, 256, left.begin());
        std::copy_n (dry[1].begin() + (std::ptrdiff_t) start, 256, right.begin());
        node->process (left.data(), right.data(), 256);
    }

    /** What a fresh kernel set to the insert's stored values (the synced delay time resolved)
        makes of the clip. */
    Rendered predictedForStoredValues (const juce::String& instanceId) const
    {
        Rendered out{dry[0], dry[1]};
        if (const auto* found = insert (instanceId))
        {
            const auto resolved = resolveTempoSyncedDelays ({*found}, mix.project);
            runKernel (found->kind, resolved.front().parameters, out);
        }
        return out;
    }

    void rebuildLiveMix()
    {
        liveMix = buildMixSnapshot (mix.project, mix.media, &registry, false);
        staging.follow (*liveMix);
        if (onLiveMix)
            onLiveMix (liveMix);
    }

    LabMixerHost host;
    MixTestProject mix;
    std::vector<std::vector<float>> dry;
    EffectNodeRegistry registry{true};
    LiveMixStaging staging{registry};
    std::shared_ptr<MixSnapshot> liveMix;
    std::vector<Project> history;
    std::vector<Report> reports;
    juce::String statusText;
    bool statusWarning = false;
    juce::String lastAdded;
    juce::StringArray opened, removed, browsersOpened, settingsOpened, menusShown;

    /** The workspace's refresh of its views after every change (its control refresh and the sync of
        its effect windows). */
    std::function<void()> onViewsRefresh;
    /** Hands every rebuilt live mix on (to a playing engine). */
    std::function<void (std::shared_ptr<MixSnapshot>)> onLiveMix;
    /** The component whose look-and-feel the insert menu takes and whose life bounds it. */
    juce::Component* menuOwner = nullptr;

private:
    int fedBlocks = 0;

    void commit()
    {
        mix.project.revision += 1;
        history.push_back (mix.project);
        rebuildLiveMix();
        refreshViews();
    }

    void refreshViews()
    {
        if (onViewsRefresh)
            onViewsRefresh();
    }

    bool done (bool ok, const juce::String& error)
    {
        if (!ok)
        {
            statusText = error;
            statusWarning = true;
            refreshViews();
            return false;
        }
        commit();
        return true;
    }

    void wire()
    {
        host.project = [this]() -> const Project& { return mix.project; };
        host.takeEffectMeters = [this] (const juce::String& id) { return staging.takeMeters (id); };
        host.meterFor = [] (const juce::String&) { return std::optional<LabMixerHost::MeterLevels>(); };
        host.addEffect = [this] (const juce::String& channelId, const juce::String& kind)
        {
            juce::String error, id;
            if (done (mix.project.addEffect (channelId, kind, -1, &id, error), error))
            {
                lastAdded = id;
                host.openEffect (id);
            }
        };
        host.removeEffect = [this] (const juce::String& id)
        {
            juce::String error;
            if (done (mix.project.removeEffect (id, error), error))
                removed.add (id);
        };
        host.moveEffect = [this] (const juce::String& id, int index)
        {
            juce::String error;
            done (mix.project.moveEffect (id, index, error), error);
        };
        host.setEffectBypass = [this] (const juce::String& id, bool bypass)
        {
            juce::String error;
            done (mix.project.setEffectBypass (id, bypass, error), error);
        };
        host.effectParameterChanged = [this] (const juce::String& id, const juce::String& key, double value, bool final)
        {
            reports.push_back ({id, key, value, final});
            juce::String error;
            if (!mix.project.setEffectParameter (id, key, value, error))
                done (false, error);
            else if (final)
                commit();
            else
            {
                staging.stage (mix.project, LiveTarget::effect, id);
                refreshViews();
            }
        };
        host.channelEqChanged = [] (const juce::String&, const ChannelEq&, bool) {};
        host.gainChanged = [] (const juce::String&, double, bool) {};
        host.panChanged = [] (const juce::String&, double, bool) {};
        host.toggleMuteSolo = [] (const juce::String&, bool) {};
        host.openChannelSettings = [this] (const juce::String& channelId, const juce::String&)
        { settingsOpened.add (channelId); };
        host.openEffectBrowser = [this] (const juce::String& channelId) { browsersOpened.add (channelId); };
        host.openEffect = [this] (const juce::String& id) { opened.add (id); };
        host.selectChannel = [] (const juce::String&) {};
        host.showInsertMenu = [this] (const juce::String& id, juce::Point<int> screenPosition)
        {
            menusShown.add (id);
            if (menuOwner != nullptr)
                showLabInsertMenu (host, id, screenPosition, *menuOwner);
        };
    }
};

/** The root-mean-square difference between two renders of the same length. */
inline double rmsDifference (const Rendered& a, const Rendered& b)
{
    if (a.left.size() != b.left.size() || a.left.empty())
        return std::numeric_limits<double>::infinity();
    double sum = 0.0;
    for (size_t i = 0; i < a.left.size(); ++i)
        sum += juce::square ((double) a.left[i] - b.left[i]) + juce::square ((double) a.right[i] - b.right[i]);
    return std::sqrt (sum / (2.0 * (double) a.left.size()));
}

/** The largest difference between two renders of the same length. */
inline float largestDifference (const Rendered& a, const Rendered& b)
{
    if (a.left.size() != b.left.size() || a.left.empty())
        return std::numeric_limits<float>::infinity();
    float most = 0.0f;
    for (size_t i = 0; i < a.left.size(); ++i)
        most = std::max ({most, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i])});
    return most;
}
} // namespace tktest
