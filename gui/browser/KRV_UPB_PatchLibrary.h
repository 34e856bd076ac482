#pragma once

// The library page of this instrument's patch browser. Its headers and button row keep their
// absolute height in the editor's two views: the browser hands it the extend ratio (1 in the
// extended view, larger in the normal view, where the page is shorter) and every fixed-height
// strip is scaled by it, so only the lists change height. Message thread.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchLibrary.h"

class KRV_UPB_PatchLibrary : public VKJuce_UPB_PatchLibrary
{
public:
    using VKJuce_UPB_PatchLibrary::VKJuce_UPB_PatchLibrary;

    void resized() override;

    /** Keeps the ratio, lays the page out again and brings the first selected row of each list back on screen. */
    void setExtendRatio (double ratio);
    double getExtendRatio() const noexcept { return extendRatio; }

private:
    double extendRatio = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_UPB_PatchLibrary)
};
