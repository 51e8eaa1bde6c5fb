/*
 * Copies every text before taking any pointer, because a growing vector could move the strings and
 * leave earlier pointers dangling.
 */
#include "base/SpawnArguments.h"

namespace tonekiln
{
SpawnArguments::SpawnArguments (const juce::StringArray& arguments)
{
    texts.reserve ((size_t) arguments.size());
    for (const auto& argument : arguments)
        texts.push_back (argument.toStdString());
    for (auto& text : texts)
        pointers.push_back (text.data());
    pointers.push_back (nullptr);
}
} // namespace tonekiln
