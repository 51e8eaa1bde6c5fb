// When GENERATE may run, and the sentence shown while the recipe holds it back.
#include "generate/GenerateReadiness.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
// Inputs that pass for the given operation, so that each row below changes just what it is about.
// The region 0.5 to 2.5 s fits the 3 s source; continue ends at 5.0 s instead, because it has to
// reach beyond the source.
GenerateInputs ready (const juce::String& operation)
{
    GenerateInputs in;
    in.kilnShown = true;
    in.engineReady = true;
    in.prompt = "glass shatter";
    in.options.operation = operation;
    in.sourceValid = true;
    in.sourceDurationSec = 3.0;
    in.options.startSec = 0.5;
    in.options.endSec = operation == "continue" ? 5.0 : 2.5;
    return in;
}
} // namespace

// A reason appears only when the recipe itself is at fault. The engine loading, a running job, the
// LIBRARY view or a pending switch disable GENERATE with an empty reason, so a row with enabled
// false and no text is intended.
TEST (GenerateReadiness, theRecipeOnScreenDecidesAndSaysWhy)
{
    const juce::String prompt = "Enter a prompt of 1 to 1000 characters.";
    const juce::String region =
        "Choose a positive region starting within the source and ending no later than 120 seconds.";
    struct Row
    {
        const char* what;
        juce::String operation;
        std::function<void (GenerateInputs&)> change;
        bool enabled;
        juce::String reason;
    };
    // Limits are tested on both sides: 1000 characters pass and 1001 do not, 120.0 s passes and
    // 120.01 s does not. A length error is handed through word for word. An inpaint end of 3.5 s
    // is a positive region under 120 s but lies past the 3 s source, so it gets its own sentence;
    // continue ending at 3.0 s would add no audio and gets the general one.
    const std::vector<Row> rows{
        {"text as it stands", "text", [] (auto&) {}, true, ""},
        {"engine loading", "text", [] (auto& in) { in.engineReady = false; }, false, ""},
        {"job running", "text", [] (auto& in) { in.jobActive = true; }, false, ""},
        {"in LIBRARY", "text", [] (auto& in) { in.libraryShown = true; }, false, ""},
        {"empty prompt", "text", [] (auto& in) { in.prompt = ""; }, false, prompt},
        {"blank prompt", "text", [] (auto& in) { in.prompt = " \n\t "; }, false, prompt},
        {"1000 characters", "text", [] (auto& in) { in.prompt = juce::String::repeatedString ("a", 1000); }, true, ""},
        {"1001 characters", "text", [] (auto& in) { in.prompt = juce::String::repeatedString ("a", 1001); }, false,
         prompt},
        {"length error", "text", [] (auto& in) { in.lengthError = "Choose a length from 0.1 to 120 seconds."; }, false,
         "Choose a length from 0.1 to 120 seconds."},
        {"tempo 400", "text", [] (auto& in) { in.options.bpm = 400.0; }, true, ""},
        {"tempo typed past 400", "text", [] (auto& in) { in.options.bpm = 9999999.0; }, false,
         "Tempo must be greater than zero and at most 400 BPM, or None; beat count must be positive."},
        {"variation", "variation", [] (auto&) {}, true, ""},
        {"no source", "variation", [] (auto& in) { in.sourceValid = false; }, false,
         "Choose a valid source before generating."},
        {"amount 0.01", "variation", [] (auto& in) { in.options.amount = 0.01; }, true, ""},
        {"amount 0", "variation", [] (auto& in) { in.options.amount = 0.0; }, false,
         "Variation amount must be between 0.01 and 1."},
        {"amount 1.2", "variation", [] (auto& in) { in.options.amount = 1.2; }, false,
         "Variation amount must be between 0.01 and 1."},
        {"switch pending in KILN", "variation", [] (auto& in) { in.operationPending = true; }, false, ""},
        {"switch pending seen from PLAY", "variation",
         [] (auto& in)
         {
             // The pending switch holds GENERATE back only while KILN is shown. With both fields
             // set, the same recipe stays enabled.
             in.operationPending = true;
             in.kilnShown = false;
         },
         true, ""},
        {"inpaint", "inpaint", [] (auto&) {}, true, ""},
        {"inpaint end at the start", "inpaint", [] (auto& in) { in.options.endSec = 0.5; }, false, region},
        {"inpaint start below 0", "inpaint", [] (auto& in) { in.options.startSec = -0.1; }, false, region},
        {"inpaint end after the source", "inpaint", [] (auto& in) { in.options.endSec = 3.5; }, false,
         "Choose an inpaint region that ends within the source."},
        {"continue", "continue", [] (auto&) {}, true, ""},
        {"continue end at the source end", "continue", [] (auto& in) { in.options.endSec = 3.0; }, false, region},
        {"continue to 120 s", "continue", [] (auto& in) { in.options.endSec = 120.0; }, true, ""},
        {"continue past 120 s", "continue", [] (auto& in) { in.options.endSec = 120.01; }, false, region},
    };
    for (const auto& row : rows)
    {
        // Built anew for each row, so that one row's change cannot leak into the next.
        auto in = ready (row.operation);
        row.change (in);
        const auto result = generateReadiness (in);
        EXPECT_EQ (result.enabled, row.enabled) << row.what;
        EXPECT_EQ (result.reason, row.reason) << row.what;
    }
}
