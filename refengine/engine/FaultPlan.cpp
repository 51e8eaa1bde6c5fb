/*
 * Holds a queue of scripted misbehaviours, filled from JSON and drained one request at a time. add
 * turns each spec into a Fault through addOne, which validates it fully before queueing it; take
 * then hands its caller the oldest queued fault for a route and uses up one of its runs. The queue
 * can be reached from several threads, so each access to it holds the mutex, while parsing and
 * validation finish before the lock is taken.
 */
#include "refengine/engine/FaultPlan.h"

#include "base/JsonValues.h"
#include "refengine/engine/ApiReply.h"

namespace tonekiln::refengine
{
const juce::StringArray& FaultPlan::routes()
{
    static const juce::StringArray names{"leases.create",
                                         "leases.heartbeat",
                                         "leases.release",
                                         "health",
                                         "models",
                                         "jobs.submit",
                                         "jobs.poll",
                                         "jobs.cancel",
                                         "artifacts.metadata",
                                         "artifacts.audio",
                                         "artifacts.feedback",
                                         "library",
                                         "library.bounce"};
    return names;
}

juce::Result FaultPlan::add (const juce::var& body)
{
    if (body.hasProperty ("faults"))
    {
        if (!body["faults"].isArray())
            return juce::Result::fail ("\"faults\" must be an array.");
        // Each spec is queued as soon as it passes, so when the third of three is malformed the
        // first two stay queued until take or clear removes them.
        for (const auto& spec : *body["faults"].getArray())
            if (auto result = addOne (spec); result.failed())
                return result;
        return juce::Result::ok();
    }
    return addOne (body);
}

juce::Result FaultPlan::addOne (const juce::var& spec)
{
    if (!spec.isObject() || !routes().contains (spec["route"].toString()))
        return juce::Result::fail ("Unknown fault route; use one of " + routes().joinIntoString (", ") + ".");

    // The empty string stands for no transfer fault: a missing key reads as empty text and must
    // pass the contains check below.
    static const juce::StringArray transfers{"", "truncate", "chunked", "zero-length", "stall"};
    Fault fault;
    fault.route = spec["route"].toString();
    fault.count = jsonToInt (spec.getProperty ("count", 1));
    fault.delayMs = jsonToInt (spec.getProperty ("delayMs", 0));
    fault.status = jsonToInt (spec.getProperty ("status", 0));
    fault.error = spec.getProperty ("error", {});
    fault.hasBody = spec.hasProperty ("body");
    fault.body = spec["body"].toString();
    fault.set = spec.getProperty ("set", {});
    fault.padTo = jsonToInt64 (spec.getProperty ("padTo", 0));
    fault.transfer = spec["transfer"].toString();
    fault.stallMs = jsonToInt (spec.getProperty ("stallMs", 0));
    fault.corrupt = spec.getProperty ("corrupt", false);
    fault.location = spec["location"].toString();
    fault.duplicateArtifacts = spec.getProperty ("duplicateArtifacts", false);
    fault.expireLeases = spec.getProperty ("expireLeases", false);
    fault.jobError = spec.getProperty ("jobError", {});
    fault.threeChannel = spec.getProperty ("threeChannel", false);
    fault.holdJob = spec.getProperty ("holdJob", false);
    if (const auto* names = spec["remove"].getArray())
        for (const auto& name : *names)
            fault.remove.add (name.toString());

    // A status of 0 passes because it means no override; otherwise it must lie in 100 to 599, so
    // 99 and 600 are refused. A count below 1 is refused because take tests for zero only after
    // decrementing, and would step past it and keep the entry.
    if (fault.count < 1 || fault.delayMs < 0 || fault.stallMs < 0 || fault.padTo < 0 ||
        !transfers.contains (fault.transfer) || (fault.status != 0 && (fault.status < 100 || fault.status > 599)) ||
        (!fault.set.isVoid() && !fault.set.isObject()) || (!fault.error.isVoid() && !fault.error.isObject()) ||
        (!fault.jobError.isVoid() && !fault.jobError.isObject()))
        return juce::Result::fail ("Malformed fault.");

    std::lock_guard<std::mutex> guard (lock);
    faults.push_back (fault);
    return juce::Result::ok();
}

void FaultPlan::clear()
{
    std::lock_guard<std::mutex> guard (lock);
    faults.clear();
}

std::optional<Fault> FaultPlan::take (const juce::String& route)
{
    std::lock_guard<std::mutex> guard (lock);
    for (auto it = faults.begin(); it != faults.end(); ++it)
    {
        if (it->route != route)
            continue;
        // The copy is made before the erase, which invalidates the iterator. With count 2 the
        // first call leaves 1 and the entry in place, and the second reaches 0 and removes it; a
        // later fault for the same route waits until then.
        auto fault = *it;
        if (--it->count == 0)
            faults.erase (it);
        return fault;
    }
    return std::nullopt;
}

juce::var FaultPlan::describe() const
{
    std::lock_guard<std::mutex> guard (lock);
    juce::Array<juce::var> pending;
    for (const auto& fault : faults)
        pending.add (object ({{"route", fault.route}, {"count", fault.count}}));
    return object ({{"faults", pending}});
}
} // namespace tonekiln::refengine
