#pragma once

// The instrument's patch browser: the browser template with the instrument's library panel,
// directories page and save page, following the editor's two views. The editor gives the browser a
// tall area in the extended view and a short one in the normal view; the header strip, the bottom
// bar and every header row, button row and bottom strip of the pages keep their height in both,
// and only the lists grow or shrink. One number does it, the extend ratio (1 in the extended view,
// 71/47 in the normal view), by which every such height fraction is multiplied.
//
// The view follows "isExtended" of the settings tree "user". The browser does not read it when it
// is built: it starts in the extended layout and follows the setting from its first change message
// on (the front panel, built right after it, sends every setting once). Message thread only.

#include "KRV_PatchBrowser_SavingMenu.h"
#include "KRV_UPB_AddCollectionMenu.h"
#include "KRV_UPB_PatchLibrary.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_BottomBar.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchInfo.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchBrowser.h"

#include <memory>

using KRV_PatchBrowserBase = VKJuce_UniversalPatchBrowser<KRV_UPB_PatchLibrary, VKJuce_UPB_BottomBar, VKJuce_UPB_PatchInfo,
                                                          KRV_UPB_AddCollectionMenu, KRV_PatchBrowser_SavingMenu>;

class KRV_PatchBrowser : public KRV_PatchBrowserBase,
                         public juce::ValueTree::Listener
{
public:
    /** The browser's two lines, moved with the extend ratio so that the strips they separate keep their height. */
    class ExtendableBrowserBorder : public BrowserBorder
    {
    public:
        void paint (juce::Graphics&) override;

        double extendRatio = 1.0;
    };

    KRV_PatchBrowser (VKJuce_UniversalPatchManager& manager, std::unique_ptr<UPB_StyleSheet> styleSheet,
                      std::shared_ptr<juce::ValueTree> settingsTree);
    ~KRV_PatchBrowser() override;

    /** Sets every height fraction and ratio for the extended (true) or normal view and lays the browser out again. */
    void setExtendMode (bool extended);

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    std::shared_ptr<juce::ValueTree> settingsTree;
    ExtendableBrowserBorder extendableBorder;
    /** The extend ratio of the normal view: the extended view's browser height over the normal view's, about 1062 / 702. */
    double normalViewRatio = 71.0 / 47.0;

    // Height fractions of the browser's strips (the extended view's at construction).
    float mainHeight = 0.7f;  ///< library, save page and directories page
    float macroHeight = 0.2f; ///< macro knobs
    float infoHeight = 0.2f;  ///< patch information
    float barHeight = 0.1f;   ///< bottom bar
    float logoHeight = 0.1f;
    float mainTop = 0.2f;
    float barTop = 0.9f;
    float logoTop = 0.05f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_PatchBrowser)
};
