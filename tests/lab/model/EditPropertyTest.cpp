/*
 * Runs long random sequences of edits against one project and checks two rules after each step: a
 * reported success leaves a project that validates, and a reported failure leaves it exactly as it
 * was. RandomEditor owns the project and the random source; step picks an edit, draws its
 * arguments through the private helpers and reports name and outcome. Those helpers read the
 * current project, so arguments follow what earlier edits left behind. The test takes snapshots
 * around each step, tries a JSON round trip now and then, and finally checks that edits did
 * succeed and fail.
 */
#include "lab/model/ClipPlacement.h"
#include "lab/model/ClipboardClip.h"
#include "lab/model/CrossfadeDerivation.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectFixture.h"
#include "lab/model/TempoEdit.h"

#include <gtest/gtest.h>

#include <random>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::makeClip;

namespace
{
/** Random edits of every family on one project. Arguments lean towards the values that matter: existing
    ids, frames near clip edges, zero and the ends of the frame range, with stale ids now and then. */
class RandomEditor
{
public:
    explicit RandomEditor (std::uint64_t seed) : random (seed)
    {
        project =
            tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 0, 30000), makeClip (3, 25000, 40000, 50000)}),
                                  tktest::makeTrack (4, {makeClip (5, 10000, 20000, 100000)}), tktest::makeTrack (6)});
        // Clip 2 ends at 30000 and clip 3 starts at 25000, so both fades must be 5000. The start
        // has to be valid, or the first successful edit would be blamed for it.
        project.tracks[0].clips[0].fadeOutFrames = 5000;
        project.tracks[0].clips[1].fadeInFrames = 5000;
        // More assets with other rates and lengths, so that placed and replaced clips are not all
        // cut from the same kind of source.
        project.assets.push_back (tktest::makeAsset ('b', 48000, 96000));
        project.assets.push_back (tktest::makeAsset ('c', 22050, 5000));
    }

    Project project;

    /** One edit; true when it reported success. */
    bool step (juce::String& name)
    {
        // The sentence is dropped; the test judges an edit by its result alone.
        juce::String error;
        // Draws 0..29, so each case comes up about once in 30 steps and 29 falls to the default. A
        // new case needs a larger bound here, or it is never reached or pushes out the default.
        switch (below (30))
        {
            case 0:
                name = "addClip";
                return project.addClip (asset(), trackId(), frame());
            case 1:
                name = "placeAssetAsClip";
                // The edits that return an id report failure by an empty string, which is turned
                // into the bool here.
                return placeAssetAsClip (project, asset(), trackId(), frame(), "Placed").isNotEmpty();
            case 2:
                name = "replaceClipWithAsset";
                return replaceClipWithAsset (project, clipId(), asset(), error).isNotEmpty();
            case 3:
                name = "moveClip";
                return project.moveClip (clipId(), trackId(), frame(), error);
            case 4:
                name = "moveClips";
                // Gives a lane shift of -1, 0 or 1. The cast has to come before the subtraction,
                // because below returns an unsigned number and 0 - 1 would wrap around.
                return project.moveClips (someClipIds(), delta(), (int) below (3) - 1, error);
            case 5:
                name = "removeClip";
                return project.removeClip (clipId());
            case 6:
            {
                name = "replaceClip";
                auto* clip = project.findClip (clipId());
                if (clip == nullptr)
                    return false;
                // Changes a copy, so the project stays untouched until replaceClip accepts it.
                auto changed = *clip;
                changed.timelineStartFrame = frame();
                return project.replaceClip (changed, error);
            }
            case 7:
                name = "setClipGain";
                return project.setClipGain (clipId(), real (-130.0, 60.0), error);
            case 8:
            {
                name = "pasteClips";
                // Copies from the project it pastes into. With no ids drawn there are no entries
                // and nothing is pasted; that counts as a failure, which must change nothing.
                const auto entries = copyClips (project, someClipIds());
                return pasteClips (project, entries, (int) below (4), frame()).size() > 0;
            }
            case 9:
                name = "addTrack";
                // With six tracks or more this case removes one instead, still counted as
                // addTrack. This holds back the growth of the project, to which pasting can add
                // tracks as well.
                if (project.tracks.size() >= 6)
                    return project.removeTrack (trackId());
                project.addTrack (below (2) == 0 ? "Lane" : "  ");
                return true;
            case 10:
                name = "removeTrack";
                // Three times in four this reports failure without trying anything, which slows
                // the loss of tracks and of the clips on them.
                return below (4) == 0 && project.removeTrack (trackId());
            case 11:
                // The one case that does not set the name itself; effectEdit fills it in for the
                // edit it picks.
                return effectEdit (name, error);
            case 12:
            {
                name = "setChannelEq";
                ChannelEq eq;
                eq.on = below (2) == 0;
                for (auto& band : eq.bands)
                    band = {real (0.0, 30000.0), real (-40.0, 40.0), real (0.0, 20.0)};
                // One time in five the master channel is used in place of a track.
                return project.setChannelEq (below (5) == 0 ? juce::String (masterChannelId) : trackId(), eq, error);
            }
            case 13:
                name = "setClipPitchTime";
                return project.setClipPitchTime (clipId(), settings(), error);
            case 14:
                name = "clearClipProcessors";
                return project.clearClipProcessors (clipId(), error);
            case 15:
                name = "setClipReverse";
                return project.setClipReverse (clipId(), below (2) == 0, error);
            case 16:
                name = "setClipFollowTempo";
                return project.setClipFollowTempo (clipId(),
                                                   below (4) == 0 ? std::nullopt : std::optional (real (10.0, 450.0)),
                                                   below (3) != 0, error);
            case 17:
                name = "setClipLength";
                return project.setClipLength (clipId(), length(), error);
            case 18:
                name = "stretchClipTo";
                return project.stretchClipTo (clipId(), settings(), length(), error);
            case 19:
            {
                name = "splitClip";
                juce::String newId;
                return project.splitClip (clipId(), frame(), newId, error);
            }
            case 20:
                name = "trimClipStart";
                return project.trimClipStart (clipId(), frame(), error);
            case 21:
                name = "trimClipEnd";
                return project.trimClipEnd (clipId(), frame(), error);
            case 22:
                name = "replaceUnder";
                return project.replaceUnder (clipId(), trackId(), frame(), error);
            case 23:
            {
                name = "moveCrossfade";
                const auto pair = crossfadePair();
                return project.moveCrossfade (pair.first, pair.second, delta(), error);
            }
            case 24:
            {
                name = "setCrossfadeCurve";
                const auto pair = crossfadePair();
                // The last name differs from the first by its capital letter alone.
                const char* curves[] = {"linear", "equal-power", "s-curve", "Linear"};
                return project.setCrossfadeCurve (pair.first, pair.second, curves[below (4)], error);
            }
            case 25:
                name = "setClipFades";
                // Dividing by 4 gives fades of 2..20001 frames in the usual case. The odd lengths
                // remain odd: -5 / 4 is -1, and a quarter of the largest int64 is still far beyond
                // any clip.
                return project.setClipFades (clipId(), length() / 4, length() / 4, error);
            case 26:
            {
                name = "setProjectTempo";
                // Of these denominators 3 is the one that is no power of two; the numerator below
                // runs from 0 to 33, so zero comes up as well.
                const int denominators[] = {1, 2, 3, 4, 8, 16, 32};
                return setProjectTempo (project, below (5) == 0 ? std::nullopt : std::optional (real (5.0, 420.0)),
                                        (int) below (34), denominators[below (7)], error);
            }
            case 27:
                name = "fitClipToBars";
                return project.fitClipToBars (clipId(), real (-0.5, 4.0), error);
            case 28:
            {
                name = "setRenderRange";
                if (below (5) == 0)
                    return project.setRenderRange (std::nullopt, error);
                // Drawn once into a variable because both the start and the end of the range
                // depend on it.
                const auto start = frame();
                // frame and length can both return the largest int64, and adding them directly
                // would be a signed overflow, so the end is worked out by spanEnd.
                return project.setRenderRange (RenderRange{start, spanEnd (start, length())}, error);
            }
            default:
                name = "setLoopEnabled";
                project.setLoopEnabled (below (2) == 0);
                return true;
        }
    }

private:
    // One generator feeds every choice, so adding, removing or reordering a single draw changes
    // all later steps of a seed. C++ leaves open the order in which the arguments of one call are
    // evaluated, and the results of the standard distributions differ between libraries, so a seed
    // and step number are sure to repeat a run only with the same build.
    std::mt19937_64 random;

    // Returns 0..n - 1. A zero n would divide by zero, so callers that pass a list's size test for
    // an empty list first.
    std::uint64_t below (std::uint64_t n) { return random() % n; }
    double real (double low, double high) { return std::uniform_real_distribution<double> (low, high) (random); }

    // The pointers lead into the project's own vectors and hold until the next edit. Callers draw
    // from the list and let it go before anything changes.
    std::vector<const Clip*> clips() const
    {
        std::vector<const Clip*> all;
        for (const auto& track : project.tracks)
            for (const auto& clip : track.clips)
                all.push_back (&clip);
        return all;
    }

    juce::String clipId()
    {
        const auto all = clips();
        // The empty test must come first: it short-circuits, and below would otherwise be called
        // with 0 further down. One draw in twenty also gives this id, which stands for a clip that
        // is gone.
        if (all.empty() || below (20) == 0)
            return fixedId (0x777);
        return all[below (all.size())]->clipId;
    }

    juce::StringArray someClipIds()
    {
        juce::StringArray ids;
        // Tries 0 to 3 times and drops repeats, so the list may be empty, shorter than the count,
        // or hold the stale id.
        const auto count = below (4);
        for (std::uint64_t i = 0; i < count; ++i)
            ids.addIfNotAlreadyThere (clipId());
        return ids;
    }

    juce::String trackId()
    {
        if (project.tracks.empty() || below (15) == 0)
            return fixedId (0x778);
        return project.tracks[below (project.tracks.size())].trackId;
    }

    // Returns a reference into the project's own list, so an edit that receives it reads from the
    // very project it is changing.
    const Asset& asset() { return project.assets[below (project.assets.size())]; }

    juce::int64 frame()
    {
        const auto all = clips();
        // Of eight equal chances one gives zero, one an extreme value, one any frame below 200000,
        // and the other five a frame near a clip edge, where overlaps, trims and splits change
        // their outcome.
        switch (below (8))
        {
            case 0:
                return 0;
            case 1:
            {
                // Values just outside and at the upper end of the range, then the limits of int64,
                // where careless additions would overflow.
                const juce::int64 extremes[] = {-1, maxProjectFrames, maxProjectFrames + 1,
                                                std::numeric_limits<juce::int64>::max(),
                                                std::numeric_limits<juce::int64>::min()};
                return extremes[below (5)];
            }
            case 2:
                return (juce::int64) below (200000);
            default:
            {
                if (all.empty())
                    return (juce::int64) below (100000);
                const auto* clip = all[below (all.size())];
                const auto edge = below (2) == 0 ? clip->timelineStartFrame : clip->endFrame();
                // Shifts the edge by -2000..2000 frames; an edge at 25000 gives 23000..27000. Near
                // the start of the timeline the result can be negative.
                return edge + (juce::int64) below (4001) - 2000;
            }
        }
    }

    juce::int64 delta()
    {
        // One time in ten the shift is a limit of int64; otherwise it lies in -10000..10000.
        if (below (10) == 0)
            return below (2) == 0 ? std::numeric_limits<juce::int64>::max() : std::numeric_limits<juce::int64>::min();
        return (juce::int64) below (20001) - 10000;
    }

    juce::int64 length()
    {
        // One time in ten the length is unusable, negative or the largest int64; otherwise it lies
        // in 8..80007.
        if (below (10) == 0)
            return below (2) == 0 ? -5 : std::numeric_limits<juce::int64>::max();
        return 8 + (juce::int64) below (80000);
    }

    PitchTimeSettings settings()
    {
        PitchTimeSettings result;
        // Each setting keeps a plain value part of the time. If all were random at once, one bad
        // value would nearly always spoil the whole set and few edits would succeed.
        result.pitchSemitones = below (3) == 0 ? real (-30.0, 30.0) : 0.0;
        result.pitchCents = below (4) == 0 ? real (-120.0, 120.0) : 0.0;
        result.timeRatio = below (2) == 0 ? real (0.4, 2.2) : 1.0;
        // When drawn, the target runs from -10 to 89989, so negative and zero targets are tried
        // too.
        result.targetFrames = below (3) == 0 ? (juce::int64) below (90000) - 10 : -1;
        result.bypass = below (5) == 0;
        result.reverse = below (4) == 0;
        result.followTempo = below (5) == 0;
        result.sourceBpm = below (3) == 0 ? real (0.0, 300.0) : 0.0;
        if (below (4) == 0)
        {
            // Hash and frame count are filled in together; the count can be 0.
            result.processedSha256 = tktest::fixedSha ('e');
            result.processedFrames = (juce::int64) below (90000);
        }
        return result;
    }

    std::pair<juce::String, juce::String> crossfadePair()
    {
        std::vector<Crossfade> all;
        for (const auto& track : project.tracks)
            for (const auto& crossfade : crossfadesOf (track))
                all.push_back (crossfade);
        // Without a crossfade, and one time in ten anyway, two ids are drawn independently. They
        // may name distant clips, the same clip twice or a clip that is gone.
        if (all.empty() || below (10) == 0)
            return {clipId(), clipId()};
        const auto& chosen = all[below (all.size())];
        return {chosen.outgoingClipId, chosen.incomingClipId};
    }

    bool effectEdit (juce::String& name, juce::String& error)
    {
        // Gathers the effects of the master and of the tracks, so the edits below can hit either
        // without knowing which.
        std::vector<juce::String> instances;
        for (const auto& instance : project.masterInserts)
            instances.push_back (instance.instanceId);
        for (const auto& track : project.tracks)
            for (const auto& instance : track.inserts)
                instances.push_back (instance.instanceId);
        const auto instance =
            instances.empty() || below (10) == 0 ? fixedId (0x779) : instances[below (instances.size())];
        // The last kind and the capitalized key are there to be refused; whether the other keys
        // fit depends on the effect that was drawn.
        const char* kinds[] = {"reverb", "delay", "rampart", "chorus", "distortion", "stereo-filter", "nope"};
        const char* keys[] = {"mix", "algorithm", "size", "mode", "Mix"};

        switch (below (5))
        {
            case 0:
                name = "addEffect";
                // Positions run from -2 to 9, so places before the start and past the end of a
                // chain are tried.
                return project.addEffect (below (4) == 0 ? juce::String (masterChannelId) : trackId(), kinds[below (7)],
                                          (int) below (12) - 2, nullptr, error);
            case 1:
                name = "removeEffect";
                return project.removeEffect (instance, error);
            case 2:
                name = "moveEffect";
                return project.moveEffect (instance, (int) below (14) - 3, error);
            case 3:
                name = "setEffectBypass";
                return project.setEffectBypass (instance, below (2) == 0, error);
            default:
                name = "setEffectParameter";
                // One value in eight is NaN. Comparisons with NaN are false, so a check such as
                // value < low || value > high would let it through.
                return project.setEffectParameter (instance, keys[below (5)],
                                                   below (8) == 0 ? std::nan ("") : real (-10.0, 300.0), error);
        }
    }
};
} // namespace

// Three seeds of 1200 steps give 3600 edits, about 120 for each case of step and some 24 for each
// effect edit.
TEST (EditProperty, RandomEditsKeepTheProjectValidAndFailuresChangeNothing)
{
    std::map<juce::String, std::pair<int, int>> outcomes; // successes and failures per edit
    for (const std::uint64_t seed : {1u, 2u, 3u})
    {
        RandomEditor editor (seed);
        for (int step = 0; step < 1200; ++step)
        {
            // The full copy and its text are taken before each step, since step changes the
            // project in place and cannot be asked afterwards what it was.
            const auto before = editor.project;
            const auto beforeText = projectToJsonText (before);
            juce::String name;
            const bool done = editor.step (name);
            // The first use of a name creates its entry with both counts at zero.
            auto& counts = outcomes[name];
            (done ? counts.first : counts.second)++;

            juce::String error;
            if (done)
            {
                // Stops the test at the first broken project, because later steps would build on
                // it and hide which edit was to blame.
                ASSERT_TRUE (editor.project.validate (error))
                    << name << " at step " << step << " (seed " << seed << ") left: " << error;
            }
            else
            {
                ASSERT_EQ (projectToJsonText (editor.project), beforeText)
                    << "failed " << name << " at step " << step << " (seed " << seed << ") changed the project";
                // Compared as objects as well as by text, so a difference that does not show in
                // the JSON is caught too.
                ASSERT_TRUE (editor.project == before) << name;
            }

            // Steps 0, 100 and so on up to 1100, twelve times per seed. The project goes to text,
            // to a document, to a new project and back to text, and both texts must match.
            if (step % 100 == 0)
            {
                // What the edits leave can always be written and read back.
                juce::var document;
                ASSERT_TRUE (parseProjectJson (projectToJsonText (editor.project), document).wasOk());
                Project reread;
                ASSERT_TRUE (projectFromJson (document, reread, error)) << error << " at step " << step;
                EXPECT_EQ (projectToJsonText (reread), projectToJsonText (editor.project));
            }
        }
    }

    // Every family was reached and both outcomes were seen where a random argument can fail.
    for (const auto& [name, counts] : outcomes)
        EXPECT_GT (counts.first, 0) << name << " never succeeded";
    // Looking up a name that was never drawn creates a zero entry, so a listed edit that was not
    // reached fails this check too.
    for (const char* name : {"moveClip", "splitClip", "trimClipStart", "trimClipEnd", "setClipPitchTime",
                             "setProjectTempo", "moveCrossfade", "replaceUnder", "pasteClips", "setClipFades"})
        EXPECT_GT (outcomes[name].second, 0) << name << " never failed";
}
