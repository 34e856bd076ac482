/*
 * Lays out the directories page with its header, button row and footer scaled by the extend ratio,
 * so they keep their extended-view pixel height while the list takes the rest. The side collection
 * panel gets the same scaled fractions and is laid out again right away.
 */
#include "KRV_UPB_AddCollectionMenu.h"

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_Placement.h"

void KRV_UPB_AddCollectionMenu::resized()
{
    const auto W = (double) getWidth(), H = (double) getHeight();
    const auto k = extendRatio;

    placeRelative (header, W, H, 0.0, 0.0, 0.7, 0.1 * k);
    placeRelative (closeButton, W, H, 0.01, 0.025 * k, 0.05, 0.05 * k);
    placeRelative (addButton, W, H, 0.15, 0.025 * k, 0.05, 0.05 * k);
    placeRelative (removeButton, W, H, 0.2, 0.025 * k, 0.05, 0.05 * k);
    placeRelative (resetButton, W, H, 0.45, 0.025 * k, 0.05, 0.05 * k);
    // The list starts below the 0.1k header and stops above the 0.1k footer, so its height is H (1
    // - 0.2k).
    listBox.setBounds (0, (int) ((double) (float) (0.1 * H) * k), (int) (0.7 * W), (int) (H * (1.0 - 0.2 * k)));
    placeRelative (collectionPanel, W, H, 0.7, 0.0, 0.3, 1.0);

    collectionPanel.headerFraction = (float) (0.1 * k);
    collectionPanel.listBottomMargin = (float) (0.1 * k);
    collectionPanel.footerTop = (float) (1.0 - 0.1 * k);
    collectionPanel.buttonY = (float) (1.0167 * (1.0 - 0.1 * k));
    collectionPanel.buttonHeight = (float) (0.07 * k);
    // Called directly, since the panel's bounds do not change with the ratio and so would not
    // trigger its own layout.
    collectionPanel.resized();

    placeRelative (whiteBorder, W, H, 0.0, 0.0, 0.7, 1.0);
    placeRelative (footer, W, H, 0.0, 1.0 - 0.1 * k, 0.7, 0.1 * k);
    placeRelative (saveLocationButton, W, H, 0.01, 1.0 - 0.08 * k, 0.05, 0.06 * k);
    placeRelative (saveLocationLabel, W, H, 0.065, 1.0 - 0.09 * k, 0.625, 0.08 * k);
}
