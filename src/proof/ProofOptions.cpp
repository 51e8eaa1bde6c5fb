/*
 * Splits the command line into tokens and looks up the folder following each of three options. An
 * option that is absent, last or followed by an empty path leaves its folder as an empty File.
 */
#include "proof/ProofOptions.h"

namespace tonekiln
{
namespace
{
juce::File folderAfter (const juce::StringArray& tokens, const char* option)
{
    const auto index = tokens.indexOf (option);
    if (index < 0 || index + 1 >= tokens.size())
        return {};
    // Tokenising keeps a quoted path with spaces in one piece, quotes included, so they are
    // stripped here.
    const auto path = tokens[index + 1].unquoted();
    if (path.isEmpty())
        return {};
    // A relative path resolves against the working directory; an absolute one is used as given.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

ProofOptions parseProofOptions (const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLine, true);

    ProofOptions options;
    options.previewFolder = folderAfter (tokens, "--render-preview");
    options.labFolder = folderAfter (tokens, "--render-lab");
    options.engineFolder = folderAfter (tokens, "--render-lab-engine");
    return options;
}
} // namespace tonekiln
