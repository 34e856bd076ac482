// The instrument's patch manager and legacy program files: recognising them in library scans,
// converting them into patch files that load, and never replacing a file already there.

#include "../legacy/LegacyTestFiles.h"
#include "../modules/VK_Shared_Lib/patchbrowser/PatchTestSupport.h"
#include "KRV_PatchManager.h"
#include "legacy/LegacyParameterTable.h"
#include "PluginProcessor.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"
#include "legacy/LegacyProgramFile.h"
#include "support/PipeGuard.h"

#include <atomic>
#include <thread>

namespace
{
using namespace legacytest;
using krvtest::PatchStorageTest;

// Scans every position of a fresh LegacyParameterTable in order and returns the first whose lookup
// equals id, or -1 when no position matches.
int16_t positionOf (const juce::String& id)
{
    const LegacyParameterTable table;
    for (int i = 0; i < LegacyParameterTable::numEntries; ++i)
        if (table.lookup (i) == id)
            return (int16_t) i;
    return -1;
}

/** A legacy program: a filter attack at half way, glide on, velocity to the cutoff with curve 4. */
Bytes legacyProgram (int32_t polyphony = 8)
{
    // One value per table position, all zero, so only the four set below differ from zero in the
    // stored program.
    std::vector<float> values (LegacyParameterTable::numEntries, 0.0f);
    values[(size_t) positionOf (ParameterIDs::FilterAttack)] = 0.5f;
    values[(size_t) positionOf ("GlideState")] = 1.0f;
    values[(size_t) positionOf (ParameterIDs::Glide)] = 0.25f;
    values[(size_t) positionOf (ParameterIDs::FilterFrequency)] = 0.6f;

    // A single route from the filter frequency position with the fields 3, 4 and 0.4; the
    // conversion test expects it back as a macro1 mapping on FilterFrequency with amount 0.3 and
    // as a curve of 4.
    const std::vector<Route> routes { { positionOf (ParameterIDs::FilterFrequency), 3, 4, 0.4f } };
    // One file holding one record of one slot; the polyphony given here is what later comes back
    // as the Polyphony parameter, as 8, 4 and 12 in the tests below.
    return fileOf ({ recordOf (makeSlot ("Stored", values, typicalChunks (polyphony, routes))) });
}

// A job that keeps every progress value in call order and reports a stop request; the stop flag is
// atomic because the worker test reads it on another thread.
struct TestJob : public VKJuce_JobProgress
{
    bool shouldStop() const override { return stop.load(); }
    void setProgress (double p) override { progress.push_back (p); }

    // Set before a conversion starts to check that a stopped run writes nothing and reports no
    // progress.
    std::atomic<bool> stop { false };
    std::vector<double> progress;
};

// Each test gets its own manager and curves, but all tests of the suite share one processor, so
// parameter values left by one test stay until a later load changes them.
class LegacyImport : public PatchStorageTest
{
protected:
    // Built once for the whole suite and released after its last test.
    static void SetUpTestSuite() { processor = std::make_unique<KRVAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    std::unique_ptr<KRV_PatchManager> makeManager()
    {
        // Both lists hold the factory and user folders, and the fixture's own curves are handed
        // over, so tests can read curves.tree after a load.
        return std::make_unique<KRV_PatchManager> (processor->getValueTreeState(),
                                                   juce::Array<juce::File> { factoryFolder(), userFolder() },
                                                   juce::Array<juce::File> { factoryFolder(), userFolder() },
                                                   propertiesFile(), libraryFile(), curves);
    }

    // Creates the parent folder first so that a name with a subfolder such as "sub/Bass-1.krm" can
    // be written; without bytes it writes legacyProgram() with polyphony 8.
    static juce::File writeLegacy (const juce::File& folder, const juce::String& name, const Bytes& bytes = legacyProgram())
    {
        auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        writeFile (file, bytes);
        return file;
    }

    // Needed after construction: the scan made while the manager was being built ran before the
    // legacy pattern and test were in place, so it found no legacy files.
    static void rescan (KRV_PatchManager& manager)
    {
        // Runs the library manager's scan with no job, over the manager's folders, its list of
        // scanned files and its legacy file test.
        manager.mdlManager.rescanFromPatchFiles (nullptr, manager.patchFolders, manager.scannedFiles, manager.isLegacyFile);
    }

    // Collects the "name" of each library node and sorts them case-sensitively, so comparisons do
    // not depend on scan order.
    static juce::StringArray libraryNames (const KRV_PatchManager& manager)
    {
        juce::StringArray names;
        for (const auto& node : manager.mdlManager.mdLib)
            names.add (node["name"].toString());
        names.sort (false);
        return names;
    }

    // File names only, without folders, so a file found in a subfolder compares by its bare name;
    // sorted the same way as the library names.
    static juce::StringArray fileNames (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    static inline std::unique_ptr<KRVAudioProcessor> processor;
    // A new instance per test, so no curves carry over from an earlier test.
    KRV_MidiModCurves curves;
};

//==============================================================================
TEST_F (LegacyImport, LegacyFilesAreKnownByExtensionAndContent)
{
    auto manager = makeManager();
    // Scans match both patch files and legacy files, separated by a semicolon.
    EXPECT_EQ (manager->mdlManager.wildcard, "*.xml;*.krm");

    const auto dir = scratch();
    // The extension matches whatever its case.
    EXPECT_TRUE (manager->legacyFileTest (writeLegacy (dir, "a.krm")));
    EXPECT_TRUE (manager->legacyFileTest (writeLegacy (dir, "b.KRM")));
    EXPECT_TRUE (manager->legacyFileTest (writeLegacy (dir, "c.Krm")));

    // Only a name that ends exactly in .krm counts; a longer extension, no extension or a trailing
    // ".bak" is refused even when the content is a valid program.
    for (auto name : { "d.xml", "e.krmx", "f", "g.krm.bak" })
        EXPECT_FALSE (manager->legacyFileTest (writeLegacy (dir, name))) << name;

    // A correct extension is not enough: four bytes that are no program are refused.
    EXPECT_FALSE (manager->legacyFileTest (writeLegacy (dir, "h.krm", { 1, 2, 3, 4 })));
    EXPECT_FALSE (manager->legacyFileTest (krvtest::writeText (dir, "i.krm", "<patch/>")));
    // A directory with a legacy name and a path that does not exist are both refused.
    dir.getChildFile ("j.krm").createDirectory();
    EXPECT_FALSE (manager->legacyFileTest (dir.getChildFile ("j.krm")));
    EXPECT_FALSE (manager->legacyFileTest (dir.getChildFile ("missing.krm")));
}

TEST_F (LegacyImport, ScanListsLegacyFilesApart)
{
    const auto user = userFolder();
    krvtest::writePatch (user, "Keep.xml", krvtest::makePatch ("Keep", "User"));
    // Spaces and parentheses in a name are kept; the subfolder file shows that the scan descends
    // into folders.
    writeLegacy (user, "Lead (A).krm");
    writeLegacy (user, "sub/Bass-1.krm");
    // A .krm file whose content fails the test is listed as invalid rather than as legacy.
    writeLegacy (user, "Broken.krm", { 9, 9, 9 });
    writeLegacy (user, ".Hidden.krm");

    auto manager = makeManager();
    // The first scan, made while the base part was built, knew neither the pattern nor the test.
    EXPECT_TRUE (manager->mdlManager.legacyFiles.isEmpty());

    rescan (*manager);
    // The hidden file appears in neither list, and legacy files stay out of the library, which
    // holds only the XML patch.
    EXPECT_EQ (fileNames (manager->mdlManager.legacyFiles), juce::StringArray ({ "Bass-1.krm", "Lead (A).krm" }));
    EXPECT_EQ (fileNames (manager->mdlManager.invalidFiles), juce::StringArray ({ "Broken.krm" }));
    EXPECT_EQ (libraryNames (*manager), juce::StringArray ({ "Keep" }));
}

TEST_F (LegacyImport, ConversionWritesPatchesThatLoadWithTheConvertedValues)
{
    const auto user = userFolder();
    writeLegacy (user, "Lead (A).krm");
    // Polyphony 4 tells this program apart from the first when each patch is loaded.
    writeLegacy (user, "sub/Bass-1.krm", legacyProgram (4));

    auto manager = makeManager();
    rescan (*manager);
    ASSERT_EQ (manager->mdlManager.legacyFiles.size(), 2);

    TestJob job;
    manager->convertLegacyPatches (&job, user.getFullPathName());

    const auto report = manager->getLastLegacyConversion();
    EXPECT_EQ (report.converted, 2);
    EXPECT_EQ (report.renamed, 0);
    EXPECT_EQ (report.failed, 0);
    EXPECT_FALSE (report.stopped);
    // One step per legacy file, then the rescan's own.
    ASSERT_GE (job.progress.size(), 2u);
    EXPECT_EQ (job.progress[0], 0.5);
    EXPECT_EQ (job.progress[1], 1.0);

    // The legacy files stay and are listed again; the patches join the library.
    EXPECT_TRUE (user.getChildFile ("Lead (A).krm").existsAsFile());
    EXPECT_EQ (manager->mdlManager.legacyFiles.size(), 2);
    // Names are made safe for files: "Lead (A)" becomes "Lead _A_" and "Bass-1" becomes "Bass_1";
    // the subfolder file's patch is written straight into the target folder.
    EXPECT_EQ (libraryNames (*manager), juce::StringArray ({ "Bass_1", "Lead _A_" }));
    EXPECT_TRUE (manager->mdlManager.invalidFiles.isEmpty());

    const auto lead = user.getChildFile ("Lead _A_.xml");
    auto error = juce::Result::ok();
    const auto written = VKJuce_PatchFileIO::readPatchFile (lead, error);
    ASSERT_TRUE (written.isValid()) << error.getErrorMessage();
    // Converted patches in the user folder are filed under the "User Legacy" collection.
    EXPECT_EQ (written.getChildWithName ("metadata")["collection"].toString(), "User Legacy");
    EXPECT_EQ (written.getChildWithName ("parameter_data").getChild (0)["id"].toString(), "PI_GLOB_TEMPO");
    const auto curve = written.getChildWithName ("curve_data").getChild (0);
    EXPECT_EQ (curve["id"].toString(), "FilterFrequency");
    EXPECT_EQ ((int) curve["curve"], 4);
    const auto mapping = written.getChildWithName ("macro_data").getChildWithName ("macro1").getChild (0);
    EXPECT_EQ (mapping["id"].toString(), "FilterFrequency");
    EXPECT_NEAR ((double) mapping["amount"], 0.3, 1e-6);

    // Loaded, the instrument plays what the legacy program held.
    ASSERT_TRUE (manager->handlePatchLoad (lead.getFullPathName()).wasOk());
    auto& tree = processor->getValueTreeState();
    // Turns a parameter's normalised value back into its own range, so values can be checked in
    // units.
    auto plain = [&tree] (const juce::String& id)
    {
        auto* p = tree.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    };

    // The stored half-way filter attack comes out as about 0.1352 in the parameter's range, shown
    // as "135 ms".
    EXPECT_NEAR (plain (ParameterIDs::FilterAttack), 0.1352, 1e-4);
    EXPECT_EQ (tree.getParameter (ParameterIDs::FilterAttack)->getCurrentValueAsText(), "135 ms");
    EXPECT_EQ (juce::roundToInt (plain (ParameterIDs::Polyphony)), 8);
    EXPECT_NEAR (tree.getParameter (ParameterIDs::Glide)->getValue(), 0.25, 1e-6);
    EXPECT_NEAR (tree.getParameter (ParameterIDs::FilterFrequency)->getValue(), 0.6, 1e-6);
    // Macro1's velocity amount and the delay are expected on after loading, although the legacy
    // program held zero at every position apart from the four set in legacyProgram.
    EXPECT_NEAR (tree.getParameter (ParameterIDs::Macro1VelAmount)->getValue(), 1.0, 1e-6);
    EXPECT_EQ (juce::roundToInt (plain (ParameterIDs::DelayState)), 1);

    // Loading the second patch replaces the polyphony with its own 4.
    ASSERT_TRUE (manager->handlePatchLoad (user.getChildFile ("Bass_1.xml").getFullPathName()).wasOk());
    EXPECT_EQ (juce::roundToInt (plain (ParameterIDs::Polyphony)), 4);
    krvtest::drainMessages();
}

TEST_F (LegacyImport, ConvertedPatchNeverReplacesAFile)
{
    const auto user = userFolder();
    // An existing patch already takes the file name both legacy files convert to, under a
    // different patch name.
    const auto existing = krvtest::writePatch (user, "Lead _A_.xml", krvtest::makePatch ("Other Sound", "User"));
    writeLegacy (user, "Lead (A).krm");
    writeLegacy (user, "Lead _A_.krm"); // converts to the same name
    const auto before = krvtest::snapshot (user);

    auto manager = makeManager();
    rescan (*manager);
    // No job is passed, so the conversion runs without progress or stop checks.
    manager->convertLegacyPatches (nullptr, user.getFullPathName());

    auto report = manager->getLastLegacyConversion();
    EXPECT_EQ (report.converted, 2);
    // Both conversions are renamed: "Lead _A_.xml" is taken, so they become "(2)" and "(3)".
    EXPECT_EQ (report.renamed, 2);

    juce::MemoryBlock now;
    existing.loadFileAsData (now);
    // The file that was already there is byte for byte what it was before.
    EXPECT_EQ (now, before.at (existing.getFullPathName()));

    // Each new name is a new patch name too, so none counts as a duplicate.
    EXPECT_EQ (libraryNames (*manager), juce::StringArray ({ "Lead _A_ (2)", "Lead _A_ (3)", "Other Sound" }));
    EXPECT_TRUE (manager->mdlManager.duplicateFiles.isEmpty());
    EXPECT_TRUE (user.getChildFile ("Lead _A_ (3).xml").existsAsFile());

    // Converting again adds two more rather than touching the first ones.
    const auto afterFirst = krvtest::snapshot (user);
    // A second run over the same legacy files finds all three names taken and writes two further
    // files.
    manager->convertLegacyPatches (nullptr, user.getFullPathName());
    report = manager->getLastLegacyConversion();
    EXPECT_EQ (report.converted, 2);
    EXPECT_EQ (report.renamed, 2);

    const auto afterSecond = krvtest::snapshot (user);
    EXPECT_EQ (afterSecond.size(), afterFirst.size() + 2);
    // Every file present after the first run is unchanged after the second.
    for (const auto& [path, data] : afterFirst)
        EXPECT_EQ (afterSecond.at (path), data) << path;
    EXPECT_EQ (libraryNames (*manager).size(), 5);
}

TEST_F (LegacyImport, NothingIsWrittenWithoutAFolderAfterAStopOrForUnusableNames)
{
    const auto user = userFolder();
    writeLegacy (user, "Pad.krm");
    writeLegacy (user, " .krm"); // a name that leaves no file name

    auto manager = makeManager();
    rescan (*manager);
    ASSERT_EQ (manager->mdlManager.legacyFiles.size(), 2);
    const auto before = krvtest::snapshot (user);

    // An empty folder writes nothing and converts nothing.
    manager->convertLegacyPatches (nullptr, "");
    EXPECT_EQ (krvtest::snapshot (user), before);
    EXPECT_EQ (manager->getLastLegacyConversion().converted, 0);

    TestJob stopped;
    stopped.stop = true;
    // A job that already asks to stop gets no progress calls, and the report marks the run as
    // stopped.
    manager->convertLegacyPatches (&stopped, user.getFullPathName());
    EXPECT_EQ (krvtest::snapshot (user), before);
    EXPECT_TRUE (manager->getLastLegacyConversion().stopped);
    EXPECT_TRUE (stopped.progress.empty());

    // A folder that is not a full path makes no file anywhere.
    manager->convertLegacyPatches (nullptr, "relative/folder");
    EXPECT_EQ (manager->getLastLegacyConversion().failed, 2);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());

    // The unusable name fails alone; the other file converts.
    manager->convertLegacyPatches (nullptr, user.getFullPathName());
    // The blank name fails on its own while "Pad.krm" still becomes "Pad.xml".
    EXPECT_EQ (manager->getLastLegacyConversion().converted, 1);
    EXPECT_EQ (manager->getLastLegacyConversion().failed, 1);
    EXPECT_TRUE (user.getChildFile ("Pad.xml").existsAsFile());
}

TEST_F (LegacyImport, ConversionOnAWorkerHandsTheLibraryToTheMessageThread)
{
    const auto user = userFolder();
    for (int i = 0; i < 5; ++i)
        writeLegacy (user, "Program " + juce::String (i) + ".krm", legacyProgram (i + 2));

    auto manager = makeManager();
    rescan (*manager);
    ASSERT_EQ (manager->mdlManager.legacyFiles.size(), 5);

    // As the browser's task runs it: prepared here, worked on a worker, finished here.
    auto conversion = manager->prepareLegacyConversion (user.getFullPathName());
    TestJob job;
    std::thread worker ([&] { conversion.work (&job); });
    // Joined before any check, so all work on the worker is complete.
    worker.join();

    EXPECT_EQ (manager->getLastLegacyConversion().converted, 0) << "nothing of the manager changes on the worker";
    EXPECT_TRUE (libraryNames (*manager).isEmpty());
    // Publishes the report and brings the five new patches into the library; the legacy files
    // remain listed.
    conversion.finish();

    EXPECT_EQ (manager->getLastLegacyConversion().converted, 5);
    EXPECT_EQ (libraryNames (*manager).size(), 5);
    EXPECT_EQ (manager->mdlManager.legacyFiles.size(), 5);
}
TEST_F (LegacyImport, TheProcessorsPatchManagerImportsLegacyFiles)
{
    writeLegacy (userFolder(), "Brass Stab.krm", legacyProgram (12));

    KRVAudioProcessor instrument;
    // The processor hands out its patch manager through a base pointer, so it is cast to reach the
    // legacy functions.
    auto* manager = dynamic_cast<KRV_PatchManager*> (instrument.getPatchManager());
    ASSERT_NE (manager, nullptr);

    // The instrument's own manager also needs a rescan before it lists legacy files.
    rescan (*manager);
    EXPECT_EQ (fileNames (manager->mdlManager.legacyFiles), juce::StringArray ({ "Brass Stab.krm" }));

    manager->convertLegacyPatches (nullptr, userFolder().getFullPathName());
    ASSERT_TRUE (manager->mdlManager.findPatch ("Brass Stab").isValid());

    // Chosen in the library, the converted patch loads into the instrument.
    manager->mdlManager.selectPatch ("Brass Stab", true);
    auto* polyphony = instrument.getValueTreeState().getParameter (ParameterIDs::Polyphony);
    EXPECT_EQ (juce::roundToInt (polyphony->convertFrom0to1 (polyphony->getValue())), 12);
    EXPECT_EQ (instrument.getValueTreeState().getParameter (ParameterIDs::FilterAttack)->getCurrentValueAsText(), "135 ms");
    krvtest::drainMessages();
}
TEST_F (LegacyImport, LoadingAConvertedPatchResetsWhatLegacyProgramsLackAndBringsItsCurves)
{
    using namespace ParameterIDs;
    const auto user = userFolder();

    std::vector<float> values (LegacyParameterTable::numEntries, 0.0f);
    // Two routes, so the converted patch carries two curves: FilterFrequency with 4 and
    // FilterContour with 7.
    const std::vector<Route> routes { { positionOf (FilterFrequency), 3, 4, 0.4f }, { positionOf (FilterContour), 1, 7, 0.5f } };
    writeLegacy (user, "Sweep.krm", fileOf ({ recordOf (makeSlot ("S", values, typicalChunks (8, routes))) }));
    // A plain patch that turns reverb on and brings a single OutputGain curve of 3.
    krvtest::writePatch (user, "Plain.xml", [] {
        auto patch = krvtest::makePatch ("Plain", "User", { { "ReverbState", 1.0 } });
        patch.appendChild (juce::ValueTree ("curve_data", {}, { juce::ValueTree ("mapping", { { "id", "OutputGain" }, { "curve", 3 } }) }),
                           nullptr);
        return patch;
    }());

    auto manager = makeManager();
    rescan (*manager);
    manager->convertLegacyPatches (nullptr, user.getFullPathName());
    ASSERT_TRUE (manager->mdlManager.findPatch ("Sweep").isValid());

    auto& tree = processor->getValueTreeState();
    // Listed parameters and sub-parameters that a converted patch puts back to their defaults.
    const juce::StringArray changed { ReverbState, ModWheel, Osc1PWM + "LfoRate", GlobalLfoRate + "EnvAmp", Macro3, LegatoPortamento,
                                      VelocityDestination, ReverbPreDelay };
    for (const auto& id : changed)
    {
        auto* p = tree.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        // Moves each one off its default: 0 when the default is above 0.5, otherwise 1, so none
        // starts at its default.
        p->setValueNotifyingHost (p->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    }
    // A curve no patch holds, added to show that loading replaces the curves instead of adding to
    // them.
    curves.tree.appendChild (juce::ValueTree ("mapping", { { "id", "OutputPan" }, { "curve", 9 } }), nullptr);

    manager->mdlManager.selectPatch ("Sweep", true);
    EXPECT_TRUE (KRV_PatchManager::isConvertedPatch (manager->getCurrentPatch()));

    for (const auto& id : changed)
        EXPECT_EQ (tree.getParameter (id)->getValue(), tree.getParameter (id)->getDefaultValue()) << id;

    // Every listed parameter and the sub-parameters of the modulatable ones are at their defaults.
    int reset = 0;
    // Every listed entry must exist, so the entries alone add their own count; the expected total
    // 44 + 7 * 14 is 142 parameters at their defaults.
    for (const auto& id : KRV_PatchManager::convertedPatchResetList)
    {
        ASSERT_NE (tree.getParameter (id), nullptr) << id;
        for (const auto& suffix : juce::StringArray ("", "LfoRate", "LfoDepth", "LfoShape", "LfoSnH", "LfoSmooth", "LfoResync", "LfoFadeIn",
                                                      "EnvAttack", "EnvDecay", "EnvSusTime", "EnvSusLvl", "EnvRelease", "EnvAmp", "EnvVelo"))
            if (auto* p = tree.getParameter (id + suffix))
            {
                EXPECT_EQ (p->getValue(), p->getDefaultValue()) << id + suffix;
                ++reset;
            }
    }
    EXPECT_EQ (reset, 44 + 7 * 14);

    // The added OutputPan curve is gone; the two curves from the routes stand in route order.
    ASSERT_EQ (curves.tree.getNumChildren(), 2);
    EXPECT_TRUE (curves.tree.getChild (0).hasType ("mapping"));
    EXPECT_EQ (curves.tree.getChild (0)["id"].toString(), "FilterFrequency");
    EXPECT_EQ ((int) curves.tree.getChild (0)["curve"], 4);
    EXPECT_EQ (curves.tree.getChild (1)["id"].toString(), "FilterContour");
    EXPECT_EQ ((int) curves.tree.getChild (1)["curve"], 7);

    // Any other patch resets nothing and brings its own curves, or none.
    manager->mdlManager.selectPatch ("Plain", true);
    ASSERT_EQ (curves.tree.getNumChildren(), 1);
    EXPECT_EQ (curves.tree.getChild (0)["id"].toString(), "OutputGain");
    EXPECT_EQ (tree.getParameter (ReverbState)->getValue(), 1.0f);
    krvtest::writePatch (user, "Bare.xml", krvtest::makePatch ("Bare", "User"));
    // A patch without curve data leaves no curves at all.
    ASSERT_TRUE (manager->loadPatch (user.getChildFile ("Bare.xml").getFullPathName()).wasOk());
    EXPECT_EQ (curves.tree.getNumChildren(), 0);

    // Two curves of one parameter: the later one counts, as the last child.
    auto error = juce::Result::ok();
    // Two extra nodes go into the converted file's curves: OutputPan with 2 and a second
    // FilterFrequency with 5.
    auto converted = VKJuce_PatchFileIO::readPatchFile (user.getChildFile ("Sweep.xml"), error);
    auto stored = converted.getChildWithName ("curve_data");
    stored.appendChild (juce::ValueTree ("node", { { "curve", 2 }, { "id", "OutputPan" } }), nullptr);
    stored.appendChild (juce::ValueTree ("node", { { "curve", 5 }, { "id", "FilterFrequency" } }), nullptr);
    const auto twice = krvtest::writePatch (krvtest::PatchStorageTest::scratch(), "Twice.xml", converted);

    ASSERT_TRUE (manager->loadPatch (twice.getFullPathName()).wasOk());
    // The earlier FilterFrequency curve of 4 is dropped, giving FilterContour, OutputPan and
    // FilterFrequency with 5, in that order.
    ASSERT_EQ (curves.tree.getNumChildren(), 3);
    EXPECT_EQ (curves.tree.getChild (0)["id"].toString(), "FilterContour");
    EXPECT_EQ (curves.tree.getChild (1)["id"].toString(), "OutputPan");
    EXPECT_EQ (curves.tree.getChild (2)["id"].toString(), "FilterFrequency");
    EXPECT_EQ ((int) curves.tree.getChild (2)["curve"], 5);

    // A file that does not load leaves the curves as they are.
    EXPECT_FALSE (manager->loadPatch (scratch().getChildFile ("missing.xml").getFullPathName()).wasOk());
    EXPECT_FALSE (manager->loadPatch (krvtest::writeText (scratch(), "bad.xml", "<patch><metadata").getFullPathName()).wasOk());
    EXPECT_EQ (curves.tree.getNumChildren(), 3);
    krvtest::drainMessages();
}
TEST_F (LegacyImport, SavedPatchesKeepTheirCurves)
{
    using namespace ParameterIDs;
    const auto user = userFolder();
    std::vector<float> values (LegacyParameterTable::numEntries, 0.0f);
    // Curves of 4 for FilterFrequency and 11 for OutputPan, taken from the two routes.
    const std::vector<Route> routes { { positionOf (FilterFrequency), 3, 4, 0.4f }, { positionOf (OutputPan), 5, 11, 0.5f } };
    writeLegacy (user, "Sweep.krm", fileOf ({ recordOf (makeSlot ("S", values, typicalChunks (8, routes))) }));

    auto manager = makeManager();
    rescan (*manager);
    manager->convertLegacyPatches (nullptr, user.getFullPathName());
    manager->mdlManager.selectPatch ("Sweep", true);
    ASSERT_EQ (curves.tree.getNumChildren(), 2);
    // A copy of the curves as the converted patch left them, for comparing after each save and
    // load.
    const auto loaded = curves.tree.createCopy();

    // Saved again, the patch ends with the curves, and loads back with them (the save selects it).
    ASSERT_TRUE (manager->savePatch (juce::ValueTree ("r", { { "name", "Saved Sweep" }, { "collection", "Mine" } }),
                                     user.getFullPathName()).wasOk());
    auto error = juce::Result::ok();
    const auto saved = VKJuce_PatchFileIO::readPatchFile (user.getChildFile ("Saved Sweep.xml"), error);
    // The saved patch has four children, with the curves as the last one.
    ASSERT_EQ (saved.getNumChildren(), 4);
    EXPECT_TRUE (saved.getChild (3).isEquivalentTo (loaded));
    // A patch saved again is no longer marked as converted, so loading it will not reset
    // parameters.
    EXPECT_FALSE (KRV_PatchManager::isConvertedPatch (saved));
    EXPECT_TRUE (curves.tree.isEquivalentTo (loaded));

    curves.tree.removeAllChildren (nullptr);
    // Selecting Sweep in between makes "Saved Sweep" differ from the current selection, so its
    // curves are loaded again into the emptied tree.
    manager->mdlManager.selectPatch ("Sweep", true);
    manager->mdlManager.selectPatch ("Saved Sweep", true);
    EXPECT_TRUE (curves.tree.isEquivalentTo (loaded));

    // Without curves the saved patch still ends with an empty "curve_data".
    curves.tree.removeAllChildren (nullptr);
    ASSERT_TRUE (manager->savePatch (juce::ValueTree ("r", { { "name", "No Curves" }, { "collection", "Mine" } }),
                                     user.getFullPathName()).wasOk());
    // Saved with no curves loaded, the patch still ends with an empty "curve_data".
    const auto empty = VKJuce_PatchFileIO::readPatchFile (user.getChildFile ("No Curves.xml"), error);
    ASSERT_EQ (empty.getNumChildren(), 4);
    EXPECT_TRUE (empty.getChild (3).hasType ("curve_data"));
    EXPECT_EQ (empty.getChild (3).getNumChildren(), 0);

    // Rewriting a patch's metadata keeps its curves, whatever is loaded.
    const auto savedFile = user.getChildFile ("Saved Sweep.xml");
    // The curves tree is empty at this point, yet the rewritten file keeps the curves it already
    // had.
    ASSERT_TRUE (manager->overwritePatch (juce::ValueTree ("Patch", { { "name", "Saved Sweep" }, { "path", savedFile.getFullPathName() },
                                                                      { "collection", "Renamed" } }),
                                          user.getFullPathName()).wasOk());
    const auto rewritten = VKJuce_PatchFileIO::readPatchFile (savedFile, error);
    EXPECT_EQ (rewritten.getChildWithName ("metadata")["collection"].toString(), "Renamed");
    EXPECT_TRUE (rewritten.getChildWithName ("curve_data").isEquivalentTo (loaded));
    krvtest::drainMessages();
}
TEST_F (LegacyImport, RestoreRepairsStoredValuesFirst)
{
    using namespace ParameterIDs;
    // A stored parameter list and the values expected both in that list and in the tree once it is
    // restored.
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, double>> stored;
        std::vector<std::pair<const char*, double>> expected; // in the tree after the restore
    };

    // Unison is cleared unless the keyboard mode is 0.5; envelope type 0 sets both releases to
    // 0.008; a nonzero old gain amount moves into GainVelAmount.
    const Case cases[] = {
        { "poly keyboard with unison", { { "PolyState", 0.0 }, { "UnisonState", 1.0 } }, { { "UnisonState", 0.0 } } },
        { "legato keyboard with unison", { { "PolyState", 0.5 }, { "UnisonState", 1.0 } }, { { "UnisonState", 1.0 } } },
        { "unison without a keyboard mode", { { "UnisonState", 1.0 } }, { { "UnisonState", 0.0 } } },
        { "three-stage envelope", { { "EnvType", 0.0 }, { "VcaRelease", 0.6 }, { "FilterRelease", 0.7 } },
          { { "VcaRelease", 0.008 }, { "FilterRelease", 0.008 } } },
        { "four-stage envelope", { { "EnvType", 1.0 }, { "VcaRelease", 0.6 }, { "FilterRelease", 0.7 } },
          { { "VcaRelease", 0.6 }, { "FilterRelease", 0.7 } } },
        { "no envelope type", { { "VcaRelease", 0.6 } }, { { "VcaRelease", 0.6 } } },
        { "old gain velocity amount", { { "GainAddVelAmount", 0.4 }, { "GainVelAmount", 0.0 } }, { { "GainVelAmount", 0.4 } } },
        { "old amount of 0", { { "GainAddVelAmount", 0.0 }, { "GainVelAmount", 0.2 } }, { { "GainVelAmount", 0.2 } } },
    };

    auto manager = makeManager();
    auto& tree = processor->getValueTreeState();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ValueTree data ("parameter_data");
        for (const auto& [id, value] : c.stored)
            data.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);

        // The restore changes the stored list in place before it sets the parameters, so both are
        // checked.
        manager->restoreParameters (data);

        for (const auto& [id, value] : c.expected)
        {
            EXPECT_DOUBLE_EQ ((double) data.getChildWithProperty ("id", id)["value"], value) << id;
            EXPECT_NEAR (tree.getParameter (id)->getValue(), value, 1e-6) << id;
        }
    }

    // The old identifier stays in the tree; it names no parameter and is skipped.
    juce::ValueTree data ("parameter_data", {}, { juce::ValueTree ("PARAM", { { "id", "GainAddVelAmount" }, { "value", 0.3 } }) });
    manager->restoreParameters (data);
    EXPECT_EQ (data.getNumChildren(), 1);
}
} // namespace

TEST_F (LegacyImport, EveryReaderRefusesANamedPipeAtOnce)
{
    // A pipe never has a writer here: a reader that opened one would wait for good.
    const auto dir = scratch();
    // One pipe per reader's file type: a patch, a legacy program and a compressed tree.
    const std::vector<juce::File> pipes { dir.getChildFile ("Pipe.xml"), dir.getChildFile ("Pipe.krm"), dir.getChildFile ("props.vantik") };
    for (const auto& pipe : pipes)
        ASSERT_TRUE (krvtest::makeNamedPipe (pipe)) << pipe.getFullPathName();

    auto manager = makeManager();
    // Each reader returns true if it accepted its pipe; the patch file reader counts as accepting
    // if it gives a valid tree or reports no error.
    const std::vector<std::pair<const char*, std::function<bool()>>> readers {
        { "patch file", [&] { auto error = juce::Result::ok(); return VKJuce_PatchFileIO::readPatchFile (pipes[0], error).isValid() || error.wasOk(); } },
        { "patch load", [&] { return manager->loadPatch (pipes[0].getFullPathName()).wasOk(); } },
        { "legacy test", [&] { return manager->legacyFileTest (pipes[1]); } },
        { "legacy program", [&] { vantik::ryn::mppi::ProgramSlot slot; return LegacyProgramFile::readProgram (pipes[1], 0, slot); } },
        { "compressed tree", [&] { return VK_GzipHandler::getValueTreeFromFile (pipes[2]).isValid(); } },
    };

    for (const auto& [what, read] : readers)
    {
        bool accepted = true;
        // Each reader must both return without blocking on its pipe and refuse it.
        EXPECT_TRUE (krvtest::returnsWithoutBlocking ([&] { accepted = read(); }, pipes)) << what;
        EXPECT_FALSE (accepted) << what;
    }
}
