#pragma once

// The picture of what an insert effect does with its current settings, chosen by its kind: RAMPART's
// transfer curve with the live input level, the stereo filter's response with a handle that sets
// cutoff and resonance by dragging, the chorus's two modulated delay lines, the reverb's decay, the
// delay's echoes and the distortion's curve. It repaints only when a value it shows changed. The
// reverb's decay, which takes a render of six seconds of sound, is rendered on a thread of the
// plot's own, newest settings first, and shown when it arrives; until then the last curve stays.

#include "lab/mixer/logic/EffectPlotArea.h"
#include "lab/mixer/logic/EffectPlotValues.h"
#include "lab/mixer/logic/ReverbDecayPlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace tonekiln::lab
{
class LabEffectPlot : public juce::Component
{
public:
    LabEffectPlot();
    ~LabEffectPlot() override;

    void setKind (const juce::String& kind);
    const juce::String& getKind() const noexcept { return kind; }

    /** The insert's stored values (catalogue order), bypass, the project rate and tempo. */
    void setState (std::vector<float> values, bool bypassed, int sampleRate, double tempoBpm);

    /** RAMPART's live input level in dB, from the editor's meter timer. */
    void setInputLevel (float dB);
    float getInputLevel() const noexcept { return inputLevelDb; }

    /** Set by the editor: the filter handle's reports (key, value, final). The plot is editable
        exactly while it is set. */
    std::function<void (const juce::String& key, float value, bool final)> onChange;

    /** The value of the parameter of that key, 0 when the kind has none or the list is short. */
    float paramValue (const juce::String& key) const;
    /** The parameter's value as the editor writes it; empty when the kind has no such parameter. */
    juce::String valueText (const juce::String& key) const;
    /** The delay time the delay picture shows (synced to the tempo or free). */
    double delayTimeMs() const;
    /** RAMPART's static curve: the output level of a steady input level. */
    float transferDb (float inputDb) const;

    /** Reports the cutoff (never final) and the resonance of the point. */
    void applyFilterDrag (juce::Point<float> position, bool final);
    /** The drawing area inside the plot's bounds. */
    juce::Rectangle<float> plotArea() const;

    /** Whether the reverb decay shown is the one of the current settings. */
    bool showsCurrentDecay() const;
    /** The reverb decay of the current settings rendered in the calling thread unless it is shown already
        (self-checks, whose message loop is blocked while the plot's thread would post it). */
    void renderDecayNow();
    /** The decay curve shown: the level in dB every 20 ms; empty before the first render. */
    const std::vector<float>& decayCurve() const noexcept { return decay.curve(); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool takesFilterDrags() const;
    void paintResponse (juce::Graphics&, const EffectPlotArea&, juce::Colour curve);
    void paintTransfer (juce::Graphics&, const EffectPlotArea&, juce::Colour curve);
    void paintModulation (juce::Graphics&, const EffectPlotArea&, juce::Colour curve);
    void paintDecay (juce::Graphics&, const EffectPlotArea&, juce::Colour curve);
    void paintEchoes (juce::Graphics&, const EffectPlotArea&, juce::Colour curve);
    void paintShaper (juce::Graphics&, const EffectPlotArea&, juce::Colour curve);
    void renderDecayWhenDue();

    juce::String kind;
    EffectPlotValues values{{}, {}};
    int sampleRate = 44100;
    float inputLevelDb = -120.0f;
    bool bypassed = false;
    double tempoBpm = 120.0;
    bool dragging = false;
    ReverbDecayCache decay;
    bool decayRendering = false;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::unique_ptr<juce::ThreadPool> decayThread;
};
} // namespace tonekiln::lab
