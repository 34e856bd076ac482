// The factory library in factory/Patches: every file is a valid library entry, loads into the
// instrument through its library and patch manager and plays a held note; the generator in
// tools/factory reproduces the committed files byte for byte.

#include "FactoryLibrary.h"
#include "Paths.h"
#include "PluginProcessor.h"
#include "support/TestSupport.h"
#include "synth/ParameterIDs.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_MDL_Manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace
{
// Root of the committed patch tree, taken from a build definition; the comparison, reading and
// installing tests all start here.
const juce::File committedFolder { KRV_FACTORY_PATCH_FOLDER };

// The only categories a definition may name; each needs at least three patches, and a committed
// file's parent folder must carry its category's name.
const juce::StringArray categories { "Bass", "Lead", "Pad", "Keys", "Brass", "Pluck", "Arpeggio", "Effects" };

/** The committed patch files, in a stable order. */
juce::Array<juce::File> committedFiles()
{
    // Searched recursively so the category subfolders are included; only .xml files count, so the
    // count can be matched against the number of definitions.
    auto files = committedFolder.findChildFiles (juce::File::findFiles, true, "*.xml");
    // Sorting makes the order independent of the file system, so the parameterised cases and their
    // indices keep the same order between runs.
    files.sort();
    return files;
}

/** Relative path to file, for every patch file under the folder. */
std::map<juce::String, juce::File> filesByRelativePath (const juce::File& folder)
{
    // Keyed by relative path so a generated tree and the committed one pair up file by file; the
    // map keeps the keys in order.
    std::map<juce::String, juce::File> result;

    // Every file, not only .xml, so a stray file in either tree shows up as generated but not
    // committed, or the other way round.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
        result[f.getRelativePathFrom (folder)] = f;

    return result;
}

juce::ValueTree readPatch (const juce::File& file)
{
    auto error = juce::Result::ok();
    // Failure comes back through error: the EXPECT records it with the path but the tree is still
    // returned, so each caller checks isValid itself.
    auto patch = VKJuce_PatchFileIO::readPatchFile (file, error);
    EXPECT_TRUE (error.wasOk()) << file.getFullPathName() << ": " << error.getErrorMessage();
    return patch;
}

// Loudness summary of one played note, filled in by renderHeldNote.
struct Render
{
    // Cleared by any NaN or infinite sample; such samples are left out of peak, RMS and
    // releasePeak.
    bool finite = true;
    float peak = 0.0f;        ///< while the key is held
    float rms = 0.0f;         ///< while the key is held, both channels
    float releasePeak = 0.0f; ///< after the key was let go
};

/** Plays middle C at velocity 100 for `heldSeconds` (note-on in the first block's MIDI buffer),
    then lets it go and renders `releaseSeconds` more. */
Render renderHeldNote (KRVAudioProcessor& processor, double heldSeconds = 1.5, double releaseSeconds = 0.5)
{
    // The same rate and block size as prepare, so the processor runs at the configuration it was
    // prepared for.
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    Render r;
    juce::AudioBuffer<float> buffer (2, block);

    // Rounded up so the hold lasts at least heldSeconds: 1.5 s at 48000 Hz is 72000 samples, 150
    // blocks of 480; the 0.5 s release adds 50 more, 200 blocks in all.
    const auto heldBlocks = (int) std::ceil (heldSeconds * rate / block);
    const auto totalBlocks = heldBlocks + (int) std::ceil (releaseSeconds * rate / block);
    double squares = 0.0;

    for (int b = 0; b < totalBlocks; ++b)
    {
        juce::MidiBuffer midi;

        // Both note events sit at sample offset 0 of their blocks, so the note is held for exactly
        // heldBlocks whole blocks.
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        // The note-off block is the first release block, so its samples go to releasePeak rather
        // than the held values.
        if (b == heldBlocks)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

        // Cleared before every block so nothing left from the previous block is measured again.
        buffer.clear();
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < block; ++i)
            {
                const auto s = buffer.getSample (ch, i);

                if (! std::isfinite (s))
                    r.finite = false;
                else if (b < heldBlocks)
                {
                    r.peak = std::max (r.peak, std::abs (s));
                    // Summed in double over both channels of every held block.
                    squares += (double) s * s;
                }
                else
                    r.releasePeak = std::max (r.releasePeak, std::abs (s));
            }
    }

    // Mean square over every held sample of both channels: 2 × 150 × 480 = 144000 for the
    // defaults. A non-finite sample adds nothing to squares but still counts in the divisor.
    r.rms = (float) std::sqrt (squares / (2.0 * heldBlocks * block));
    return r;
}

void prepare (KRVAudioProcessor& processor)
{
    // No inputs and two outputs, at the rate and block size renderHeldNote uses; set before
    // prepareToPlay so the layout is in place when the processor prepares.
    processor.setPlayConfigDetails (0, 2, 48000.0, 480);
    processor.prepareToPlay (48000.0, 480);
}

/** The factory patches installed where the instrument looks for them, as tools/krv run does, and
    a library that is built from the folders when the processor starts. */
struct InstalledFactoryLibrary
{
    // Copies the committed tree into the presets folder and deletes the metadata library file, so
    // a processor built afterwards has no earlier library to reuse.
    InstalledFactoryLibrary()
    {
        EXPECT_TRUE (committedFolder.copyDirectoryTo (installed));
        Paths::getMetadataLibraryFile().deleteFile();
    }

    // Deletes the copy and the files the processor may have written, so the next case starts from
    // the same state.
    ~InstalledFactoryLibrary()
    {
        installed.deleteRecursively();
        Paths::getMetadataLibraryFile().deleteFile();
        Paths::getPluginPropertiesFile().deleteFile();
    }

    // The presets folder itself, not a subfolder, so the destructor deletes that whole folder.
    const juce::File installed { Paths::getPathToPresetsFolder() };
};

} // namespace

//==============================================================================
TEST (FactoryLibrary, DefinitionsCoverTheCategoriesWithDistinctPatches)
{
    // The first definition is Init, with no settings or mappings; the rest are the playable
    // patches, at least 24 of them.
    const auto& patches = FactoryLibrary::getPatches();
    ASSERT_FALSE (patches.empty());
    EXPECT_EQ (patches.front().name, "Init");
    EXPECT_TRUE (patches.front().settings.empty());
    EXPECT_TRUE (patches.front().mappings.empty());
    EXPECT_GE (patches.size() - 1, 24u);

    std::set<juce::String> names;
    std::map<juce::String, int> perCategory;

    // Starts at 1 to skip Init, which carries no category, types, timbres or notes.
    for (size_t i = 1; i < patches.size(); ++i)
    {
        const auto& p = patches[i];
        SCOPED_TRACE (p.name);
        // insert's second is false when the name is already in the set, which flags a duplicate.
        EXPECT_TRUE (names.insert (p.name).second) << "two patches are called " << p.name;
        EXPECT_TRUE (categories.contains (p.category)) << p.category;
        ++perCategory[p.category];
        EXPECT_FALSE (p.types.isEmpty());
        EXPECT_FALSE (p.timbres.isEmpty());
        EXPECT_TRUE (p.notes.isNotEmpty());
        EXPECT_GE (p.settings.size(), 5u);

        // Every macro that drives something has a label, and no label is left without a mapping.
        for (int m = 1; m <= 4; ++m)
        {
            // Macros are numbered 1 to 4 while labels are indexed 0 to 3, hence m - 1.
            const bool used = std::any_of (p.mappings.begin(), p.mappings.end(), [m] (auto& x) { return x.macro == m; });
            // A label exists exactly when some mapping uses that macro: macro 2 mapped but
            // unlabelled fails, and so does a label on a macro with no mapping.
            EXPECT_EQ (used, p.macroLabels[m - 1].isNotEmpty()) << "macro " << m;
        }
    }

    // operator[] yields 0 for a category no patch named, so an empty category fails instead of
    // being skipped.
    for (const auto& c : categories)
        EXPECT_GE (perCategory[c], 3) << c;
}

TEST (FactoryLibrary, PatchesDifferFromEachOtherInSeveralParameters)
{
    // Built on the instrument and compared as saved: two patches that share (nearly) every value
    // would sound alike.
    KRVAudioProcessor processor;
    // One processor takes each patch in turn; values are read back as normalised parameter values
    // right after applyPatch.
    const auto& patches = FactoryLibrary::getPatches();
    std::vector<std::map<juce::String, float>> values;

    for (const auto& patch : patches)
    {
        ASSERT_TRUE (FactoryLibrary::applyPatch (processor, patch).wasOk()) << patch.name;
        std::map<juce::String, float> v;
        // The cast reaches AudioProcessor's parameter list; only ranged parameters have an ID to
        // key by.
        for (auto* parameter : static_cast<juce::AudioProcessor&> (processor).getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                v[ranged->getParameterID()] = ranged->getValue();
        values.push_back (std::move (v));
    }

    // Every pair is compared once: n patches give n(n-1)/2 pairs, 300 for 25 patches.
    for (size_t a = 0; a < values.size(); ++a)
        for (size_t b = a + 1; b < values.size(); ++b)
        {
            int differing = 0;
            for (const auto& [id, v] : values[a])
                if (std::abs (v - values[b].at (id)) > 0.01f)
                    ++differing;

            // A parameter counts as differing when the normalised values are more than 0.01 apart;
            // each pair needs at least four.
            EXPECT_GE (differing, 4) << patches[a].name << " and " << patches[b].name;
        }
}

TEST (FactoryLibrary, ImpossibleDefinitionsAreRefused)
{
    KRVAudioProcessor processor;
    // Each definition breaks one rule, such as an unknown parameter ID, a value above the range, a
    // value between the steps of a stepped parameter or a macro number outside 1 to 4; applyPatch
    // must refuse every one.
    const FactoryLibrary::PatchDefinition bad[] {
        { "Unknown", "Bass", { "Mono" }, { "Dark" }, "x", { { "NoSuchParameter", 1.0f } }, {}, {} },
        { "Too high", "Bass", { "Mono" }, { "Dark" }, "x", { { ParameterIDs::FilterFrequency, 40000.0f } }, {}, {} },
        { "Between steps", "Bass", { "Mono" }, { "Dark" }, "x", { { ParameterIDs::Osc1Range, 2.5f } }, {}, {} },
        { "Macro 5", "Bass", { "Mono" }, { "Dark" }, "x", {}, { { 5, ParameterIDs::FilterFrequency, 100.0f } }, { "A" } },
        { "Idle macro", "Bass", { "Mono" }, { "Dark" }, "x", {}, { { 1, ParameterIDs::FilterFrequency, 28672.0f } }, { "A" } },
    };

    for (const auto& patch : bad)
        EXPECT_TRUE (FactoryLibrary::applyPatch (processor, patch).failed()) << patch.name;
}

//==============================================================================
TEST (FactoryLibrary, EveryCommittedFileIsAValidLibraryEntry)
{
    const auto files = committedFiles();
    // One file per definition, Init included.
    ASSERT_EQ (files.size(), (int) FactoryLibrary::getPatches().size());

    std::set<juce::String> names;

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        const auto patch = readPatch (file);
        ASSERT_TRUE (patch.isValid());
        // testForInvalidPatch returns true for a patch it rejects, so false is expected.
        EXPECT_FALSE (VKJuce_UPB_MDL_Manager::testForInvalidPatch (patch, file));

        const auto metadata = patch.getChildWithName ("metadata");
        const auto name = metadata["name"].toString();
        EXPECT_TRUE (names.insert (name).second);
        EXPECT_EQ (file.getFileNameWithoutExtension(), name);
        EXPECT_EQ (file.getParentDirectory().getFileName(), metadata["category"].toString());
        EXPECT_EQ (metadata["collection"].toString(), "Factory");
        EXPECT_EQ (metadata["author"].toString(), "Vantik");
        EXPECT_EQ (metadata["instrument"].toString(), "Korvalinde2");
        EXPECT_TRUE (metadata.hasProperty ("alpha"));

        // Init has no types or timbres, so only the other patches are checked for the
        // comma-terminated lists.
        if (name != FactoryLibrary::initPatchName)
        {
            EXPECT_TRUE (metadata["types"].toString().endsWithChar (','));
            EXPECT_TRUE (metadata["timbres"].toString().endsWithChar (','));
        }

        // Every host parameter once, each normalised and finite.
        const auto parameterData = patch.getChildWithName ("parameter_data");
        // Each host parameter must appear once, so the count is fixed.
        EXPECT_EQ (parameterData.getNumChildren(), 609);
        for (const auto& param : parameterData)
        {
            const auto v = (double) param["value"];
            // The stored values are normalised, so each must be finite and lie from 0 to 1.
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0 && v <= 1.0) << param["id"].toString();
        }
    }

    // The library scanner takes every file: nothing invalid, duplicated or legacy.
    VKJuce_UPB_MDL_Manager library (nullptr, juce::File());
    juce::Array<juce::File> scanned;
    const auto result = library.scanPatchFolders (nullptr, { committedFolder }, scanned, {});
    EXPECT_TRUE (result.completed);
    // The streamed message is only built on failure, when the list holds at least one file.
    EXPECT_TRUE (result.invalidFiles.isEmpty()) << result.invalidFiles[0].getFullPathName();
    EXPECT_TRUE (result.duplicateFiles.isEmpty()) << result.duplicateFiles[0].getFullPathName();
    EXPECT_TRUE (result.legacyFiles.isEmpty());
    // Each scanned file became exactly one library entry.
    EXPECT_EQ (result.library.getNumChildren(), files.size());
}

TEST (FactoryLibrary, InitHoldsEveryParameterAtItsDefaultAndNoMacroMapping)
{
    KRVAudioProcessor processor;
    const auto patch = readPatch (committedFolder.getChildFile ("Init/Init.xml"));
    ASSERT_TRUE (patch.isValid());

    for (const auto& param : patch.getChildWithName ("parameter_data"))
    {
        // Each stored ID must name a parameter of the instrument.
        auto* parameter = processor.getValueTreeState().getParameter (param["id"].toString());
        ASSERT_NE (parameter, nullptr) << param["id"].toString();

        // Under the default three-stage envelopes a patch's release times load at their shortest.
        const auto id = param["id"].toString();
        // Those two IDs are compared with 0.008 in normalised terms; every other ID with its
        // parameter's normalised default.
        const double expected = (id == "VcaRelease" || id == "FilterRelease") ? 0.008 : parameter->getDefaultValue();
        EXPECT_NEAR ((double) param["value"], expected, 1.0e-6) << id;
    }

    for (const auto& macro : patch.getChildWithName ("macro_data"))
        EXPECT_EQ (macro.getNumChildren(), 0) << macro.getType().toString();
}

TEST (FactoryLibrary, GeneratorReproducesTheCommittedFiles)
{
    // TemporaryFile supplies a unique path; createDirectory turns it into a folder for the
    // generator's output.
    const juce::TemporaryFile out;
    ASSERT_TRUE (out.getFile().createDirectory());

    {
        // The processor exists only while the library is written and is destroyed before any file
        // is compared.
        KRVAudioProcessor processor;
        const auto written = FactoryLibrary::writeLibrary (processor, out.getFile());
        ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();
    }

    const auto generated = filesByRelativePath (out.getFile());
    const auto committed = filesByRelativePath (committedFolder);

    for (const auto& [path, file] : generated)
    {
        SCOPED_TRACE (path.toStdString());
        const auto c = committed.find (path);
        ASSERT_NE (c, committed.end()) << "not committed: run krv_factory factory/Patches";
        // Compared as raw bytes, so a difference in formatting or property order fails as well as
        // a changed value.
        juce::MemoryBlock a, b;
        ASSERT_TRUE (file.loadFileAsData (a));
        ASSERT_TRUE (c->second.loadFileAsData (b));
        EXPECT_TRUE (a == b) << "differs from the generator's output: run krv_factory factory/Patches";
    }

    // The first loop catches files only generated; this one catches files only committed.
    for (const auto& [path, file] : committed)
        EXPECT_EQ (generated.count (path), 1u) << "committed but not generated: " << path;

    // Deleted recursively because the path now holds a folder with files in it; an earlier failed
    // ASSERT returns before this line.
    out.getFile().deleteRecursively();
}

//==============================================================================
// One test per committed patch file.

class FactoryPatch : public ::testing::TestWithParam<juce::String>
{
};

TEST_P (FactoryPatch, LoadsThroughTheLibraryAndPlaysAHeldNote)
{
    // A path relative to the committed folder, category folder included.
    const auto relative = GetParam();
    const auto file = committedFolder.getChildFile (relative);
    const auto patch = readPatch (file);
    ASSERT_TRUE (patch.isValid());
    const auto name = patch.getChildWithName ("metadata")["name"].toString();

    // Installed before the processor is built, so its library is built from this copy.
    InstalledFactoryLibrary factory;
    KRVAudioProcessor processor;
    prepare (processor);

    auto* manager = processor.getPatchManager();
    // The patch must be listed under its metadata name before it can be selected.
    ASSERT_TRUE (manager->mdlManager.findPatch (name).isValid()) << "the library does not list " << name;

    // Chosen in the library, as the browser and program changes do: the selection loads the file.
    manager->mdlManager.selectPatch (name, true);
    // Lets whatever the selection posted to the message thread run before the checks.
    krvtest::drainMessages();
    EXPECT_EQ (manager->currentMetadata["name"].toString(), name);
    // The patch must be loaded from the installed copy, not from the committed folder.
    EXPECT_EQ (juce::File (manager->currentPatchPath), factory.installed.getChildFile (relative));

    for (const auto& param : patch.getChildWithName ("parameter_data"))
    {
        auto* parameter = processor.getValueTreeState().getParameter (param["id"].toString());
        ASSERT_NE (parameter, nullptr);
        EXPECT_NEAR (parameter->getValue(), (double) param["value"], 1.0e-6) << param["id"].toString();
    }

    const auto loadedMacros = processor.getMacroManager().getMappingTree();
    for (const auto& macro : patch.getChildWithName ("macro_data"))
    {
        const auto loaded = loadedMacros.getChildWithName (macro.getType());
        // Each macro must hold as many mappings as the file, compared in order by index.
        ASSERT_EQ (loaded.getNumChildren(), macro.getNumChildren()) << macro.getType().toString();
        for (int i = 0; i < macro.getNumChildren(); ++i)
        {
            EXPECT_EQ (loaded.getChild (i)["id"].toString(), macro.getChild (i)["id"].toString());
            EXPECT_NEAR ((double) loaded.getChild (i)["amount"], (double) macro.getChild (i)["amount"], 1.0e-6);
        }
    }

    const auto r = renderHeldNote (processor);
    EXPECT_TRUE (r.finite) << name << " renders NaN or Inf";
    // A voice with every source off still gives a faint click (about -58 dB RMS); a patch is
    // far louder than that.
    EXPECT_GT (r.rms, 0.005f) << name << " is silent";
    // A peak of 2.0 is about 6 dB above full scale.
    EXPECT_LT (r.peak, 2.0f) << name << " is far too loud";
}

namespace
{
// Read when the tests are registered, so the cases follow the files on disk.
std::vector<juce::String> committedRelativePaths()
{
    std::vector<juce::String> paths;
    for (const auto& f : committedFiles())
        paths.push_back (f.getRelativePathFrom (committedFolder));
    return paths;
}

// Test names may only hold letters, digits and underscores: ".xml" and every other character are
// dropped, so "Bass/Deep Sub.xml" becomes "BassDeepSub"; if nothing is left, "Patch" plus the case
// index is used.
std::string testName (const ::testing::TestParamInfo<juce::String>& info)
{
    auto s = info.param.upToLastOccurrenceOf (".xml", false, false).retainCharacters (
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    return s.isEmpty() ? "Patch" + std::to_string (info.index) : s.toStdString();
}
} // namespace

// One case per committed file, named by testName.
INSTANTIATE_TEST_SUITE_P (Committed, FactoryPatch, ::testing::ValuesIn (committedRelativePaths()), testName);
