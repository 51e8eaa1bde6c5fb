#include "app/Workbench.h"

#include "visual/Appearance.h"
#include "visual/AppearancePreference.h"

namespace tonekiln
{
Workbench::Workbench()
{
    visual::setAppearance (visual::loadDarkAppearancePreference() ? visual::darkAppearance : visual::lightAppearance);
    setSize (1440, 900);
}

Workbench::~Workbench() = default;

void Workbench::paint (juce::Graphics& g)
{
    g.fillAll (visual::currentPalette().paper);
}
} // namespace tonekiln
