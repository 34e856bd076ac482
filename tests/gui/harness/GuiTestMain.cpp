// Entry point of the editor tests: a JUCE message thread, every file location in a fresh temporary
// folder, and a harmless X error handler for the Xvfb tier.

#include "Paths.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    krvgui::installNoOpXErrorHandler();

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile root;
    root.getFile().createDirectory();
    Paths::setRootForTesting (root.getFile());

    const auto result = RUN_ALL_TESTS();

    root.getFile().deleteRecursively();
    return result;
}
