#include "visual/AppearanceSwitch.h"
#include "PixelProbe.h"
#include "support/TestFiles.h"
#include "visual/Appearance.h"
#include "visual/DarkTitleBar.h"
#include "visual/Fonts.h"
#include "visual/TitleBarAppearance.h"

#include <gtest/gtest.h>

using namespace tonekiln::visual;

namespace
{
/** A document window that keeps its native title bar in the appearance, as the program's windows do. */
class TitledWindow : public juce::DocumentWindow
{
public:
    explicit TitledWindow (const juce::String& name)
        : juce::DocumentWindow (name, currentPalette().paper, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
    }

    // The title bar can be set only on a visible window with a native peer, so it is applied here,
    // after the base class has handled the change, rather than in the constructor.
    void visibilityChanged() override
    {
        juce::DocumentWindow::visibilityChanged();
        applyNativeTitleBar (*this);
    }

    // Overridden because JUCE's own version asserts when a window leaves it as it is.
    void closeButtonPressed() override {}
};

// Reads the property through a separate program, so the answer is what the X server holds and not
// what this process believes it set. Failures come back as text too, which makes a failed
// comparison print its reason.
juce::String titleBarVariant (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return "no peer";
    juce::ChildProcess xprop;
    const auto id = juce::String ((juce::uint64) reinterpret_cast<std::uintptr_t> (peer->getNativeHandle()));
    if (!xprop.start (juce::StringArray{"xprop", "-id", id, "_GTK_THEME_VARIANT"}))
        return "xprop did not start";
    return xprop.readAllProcessOutput().trim();
}

/** Stands in for the main view: its own tree, a LAB workspace that may be detached, and the LAB's windows. */
class Host : public AppearanceHost
{
public:
    Host()
    {
        // The colours are copied now, so they go stale when the appearance changes; replacing them
        // is the work of the switch.
        const auto& p = currentPalette();
        prompt.setColour (juce::TextEditor::textColourId, p.ink);
        prompt.setColour (juce::TextEditor::backgroundColourId, p.surface);
        // Font and colours come before the text, as a TextEditor applies them to text inserted
        // afterwards.
        prompt.setFont (uiFont (22.0f, juce::Font::bold));
        prompt.setText ("MMMM");
        prompt.setBounds (0, 0, 200, 40);
        root.setLookAndFeel (&style);
        // This editor gets no colour of its own, so its ink has to come from the style set on
        // `root`.
        inheritedInk.setFont (uiFont (22.0f, juce::Font::bold));
        inheritedInk.setText ("MMMM");
        inheritedInk.setBounds (0, 100, 200, 40);
        placeholder.setFont (uiFont (22.0f, juce::Font::bold));
        placeholder.setTextToShowWhenEmpty ("MMMM", p.muted);
        placeholder.setBounds (0, 50, 200, 40);
        accentLabel.setColour (juce::Label::textColourId, p.accent);
        // Half transparent, to show that the switch matches the base colour and keeps the alpha.
        status.setColour (juce::Label::textColourId, p.muted.withAlpha (0.5f));
        root.addAndMakeVisible (prompt);
        root.addAndMakeVisible (placeholder);
        root.addAndMakeVisible (inheritedInk);
        root.addAndMakeVisible (accentLabel);
        root.addAndMakeVisible (status);
        root.setSize (400, 300);

        workspaceLabel.setColour (juce::Label::textColourId, p.ink);
        workspace.addAndMakeVisible (workspaceLabel);
        channelLabel.setColour (juce::Label::textColourId, p.hair);
        channelContent.addAndMakeVisible (channelLabel);
        channelContent.setSize (200, 100);
        channelWindow.setContentNonOwned (&channelContent, true);
    }

    ~Host() override { root.setLookAndFeel (nullptr); }

    juce::Component& appearanceRoot() override { return root; }
    Style& appearanceStyle() override { return style; }
    juce::Component* labWorkspace() override { return &workspace; }
    juce::Array<juce::DocumentWindow*> labWindows() override { return {&channelWindow}; }

    // Members are destroyed in reverse order: `channelWindow` goes before `channelContent`, which
    // it shows but does not own, and `style` goes last, after the components that draw with it.
    Style style;
    juce::Component root, workspace, workspaceContent, channelContent;
    juce::TextEditor prompt, placeholder, inheritedInk;
    juce::Label accentLabel, status, workspaceLabel, channelLabel;
    TitledWindow channelWindow{"Channel settings"};
};

struct SwitchFixture : ::testing::Test
{
    // Runs even when a test stops at a failed assertion, so the next Host is again built from the
    // light palette.
    ~SwitchFixture() override { setAppearance (lightAppearance); }

    tktest::TempFolder temp;
    tktest::ScopedEnv env{"TK_CLIENT_STATE_DIR", temp.path().getFullPathName()};
    juce::File preferenceFile() const { return temp.child ("ui-preferences.json"); }
};
} // namespace

TEST_F (SwitchFixture, SwitchRecoloursAnOpenWindowAndTheLabViews)
{
    Host host;
    // Declared after `host` so that it is destroyed first; it shows `host.root` without owning it.
    TitledWindow window ("Main");
    window.setContentNonOwned (&host.root, true);
    window.addToDesktop();
    window.setVisible (true);
    EXPECT_EQ (titleBarVariant (window), "_GTK_THEME_VARIANT(UTF8_STRING) = \"light\"");

    const auto light = lightPalette(), dark = darkPalette();
    applyAppearance (host, darkAppearance, true);

    EXPECT_EQ (currentAppearance(), darkAppearance);
    EXPECT_EQ (host.style.findColour (juce::TextEditor::backgroundColourId), dark.surface);
    EXPECT_EQ (host.prompt.findColour (juce::TextEditor::textColourId), dark.ink);
    EXPECT_EQ (host.prompt.findColour (juce::TextEditor::backgroundColourId), dark.surface);
    // The accent is expected as the light palette has it, so the switch must leave this colour as
    // it was.
    EXPECT_EQ (host.accentLabel.findColour (juce::Label::textColourId), light.accent);
    EXPECT_EQ (host.status.findColour (juce::Label::textColourId), dark.muted.withAlpha (0.5f));
    EXPECT_EQ (host.workspaceLabel.findColour (juce::Label::textColourId), dark.ink) << "detached workspace";
    EXPECT_EQ (host.channelLabel.findColour (juce::Label::textColourId), dark.hair);
    EXPECT_EQ (host.channelWindow.getBackgroundColour(), dark.paper);
    // `window` is not among labWindows(), so this shows that the window around the root is
    // recoloured as well.
    EXPECT_EQ (window.getBackgroundColour(), dark.paper);
    EXPECT_EQ (titleBarVariant (window), "_GTK_THEME_VARIANT(UTF8_STRING) = \"dark\"");
    EXPECT_TRUE (preferenceFile().loadFileAsString().contains ("\"dark\""));

    // Text already in the editor and its placeholder are drawn in the new colours.
    const auto image = tktest::snapshot (host.root);
    // The tolerance of 8 leaves room for smoothed glyph edges. The patch of plain background
    // checked further down has to match exactly.
    EXPECT_LE (tktest::closestInArea (image, host.prompt.getBounds(), dark.ink), 8);
    EXPECT_LE (tktest::closestInArea (image, host.placeholder.getBounds(), dark.muted), 8);
    EXPECT_LE (tktest::closestInArea (image, host.inheritedInk.getBounds(), dark.ink), 8) << "ink from the style";
    // The new ink must arrive through the style; a colour set on the editor itself would cut it
    // off from later style changes.
    EXPECT_FALSE (host.inheritedInk.isColourSpecified (juce::TextEditor::textColourId));
    EXPECT_EQ (tktest::closestInArea (image, {100, 3, 4, 2}, dark.surface), 0);

    // Choosing the appearance in force changes nothing but still writes the preference.
    host.accentLabel.setColour (juce::Label::textColourId, light.ink);
    // Removed so that its return proves a fresh write, even though the appearance stays the same.
    preferenceFile().deleteFile();
    applyAppearance (host, darkAppearance, true);
    EXPECT_EQ (host.accentLabel.findColour (juce::Label::textColourId), light.ink);
    EXPECT_TRUE (preferenceFile().existsAsFile());

    // With the flag off the screen turns light while the file keeps the dark choice of the call
    // before.
    applyAppearance (host, lightAppearance, false);
    EXPECT_EQ (host.prompt.findColour (juce::TextEditor::textColourId), light.ink);
    EXPECT_EQ (window.getBackgroundColour(), light.paper);
    EXPECT_EQ (titleBarVariant (window), "_GTK_THEME_VARIANT(UTF8_STRING) = \"light\"");
    EXPECT_TRUE (preferenceFile().loadFileAsString().contains ("\"dark\"")) << "not saved without the flag";
}

TEST_F (SwitchFixture, AttachedWorkspaceIsRecolouredOnceWithTheTree)
{
    Host host;
    // The workspace is now reachable twice, as a child of the root and through labWorkspace().
    host.root.addAndMakeVisible (host.workspace);
    applyAppearance (host, darkAppearance, false);
    // A second walk over the workspace would carry dark ink on to nothing, so equality shows it ran once.
    EXPECT_EQ (host.workspaceLabel.findColour (juce::Label::textColourId), darkPalette().ink);
    EXPECT_FALSE (preferenceFile().exists());
}

TEST_F (SwitchFixture, PostedSwitchWaitsForTheMessageLoopAndNeedsItsRoot)
{
    {
        Host host;
        // Posting only queues the switch: the appearance is still light on the next line and
        // changes once the message loop runs. A posted switch also saves the preference.
        postAppearanceSwitch (host, darkAppearance);
        EXPECT_EQ (currentAppearance(), lightAppearance);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (currentAppearance(), darkAppearance);
        EXPECT_TRUE (preferenceFile().loadFileAsString().contains ("\"dark\""));
    }
    {
        auto host = std::make_unique<Host>();
        postAppearanceSwitch (*host, lightAppearance);
        // The host goes while its switch is still queued. The switch must then be dropped, so the
        // dark appearance left by the first block stays in force.
        host.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (currentAppearance(), darkAppearance);
    }
}

TEST (DarkTitleBar, NeedsAWindowWithANativePeer)
{
    EXPECT_FALSE (setDarkTitleBar (nullptr, true));
    // A non-null handle is not enough: one that names no window has to give false as well.
    EXPECT_FALSE (setDarkTitleBar (reinterpret_cast<void*> (std::uintptr_t{0x7ffffff}), true)) << "no such window";

    TitledWindow window ("No peer");
    // The three stages are taken in order: without a peer and with a hidden peer the call is
    // refused, and showing the window then applies the title bar through visibilityChanged().
    EXPECT_FALSE (applyNativeTitleBar (window));

    window.addToDesktop();
    EXPECT_FALSE (applyNativeTitleBar (window)) << "hidden";
    // Set while the window is hidden, so the dark variant read below can only come from showing
    // it.
    setAppearance (darkAppearance);
    window.setVisible (true);
    EXPECT_EQ (titleBarVariant (window), "_GTK_THEME_VARIANT(UTF8_STRING) = \"dark\"");
    // No visibility change follows here, so the title bar needs the explicit call. This also
    // restores light, which a plain TEST has no fixture to do.
    setAppearance (lightAppearance);
    EXPECT_TRUE (applyNativeTitleBar (window));
    EXPECT_EQ (titleBarVariant (window), "_GTK_THEME_VARIANT(UTF8_STRING) = \"light\"");
}
