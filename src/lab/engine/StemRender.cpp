/*
 * Turns a StemPlan into a file in the stem cache and reports the outcome as a BounceResult. Both
 * overloads meet in the second one, which answers from an existing file, refuses a plan that
 * cannot be rendered, or hands the plan's project and snapshot to bounceProject. The stem's own
 * entry is added to the provenance record only after the bounce has succeeded.
 */
#include "lab/engine/StemRender.h"

#include "lab/engine/BounceWriter.h"
#include "lab/engine/RenderProvenance.h"

namespace tonekiln::lab
{
namespace
{
BounceResult failed (const juce::String& message)
{
    BounceResult result;
    result.message = message;
    return result;
}
} // namespace

BounceResult renderStem (const StemPlan& plan, const std::atomic<bool>* cancel)
{
    BounceControl control;
    control.cancelFlag = cancel;
    return renderStem (plan, control);
}

BounceResult renderStem (const StemPlan& plan, const BounceControl& control)
{
    if (plan.file == juce::File())
        return failed ("That track no longer exists.");

    // This has to come before the snapshot check: a cached plan carries a null snapshot and would
    // otherwise be refused.
    if (plan.file.existsAsFile())
    {
        BounceResult result;
        result.ok = true;
        result.file = plan.file;
        result.provenance = provenanceFileFor (plan.file);
        return result;
    }

    if (plan.snapshot == nullptr)
        return failed ("The stem could not be prepared.");
    if (plan.project.tracks.empty() || plan.project.tracks.front().clips.empty())
        return failed ("That track has no clips: there is no stem to render.");

    auto result = bounceProject (plan.project, *plan.snapshot, plan.file, control);
    if (!result.ok)
        return result;

    // A record that cannot be read back as an object is left as written rather than replaced.
    auto record = readRenderProvenance (plan.file);
    // The var shares its DynamicObject, so a property set through object is part of the record
    // written back below.
    if (auto* object = record.getDynamicObject())
    {
        const auto& track = plan.project.tracks.front();
        auto stem = std::make_unique<juce::DynamicObject>();
        stem->setProperty ("trackId", track.trackId);
        stem->setProperty ("trackName", track.name);
        stem->setProperty ("cacheKey", plan.cacheKey);
        stem->setProperty ("policy", "One track as it sounds in the mix (inserts, channel EQ, gain, pan); other tracks "
                                     "and MASTER excluded; mute/solo ignored; time zero aligned.");
        // The new var takes over the reference-counted object that release gives up.
        object->setProperty ("stem", juce::var (stem.release()));
        writeRenderProvenance (result.provenance, record);
    }
    return result;
}
} // namespace tonekiln::lab
