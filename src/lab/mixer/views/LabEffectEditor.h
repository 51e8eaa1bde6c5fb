#pragma once

// The content of an insert effect's window: a header with the effect's glyph, name and
// description, its ON (bypass) and REMOVE buttons and, for RAMPART, the mode buttons; the plot and
// the meter strip; RAMPART's section tabs; and a grid of parameter controls built from the
// catalogue. The editor never changes the project: every change goes to the workspace through the
// host, which during a gesture hands each value to the running mix, so it is heard at once. While
// bound to an insert a 30 Hz timer feeds the meters from the node.
//
// The window that holds it calls setInsert when it opens and, after every edit, for every open
// window whose insert still exists (which rebuilds the controls when the kind changed, resets the
// meters when the insert changed, and refreshes).

#include "lab/mixer/logic/EffectMeterState.h"
#include "lab/mixer/views/LabEffectPlot.h"
#include "lab/mixer/views/LabFxMeters.h"
#include "lab/mixer/views/LabMixerHost.h"
#include "lab/mixer/views/LabParamControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tonekiln::lab
{
class LabEffectEditor : public juce::Component, public juce::Timer
{
public:
    explicit LabEffectEditor (LabMixerHost& host);
    ~LabEffectEditor() override;

    /** Binds the editor to an insert, or clears the binding when no chain holds it. */
    void setInsert (const juce::String& instanceId);

    /** Discards and rebuilds the controls, mode buttons and tabs for a kind. */
    void buildControls (const juce::String& kind);

    /** Re-reads the insert from the project into every child, then lays out. */
    void refresh();

    const juce::String& insertId() const noexcept { return instanceId; }
    const juce::String& getKind() const noexcept { return kind; }
    int getSelectedSection() const noexcept { return selectedSection; }

    LabEffectPlot& getPlot() noexcept { return plot; }
    LabFxMeters& getMeters() noexcept { return meters; }

    /** The control of a parameter key; null for RAMPART's mode and keys the kind lacks. */
    LabParamControl* controlFor (const juce::String& key) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    const EffectInstance* boundInsert() const;
    void reportParameter (const juce::String& key, double value, bool final);
    double projectTempo() const;

    LabMixerHost& host;
    juce::String instanceId;
    juce::String kind;
    int selectedSection = 0;
    juce::Rectangle<float> headerArea;
    float headerButtonsLeft = 0.0f;
    std::vector<std::unique_ptr<LabParamControl>> controls; // per catalogue parameter; null for RAMPART's mode
    std::vector<std::unique_ptr<juce::TextButton>> modeButtons;
    std::vector<std::unique_ptr<juce::TextButton>> tabs;
    std::vector<float> modeButtonWidths, tabWidths;
    juce::TextButton onButton{"ON"};
    juce::TextButton removeButton{"REMOVE"};
    LabEffectPlot plot;
    LabFxMeters meters;
    EffectMeterState meterState;
    double lastTickSeconds = 0.0;
};
} // namespace tonekiln::lab
