// The patch library's handover of a collection rename: the library's entries whose files the rename
// rewrote take the new collection, and the library file is written. It runs on the message thread,
// or on the host's thread inside the instance's destructor when the instance goes during the rename,
// so the host waits for it. Arguments: the library's entries and how many of them were renamed (the
// first half of the library, in its order). The iteration time is one handover; "write_ms" is the
// share of it that writing the library file took.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_Identifiers.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_MDL_Manager.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
void BM_RenameHandover (benchmark::State& state)
{
    const auto entries = (int) state.range (0), renamed = (int) state.range (1);
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();

    VKJuce_UPB_MDL_Manager library (nullptr, folder.getFile().getChildFile ("UPB_md_lib.vantik"));
    juce::StringArray renamedPaths;

    for (int i = 0; i < entries; ++i)
    {
        juce::ValueTree node (MdlChildID);
        const auto path = folder.getFile().getChildFile ("Big").getChildFile ("Patch " + juce::String (i) + ".xml").getFullPathName();
        node.setProperty (nameID, "Patch " + juce::String (i), nullptr);
        node.setProperty (collectionID, i % 2 == 0 ? "Big" : "Other", nullptr);
        node.setProperty (authorID, "Vantik", nullptr);
        node.setProperty (notesID, "A patch of the benchmark's library, with a line of notes as most have.", nullptr);
        node.setProperty (categoryID, "Bass", nullptr);
        node.setProperty (favID, 0, nullptr);
        node.setProperty (instrumentID, "Korvalinde2", nullptr);
        node.setProperty ("types0", "Mono", nullptr);
        node.setProperty ("timbres0", "Warm", nullptr);
        node.setProperty ("timbres1", "Bright", nullptr);
        for (const auto& label : macroLabelID)
            node.setProperty (label, "Macro", nullptr);
        node.setProperty (pathID, path, nullptr);
        library.mdLib.appendChild (node, nullptr);

        if (i < renamed)
            renamedPaths.add (path);
    }

    double writeSeconds = 0.0;
    int round = 0;

    for (auto _ : state)
    {
        // Alternating names, so that every handover changes what it renames.
        library.setCollectionOfPaths (renamedPaths, round++ % 2 == 0 ? "Huge" : "Big");

        const auto start = std::chrono::steady_clock::now();
        const bool written = library.writeToFile();
        writeSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        if (! written)
            state.SkipWithError ("the library file could not be written");
    }

    state.counters["write_ms"] = benchmark::Counter (writeSeconds * 1000.0 / (double) state.iterations());
    folder.getFile().deleteRecursively();
}
} // namespace

BENCHMARK (BM_RenameHandover)
    ->ArgNames ({ "entries", "renamed" })
    ->Args ({ 1000, 500 })
    ->Args ({ 2000, 1000 })
    ->Args ({ 10000, 5000 })
    ->Unit (benchmark::kMillisecond);
