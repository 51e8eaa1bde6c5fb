/*
 * Runs the tk_style_gallery program beside the test executable, giving it a temporary folder, and
 * checks that it leaves a light and a dark picture of the expected size there.
 */
#include "support/TestFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

TEST (StyleGallery, WritesOnePicturePerAppearance)
{
    tktest::TempFolder out;
    const auto gallery =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("tk_style_gallery");
    ASSERT_TRUE (gallery.existsAsFile()) << gallery.getFullPathName();

    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray{gallery.getFullPathName(), out.path().getFullPathName()}));
    // The exit code means something only once the process has ended, so a run of over a minute
    // stops the test here.
    ASSERT_TRUE (process.waitForProcessToFinish (60000));
    EXPECT_EQ (process.getExitCode(), 0u);

    juce::Image light, dark;
    for (auto [name, image] : {std::pair{"light.png", &light}, {"dark.png", &dark}})
    {
        *image = juce::ImageFileFormat::loadFrom (out.child (name));
        ASSERT_TRUE (image->isValid()) << name;
        EXPECT_EQ (image->getWidth(), 1240);
        EXPECT_EQ (image->getHeight(), 1080);
    }
    // The corners show each appearance's window background.
    EXPECT_EQ (dark.getPixelAt (2, 1078).getARGB(), 0xFF101214u);
    // The light corner only has to be bright, while the dark one must match exactly.
    EXPECT_GT (light.getPixelAt (2, 1078).getBrightness(), 0.9f);
}
