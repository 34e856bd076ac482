#pragma once

// A patch manager over a temporary library of real patch files, for the browser components'
// tests: the patches are written into the user folder of the test root and the manager scans them.
// The browser's state tree "GUIProperties" and an alert manager (with its parent) come with it.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_AlertManager.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchList.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchManager.h"
#include "harness/GuiHarness.h"
#include "modules/VK_Shared_Lib/patchbrowser/PatchTestSupport.h"

#include <gtest/gtest.h>

namespace krvgui
{
/** What a fixture patch carries. Types and timbres are comma-separated, as in the files. */
struct FixturePatch
{
    FixturePatch (juce::String n, juce::String col = "User", juce::String cat = {}, juce::String ty = {},
                  juce::String ti = {}, juce::String au = {}, bool fav = false, int al = -1)
        : name (std::move (n)), collection (std::move (col)), category (std::move (cat)), types (std::move (ty)),
          timbres (std::move (ti)), author (std::move (au)), favourite (fav), alpha (al)
    {
    }

    juce::String name, collection, category, types, timbres, author;
    bool favourite;
    int alpha; ///< -1: not of the alpha set
};

/** Fills a patch list as the program-change view shows it: every patch of the manager's library,
    A to Z, with the program-change drag on. */
inline void listForProgramChange (VKJuce_UPB_PatchList& patches, VKJuce_UniversalPatchManager& manager)
{
    for (const auto& n : manager.mdlManager.mdLib)
        patches.setPatchData (n["name"], n["path"], 0, -1);
    patches.sortPatchData (PatchSortType::AtoZ);
    patches.showProgChange = true;
}

class PatchLibraryFixture : public krvtest::PatchStorageTest
{
protected:
    /** Writes the patches into the user folder (one file each, named after the patch) and builds
        the manager, which scans them into its library in folder order. */
    void makeLibrary (std::initializer_list<FixturePatch> patches, const juce::File& folder = {})
    {
        const auto target = folder == juce::File() ? userFolder() : folder;
        for (const auto& p : patches)
        {
            auto patch = krvtest::makePatch (p.name, p.collection);
            auto metadata = patch.getChildWithName ("metadata");
            metadata.setProperty ("category", p.category, nullptr);
            metadata.setProperty ("types", p.types, nullptr);
            metadata.setProperty ("timbres", p.timbres, nullptr);
            metadata.setProperty ("author", p.author, nullptr);
            metadata.setProperty ("favourite", p.favourite ? "1" : "0", nullptr);
            if (p.alpha >= 0)
                metadata.setProperty ("alpha", p.alpha, nullptr);
            krvtest::writePatch (target, p.name + ".xml", patch);
        }
        manager = makeManager (holder);
    }

    VKJuce_UPB_MDL_Manager& library() { return manager->mdlManager; }

    /** The library's node of that patch name. */
    juce::ValueTree node (const juce::String& name) { return library().findPatch (name); }

    /** The name of the library's selected patch, empty when none. */
    juce::String selectedPatch()
    {
        for (const auto& n : library().mdLib)
            if ((bool) n["selected"])
                return n["name"].toString();
        return {};
    }

    /** The newest open alert, or null. */
    VKJuce_UPB_Alert* newestAlert() { return alerts.alerts.empty() ? nullptr : alerts.alerts.back().get(); }

    krvtest::TreeHolder holder { krvtest::patchLayout() };
    std::unique_ptr<VKJuce_UniversalPatchManager> manager;
    std::shared_ptr<juce::ValueTree> gui = std::make_shared<juce::ValueTree> ("GUIProperties");
    juce::Component alertParent;
    VKJuce_UPB_AlertManager alerts { &alertParent };
};
} // namespace krvgui
