#pragma once

// What a window would paint again: set on the component a benchmark paints as the top of its window, it collects
// the areas the component and its children asked to repaint, and paints the component within them only, as the
// window's repaint does.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::bench
{
class DamageRecorder : public juce::CachedComponentImage
{
public:
    /** Owned by the component from here on; the component is made visible, as a window's content is. */
    static DamageRecorder& attachTo (juce::Component& component)
    {
        auto* recorder = new DamageRecorder (component);
        component.setVisible (true);
        component.setCachedComponentImage (recorder);
        return *recorder;
    }

    /** Paints the areas asked for since the last call into the image and forgets them. */
    void paintDamage (juce::Image& image)
    {
        if (damage.isEmpty())
            return;
        juce::Graphics g (image);
        g.reduceClipRegion (damage);
        damage.clear();
        owner.paintEntireComponent (g, false);
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        damage = owner.getLocalBounds();
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        damage.add (area.getIntersection (owner.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}

private:
    explicit DamageRecorder (juce::Component& c) : owner (c) {}

    juce::Component& owner;
    juce::RectangleList<int> damage;
};
} // namespace tonekiln::bench
