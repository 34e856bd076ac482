// Entry point of the editor tests: a JUCE message thread, every file location in a fresh temporary
// folder, and a harmless X error handler for the Xvfb tier.

#include "Paths.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_AlertWithThread.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
/** A browser job that a test left running (its task gone, its worker still at a file) ends, and
    hands its result over, before the next test begins. */
class UnfinishedJobs : public ::testing::EmptyTestEventListener
{
    void OnTestEnd (const ::testing::TestInfo&) override
    {
        krvgui::pumpUntil ([] { return VKJuce_AlertWithThread::getNumUnfinishedJobs() == 0; }, 30000);
    }
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new UnfinishedJobs);
    krvgui::installNoOpXErrorHandler();

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile root;
    root.getFile().createDirectory();
    Paths::setRootForTesting (root.getFile());

    const auto result = RUN_ALL_TESTS();

    root.getFile().deleteRecursively();
    return result;
}
