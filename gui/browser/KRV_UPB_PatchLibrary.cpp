#include "KRV_UPB_PatchLibrary.h"

void KRV_UPB_PatchLibrary::resized()
{
    layoutPanel (extendRatio, true);
}

void KRV_UPB_PatchLibrary::setExtendRatio (double ratio)
{
    extendRatio = ratio;

    // Laid out first: the lists change height, and a row scrolled into view before would leave it.
    resized();

    for (auto* list : { &collectionList, &categoryList, &typesList, &timbresList, static_cast<VKJuce_UPB_List*> (&patchList) })
        if (list->getNumSelectedRows() > 0)
            list->scrollToEnsureRowIsOnscreen (list->getSelectedRow (0));
}
