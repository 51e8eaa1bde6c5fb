// The Workbench's construction and teardown: the fixed order in which the program and the parts of its
// screen are built and taken down, and the LAB workspace's host, which the Workbench answers.
#include "app/Workbench.h"

#include "app/FreshStart.h"
#include "app/SoundLookups.h"
#include "base/RuntimeConfig.h"
#include "lab/model/LabRoot.h"
#include "lab/workspace/LabWorkspace.h"
#include "library/AudioPreview.h"
#include "library/WaveformCache.h"
#include "session/SessionController.h"
#include "visual/Appearance.h"
#include "visual/AppearancePreference.h"

namespace tonekiln
{
Workbench::Workbench()
{
    // Keys that no child uses reach the Workbench only while it, or a child, holds the focus.
    setWantsKeyboardFocus (true);

    // The stored appearance first, before anything is shown; widgets built above take its colours.
    const auto before = visual::currentPalette();
    visual::setAppearance (visual::loadDarkAppearancePreference() ? visual::darkAppearance : visual::lightAppearance);
    generation.recolour (before, visual::currentPalette());
    style.applyPalette();
    setSize (1440, 900);
    setLookAndFeel (&style);
    tooltipWindow.setLookAndFeel (&style);
    // Alert windows and the framework's file dialogs belong to no window of ours: they take the default.
    juce::LookAndFeel::setDefaultLookAndFeel (&style);

    const auto fresh = isFreshStart (clientStateDirectory(), lab::labRootFolder());
    quickStart.setFreshStart (fresh);
    if (fresh)
        mode = mode::play;

    thumbnails = std::make_unique<WaveformCache> (
        [safe = juce::Component::SafePointer<Workbench> (this)]
        {
            if (safe == nullptr)
                return;
            safe->refreshSoundTiles();
            safe->repaint();
        });

    preview = std::make_unique<AudioPreview> (
        [safe = juce::Component::SafePointer<Workbench> (this)] (AudioView view)
        {
            if (safe != nullptr)
                safe->audition.applyAudioView (std::move (view));
        },
        true);

    header.addTo (*this);
    generation.addTo (*this, *this);
    audition.addTo (*this);
    soundActions.addTo (*this);
    libraryScreen.addTo (*this, *this);
    resultRow.addTo (*this);
    quickStart.addTo (*this);
    addMouseListener (this, true);

    labWorkspace = std::make_unique<lab::LabWorkspace> (preview->getDeviceManager());
    addChildComponent (*labWorkspace);
    installLabHost();

    controller = std::make_unique<SessionController> (
        [safe = juce::Component::SafePointer<Workbench> (this)] (SessionView view)
        {
            if (safe != nullptr)
                safe->applySessionView (std::move (view));
        },
        fresh);

    resized();
    updateControls();
    startTimer (50);
    controller->connect();
}

Workbench::~Workbench()
{
    removeMouseListener (this);
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();
    generation.detach (*this);
    libraryScreen.detach();
    chooser.close();
    controller.reset();
    labWorkspace.reset();
    thumbnails.reset();
    preview.reset();
    tooltipWindow.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    // The framework holds its default by a weak reference, which lets go of the style with it; setting
    // the default here would tell every desktop window, the one being deleted around us included.
}

void Workbench::reconnect()
{
    if (controller != nullptr && !session.jobActive)
        controller->connect();
}

void Workbench::installLabHost()
{
    auto& host = labWorkspace->host;
    host.retrieveSound = [this] (const juce::String& id) { controller->selectSound (id); };
    host.startGeneration = [this] (const LabGenerationRequest& request)
    { controller->generateForLab (request.prompt, request.durationSec, request.variants, request.options); };
    host.cancelGeneration = [this]
    {
        if (session.jobSurface == "lab" && session.jobActive)
            controller->cancelJob();
    };
    host.auditionFile = [this] (const juce::File& file) { audition.auditionFile (file); };
    host.stopAudition = [this] { preview->stopAndRewind(); };
    host.isAuditioning = [this] { return preview->isPlaying(); };
    host.peaksFor = [this] (const juce::String& id) -> const std::vector<float>*
    {
        if (const auto* sound = findListedSound (session, id))
            ensureThumbnail (*sound);
        else
            thumbnails->request (id);
        return thumbnails->peaksFor (id);
    };
    host.sendToKiln = [this] (const juce::File& wav)
    {
        if (showKilnSourceOperation())
            controller->useSourceFile (wav);
    };
    host.bounceToLibrary = [this] (const juce::File& file, const juce::String& name, const juce::var& lineage,
                                   const juce::String& requestId)
    { controller->bounceToLibrary (file, name, lineage, requestId); };
}
} // namespace tonekiln
