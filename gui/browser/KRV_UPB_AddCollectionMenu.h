#pragma once

// The directories and collections page of this instrument's patch browser, laid out for either
// editor view: the header, button row and bottom strip are scaled by the browser's extend ratio
// (1 in the extended view) so that they keep their height while the lists grow or shrink.
// Message thread.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_AddCollectionMenu.h"

class KRV_UPB_AddCollectionMenu : public VKJuce_UPB_AddCollectionMenu
{
public:
    using VKJuce_UPB_AddCollectionMenu::VKJuce_UPB_AddCollectionMenu;

    void resized() override;

    /** Set by the browser when the view changes; it lays the page out again afterwards. */
    double extendRatio = 1.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_UPB_AddCollectionMenu)
};
