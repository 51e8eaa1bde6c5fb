/*
 * Pins the values that default-constructed option, request, sound, source and outcome records
 * start with. Nothing is set before the checks, so a changed initialiser in one of the checked
 * fields fails here. The objects are const, which also requires that each type can be built
 * without arguments.
 */
#include "engine/GenerationSource.h"
#include "engine/LabGenerationRequest.h"
#include "engine/LibraryBounceOutcome.h"
#include "engine/LibrarySound.h"

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (Records, Defaults)
{
    const GenerationOptions o;
    EXPECT_EQ (o.operation, "text");
    EXPECT_TRUE (o.sampleClass.isEmpty() && o.sourceArtifactId.isEmpty() && o.sourcePath.isEmpty());
    EXPECT_EQ (o.amount, 0.5);
    EXPECT_EQ (o.startSec, 0.0);
    EXPECT_EQ (o.endSec, 4.0);
    EXPECT_EQ (o.seed, -1);
    EXPECT_EQ (o.strength, 0.0);
    EXPECT_EQ (o.bpm, 0.0);
    // 0 is a real MIDI note, so -1 cannot be mistaken for one.
    EXPECT_EQ (o.rootMidi, -1);
    EXPECT_EQ (o.beats, 4);
    EXPECT_FALSE (o.loop || o.loopRepair || o.pitchCorrect || o.duo);
    EXPECT_TRUE (o.adapterId.isEmpty() && o.modelId.isEmpty() && o.trackType.isEmpty() && o.mood.isEmpty());

    const LabGenerationRequest request;
    EXPECT_TRUE (request.prompt.isEmpty());
    EXPECT_EQ (request.durationSec, 4.0);
    EXPECT_EQ (request.variants, 4);

    const LibrarySound sound;
    EXPECT_EQ (sound.file, juce::File());
    EXPECT_FALSE (sound.kept || sound.audioReady);

    const GenerationSource source;
    EXPECT_TRUE (source.peaks.empty());
    EXPECT_FALSE (source.valid);

    const LibraryBounceOutcome outcome;
    EXPECT_FALSE (outcome.succeeded);
}
