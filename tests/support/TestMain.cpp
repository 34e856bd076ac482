// Test entry point: a JUCE message manager for tests that need one, and every file location
// pointed at a fresh temporary folder so no test touches the real home folder.

#include "Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile root;
    root.getFile().createDirectory();
    Paths::setRootForTesting (root.getFile());

    const auto result = RUN_ALL_TESTS();

    root.getFile().deleteRecursively();
    return result;
}
