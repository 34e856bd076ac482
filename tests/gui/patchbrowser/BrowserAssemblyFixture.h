#pragma once

// The patch browser assembled over the real instrument processor: patch files are written into the
// user folder of the test root first, then the processor is built and its patch manager scans them.
// Every browser a test makes is built on that processor's patch manager.

#include "PluginProcessor.h"
#include "harness/PatchLibraryFixture.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_AddCollectionMenu.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_BottomBar.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchInfo.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchLibrary.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_Saving.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchBrowser.h"

namespace krvgui
{
using Browser = VKJuce_UniversalPatchBrowser<VKJuce_UPB_PatchLibrary, VKJuce_UPB_BottomBar, VKJuce_UPB_PatchInfo,
                                             VKJuce_UPB_AddCollectionMenu, VKJuce_UPB_Saving>;

/** Sets the browser-wide font scale for a scope. */
struct ScopedFontScale
{
    explicit ScopedFontScale (float scale) : previous (UPB_StyleSheet::fontSizeMultiplier) { UPB_StyleSheet::fontSizeMultiplier = scale; }
    ~ScopedFontScale() { UPB_StyleSheet::fontSizeMultiplier = previous; }
    const float previous;
};

class BrowserAssemblyTest : public PatchLibraryFixture
{
protected:
    void TearDown() override
    {
        processor.reset();
        PatchLibraryFixture::TearDown();
    }

    /** Writes one patch per name (collection "User", parameters "FilterFrequency" and "VcaRelease"
        different in each) and builds the processor over them. */
    void openProcessor (std::initializer_list<const char*> names)
    {
        double step = 0.1;
        for (auto* name : names)
        {
            krvtest::writePatch (userFolder(), juce::String (name) + ".xml",
                                 krvtest::makePatch (name, "User", { { "FilterFrequency", step }, { "VcaRelease", 1.0 - step } }));
            step += 0.1;
        }
        processor = std::make_unique<KRVAudioProcessor>();
    }

    std::unique_ptr<Browser> makeBrowser()
    {
        return std::make_unique<Browser> (manager(), std::make_unique<UPB_StyleSheet>());
    }

    VKJuce_UniversalPatchManager& manager() { return *processor->getPatchManager(); }
    VKJuce_UPB_MDL_Manager& library() { return manager().mdlManager; }
    juce::AudioProcessorValueTreeState& state() { return processor->getValueTreeState(); }

    juce::String selectedPatch()
    {
        for (const auto& n : library().mdLib)
            if ((bool) n[selectedID])
                return n[nameID].toString();
        return {};
    }

    /** The bottom bar's mode, from the buttons it shows. */
    static juce::String barMode (Browser& browser)
    {
        auto& bar = browser.bottomBar;
        if (bar.saveButton.isVisible())
            return "save";
        if (bar.randomButton.isVisible())
            return "load";
        if (! bar.prevButton.isVisible() && bar.closeButton.isVisible())
            return "directories";
        return "?";
    }

    /** The nine popups whose item height follows the editor scale and the font scale. */
    static std::vector<TransformablePopup*> popupsOf (Browser& browser)
    {
        auto& save = browser.savingMenu;
        return { &browser.addCollectionMenu.listBox.popup, &browser.library.collectionList.popup,
                 &browser.library.patchList.popup, &save.authorFill.popup, &save.macroFill1.popup,
                 &save.macroFill2.popup, &save.macroFill3.popup, &save.macroFill4.popup, &browser.library.sortPopup };
    }

    /** Lets the lists' pending updates run. */
    static void settle (Browser& browser)
    {
        pump (10);
        ASSERT_TRUE (pumpUntil ([&] { return ! browser.library.collectionList.isUpdatePending()
                                             && ! browser.library.patchList.isUpdatePending(); }));
    }

    /** The texts of the patch list's rows joined with "|". */
    static juce::String patchRows (Browser& browser)
    {
        juce::StringArray t;
        for (const auto& child : browser.library.patchList.listTree)
            t.add (child.getType().toString());
        return t.joinIntoString ("|");
    }

    std::unique_ptr<KRVAudioProcessor> processor;
};
} // namespace krvgui
