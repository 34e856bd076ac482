// The marks beside the library file that a process keeps while a library job has not handed over:
// one mark per process whatever the number of jobs and instances, locked while the process holds
// it, kept after a failed library write; a library being made acts only on the marks no live
// process holds, and removes only those.

#include "VK_Shared_Lib/patchbrowser/VKJuce_JobOwner.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UnfinishedMarks.h"
#include "support/FileLocks.h"
#include "support/PipeGuard.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using krvtest::isFileLocked;

/** The files' names, sorted. */
juce::StringArray namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

class UnfinishedMarks : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File mark (const juce::String& suffix) const { return library.getSiblingFile (library.getFileName() + ".unfinished" + suffix); }

    /** A mark as a process that has ended leaves it: the file, held by nobody. */
    juce::File leftBehind (const juce::String& suffix) const
    {
        const auto f = mark (suffix);
        EXPECT_TRUE (f.replaceWithText ("1\n"));
        return f;
    }

    const juce::TemporaryFile scratch;
    const juce::File folder = scratch.getFile();
    const juce::File library = folder.getChildFile ("UPB_md_lib.vantik");
};
} // namespace

TEST_F (UnfinishedMarks, OneLockedMarkPerProcessWhileAnyJobOfAnyOwnerIsUnfinished)
{
    const auto first = std::make_shared<VKJuce_JobOwner>(), second = std::make_shared<VKJuce_JobOwner>();
    first->setLibraryFile (library);
    second->setLibraryFile (library);

    struct NoJob : VKJuce_JobOwner::Job
    {
        void end() override {}
    };
    const auto a = std::make_shared<NoJob>(), b = std::make_shared<NoJob>(), c = std::make_shared<NoJob>();

    ASSERT_TRUE (first->add (a));
    ASSERT_TRUE (first->add (b));
    ASSERT_TRUE (second->add (c)); // another instance's job in the same process

    const auto marks = VKJuce_UnfinishedMarks::find (library);
    ASSERT_EQ (marks.size(), 1) << namesOf (marks).joinIntoString (", ").toStdString();
    EXPECT_EQ (marks[0].getFileName(), library.getFileName() + ".unfinished." + juce::String (::getpid()));
    EXPECT_TRUE (isFileLocked (marks[0]));

    // A library made meanwhile, in this process or another, leaves a live process's mark alone.
    {
        auto cutOff = VKJuce_UnfinishedMarks::findCutOff (library);
        EXPECT_FALSE (cutOff.needsRebuild());
        cutOff.rebuilt();
    }
    EXPECT_TRUE (marks[0].existsAsFile());

    // The first instance's jobs end: the other instance's job still runs, so the mark stays.
    first->handedOver();
    first->handedOver();
    EXPECT_TRUE (marks[0].existsAsFile());
    EXPECT_TRUE (isFileLocked (marks[0]));

    second->handedOver();
    EXPECT_TRUE (VKJuce_UnfinishedMarks::find (library).isEmpty());
}

TEST_F (UnfinishedMarks, ALibraryActsOnlyOnMarksNoLiveProcessHoldsAndRemovesJustThose)
{
    const auto earlierVersion = leftBehind ({}); // no process number: an earlier version's
    const auto ended = leftBehind (".4000001");
    const auto unrelated = folder.getChildFile (library.getFileName() + ".unfinishedness");
    ASSERT_TRUE (unrelated.replaceWithText ("x"));
    ASSERT_TRUE (library.replaceWithText ("library"));

    VKJuce_UnfinishedMarks::jobStarted (library); // this process's own, held
    const auto own = mark ("." + juce::String (::getpid()));
    ASSERT_TRUE (own.existsAsFile());

    EXPECT_EQ (namesOf (VKJuce_UnfinishedMarks::find (library)),
               namesOf ({ earlierVersion, ended, own }));

    {
        auto cutOff = VKJuce_UnfinishedMarks::findCutOff (library);
        ASSERT_TRUE (cutOff.needsRebuild());
        // While a library holds the marks it found, they are not for another library to take.
        EXPECT_TRUE (isFileLocked (ended));
        EXPECT_FALSE (VKJuce_UnfinishedMarks::findCutOff (library).needsRebuild());
        cutOff.rebuilt();
    }

    EXPECT_EQ (namesOf (VKJuce_UnfinishedMarks::find (library)), namesOf ({ own }));
    EXPECT_TRUE (isFileLocked (own));
    EXPECT_TRUE (unrelated.existsAsFile());
    EXPECT_TRUE (library.existsAsFile());

    VKJuce_UnfinishedMarks::jobHandedOver (library);
    EXPECT_TRUE (VKJuce_UnfinishedMarks::find (library).isEmpty());
}

TEST_F (UnfinishedMarks, ANamedPipeOfAMarksNameIsNoMarkAndNeverOpened)
{
    const auto pipe = mark (".4000004");
    ASSERT_TRUE (krvtest::makeNamedPipe (pipe));

    bool needsRebuild = true;
    EXPECT_TRUE (krvtest::returnsWithoutBlocking ([&] { needsRebuild = VKJuce_UnfinishedMarks::findCutOff (library).needsRebuild(); },
                                                  { pipe }));
    EXPECT_FALSE (needsRebuild);
    EXPECT_TRUE (VKJuce_UnfinishedMarks::find (library).isEmpty());
}

TEST_F (UnfinishedMarks, MarksFoundButNotRebuiltStayForTheNextLibrary)
{
    const auto ended = leftBehind (".4000002");

    {
        auto cutOff = VKJuce_UnfinishedMarks::findCutOff (library);
        EXPECT_TRUE (cutOff.needsRebuild());
        // No rebuild written (the library file could not be): the marks are let go, not removed.
    }

    EXPECT_TRUE (ended.existsAsFile());
    EXPECT_FALSE (isFileLocked (ended));
    EXPECT_TRUE (VKJuce_UnfinishedMarks::findCutOff (library).needsRebuild());
}

TEST_F (UnfinishedMarks, AMarkOfThisProcesssNumberLeftByAnEndedProcessIsNeverTakenForItsOwn)
{
    // Process numbers come round again (a container's host often has the same one every run).
    const auto ended = leftBehind ("." + juce::String (::getpid()));

    VKJuce_UnfinishedMarks::jobStarted (library);
    const auto marks = VKJuce_UnfinishedMarks::find (library);
    ASSERT_EQ (marks.size(), 2);
    VKJuce_UnfinishedMarks::jobHandedOver (library);

    EXPECT_EQ (namesOf (VKJuce_UnfinishedMarks::find (library)), namesOf ({ ended })) << "only this process's own went";
    EXPECT_TRUE (VKJuce_UnfinishedMarks::findCutOff (library).needsRebuild());
}

TEST_F (UnfinishedMarks, AFailedLibraryWriteKeepsTheMarkUntilARebuildIsWritten)
{
    const auto owner = std::make_shared<VKJuce_JobOwner>();
    owner->setLibraryFile (library);

    struct NoJob : VKJuce_JobOwner::Job
    {
        void end() override {}
    };
    const auto job = std::make_shared<NoJob>();

    owner->libraryWriteFailed(); // no job unfinished: nothing to keep
    EXPECT_TRUE (VKJuce_UnfinishedMarks::find (library).isEmpty());

    ASSERT_TRUE (owner->add (job));
    owner->libraryWriteFailed(); // the handover's write
    owner->handedOver();

    const auto marks = VKJuce_UnfinishedMarks::find (library);
    ASSERT_EQ (marks.size(), 1) << "kept after the last job";
    EXPECT_TRUE (isFileLocked (marks[0])) << "held while the process lives; the kernel lets go when it ends";

    // A library made in this process knows its file lags behind and rebuilds; written, the mark goes.
    {
        auto cutOff = VKJuce_UnfinishedMarks::findCutOff (library);
        EXPECT_TRUE (cutOff.needsRebuild());
    }
    EXPECT_EQ (VKJuce_UnfinishedMarks::find (library).size(), 1) << "no rebuild written: still kept";

    auto cutOff = VKJuce_UnfinishedMarks::findCutOff (library);
    ASSERT_TRUE (cutOff.needsRebuild());
    cutOff.rebuilt();
    EXPECT_TRUE (VKJuce_UnfinishedMarks::find (library).isEmpty());
    EXPECT_FALSE (VKJuce_UnfinishedMarks::findCutOff (library).needsRebuild());
}
