#pragma once

// The save page of this instrument's patch browser, laid out for either editor view. Its headers,
// button row and bottom strip are scaled by the browser's extend ratio (1 in the extended view) so
// that they keep their height while the tag lists grow or shrink. In the extended view all eight
// metadata fields are shown; in the shorter normal view they are split over two pages, name,
// author and notes on "Pg 1" and the four macro labels on "Pg 2", switched by the page button.
// Message thread.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_Saving.h"

class KRV_PatchBrowser_SavingMenu : public VKJuce_UPB_Saving
{
public:
    KRV_PatchBrowser_SavingMenu (juce::Array<juce::File>& directories, std::shared_ptr<juce::ValueTree>& guiProperties,
                                 VKJuce_UniversalPatchManager& manager, VKJuce_UPB_AlertManager& alerts);

    void paint (juce::Graphics&) override;
    /** In the normal view every layout pass returns to the first page. */
    void resized() override;

    /** Shows or hides the first page's items (name, author, notes) and the second page's (macro labels). */
    void setMetadataViewVisibilities (bool firstPage, bool secondPage);
    /** "Pg 1" on the first page, "Pg 2" on the second. */
    void setCMVButtonText();

    juce::TextButton pageButton;
    /** 0: name, author and notes; 1: the macro labels. */
    int page = 0;
    /** Set by the browser when the view changes; it repaints and lays the page out again afterwards. */
    double extendRatio = 1.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_PatchBrowser_SavingMenu)
};
