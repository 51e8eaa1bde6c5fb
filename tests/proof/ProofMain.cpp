// The self-check build of the program: the same application and Workbench, which runs the
// self-check options of its command line instead of refusing them.
#include "app/App.h"

namespace
{
class ProofApp : public tonekiln::App
{
public:
    ProofApp() : App (false) {}
};
} // namespace

START_JUCE_APPLICATION (ProofApp)
