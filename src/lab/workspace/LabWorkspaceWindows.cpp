// The LAB's floating windows: Channel Settings, one window per open insert effect with the bounds
// remembered per effect kind, and the Shade behind the effect browser.
#include "lab/workspace/LabWorkspace.h"

#include "lab/effects/EffectCatalogue.h"
#include "lab/mixer/ChannelDisplayName.h"
#include "lab/workspace/LabKeyMap.h"
#include "visual/Appearance.h"
#include "visual/TitleBarAppearance.h"

namespace tonekiln::lab
{
namespace
{
/** The user area of the display that overlaps the area most; the area itself without displays. */
juce::Rectangle<int> userAreaFor (juce::Rectangle<int> area)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (area);
    return display != nullptr ? display->userArea : area;
}

void setUpFloatingWindow (juce::DocumentWindow& window, juce::LookAndFeel& lookAndFeel, int minWidth, int minHeight)
{
    window.setUsingNativeTitleBar (true);
    window.setResizable (true, false);
    window.setResizeLimits (minWidth, minHeight, 6000, 4000);
    window.setLookAndFeel (&lookAndFeel);
}
} // namespace

//==============================================================================
LabWorkspace::ChannelWindow::ChannelWindow (LabWorkspace& workspace)
    : juce::DocumentWindow ("Channel Settings", visual::currentPalette().paper, juce::DocumentWindow::closeButton,
                            true),
      owner (workspace)
{
    setUpFloatingWindow (*this, owner.getLookAndFeel(), 940, 600);
    setContentNonOwned (&owner.channelSettings, false);

    const auto lab = owner.getScreenBounds();
    const auto area = userAreaFor (lab);
    const auto first =
        juce::Rectangle<int> (juce::jmin (1320, area.getWidth() - 40), juce::jmin (820, area.getHeight() - 60))
            .withCentre (lab.getCentre());
    setBounds (first.constrainedWithin (area));
}

LabWorkspace::ChannelWindow::~ChannelWindow()
{
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void LabWorkspace::ChannelWindow::closeButtonPressed()
{
    owner.closeChannelSettings();
}

bool LabWorkspace::ChannelWindow::keyPressed (const juce::KeyPress& key)
{
    return owner.forwardWindowKey (key);
}

void LabWorkspace::ChannelWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    visual::applyNativeTitleBar (*this);
}

//==============================================================================
LabWorkspace::EffectWindow::EffectWindow (LabWorkspace& workspace, const juce::String& insert)
    : juce::DocumentWindow ("Effect", visual::currentPalette().paper, juce::DocumentWindow::closeButton, true),
      editor (std::make_unique<LabEffectEditor> (workspace.channelCallbacks)), owner (workspace), insertId (insert)
{
    setUpFloatingWindow (*this, owner.getLookAndFeel(), 720, 500);
    setContentNonOwned (editor.get(), false);
    editor->setInsert (insertId);
}

LabWorkspace::EffectWindow::~EffectWindow()
{
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void LabWorkspace::EffectWindow::closeButtonPressed()
{
    owner.closeEffectWindow (insertId);
}

bool LabWorkspace::EffectWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        owner.closeEffectWindow (insertId);
        return true;
    }
    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey)
    {
        if (owner.channelCallbacks.removeEffect)
            owner.channelCallbacks.removeEffect (insertId);
        return true;
    }
    return owner.forwardWindowKey (key);
}

void LabWorkspace::EffectWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    visual::applyNativeTitleBar (*this);
}

//==============================================================================
void LabWorkspace::Shade::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.3f));
}

void LabWorkspace::Shade::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

//==============================================================================
bool LabWorkspace::forwardWindowKey (const juce::KeyPress& key)
{
    return isForwardedWindowKey (key) && handleKey (key);
}

juce::Array<juce::DocumentWindow*> LabWorkspace::floatingWindows() const
{
    juce::Array<juce::DocumentWindow*> windows;
    if (channelWindow != nullptr)
        windows.add (channelWindow.get());
    for (const auto& entry : effectWindows)
        windows.add (entry.second.get());
    return windows;
}

void LabWorkspace::openChannelSettings()
{
    if (channelWindow == nullptr)
        channelWindow = std::make_unique<ChannelWindow> (*this);
    channelWindow->setVisible (true);
}

void LabWorkspace::closeChannelSettings()
{
    if (fxBrowser.getParentComponent() == &channelSettings)
    {
        fxBrowser.setVisible (false);
        addChildComponent (fxBrowser);
    }
    channelSettings.setVisible (false);
    if (channelWindow != nullptr)
        channelWindow->setVisible (false);
    updateControls();
}

void LabWorkspace::updateChannelWindowTitle()
{
    if (channelWindow == nullptr)
        return;
    const auto name = channelDisplayName (project, shownChannelId, true);
    channelWindow->setName (name.isEmpty() ? juce::String ("Channel Settings") : name + "  -  Channel Settings");
}

//==============================================================================
void LabWorkspace::openEffectWindow (const juce::String& insertId)
{
    const auto* instance = project.locateEffect (insertId);
    if (instance == nullptr)
        return;

    auto& window = effectWindows[insertId];
    if (window == nullptr)
    {
        window = std::make_unique<EffectWindow> (*this, insertId);

        const auto reference =
            channelWindow != nullptr && channelWindow->isVisible() ? channelWindow->getBounds() : getScreenBounds();
        const auto limit = userAreaFor (reference);
        juce::Rectangle<int> bounds;
        if (const auto remembered = effectWindowBounds.find (instance->kind); remembered != effectWindowBounds.end())
            bounds = remembered->second;
        else
            bounds =
                juce::Rectangle<int> (instance->kind == "rampart" ? 1000 : 900, instance->kind == "rampart" ? 680 : 600)
                    .withCentre (reference.getCentre());
        const auto cascade = 28 * ((int) effectWindows.size() - 1);
        bounds.translate (cascade, cascade);

        const auto width = juce::jmin (limit.getWidth(), bounds.getWidth());
        const auto height = juce::jmin (limit.getHeight(), bounds.getHeight());
        const auto left = juce::jlimit (
            limit.getX(), limit.getX() + juce::jmax (0, limit.getWidth() - bounds.getWidth()), bounds.getX());
        const auto top = juce::jlimit (
            limit.getY(), limit.getY() + juce::jmax (0, limit.getHeight() - bounds.getHeight()), bounds.getY());
        window->setBounds (left, top, width, height);
    }

    updateEffectWindowTitle (insertId);
    window->setVisible (true);
    window->toFront (true);
}

void LabWorkspace::updateEffectWindowTitle (const juce::String& insertId)
{
    juce::String channelId;
    int index = -1;
    const auto* instance = project.locateEffect (insertId, &channelId, &index);
    auto* window = findEffectWindow (insertId);
    if (instance == nullptr || window == nullptr)
        return;
    const auto* spec = findEffectSpec (instance->kind);
    window->setName ((spec != nullptr ? juce::String (spec->label) : juce::String ("Effect")) + "  -  " +
                     channelDisplayName (project, channelId, true) + "  -  insert " + juce::String (index + 1));
}

void LabWorkspace::closeEffectWindow (const juce::String& insertId)
{
    const auto entry = effectWindows.find (insertId);
    if (entry == effectWindows.end())
        return;
    if (const auto* instance = project.locateEffect (insertId))
        effectWindowBounds[instance->kind] = entry->second->getBounds();
    retireEffectWindow (entry);
}

void LabWorkspace::syncEffectWindows()
{
    for (auto entry = effectWindows.begin(); entry != effectWindows.end();)
    {
        const auto next = std::next (entry);
        if (project.locateEffect (entry->first) == nullptr)
            retireEffectWindow (entry);
        else
        {
            entry->second->getEditor().setInsert (entry->first);
            updateEffectWindowTitle (entry->first);
        }
        entry = next;
    }
}

void LabWorkspace::retireEffectWindow (std::map<juce::String, std::unique_ptr<EffectWindow>>::iterator entry)
{
    auto window = std::move (entry->second);
    effectWindows.erase (entry);
    window->setVisible (false);
    closedEffectWindows.push_back (std::move (window));
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<LabWorkspace> (this)]
        {
            if (safe != nullptr)
                safe->closedEffectWindows.clear();
        });
}

LabWorkspace::EffectWindow* LabWorkspace::findEffectWindow (const juce::String& insertId) const
{
    const auto entry = effectWindows.find (insertId);
    return entry != effectWindows.end() ? entry->second.get() : nullptr;
}

LabEffectEditor* LabWorkspace::findEffectEditor (const juce::String& insertId) const
{
    auto* window = findEffectWindow (insertId);
    return window != nullptr ? &window->getEditor() : nullptr;
}
} // namespace tonekiln::lab
