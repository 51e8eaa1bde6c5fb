// The verified export copy of a cached sound.

#include "session/SoundExport.h"
#include "WorkerFixture.h"
#include "base/AtomicFile.h"
#include "base/HexIds.h"

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (SoundExport, CopiesOnlyVerifiedAudioToANewFile)
{
    // Four cases share this folder: a matching hash, a destination already taken, the source as
    // its own destination, and a hash in the wrong letter case.
    tktest::TempFolder folder;
    const auto cached = folder.child ("cache.wav");
    tktest::writeWav (cached, 1, 4410);
    juce::MemoryBlock bytes;
    cached.loadFileAsData (bytes);
    // The id is the hash of the whole file, header included, so the export must reproduce each
    // byte and not only the samples.
    const auto id = sha256Hex (bytes.getData(), bytes.getSize());

    juce::String error;
    const auto destination = folder.child ("out").getChildFile ("kick.wav");
    ASSERT_TRUE (exportVerifiedCopy (cached, destination, id, error)) << error;
    juce::MemoryBlock exported;
    destination.loadFileAsData (exported);
    EXPECT_EQ (exported, bytes);
    EXPECT_EQ (folder.child ("out").getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary is left";

    // The destination now exists, so even an identical second export is refused. Naming the source
    // as the destination fails the same way.
    EXPECT_FALSE (exportVerifiedCopy (cached, destination, id, error));
    EXPECT_EQ (error, "Choose a new export filename; existing files are preserved.");
    EXPECT_FALSE (exportVerifiedCopy (cached, cached, id, error));
    EXPECT_EQ (error, "Choose a new export filename; existing files are preserved.");

    // The name is new here, so only the hash can cause the refusal: the digest is compared in
    // lower case, and a mismatch must leave no file behind.
    EXPECT_FALSE (exportVerifiedCopy (cached, folder.child ("other.wav"), id.toUpperCase(), error));
    EXPECT_EQ (error, "Audio cache is missing or its content hash changed.");
    EXPECT_FALSE (folder.child ("other.wav").exists());
}

TEST (SoundExport, AnExportSweepsOnlyItsOwnStaleTemporariesFromTheChosenFolder)
{
    tktest::TempFolder folder;
    const auto cached = folder.child ("cache.wav");
    tktest::writeWav (cached, 1, 441);
    juce::MemoryBlock bytes;
    cached.loadFileAsData (bytes);
    const auto chosen = folder.child ("Exports");
    ASSERT_TRUE (chosen.createDirectory());
    // Only a name with a hexadecimal part between the target name and ".tmp" counts as an own
    // leftover; "e2.wav.tmp" lacks it and must survive.
    tktest::writeText (chosen.getChildFile ("e1.wav.0123456789ab.tmp"), "left by a killed export");
    tktest::writeText (chosen.getChildFile ("e2.wav.tmp"), "perhaps another program's");
    // Held until the test ends, so its file is a temporary still in use while the export below
    // sweeps the folder.
    const TempSibling live (chosen.getChildFile ("e3.wav"), ".tmp");
    ASSERT_TRUE (live.isValid());

    juce::String error;
    ASSERT_TRUE (exportVerifiedCopy (cached, chosen.getChildFile ("e4.wav"),
                                     sha256Hex (bytes.getData(), bytes.getSize()), error))
        << error;

    juce::StringArray left;
    for (const auto& file : chosen.findChildFiles (juce::File::findFiles, false))
        left.add (file.getFileName());
    // Directory order is unspecified and the live name is known only at run time, so both lists
    // are sorted before they are compared.
    left.sort (false);
    juce::StringArray expected{"e2.wav.tmp", live.file().getFileName(), "e4.wav"};
    expected.sort (false);
    EXPECT_EQ (left, expected);
}
