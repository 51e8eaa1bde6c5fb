// Library benchmark: the two background reads of a sound and the drawing of a Library page.
//
//   bench_library [--files N]
//
// N stereo WAVs of 120 s at 44.1 kHz (16-bit, named by their SHA-256 as in the audio cache) are
// read (a) into a thumbnail, as the "Waveform thumbnails" thread does (hash check, then 72 peaks
// in 4096-frame blocks), against `sha256sum` over the same files, and (b) through the audition
// player's preparation (full decode, 256 peaks, the non-finite check), against `sox FILE -n stat`,
// in the same run and from the page cache on both sides. Rates are file megabytes per CPU second;
// X_speedup is the tool's CPU time over ours (above 1: we are faster). Last, one Library page of 18
// tiles with their thumbnails at the design size, in milliseconds of CPU per page.

#include "BenchSupport.h"
#include "app/WorkbenchGeometry.h"
#include "app/WorkbenchMode.h"
#include "base/Sha256OfFile.h"
#include "library/AudioPreview.h"
#include "library/SoundTile.h"
#include "library/WaveformCache.h"
#include "visual/Appearance.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <iostream>
#include <random>

using namespace tonekiln;
using tonekiln::bench::childrenCpuSeconds;
using tonekiln::bench::threadCpuSeconds;

namespace
{
constexpr const char* usage = "Usage: bench_library [--files N]\n"
                              "  --files N   how many 120 s stereo WAVs to read (1 to 32, default 4)\n";
constexpr int rounds = 3;
constexpr int pagesPerRun = 40;

void line (const juce::String& name, double value, const char* unit, int decimals = 1)
{
    std::cout << name << ": " << juce::String (value, decimals) << " " << unit << std::endl;
}

/** A 120 s stereo WAV of shaped noise (different in every file), renamed to its SHA-256. */
juce::File writeSound (const juce::File& folder, int index)
{
    const auto staged = folder.getChildFile ("staged.wav");
    staged.deleteFile();
    {
        auto stream = std::make_unique<juce::FileOutputStream> (staged);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
        if (writer == nullptr)
            return {};
        stream.release();
        std::minstd_rand random ((unsigned) index + 1);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        juce::AudioBuffer<float> block (2, 44100);
        for (int second = 0; second < 120; ++second)
        {
            const auto level = 0.2f + 0.6f * (float) ((second * 7 + index) % 10) / 10.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (ch, i, level * noise (random));
            writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
        }
    }
    const auto named = folder.getChildFile (sha256OfFile (staged) + ".wav");
    return staged.moveFileTo (named) ? named : juce::File();
}

/** The CPU seconds of the best of `rounds` runs of the work on this thread. */
template <typename Work> double bestThreadCpu (Work&& work)
{
    double best = 1.0e30;
    for (int r = 0; r < rounds; ++r)
    {
        const auto before = threadCpuSeconds();
        work();
        best = std::min (best, threadCpuSeconds() - before);
    }
    return best;
}

/** The CPU seconds (children's user and system time) of the best of `rounds` runs of the commands;
    negative when one of them did not run. */
double bestChildCpu (const juce::Array<juce::StringArray>& commands)
{
    double best = 1.0e30;
    for (int r = 0; r < rounds; ++r)
    {
        const auto before = childrenCpuSeconds();
        for (const auto& command : commands)
        {
            juce::ChildProcess child;
            if (!child.start (command, 0) || !child.waitForProcessToFinish (600000) || child.getExitCode() != 0)
                return -1.0;
        }
        best = std::min (best, childrenCpuSeconds() - before);
    }
    return best;
}

void compare (const juce::String& ours, const juce::String& tool, double ourCpu, double toolCpu, double megabytes)
{
    line (ours + "_rate", megabytes / ourCpu, "MB/s");
    if (toolCpu < 0.0)
    {
        std::cout << "# " << tool << " did not run" << std::endl;
        return;
    }
    line (tool + "_rate", megabytes / toolCpu, "MB/s");
    line (ours + "_speedup", toolCpu / ourCpu, "x", 2);
}

/** The gallery of the LIBRARY page: 18 tiles placed as the Workbench places them. */
class Gallery : public juce::Component
{
public:
    Gallery (const std::vector<LibrarySound>& sounds, const std::vector<float>& peaks)
    {
        const auto geometry = layoutWorkbench (1920, 1080, mode::library, "text", false);
        setSize (1920, 1080);
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            tiles[i].setSound (&sounds[i], &peaks, i == 3, -1, false);
            tiles[i].setBounds (geometry.pageTiles[i]);
            addAndMakeVisible (tiles[i]);
        }
    }

    void paint (juce::Graphics& g) override { g.fillAll (visual::currentPalette().paper); }

private:
    std::array<SoundTile, 18> tiles;
};

double pageMilliseconds (bool dark)
{
    visual::setAppearance (dark ? visual::darkAppearance : visual::lightAppearance);
    std::vector<LibrarySound> sounds (18);
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        sounds[i].artifactId = juce::String::toHexString ((int) i * 7919 + 1).paddedLeft ('0', 64);
        sounds[i].name = "kick_deep_punchy_" + juce::String ((int) i) + "_a1b2c3.wav";
        sounds[i].sampleClass = "kick";
        sounds[i].durationSec = 1.0 + (double) i;
        sounds[i].channels = 2;
    }
    std::vector<float> peaks (WaveformCache::valuesPerSound);
    for (size_t i = 0; i < peaks.size(); ++i)
        peaks[i] = 0.5f + 0.5f * (float) std::sin ((double) i * 0.3);

    Gallery gallery (sounds, peaks);
    juce::Image page (juce::Image::ARGB, gallery.getWidth(), gallery.getHeight(), true);
    const auto cpu = bestThreadCpu (
        [&]
        {
            for (int n = 0; n < pagesPerRun; ++n)
            {
                juce::Graphics g (page);
                gallery.paintEntireComponent (g, true);
            }
        });
    return 1000.0 * cpu / pagesPerRun;
}
} // namespace

int main (int argc, char* argv[])
{
    int files = 4;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);
        if (tonekiln::bench::asksForHelp (argv[i]))
            return tonekiln::bench::printUsage (usage);
        if (argument == "--files" && i + 1 < argc)
        {
            files = juce::String (argv[++i]).getIntValue();
            if (files < 1 || files > 32)
                return tonekiln::bench::usageError (usage, "--files takes 1 to 32");
        }
        else
            return tonekiln::bench::usageError (usage, "unknown or incomplete argument: " + argument);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = juce::File::createTempFile ("bench-library");
    folder.createDirectory();

    juce::Array<juce::File> sounds;
    double megabytes = 0.0;
    for (int i = 0; i < files; ++i)
    {
        const auto file = writeSound (folder, i);
        if (file == juce::File())
        {
            std::cerr << "could not write the test WAVs in " << folder.getFullPathName() << std::endl;
            folder.deleteRecursively();
            return 1;
        }
        sounds.add (file);
        megabytes += (double) file.getSize() / 1.0e6;
    }
    std::cout << "# " << files << " stereo WAVs of 120 s at 44.1 kHz, " << juce::String (megabytes, 1)
              << " MB; best of " << rounds << " rounds, CPU time" << std::endl;

    // Both sides read from the page cache.
    for (const auto& file : sounds)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
    }

    bool allValid = true;
    const auto thumbnailCpu = bestThreadCpu (
        [&]
        {
            for (const auto& file : sounds)
                allValid = WaveformCache::thumbnailOf (file, file.getFileNameWithoutExtension(), {}).size() ==
                               (size_t) WaveformCache::valuesPerSound &&
                           allValid;
        });
    juce::StringArray hashCommand{"sha256sum"};
    for (const auto& file : sounds)
        hashCommand.add (file.getFullPathName());
    compare ("thumbnail", "sha256sum", thumbnailCpu, bestChildCpu ({hashCommand}), megabytes);

    const auto prepareCpu = bestThreadCpu (
        [&]
        {
            for (const auto& file : sounds)
            {
                std::unique_ptr<juce::AudioFormatReader> reader;
                allValid = AudioPreview::prepare (file, reader).error.isEmpty() && reader != nullptr && allValid;
            }
        });
    juce::Array<juce::StringArray> statCommands;
    for (const auto& file : sounds)
        statCommands.add ({"sox", file.getFullPathName(), "-n", "stat"});
    compare ("audition_prepare", "sox_stat", prepareCpu, bestChildCpu (statCommands), megabytes);

    folder.deleteRecursively();
    if (!allValid)
    {
        std::cerr << "a thumbnail or a preparation failed" << std::endl;
        return 1;
    }

    std::cout << "# one page of 18 tiles with thumbnails at 1920 x 1080; one 60 Hz frame is 16.7 ms" << std::endl;
    line ("library_page_light", pageMilliseconds (false), "ms", 2);
    line ("library_page_dark", pageMilliseconds (true), "ms", 2);
    return 0;
}
