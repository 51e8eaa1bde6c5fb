#pragma once

// The application object and its one main window.

#include "app/QuitSignals.h"
#include "visual/PendingInputDispatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
class Workbench;

class App : public juce::JUCEApplication
{
public:
    App() = default;
    ~App() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    /** True when the command line holds one of the self-check options that the program refuses. */
    static bool isRefusedCommandLine (const juce::String& commandLine);

    class Window : public juce::DocumentWindow
    {
    public:
        Window();

        void closeButtonPressed() override;
        void visibilityChanged() override;

        Workbench* getWorkbench() const noexcept { return workbench; }

    private:
        Workbench* workbench = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
    };

protected:
    /** The same program that, without refuseProofOptions, lets the self-check options through to a
        build that runs them. */
    explicit App (bool refuseProofOptions);

    /** The main window's Workbench once initialise has opened it, else null. */
    Workbench* getWorkbench() const noexcept { return mainWindow != nullptr ? mainWindow->getWorkbench() : nullptr; }

private:
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<visual::PendingInputDispatch> pendingInput;
    std::unique_ptr<Window> mainWindow;
    bool refusesProofOptions = true;
};
} // namespace tonekiln
