// What a killed save, import or journal write leaves behind is swept by the next one, never what
// another running copy of the program is still writing (a temporary it holds locked).

#include "ProjectFixture.h"
#include "base/AtomicFile.h"
#include "lab/model/MediaImport.h"
#include "lab/model/ProjectStore.h"
#include "support/TestFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tonekiln::TempSibling;

namespace
{
// Writes a mono 16-bit WAV of 100 frames, silent but for its first sample. The ASSERT inside
// leaves this helper only; the calling test goes on.
void writeWav (const juce::File& file, float level)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream once it has been created, so the unique_ptr must let go or the
    // stream would be deleted twice. Releasing it before the null check would leak it on failure.
    stream.release();
    juce::AudioBuffer<float> buffer (1, 100);
    buffer.clear();
    buffer.setSample (0, 0, level);
    writer->writeFromAudioSampleBuffer (buffer, 0, 100);
}
} // namespace

TEST (CrashDebris, SavesSweepAbandonedTemporariesAndTheNoteNamesOnlyThose)
{
    tktest::TempFolder dir;
    const auto folder = dir.child ("Song.tkiln");
    auto project = tktest::makeProject ({tktest::makeTrack (1, {tktest::makeClip (2, 0, 44100)})});
    const char media[100] = {};
    // The saves below succeed although these 100 zero bytes are no audio file, so saving does not
    // depend on decoding the media.
    tktest::writeBytes (folder.getChildFile (project.assets[0].path), media, sizeof (media));

    const auto document = folder.getChildFile ("project.json");
    // Named like a real temporary: the target's name, twelve hex digits, then the suffix. It is a
    // plain file that no TempSibling holds, which is what marks it as abandoned.
    const auto killedSave = folder.getChildFile ("project.json.0123456789ab.tmp");
    const auto killedCheckpoint = folder.getChildFile ("checkpoints/project-20250101-000000.json.0123456789ab.tmp");
    tktest::writeText (killedSave, "partial");
    tktest::writeText (killedCheckpoint, "partial");
    // Has to stay in scope until the end of the test, because it stands for a save still running
    // in another copy of the program.
    const TempSibling otherCopySaving (document, ".tmp");

    juce::String error;
    // The first save finds no project.json and the second replaces an existing one. The checks
    // after them judge the pair together, so they do not tell which save swept which file.
    ASSERT_TRUE (saveProjectFolder (folder, project, error)) << error;
    ASSERT_TRUE (saveProjectFolder (folder, project, error)) << error;
    EXPECT_FALSE (killedSave.exists());
    EXPECT_FALSE (killedCheckpoint.exists());
    EXPECT_TRUE (otherCopySaving.file().existsAsFile());

    // Without its document the folder cannot be loaded. The locked temporary is still there at
    // this point, and the message must not take it for an interrupted save.
    document.deleteFile();
    Project loaded;
    EXPECT_FALSE (loadProjectFolder (folder, loaded, error));
    EXPECT_FALSE (error.contains ("interrupted save")) << error;
    tktest::writeText (killedSave, "partial");
    EXPECT_FALSE (loadProjectFolder (folder, loaded, error));
    EXPECT_TRUE (error.contains ("An interrupted save left a temporary file in the folder.")) << error;
    EXPECT_TRUE (killedSave.existsAsFile()) << "a load never deletes what may be the newest copy";
}

TEST (CrashDebris, ImportsSweepAbandonedMediaTemporaries)
{
    tktest::TempFolder dir;
    const auto folder = dir.child ("Song.tkiln");
    const auto assets = folder.getChildFile ("assets");
    // Made by hand because the debris has to lie there before the first import runs.
    assets.createDirectory();
    const auto source = dir.child ("hit.wav");
    writeWav (source, 0.5f);

    // Sixty-four hex characters, the length of a SHA-256 in hex, stand where a media file's name
    // would be. The name differs from the other temporary's, so neither can be mistaken for the
    // other.
    const auto killedImport = assets.getChildFile (juce::String::repeatedString ("ab", 32) + ".wav.0123456789ab.part");
    tktest::writeText (killedImport, "partial");
    const TempSibling otherCopyImporting (assets.getChildFile (juce::String::repeatedString ("cd", 32) + ".wav"),
                                          ".part");

    const auto result = importWavIntoProject (source, folder);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_FALSE (killedImport.exists());
    EXPECT_TRUE (otherCopyImporting.file().existsAsFile());
}
