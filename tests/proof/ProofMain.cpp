// The self-check build of the program: the same application and Workbench, which lets the
// self-check options of its command line through and adds the runners they arm to the Workbench.
#include "app/App.h"
#include "proof/ProofOptions.h"
#include "proof/WorkbenchProofHost.h"

namespace
{
class ProofApp : public tonekiln::App
{
public:
    ProofApp() : App (false) {}

    void initialise (const juce::String& commandLine) override
    {
        App::initialise (commandLine);
        if (auto* workbench = getWorkbench())
            tonekiln::WorkbenchProofHost::addTo (*workbench, tonekiln::parseProofOptions (commandLine));
    }
};
} // namespace

START_JUCE_APPLICATION (ProofApp)
