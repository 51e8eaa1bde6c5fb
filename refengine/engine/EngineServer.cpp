/*
 * Serves the sound engine's HTTP API on the loopback address. Each request first passes the token
 * check; a route then takes any planned fault, checks the lease, calls its handler for an
 * ApiReply, lets the fault alter it, and hands it to write. Handlers share the artifact store,
 * lease table and job queue. The owner must call bind before serve, which blocks until stop is
 * called from another thread. Faults are test behaviour, such as delays or cut-off bodies, planted
 * through a control route that exists only when enabled.
 */
#include "refengine/engine/EngineServer.h"

#include "base/AtomicFile.h"
#include "base/HexIds.h"
#include "base/JsonReader.h"
#include "base/JsonWriter.h"
#include "base/RuntimeConfig.h"
#include "refengine/engine/ApiReply.h"
#include "refengine/engine/ArtifactRecord.h"
#include "refengine/engine/ArtifactStore.h"
#include "refengine/engine/FaultPlan.h"
#include "refengine/engine/JobQueue.h"
#include "refengine/engine/JobRequestLog.h"
#include "refengine/engine/LeaseTable.h"
#include "refengine/engine/SecretTokens.h"
#include "refengine/synth/PostProcess.h"
#include "refengine/synth/WavFiles.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>

namespace tonekiln::refengine
{
namespace
{
constexpr size_t requestBodyLimit = 4 * 1024 * 1024;
constexpr juce::int64 audioFileLimit = 256 * 1024 * 1024;
// Lengths come from dividing frames by the sample rate, so limits get a millisecond of tolerance
// against rounding.
constexpr double sourceSlackSec = 0.001;

const juce::String notFoundMessage = "That sound or job is no longer available.";

// Set once a route has written its own reply, so the error handler leaves that reply alone.
thread_local bool replyWritten = false;

juce::String header (const httplib::Request& request, const char* name)
{
    return juce::String::fromUTF8 (request.get_header_value (name).c_str());
}

juce::String pathPart (const httplib::Request& request, int index)
{
    // Match 0 is the whole path, so index 1 is the first captured segment.
    return juce::String::fromUTF8 (request.matches[(size_t) index].str().c_str());
}

/** The body as JSON; void when it is not valid UTF-8 JSON. */
juce::var parseBody (const httplib::Request& request)
{
    const auto& body = request.body;
    if (!juce::CharPointer_UTF8::isValidString (body.data(), (int) body.size()))
        return {};
    juce::var parsed;
    if (!tonekiln::parseJson (juce::String::fromUTF8 (body.data(), (int) body.size()), parsed).wasOk())
        return {};
    return parsed;
}

/** The bytes of a reply body, from memory or from a file, with an optional flipped byte. */
struct Payload
{
    std::string data;
    juce::File file;
    size_t size = 0;
    juce::int64 corruptAt = -1;

    // Copies the range from offset into out. The caller keeps the range inside size. False means
    // that the file could not be opened or gave fewer bytes than asked for.
    bool read (size_t offset, size_t length, std::string& out) const
    {
        if (file == juce::File())
            out.assign (data, offset, length);
        else
        {
            // The file is opened afresh for each piece, so no handle or position is carried
            // between calls.
            juce::FileInputStream in (file);
            if (!in.openedOk() || !in.setPosition ((juce::int64) offset))
                return false;
            out.resize (length);
            if (in.read (out.data(), (int) length) != (int) length)
                return false;
        }
        // corruptAt counts from the start of the body, so it is shifted into this piece. With
        // corruptAt 50000, the piece 0 to 65535 changes its byte 50000 and the next piece changes
        // none. Flipping with a nonzero mask always alters the byte.
        if (corruptAt >= (juce::int64) offset && corruptAt < (juce::int64) (offset + length))
            out[(size_t) (corruptAt - (juce::int64) offset)] ^= 0x5a;
        return true;
    }
};
} // namespace

struct EngineServer::Impl
{
    using Clock = std::chrono::steady_clock;

    explicit Impl (const EngineConfig& c)
        : config (c), store (c.dataDirectory), leases (c.leaseTtlMs), jobs (store, c.queueCapacity, c.variantDelayMs),
          requests (c.dataDirectory), tokenText (randomHex (32)), instance (randomHex (16)), startedAt (Clock::now()),
          lastRequest (Clock::now().time_since_epoch().count())
    {
        // The handlers capture this, which stays valid because EngineServer holds Impl through a
        // unique_ptr and never moves the object itself.
        installHandlers();
    }

    //==============================================================================
    bool ready() const { return Clock::now() - startedAt >= std::chrono::milliseconds (config.loadingMs); }

    // Waits on a condition instead of sleeping, so that stop can end a long delay at once. The
    // predicate also covers a stop that came before the wait, and wake-ups without cause.
    void pause (int milliseconds)
    {
        std::unique_lock<std::mutex> held (sleepLock);
        sleeper.wait_for (held, std::chrono::milliseconds (milliseconds), [this] { return stopping.load(); });
    }

    /** Lease headers: required on the guarded routes (all but the lease create under the strict policy). */
    std::optional<ApiReply> checkLease (const httplib::Request& request, bool guarded)
    {
        // With the strict policy off, unguarded routes such as polling and downloads work without
        // any lease headers.
        if (!guarded && !config.strictLeases)
            return std::nullopt;
        const auto leaseId = header (request, "X-TK-Lease-Id");
        const auto sessionToken = header (request, "X-TK-Session-Token");
        if (leaseId.isEmpty() || sessionToken.isEmpty())
            return errorReply (401, "LEASE_REQUIRED", "This request needs a client lease.");
        // Expired gets its own 410, which tells a client to take a new lease. Unknown and invalid
        // share one 401.
        switch (leases.verify (leaseId, sessionToken))
        {
            case LeaseTable::Check::ok:
                return std::nullopt;
            case LeaseTable::Check::expired:
                return errorReply (410, "LEASE_EXPIRED", "The client lease has expired.");
            case LeaseTable::Check::unknown:
            case LeaseTable::Check::invalid:
                break;
        }
        return errorReply (401, "LEASE_INVALID", "The client lease is not valid.");
    }

    //==============================================================================
    ApiReply createLease (const httplib::Request& request)
    {
        const auto body = parseBody (request);
        // A body that did not parse is void and has no properties, so it fails this test as well
        // and needs no check of its own.
        if (!isLowerHex (body["clientId"].toString(), 32) || !body["client"].isString())
            return errorReply (400, "INVALID_REQUEST", "A lease needs a 32-digit client id and a client name.");
        const auto grant = leases.create (body["clientId"].toString());
        // The heartbeat interval is fixed while the lease life is configurable. At the default of
        // 180000 ms, twelve intervals of 15 seconds fit into one life.
        return jsonReply (201, object ({{"leaseId", grant.leaseId},
                                        {"sessionToken", grant.sessionToken},
                                        {"expiresInSec", leases.timeToLiveSeconds()},
                                        {"heartbeatSec", 15}}));
    }

    ApiReply heartbeat (const httplib::Request& request)
    {
        const auto leaseId = pathPart (request, 1);
        const auto body = parseBody (request);
        // The lease id comes from the path, the client id from the body and the token from a
        // header; all three go to the table, which decides.
        switch (leases.heartbeat (leaseId, body["clientId"].toString(), header (request, "X-TK-Session-Token")))
        {
            case LeaseTable::Check::ok:
                return jsonReply (200, object ({{"leaseId", leaseId}, {"expiresInSec", leases.timeToLiveSeconds()}}));
            case LeaseTable::Check::unknown:
                return errorReply (404, "NOT_FOUND", "That lease is unknown.");
            case LeaseTable::Check::expired:
                return errorReply (410, "LEASE_EXPIRED", "The client lease has expired.");
            case LeaseTable::Check::invalid:
                break;
        }
        return errorReply (401, "LEASE_INVALID", "The lease does not belong to this client.");
    }

    ApiReply releaseLease (const httplib::Request& request)
    {
        // An expired lease answers 404 here, like an unknown one, since there is nothing left to
        // release. The heartbeat route tells the two apart.
        switch (leases.release (pathPart (request, 1), header (request, "X-TK-Session-Token")))
        {
            case LeaseTable::Check::ok:
                return emptyReply (204);
            case LeaseTable::Check::invalid:
                return errorReply (401, "LEASE_INVALID", "The lease does not belong to this client.");
            case LeaseTable::Check::unknown:
            case LeaseTable::Check::expired:
                break;
        }
        return errorReply (404, "NOT_FOUND", "That lease is unknown.");
    }

    ApiReply health()
    {
        // Read once, so that the status and every backend agree even if loading ends while the
        // reply is being built.
        const bool isReady = ready();
        juce::Array<juce::var> backends;
        // The entry with an empty adapterId is always present, and one entry per profile follows
        // it.
        backends.add (object ({{"adapterId", ""}, {"ready", isReady}}));
        for (const auto& profile : profileIds())
            backends.add (object ({{"adapterId", profile}, {"ready", isReady}}));
        return jsonReply (200, object ({{"status", isReady ? "ok" : "loading"},
                                        {"instanceId", instance},
                                        {"capabilities", object ({{"fixedLoopLength", true}})},
                                        {"backends", backends}}));
    }

    ApiReply models()
    {
        juce::Array<juce::var> list;
        for (const auto* id : {"small-sfx", "small-music"})
            list.add (object ({{"id", id}, {"installed", true}, {"qualified", true}}));
        return jsonReply (200, object ({{"models", list}}));
    }

    //==============================================================================
    ApiReply submitJob (const httplib::Request& request, const Fault* fault)
    {
        // Parsing comes before the readiness test, so a malformed request gets its own refusal
        // even while the engine is still loading.
        auto parsed = parseGenerationRequest (parseBody (request), profileIds());
        if (!parsed.request)
            return errorReply (parsed.refusal.status, parsed.refusal.code, parsed.refusal.message);
        if (!ready())
            return errorReply (503, "BACKEND_UNAVAILABLE", "The sound engine is still loading its model.");

        JobSpec spec;
        spec.request = std::move (*parsed.request);
        auto& render = spec.request.render;
        // A text job has no source. For the other operations attachSource fills render.source, or
        // returns the refusal to send.
        if (render.operation != Operation::text)
            if (auto refusal = attachSource (spec.request))
                return *refusal;

        // A given seed is used as it is, zero included, because the optional is tested and not the
        // number. A drawn seed has its top bit masked off, so it is never negative:
        // ffffffffffffffff becomes 7fffffffffffffff.
        if (spec.request.seed)
            spec.seed = *spec.request.seed;
        else
            spec.seed = (juce::int64) (randomHex (8).getHexValue64() & 0x7fffffffffffffffll);
        // The job can run after this call has ended, so the fault's job settings are copied into
        // the spec instead of pointing at the Fault.
        if (fault != nullptr)
        {
            spec.forcedError = fault->jobError;
            spec.threeChannelOutput = fault->threeChannel;
            spec.heldUntilCancelled = fault->holdJob;
        }

        juce::String jobId;
        if (jobs.submit (std::move (spec), jobId) == JobQueue::Submission::queueFull)
            return errorReply (503, "QUEUE_FULL", "The sound engine queue is full.");
        // Logged only after the queue has accepted the job, when its id is known. The raw body is
        // passed on, not the parsed request.
        requests.record (jobId, request.body);
        return jsonReply (202, object ({{"jobId", jobId}, {"state", "queued"}}));
    }

    /** Reads the source of a variation, inpaint or continue now, so the job renders what was named at submission. */
    std::optional<ApiReply> attachSource (GenerationRequest& request)
    {
        auto& render = request.render;
        juce::File file;
        juce::var sourceRecord;
        // A stored sound is named by its id and anything else by a file path. With a path,
        // sourceRecord stays void, which matters for the class choice below.
        if (request.sourceArtifactId.isNotEmpty())
        {
            sourceRecord = store.record (request.sourceArtifactId);
            if (!sourceRecord.isObject())
                return errorReply (404, "NOT_FOUND", notFoundMessage);
            file = store.audioFile (request.sourceArtifactId);
        }
        else
        {
            // The size is tested before decoding, because the whole source is read into memory.
            file = juce::File (request.sourcePath);
            if (!file.existsAsFile() || file.getSize() > audioFileLimit)
                return errorReply (400, "INVALID_REQUEST", "The source file is missing or too large.");
        }

        auto audio = std::make_shared<juce::AudioBuffer<float>>();
        WavInfo info;
        if (!decodeWavStereo (file, *audio, info))
            return errorReply (400, "INVALID_REQUEST", "The source could not be read as a mono or stereo WAV.");
        const double length = info.durationSec();
        // With the slack, lengths from 0.049 to 120.001 seconds pass.
        if (length < 0.05 - sourceSlackSec || length > 120.0 + sourceSlackSec)
            return errorReply (400, "INVALID_REQUEST", "The source must last 0.05 to 120 seconds.");
        // A variation has no region to check. For the others a start at the very end of the source
        // is allowed: in a 10-second source, 10.0 passes and 10.1 is refused.
        if (render.operation != Operation::variation && render.startSec > length + sourceSlackSec)
            return errorReply (400, "INVALID_REQUEST", "The region must start within the source.");
        // The job shares ownership of the decoded samples, so later changes to the file do not
        // reach the render.
        render.source = audio;

        // A class the client gave is left alone. Otherwise the stored sound's class is used, and
        // if there is none that is recognised, as with a file path, one is guessed from the prompt
        // and the model.
        if (!request.classGiven)
        {
            const auto named = sampleClassFromName (sourceRecord["sampleClass"].toString());
            render.sampleClass =
                named ? *named : guessSampleClass (render.prompt, request.modelId == "small-music", false);
        }
        return std::nullopt;
    }

    ApiReply pollJob (const httplib::Request& request)
    {
        const auto status = jobs.status (pathPart (request, 1));
        // Anything but an object means that the queue has no such job.
        return status.isObject() ? jsonReply (200, status) : errorReply (404, "NOT_FOUND", notFoundMessage);
    }

    ApiReply cancelJob (const httplib::Request& request)
    {
        const auto jobId = pathPart (request, 1);
        if (!jobs.cancel (jobId))
            return errorReply (404, "NOT_FOUND", notFoundMessage);
        // The reply carries the job's status as it stands after the cancel.
        return jsonReply (200, jobs.status (jobId));
    }

    //==============================================================================
    ApiReply artifactRecord (const httplib::Request& request)
    {
        const auto id = pathPart (request, 1);
        const auto record = isSha256Hex (id) ? store.record (id) : juce::var();
        return record.isObject() ? jsonReply (200, record) : errorReply (404, "NOT_FOUND", notFoundMessage);
    }

    ApiReply artifactAudio (const httplib::Request& request)
    {
        const auto id = pathPart (request, 1);
        const auto file = store.audioFile (id);
        // The id comes from the URL and must have the form of a hash before the file is looked at
        // on disk. The record is required too, so a WAV left without one is not served.
        if (!isSha256Hex (id) || !store.record (id).isObject() || !file.existsAsFile())
            return errorReply (404, "NOT_FOUND", notFoundMessage);
        ApiReply reply;
        // The reply names the file and does not load it; write streams it in pieces. The size
        // noted here becomes the length of the body.
        reply.file = file;
        reply.fileSize = file.getSize();
        reply.contentType = "audio/wav";
        return reply;
    }

    ApiReply feedback (const httplib::Request& request)
    {
        const auto id = pathPart (request, 1);
        const auto body = parseBody (request);
        if (!body.isObject())
            return errorReply (400, "INVALID_REQUEST", "The body is not a JSON object.");
        if (body["decision"].toString() != "keep" || !body["decision"].isString())
            return errorReply (400, "INVALID_FEEDBACK", "Only the decision \"keep\" is accepted.");
        // An id of the wrong form is treated as unknown without asking the store, so both cases
        // end in the same 404.
        switch (isSha256Hex (id) ? store.keep (id) : ArtifactStore::KeepOutcome::unknown)
        {
            case ArtifactStore::KeepOutcome::kept:
                return emptyReply (204);
            case ArtifactStore::KeepOutcome::failed:
                return errorReply (500, "STORE_WRITE_FAILED", "The keep could not be saved.");
            case ArtifactStore::KeepOutcome::unknown:
                break;
        }
        return errorReply (404, "NOT_FOUND", notFoundMessage);
    }

    ApiReply library() { return jsonReply (200, object ({{"items", store.keptRecords()}})); }

    ApiReply bounce (const httplib::Request& request)
    {
        const auto body = parseBody (request);
        const auto requestId = body["requestId"].toString();
        const auto path = body["path"].toString();
        const auto name = body.getProperty ("name", {});
        const auto lineage = body["lineage"];
        // The path must be absolute, keep must be a real JSON true, and the lineage must list at
        // least one source. A missing field reads as void and fails its own test.
        if (body["schema"].toString() != "tonekiln.bounce_request.v1" || requestId.isEmpty() ||
            requestId.length() > 128 || !body["path"].isString() || !isAbsolutePathText (path) ||
            !body["keep"].isBool() || !(bool) body["keep"] || !lineage.isObject() || !lineage["sources"].isArray() ||
            lineage["sources"].size() == 0)
            return errorReply (400, "INVALID_REQUEST", "The bounce request is incomplete.");
        // The name is optional: an absent one is void and passes. One that is present must be a
        // string of 1 to 80 of the listed characters, so an empty string is refused.
        if (!name.isVoid() &&
            (!name.isString() || name.toString().isEmpty() || name.toString().length() > 80 ||
             !name.toString().containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-")))
            return errorReply (400, "INVALID_REQUEST",
                               "The bounce name may use only letters, digits, \"_\" and \"-\".");

        {
            std::lock_guard<std::mutex> guard (bounceLock);
            // A repeated requestId gets the stored record back without its file being read again,
            // so a client can resend after a lost reply. This map lives in memory and starts empty
            // with each engine.
            if (const auto known = bounces.find (requestId); known != bounces.end())
                return jsonReply (201, store.record (known->second));
        }

        juce::MemoryBlock bytes;
        if (!readFileCapped (juce::File (path), audioFileLimit, bytes) || bytes.getSize() == 0)
            return errorReply (400, "INVALID_REQUEST", "The render file could not be read as a WAV.");
        // The header is read from the bytes that will be stored, not from the path a second time.
        const auto info = inspectWav (bytes);
        if (!info.ok)
            return errorReply (400, "INVALID_REQUEST", "The render file could not be read as a WAV.");

        juce::String error;
        // The callback runs during add and only for bytes not stored before, so capturing locals
        // by reference is fine. Bytes already in the store keep their earlier record, whatever
        // name this request gives.
        const auto artifactId = store.add (
            bytes,
            [&] (const juce::String& id) {
                return makeBounceRecord (id, name.toString(), requestId, info.durationSec(), (int) info.sampleRate,
                                         info.channels);
            },
            error);
        // An empty id skips the keep. The keep matters when the bytes were already stored as a
        // sound nobody had kept; for a record already marked it changes nothing.
        if (artifactId.isEmpty() || store.keep (artifactId) != ArtifactStore::KeepOutcome::kept)
            return errorReply (500, "STORE_WRITE_FAILED", "The bounce could not be stored in the Library.");
        store.storeLineage (artifactId, lineage);
        {
            std::lock_guard<std::mutex> guard (bounceLock);
            // Remembered only once the sound is stored and kept, so a request that failed can be
            // sent again under the same id.
            bounces[requestId] = artifactId;
        }
        return jsonReply (201, store.record (artifactId));
    }

    //==============================================================================
    static void applyFault (ApiReply& reply, const Fault& fault)
    {
        // The reply's JSON may share its object with the store, so it is cloned before any change.
        // An artifacts list of a, b becomes a, b, a.
        if (fault.duplicateArtifacts && reply.json["artifacts"].size() > 0)
        {
            reply.json = reply.json.clone();
            if (auto* ids = reply.json["artifacts"].getArray())
                ids->add (ids->getFirst());
        }
        // The steps from here run in a fixed order and later ones win: edited properties, then a
        // whole error object, then a raw body. Each clears the file, because write prefers a file
        // to any other content.
        if (fault.set.isObject() || !fault.remove.isEmpty())
        {
            // A reply without a JSON object, such as audio, starts from an empty one.
            reply.json = reply.json.isObject() ? reply.json.clone() : juce::var (new juce::DynamicObject());
            for (const auto& property : fault.set.getDynamicObject() != nullptr
                                            ? fault.set.getDynamicObject()->getProperties()
                                            : juce::NamedValueSet())
                reply.json.getDynamicObject()->setProperty (property.name, property.value);
            // Removal follows setting, so a key named in both ends up absent.
            for (const auto& key : fault.remove)
                reply.json.getDynamicObject()->removeProperty (key);
            reply.file = juce::File();
        }
        if (fault.error.isObject())
        {
            reply.json = object ({{"error", fault.error}});
            reply.file = juce::File();
            reply.contentType = "application/json";
        }
        if (fault.hasBody)
        {
            // With the JSON gone, write falls through to the raw text.
            reply.json = juce::var();
            reply.raw = fault.body.toStdString();
            reply.file = juce::File();
            reply.contentType = "text/plain";
        }
        // Zero leaves the status that the steps above ended with.
        if (fault.status != 0)
            reply.status = fault.status;
        if (fault.location.isNotEmpty())
            reply.headers.set ("Location", fault.location);
    }

    // Turns a reply into an httplib response. Plain replies held in memory are handed over whole;
    // files and altered bodies go through a content provider that httplib calls piece by piece
    // after this method has returned.
    void write (const ApiReply& reply, const Fault* fault, httplib::Response& response)
    {
        // httplib calls its error handler for error statuses, including those set here. Without
        // this mark, that handler would replace the route's own error body.
        replyWritten = true;
        response.status = reply.status;
        for (const auto& key : reply.headers.getAllKeys())
            response.set_header (key.toStdString(), reply.headers[key].toStdString());

        // The providers below outlive this call, so they share ownership of the payload instead of
        // referring to a local.
        auto payload = std::make_shared<Payload>();
        if (reply.file != juce::File())
        {
            payload->file = reply.file;
            payload->size = (size_t) reply.fileSize;
        }
        else
        {
            // Non-ASCII text goes out escaped, as engines commonly write it.
            payload->data = reply.hasJson() ? toJsonOneLine (reply.json, true).toStdString() : reply.raw;
            // Padding adds spaces after the text, which JSON allows, so the body still parses: 40
            // bytes with padTo 100 gain 60 spaces. A padTo at or below the current size adds
            // nothing. Replies served from a file are not padded.
            if (fault != nullptr && fault->padTo > (juce::int64) payload->data.size())
                payload->data.append ((size_t) fault->padTo - payload->data.size(), ' ');
            payload->size = payload->data.size();
        }
        // A 204 ends here without a body, unless a transfer fault asks for a special way of
        // sending.
        if (payload->size == 0 && (fault == nullptr || fault->transfer.isEmpty()))
            return;
        // The middle byte is picked, so for a WAV of ordinary length the damage falls in the
        // samples and not in the header.
        if (fault != nullptr && fault->corrupt && payload->size > 0)
            payload->corruptAt = (juce::int64) payload->size / 2;

        const auto type = reply.contentType.toStdString();
        const auto transfer = fault != nullptr ? fault->transfer : juce::String();
        const int stallMs = fault != nullptr ? fault->stallMs : 0;
        // The status and headers stay as they were, but the body is dropped.
        if (transfer == "zero-length")
        {
            response.set_content ("", type);
            return;
        }
        if (transfer == "chunked")
        {
            // Chunked sending announces no total length, so the end is marked by done. A piece
            // that cannot be read ends the body in the same way.
            response.set_chunked_content_provider (
                type,
                [payload] (size_t offset, httplib::DataSink& sink)
                {
                    std::string chunk;
                    if (offset >= payload->size ||
                        !payload->read (offset, juce::jmin ((size_t) 65536, payload->size - offset), chunk))
                    {
                        sink.done();
                        return true;
                    }
                    return sink.write (chunk.data(), chunk.size());
                });
            return;
        }
        // Only an unaltered body in memory may take this short way. A file must be streamed, and a
        // corrupted body must pass through Payload::read, where the byte is flipped.
        if (transfer.isEmpty() && payload->file == juce::File() && payload->corruptAt < 0)
        {
            response.set_content (payload->data, type);
            return;
        }
        const size_t half = payload->size / 2;
        // httplib calls the provider many times, so the flag is shared between calls and the stall
        // happens once.
        auto stalled = std::make_shared<bool> (false);
        response.set_content_provider (
            payload->size, type,
            [this, payload, transfer, half, stallMs, stalled] (size_t offset, size_t length, httplib::DataSink& sink)
            {
                // Pieces of at most 64 KiB keep a large file from being loaded whole.
                size_t chunkLength = juce::jmin ((size_t) 65536, length);
                if (transfer == "truncate" || transfer == "stall")
                {
                    // For 200000 bytes, half is 100000: pieces of 65536 and 34464 go out, and the
                    // call at offset 100000 returns false.
                    if (offset >= half && transfer == "truncate")
                        return false; // closes the connection short of Content-Length
                    if (offset >= half && !*stalled)
                    {
                        *stalled = true;
                        pause (stallMs);
                    }
                    // The piece is cut to end exactly at the half, so a call at that offset is
                    // sure to come.
                    if (offset < half)
                        chunkLength = juce::jmin (chunkLength, half - offset);
                }
                std::string chunk;
                // Returning false makes httplib give up the response, whether the read or the
                // client's connection failed.
                return payload->read (offset, chunkLength, chunk) && sink.write (chunk.data(), chunk.size());
            });
    }

    using RouteHandler = std::function<ApiReply (const httplib::Request&, const Fault*)>;

    /** Wraps a route: counts the request, applies any fault for it, checks leases and writes the reply. */
    httplib::Server::Handler route (const char* faultRoute, bool leaseGuarded, RouteHandler handler)
    {
        // The returned handler is stored in the server, so it holds the route's handler by value.
        // The order of its steps matters: delay, lease expiry, lease check, handler, changes to
        // the reply, then writing.
        return [this, faultRoute, leaseGuarded, handler] (const httplib::Request& request, httplib::Response& response)
        {
            // Marks activity for idleFor. Requests refused for their token and those to unknown or
            // control routes do not pass here, so they do not keep the engine awake.
            lastRequest = Clock::now().time_since_epoch().count();
            auto fault = faultRoute != nullptr ? faults.take (faultRoute) : std::nullopt;
            if (fault && fault->delayMs > 0)
                pause (fault->delayMs);
            // Done before the lease check, so this same request already finds its lease expired.
            if (fault && fault->expireLeases)
                leases.expireAll();

            // Creating a lease is exempt even under the strict policy; otherwise no client could
            // get its first one.
            const bool isLeaseCreate = juce::String (faultRoute) == "leases.create";
            auto reply = isLeaseCreate ? std::optional<ApiReply>() : checkLease (request, leaseGuarded);
            if (!reply)
                reply = handler (request, fault ? &*fault : nullptr);
            // The fault changes whatever reply was chosen, including a lease refusal.
            if (fault)
                applyFault (*reply, *fault);
            write (*reply, fault ? &*fault : nullptr, response);
        };
    }

    void installHandlers()
    {
        // One request per connection, so a client that goes quiet does not hold a worker thread
        // with an open connection.
        http.set_keep_alive_max_count (1);
        http.set_payload_max_length (requestBodyLimit);
        http.set_read_timeout (10, 0);
        http.set_write_timeout (30, 0);

        // Runs ahead of all routing, so the control routes and unknown paths need the token too. A
        // missing header reads as empty and cannot match, as the expected text starts with "Bearer
        // ".
        http.set_pre_routing_handler (
            [this] (const httplib::Request& request, httplib::Response& response)
            {
                const auto expected = "Bearer " + tokenText;
                if (constantTimeEquals (header (request, "Authorization"), expected))
                    return httplib::Server::HandlerResponse::Unhandled;
                write (errorReply (401, "UNAUTHORIZED", "The engine token is missing or wrong."), nullptr, response);
                return httplib::Server::HandlerResponse::Handled;
            });
        http.set_post_routing_handler (
            [] (const httplib::Request&, httplib::Response& response)
            {
                // HTTP does not allow Content-Length on a 204 reply.
                if (response.status == 204)
                    response.headers.erase ("Content-Length");
                // Worker threads serve many requests. If the mark stayed set, a later request that
                // httplib itself refused would miss its JSON error body.
                replyWritten = false; // the next request on this thread starts afresh
            });
        // Gives errors raised by httplib itself, such as a body over the limit, the same JSON form
        // as the routes' errors.
        http.set_error_handler (httplib::Server::HandlerWithResponse (
            [] (const httplib::Request&, httplib::Response& response)
            {
                if (replyWritten)
                    return httplib::Server::HandlerResponse::Unhandled;
                const auto body = errorBody (response.status >= 500 ? "INTERNAL" : "INVALID_REQUEST",
                                             response.status == 413 ? "The request body is too large."
                                                                    : "The request could not be read.");
                response.set_content (toJsonOneLine (body).toStdString(), "application/json");
                return httplib::Server::HandlerResponse::Handled;
            }));
        // An exception in a handler becomes a plain 500 whose text does not reveal the cause. A
        // fault taken for that request no longer applies.
        http.set_exception_handler (
            [this] (const httplib::Request&, httplib::Response& response, std::exception_ptr)
            { write (errorReply (500, "INTERNAL", "The sound engine failed on this request."), nullptr, response); });

        // Adapts handlers that have no use for the fault. submitJob is the exception, since it
        // copies settings from the fault into the job.
        auto plain = [] (auto member)
        { return [member] (const httplib::Request& r, const Fault*) { return member (r); }; };
        http.Post ("/v1/clients/leases",
                   route ("leases.create", false, plain ([this] (const auto& r) { return createLease (r); })));
        // Each id pattern takes exactly one path segment, so "/v1/jobs/x/cancel" does not match
        // the pattern for "/v1/jobs/x".
        http.Post (R"(/v1/clients/leases/([^/]+)/heartbeat)",
                   route ("leases.heartbeat", false, plain ([this] (const auto& r) { return heartbeat (r); })));
        http.Delete (R"(/v1/clients/leases/([^/]+))",
                     route ("leases.release", false, plain ([this] (const auto& r) { return releaseLease (r); })));
        http.Get ("/v1/health", route ("health", false, plain ([this] (const auto&) { return health(); })));
        http.Get ("/v1/models", route ("models", false, plain ([this] (const auto&) { return models(); })));
        // Routes marked true change jobs or the store and always need a lease. Those marked false
        // need one only under the strict policy.
        http.Post ("/v1/jobs",
                   route ("jobs.submit", true, [this] (const auto& r, const Fault* f) { return submitJob (r, f); }));
        http.Get (R"(/v1/jobs/([^/]+))",
                  route ("jobs.poll", false, plain ([this] (const auto& r) { return pollJob (r); })));
        http.Post (R"(/v1/jobs/([^/]+)/cancel)",
                   route ("jobs.cancel", true, plain ([this] (const auto& r) { return cancelJob (r); })));
        http.Get (R"(/v1/artifacts/([^/]+))",
                  route ("artifacts.metadata", false, plain ([this] (const auto& r) { return artifactRecord (r); })));
        http.Get (R"(/v1/artifacts/([^/]+)/audio)",
                  route ("artifacts.audio", false, plain ([this] (const auto& r) { return artifactAudio (r); })));
        http.Post (R"(/v1/artifacts/([^/]+)/feedback)",
                   route ("artifacts.feedback", true, plain ([this] (const auto& r) { return feedback (r); })));
        http.Get ("/v1/library", route ("library", false, plain ([this] (const auto&) { return library(); })));
        http.Post ("/v1/library/bounce",
                   route ("library.bounce", true, plain ([this] (const auto& r) { return bounce (r); })));

        // These bypass route, so they need no lease and cannot be hit by the faults they manage.
        // When disabled they are not registered, and the path gets the 404 for unknown routes.
        if (config.faultsEnabled)
        {
            http.Post ("/_control/faults",
                       [this] (const httplib::Request& request, httplib::Response& response)
                       {
                           const auto added = faults.add (parseBody (request));
                           write (added.wasOk() ? jsonReply (200, faults.describe())
                                                : errorReply (400, "INVALID_REQUEST", added.getErrorMessage()),
                                  nullptr, response);
                       });
            http.Get ("/_control/faults", [this] (const httplib::Request&, httplib::Response& response)
                      { write (jsonReply (200, faults.describe()), nullptr, response); });
            http.Delete ("/_control/faults",
                         [this] (const httplib::Request&, httplib::Response& response)
                         {
                             faults.clear();
                             write (emptyReply (204), nullptr, response);
                         });
        }

        // httplib tries handlers in the order of registration, so the catch-alls must come last or
        // they would hide the real routes. They give unknown paths a proper NOT_FOUND, which the
        // general error handler would report as INVALID_REQUEST.
        const auto unknown = [this] (const httplib::Request&, httplib::Response& response)
        { write (errorReply (404, "NOT_FOUND", "Unknown route."), nullptr, response); };
        http.Get (".*", unknown);
        http.Post (".*", unknown);
        http.Put (".*", unknown);
        http.Patch (".*", unknown);
        http.Delete (".*", unknown);
    }

    const EngineConfig config;
    // Members are built in this order and destroyed in reverse. The job queue is given the store,
    // so the store must stay declared above it.
    ArtifactStore store;
    LeaseTable leases;
    JobQueue jobs;
    JobRequestLog requests;
    FaultPlan faults;
    const juce::String tokenText, instance;
    const Clock::time_point startedAt;
    // Worker threads write this while idleFor may read it on another thread. It holds the raw
    // clock count, since the atomic needs a simple number.
    std::atomic<Clock::rep> lastRequest;
    std::atomic<bool> stopping{false};
    // sleepLock serves only the wait in pause; bounceLock guards the bounces map.
    std::mutex sleepLock, bounceLock;
    std::condition_variable sleeper;
    std::map<juce::String, juce::String> bounces;
    httplib::Server http;
    int boundPort = 0;
};

EngineServer::EngineServer (const EngineConfig& config) : impl (std::make_unique<Impl> (config)) {}

EngineServer::~EngineServer() = default;

bool EngineServer::bind (juce::String& error, bool& portUnavailable)
{
    // Cleared first, so the caller can tell a port that could not be bound from a folder or store
    // that could not be opened.
    portUnavailable = false;
    // The data folder is made before the store opens its own subfolder in it. Both come before the
    // port, so no client can connect to an engine without a store.
    if (!impl->config.dataDirectory.isDirectory() && !impl->config.dataDirectory.createDirectory())
    {
        error = "The data folder " + impl->config.dataDirectory.getFullPathName() + " could not be created.";
        return false;
    }
    if (const auto opened = impl->store.open(); opened.failed())
    {
        error = opened.getErrorMessage();
        return false;
    }
    // Port 0 lets the system choose a free port, which port() then reports. A failed bind gives -1
    // in both branches, so one test covers them.
    if (impl->config.port == 0)
        impl->boundPort = impl->http.bind_to_any_port ("127.0.0.1");
    else
        impl->boundPort = impl->http.bind_to_port ("127.0.0.1", impl->config.port) ? impl->config.port : -1;
    if (impl->boundPort <= 0)
    {
        portUnavailable = true;
        error = "No port could be bound on 127.0.0.1.";
        return false;
    }
    return true;
}

void EngineServer::serve()
{
    // Blocks for as long as the server runs, and needs a successful bind first.
    impl->http.listen_after_bind();
}

void EngineServer::stop()
{
    // The flag is set before the wake-up, so a paused handler sees it and returns. Handlers still
    // waiting would otherwise hold up the end of serve.
    impl->stopping = true;
    impl->sleeper.notify_all();
    impl->http.stop();
}

int EngineServer::port() const noexcept
{
    return impl->boundPort;
}
const juce::String& EngineServer::token() const noexcept
{
    return impl->tokenText;
}
const juce::String& EngineServer::instanceId() const noexcept
{
    return impl->instance;
}

bool EngineServer::idleFor (int seconds) const
{
    // Rebuilds the time point from the stored count. The count starts at construction, so a new
    // engine gets the full idle time before its first request.
    const auto last = Impl::Clock::time_point (Impl::Clock::duration (impl->lastRequest.load()));
    // All three must hold: no live lease, no job at work, and no routed request for the given
    // time. A long render therefore keeps the engine up even when nobody polls it.
    return !impl->leases.anyLive() && !impl->jobs.busy() && Impl::Clock::now() - last >= std::chrono::seconds (seconds);
}
} // namespace tonekiln::refengine
