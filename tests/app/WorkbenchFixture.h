#pragma once

// The fixture of the Workbench view tests: the program in a window on the test display, with the
// reference engine started through its launcher, and the small lookups those tests share.

#include "app/Workbench.h"
#include "support/ViewHarness.h"
#include "visual/Appearance.h"

#include <gtest/gtest.h>

class WorkbenchFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
        ASSERT_TRUE (tktest::ViewEnvironment::engineBuilt()) << "build tk-launcher and tk-refengine first";
        tonekiln::visual::setAppearance (tonekiln::visual::lightAppearance);
    }

    void TearDown() override
    {
        window.reset();
        tktest::pump (50);
        tonekiln::visual::setAppearance (tonekiln::visual::lightAppearance);
    }

    tonekiln::Workbench& open (int width = 1440, int height = 900)
    {
        window = std::make_unique<tktest::ViewWindow> (std::make_unique<tonekiln::Workbench>(), width, height);
        return window->as<tonekiln::Workbench>();
    }

    tonekiln::Workbench& wb() { return window->as<tonekiln::Workbench>(); }
    const tonekiln::SessionView& session() { return wb().getSession(); }

    bool waitFor (const std::function<bool (const tonekiln::SessionView&)>& condition, int timeoutMs = 30000)
    {
        return tktest::pumpUntil ([&] { return condition (session()); }, timeoutMs);
    }

    bool waitReady()
    {
        return waitFor ([] (const tonekiln::SessionView& s) { return s.ready; });
    }

    juce::Button& button (const juce::String& text)
    {
        auto* found = tktest::findButton (wb(), text);
        if (found == nullptr)
            ADD_FAILURE() << "no showing button " << text;
        static juce::TextButton none;
        return found != nullptr ? *found : none;
    }

    juce::TextEditor& editor (const juce::String& title)
    {
        auto* found = tktest::findEditor (wb(), title);
        if (found == nullptr)
            ADD_FAILURE() << "no showing editor " << title;
        static juce::TextEditor none;
        return found != nullptr ? *found : none;
    }

    juce::TextEditor& prompt() { return editor ("Sound description"); }

    /** Replaces an editor's text by typing, then hands the focus back to the Workbench. */
    void retype (juce::TextEditor& target, const juce::String& text)
    {
        target.grabKeyboardFocus();
        target.selectAll();
        target.insertTextAtCaret ({});
        tktest::typeInto (target, text);
        wb().grabKeyboardFocus();
        tktest::pump (50);
    }

    void replacePrompt (const juce::String& text) { retype (prompt(), text); }

    /** Opens a showing combo box by a click and picks the item with that text from its menu. */
    bool choose (const juce::String& comboTitle, const juce::String& item)
    {
        auto* box =
            tktest::findShowing<juce::ComboBox> (wb(), [&] (juce::ComboBox& c) { return c.getTitle() == comboTitle; });
        if (box == nullptr)
        {
            ADD_FAILURE() << "no showing combo box " << comboTitle;
            return false;
        }
        tktest::click (*box);
        const auto chosen = tktest::clickMenuItem (item);
        tktest::pump (50);
        return chosen && box->getText() == item;
    }

    /** GENERATE with the recipe on screen, then waits for the job's end; returns the job id. */
    juce::String generateAndWait()
    {
        const auto before = session().jobId;
        if (!tktest::pumpUntil ([&] { return button ("GENERATE").isEnabled(); }, 10000))
        {
            ADD_FAILURE() << "GENERATE stays disabled; " << session().notice;
            return {};
        }
        tktest::click (button ("GENERATE"));
        EXPECT_TRUE (waitFor ([&] (const tonekiln::SessionView& s)
                              { return s.jobId != before && !s.jobActive && s.jobState == "succeeded"; }))
            << session().jobState << " / " << session().notice;
        return session().jobId;
    }

    tktest::ViewEnvironment env;
    std::unique_ptr<tktest::ViewWindow> window;
};
