// A small parameter tree and patch files for the patch manager's tests.
#pragma once

// Shared parts of the patch-storage tests: a parameter layout with skewed, stepped, integer and
// switch parameters, a stand-in for the macros, a recording patch-manager listener, clean
// file locations under the test root, and helpers that write patch files.

#include "Paths.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchManager.h"
#include "VK_Shared_Lib/patchbrowser/VK_GzipHandler.h"
#include "support/ParameterFixture.h"
#include "support/TestSupport.h"
#include "synth/ParameterIDs.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace krvtest
{
/** Six parameters: a skewed frequency, a stepped bipolar float, a choice, a switch, and two that
    a patch must leave alone when flagged (PitchBend does not load from patches, Locked may be locked). */
inline juce::AudioProcessorValueTreeState::ParameterLayout patchLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<vantik::ProcessorParameterFloat> ("FilterFrequency", "Frequency",
                                                                   juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.3f), 1000.0f));
    layout.add (std::make_unique<vantik::ProcessorParameterFloat> ("Osc2Detune", "Detune",
                                                                   juce::NormalisableRange<float> (-12.0f, 12.0f, 0.01f), 0.0f));
    layout.add (std::make_unique<vantik::ProcessorParameterInt> ("Osc1Wave", "Wave", 0, 6, 2));
    layout.add (std::make_unique<vantik::ProcessorParameterBool> ("DelayState", "Delay", false));
    layout.add (std::make_unique<vantik::ProcessorParameterFloat> ("PitchBend", "Bend", juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f));
    layout.add (std::make_unique<vantik::ProcessorParameterFloat> ("VcaRelease", "Release", juce::NormalisableRange<float> (0.001f, 12.0f), 0.5f));
    return layout;
}

/** The macros as the patch manager sees them: four mapping trees "macro1".."macro4". */
class FakeMacros : public vantik::MacroMappingStore
{
public:
    FakeMacros()
    {
        for (int i = 1; i <= 4; ++i)
            macros.add (juce::ValueTree ("macro" + juce::String (i), { { "name", "Macro " + juce::String (i) } }));
    }

    void addMapping (int macro, const juce::String& id, double amount)
    {
        macros.getReference (macro - 1).appendChild (juce::ValueTree ("Mapping", { { "id", id }, { "amount", amount } }), nullptr);
    }

    juce::ValueTree getMappingTree() const override
    {
        juce::ValueTree data ("macro_data");
        for (auto& m : macros)
            data.appendChild (m.createCopy(), nullptr);
        return data;
    }

    void restoreMappings (juce::ValueTree macroData) override
    {
        ++restores;
        for (auto& m : macros)
            if (auto stored = macroData.getChildWithName (m.getType()); stored.isValid())
                m.copyPropertiesAndChildrenFrom (stored, nullptr);
    }

    void setMacroNames (juce::ValueTree names) override
    {
        ++nameSets;
        for (int i = 0; i < macros.size(); ++i)
            macros.getReference (i).copyPropertiesFrom (names.getChild (i), nullptr);
    }

    juce::String name (int macro) const { return macros[macro - 1]["name"].toString(); }

    juce::Array<juce::ValueTree> macros;
    int restores = 0;
    int nameSets = 0;
};

/** Records the patch-manager notifications in order, with the thread each arrived on. */
struct RecordingListener : public VKJuce_UniversalPatchManager::Listener
{
    void prePatchChange (VKJuce_UniversalPatchManager*) override { record ("pre"); }
    void patchChanged (VKJuce_UniversalPatchManager*) override { record ("changed"); }
    void patchOverwritten (VKJuce_UniversalPatchManager*) override { record ("overwritten"); }

    void record (const char* what)
    {
        events.add (what);
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            offMessageThread.add (what);
    }

    int count (const juce::String& what) const
    {
        int n = 0;
        for (auto& e : events)
            n += e == what ? 1 : 0;
        return n;
    }

    juce::StringArray events, offMessageThread;
};

/** Records the library's notifications. */
struct LibraryListener : public VKJuce_UPB_MDL_Manager::Listener
{
    void nodeSelected (juce::ValueTree& node) override { selected.add (node["name"].toString()); }
    void nodeAdded (juce::ValueTree& node) override { added.add (node["name"].toString()); }
    juce::StringArray selected, added;
};

/** A patch tree as the browser's save would produce it, with a name, a collection and a value per parameter. */
inline juce::ValueTree makePatch (const juce::String& name, const juce::String& collection = "Test",
                                  std::initializer_list<std::pair<const char*, double>> values = {})
{
    auto patch = VKJuce_UniversalPatchManager::createPatchTemplate();
    auto metadata = patch.getChildWithName ("metadata");
    metadata.setProperty ("name", name, nullptr);
    metadata.setProperty ("collection", collection, nullptr);

    auto params = patch.getChildWithName ("parameter_data");
    for (auto& [id, value] : values)
        params.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);

    auto macros = patch.getChildWithName ("macro_data");
    for (int i = 1; i <= 4; ++i)
        macros.appendChild (juce::ValueTree ("macro" + juce::String (i), { { "name", "M" + juce::String (i) } }), nullptr);

    return patch;
}

inline juce::File writePatch (const juce::File& folder, const juce::String& fileName, const juce::ValueTree& patch)
{
    auto file = folder.getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (patch.createXml()->writeTo (file));
    return file;
}

inline juce::File writeText (const juce::File& folder, const juce::String& fileName, const juce::String& text)
{
    auto file = folder.getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithText (text));
    return file;
}

/** Every file below a folder with its content, to show that nothing changed. */
inline std::map<juce::String, juce::MemoryBlock> snapshot (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true))
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        files[f.getFullPathName()] = data;
    }
    return files;
}

/** Patch tests work in the test root's locations, emptied before and after each test. */
class PatchStorageTest : public ::testing::Test
{
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }

    static void clean()
    {
        Paths::getSettingsFolder().deleteRecursively();
        factoryFolder().deleteRecursively();
        userFolder().deleteRecursively();
        scratch().deleteRecursively();
    }

    static juce::File factoryFolder() { return juce::File (Paths::getPathToPresetsFolder()); }
    static juce::File userFolder() { return juce::File (Paths::getPathToUserPresetsFolder()); }
    static juce::File libraryFile() { return Paths::getMetadataLibraryFile(); }
    static juce::File propertiesFile() { return Paths::getPluginPropertiesFile(); }
    /** A folder for files that belong to no patch folder. */
    static juce::File scratch() { return Paths::getSettingsFolder().getParentDirectory().getChildFile ("scratch"); }

    std::unique_ptr<VKJuce_UniversalPatchManager> makeManager (TreeHolder& holder)
    {
        return std::make_unique<VKJuce_UniversalPatchManager> (holder.tree,
                                                               juce::Array<juce::File> { factoryFolder(), userFolder() },
                                                               juce::Array<juce::File> { factoryFolder(), userFolder() },
                                                               propertiesFile(), libraryFile());
    }
};
} // namespace krvtest
