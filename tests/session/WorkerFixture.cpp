/*
 * Runs a session controller against a reference engine and drives both from the test's message
 * thread. SetUp fills the environment before start() builds the controller, whose callback appends
 * each view to a shared list while the loop is pumped. waitFor() alternates pumping with a look at
 * the newest view, and connectReady() is built on it. Fault control and shutdown find the engine
 * through the JSON records in the discovery folder, so they need that folder to still exist.
 */
#include "WorkerFixture.h"

#include "engine/DiscoveryRecord.h"
#include "engine/HttpTransport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <csignal>

namespace tktest
{
// A constant above -2 fills every sample; the default of exactly -2 selects the 440 Hz sine. At
// 44100 Hz, frame 0 is 0 and frame 25, about a quarter of a period on, is close to the 0.5 peak.
void writeWav (const juce::File& file, int channels, int frames, double sampleRate, bool asFloat, float constant)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to a file that exists, so an older one is removed first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, asFloat ? 32 : 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream once it has been created. Releasing before the check would leak
    // the stream on failure; not releasing would delete it twice.
    stream.release();
    // Zero frames still get a one-sample buffer, while the write below uses the real count and
    // adds no audio.
    juce::AudioBuffer<float> buffer (channels, std::max (frames, 1));
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (ch, i,
                              constant > -2.0f ? constant
                                               : 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi *
                                                                          440.0 * i / sampleRate));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

juce::File WorkerFixture::refengineExecutable (const juce::String& name)
{
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // The second root is three levels above the running program: /b/tests/session/prog gives /b.
    // If neither root has the file, the empty File returned is what engineBuilt() tests for.
    for (const auto& root : {buildDirectory(), exe.getParentDirectory().getParentDirectory().getParentDirectory()})
        if (const auto file = root.getChildFile ("refengine").getChildFile (name); file.existsAsFile())
            return file;
    return {};
}

bool WorkerFixture::engineBuilt()
{
    return refengineExecutable ("tk-launcher") != juce::File() && refengineExecutable ("tk-refengine") != juce::File();
}

void WorkerFixture::SetUp()
{
    const auto root = folder.path();
    root.getChildFile ("home").createDirectory();
    // A std::list constructs each entry in place and never relocates it, so the guards need no
    // copy or move.
    env.emplace_back ("HOME", root.getChildFile ("home").getFullPathName());
    env.emplace_back ("TK_CLIENT_STATE_DIR", stateDir().getFullPathName());
    env.emplace_back ("TK_ENGINE_DISCOVERY_DIR", root.getChildFile ("discovery").getFullPathName());
    env.emplace_back ("TK_ENGINE_DATA_DIR", root.getChildFile ("data").getFullPathName());
    env.emplace_back ("TK_LAUNCHER_PATH", refengineExecutable ("tk-launcher").getFullPathName());
    env.emplace_back ("TK_REFENGINE_FAULTS", "1");
    env.emplace_back ("TK_REFENGINE_LOADING_MS", "0");
    env.emplace_back ("TK_REFENGINE_VARIANT_DELAY_MS", "20");
    env.emplace_back ("TK_REFENGINE_IDLE_EXIT_SEC", "30");
    env.emplace_back ("no_proxy", "127.0.0.1,localhost");
}

// The controller goes first, while its engine still runs; the engine is then found through records
// in the folder, which outlives this call.
void WorkerFixture::TearDown()
{
    stop();
    stopEngine();
}

void WorkerFixture::start (bool seedExample)
{
    // Views from an earlier controller would otherwise satisfy the next waitFor() at once.
    snapshots.clear();
    controller = std::make_unique<tonekiln::SessionController> (
        [this] (tonekiln::SessionView v) { snapshots.push_back (std::move (v)); }, seedExample);
}

void WorkerFixture::stop()
{
    controller.reset();
    pump (20); // anything posted before the end must reach nobody
}

void WorkerFixture::pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Only the newest view is tested, so a state that comes and goes within one 10 ms pump can be
// missed. The check after the loop catches a view delivered by the last pump, and makes a timeout
// of 0 a single look.
bool WorkerFixture::waitFor (const std::function<bool (const tonekiln::SessionView&)>& predicate, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (!snapshots.empty() && predicate (snapshots.back()))
            return true;
        pump (10);
    }
    return !snapshots.empty() && predicate (snapshots.back());
}

void WorkerFixture::connectReady()
{
    controller->connect();
    // Waiting for the failure status too ends the wait early, and the second assertion then
    // reports the notice. A failed ASSERT leaves this method only; the calling test goes on.
    ASSERT_TRUE (waitFor ([] (const auto& v) { return v.ready || v.status == "Engine unavailable"; }))
        << (snapshots.empty() ? juce::String() : last().status + " / " + last().notice);
    ASSERT_TRUE (last().ready) << last().notice;
}

namespace
{
// Takes the first record that can be read and skips the others; with none, the endpoint is empty.
tonekiln::HttpEndpoint controlEndpoint (const juce::File& discoveryDir)
{
    for (const auto& record : discoveryDir.findChildFiles (juce::File::findFiles, false, "*.json"))
    {
        tonekiln::DiscoveryValues values;
        juce::String error;
        if (tonekiln::readDiscoveryRecord (record, values, error))
            return {values.baseAddress, values.token};
    }
    return {{}, {}};
}
} // namespace

void WorkerFixture::inject (const juce::String& faultJson)
{
    const auto control = controlEndpoint (folder.child ("discovery"));
    const auto reply = tonekiln::httpPost (control, "POST", "/_control/faults", juce::JSON::parse (faultJson), 3000);
    ASSERT_TRUE (reply.succeeded()) << reply.status << " " << reply.body;
}

// Adds up the remaining counts of all faults on the route: entries of 3 and 2 give 5. A reply
// without a "faults" array gives 0.
int WorkerFixture::pendingCount (const juce::String& route)
{
    const auto control = controlEndpoint (folder.child ("discovery"));
    const auto reply = tonekiln::httpGet (control, "/_control/faults", 3000);
    int count = 0;
    const auto listing = juce::JSON::parse (reply.body).getProperty ("faults", {});
    if (const auto* faults = listing.getArray())
        for (const auto& fault : *faults)
            if (fault.getProperty ("route", {}).toString() == route)
                count += (int) fault.getProperty ("count", 0);
    return count;
}

void WorkerFixture::stopEngine()
{
    for (const auto& record : folder.child ("discovery").findChildFiles (juce::File::findFiles, false, "*.json"))
    {
        const auto pid = (int) juce::JSON::parse (record.loadFileAsString()).getProperty ("pid", 0);
        // A record without a pid yields 0, which would signal the test's own process group; 1 is
        // the init process and negative values address groups.
        if (pid > 1)
            ::kill (pid, SIGTERM);
    }
}
} // namespace tktest
