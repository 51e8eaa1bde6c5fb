#include "StageFolder.h"

#include <sys/stat.h>

#include "base/HexIds.h"

namespace tonekiln::lab
{
AuthoringStage::AuthoringStage (const juce::File& targetFolder)
{
    if (targetFolder == juce::File())
        return;

    const auto candidate = targetFolder.getParentDirectory().getChildFile (".tk-stage-" + newHexId32());

    // mkdir rather than createDirectory: an existing folder of that name must not be taken over.
    if (::mkdir (candidate.getFullPathName().toRawUTF8(), 0755) == 0)
        folder = candidate;
}

AuthoringStage::~AuthoringStage()
{
    if (folder != juce::File())
        folder.deleteRecursively (false);
}

std::shared_ptr<AuthoringStage> AuthoringStage::create (const juce::File& targetFolder)
{
    return std::make_shared<AuthoringStage> (targetFolder);
}
} // namespace tonekiln::lab
