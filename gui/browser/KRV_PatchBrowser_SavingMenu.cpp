/*
 * Paints and lays out the save page for the extend ratio the browser sets. The page holds four tag
 * columns on the left and a metadata column on the right. In the normal view a page button swaps
 * the name, author and notes fields for the four macro labels. The constructor starts on the first
 * page, and every resized call in the normal view returns to it; at a ratio of exactly 1 both
 * pages show together.
 */
#include "KRV_PatchBrowser_SavingMenu.h"

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_Placement.h"

namespace
{
/** A text field in its cell, inset by the margin on every side. */
void placeInset (juce::Component& field, int x, int y, int w, int h, int margin)
{
    // jmax keeps a cell narrower than twice the margin from getting a negative size; for example,
    // margin 3 in a 4-pixel cell gives width 0.
    field.setBounds (x + margin, y + margin, juce::jmax (0, w - 2 * margin), juce::jmax (0, h - 2 * margin));
}
} // namespace

KRV_PatchBrowser_SavingMenu::KRV_PatchBrowser_SavingMenu (juce::Array<juce::File>& directories, std::shared_ptr<juce::ValueTree>& gui,
                                                          VKJuce_UniversalPatchManager& manager, VKJuce_UPB_AlertManager& alerts)
    : VKJuce_UPB_Saving (directories, gui, manager, alerts)
{
    addAndMakeVisible (pageButton);
    setCMVButtonText();
    // Starts on the first page; the first layout then settles which view applies.
    setMetadataViewVisibilities (true, false);

    pageButton.onClick = [this]
    {
        // Flips page between 0 and 1 before the text and visibilities follow it.
        page = 1 - page;
        setCMVButtonText();
        if (page == 1)
            setMetadataViewVisibilities (false, true);
        else
            setMetadataViewVisibilities (true, false);
    };
}

void KRV_PatchBrowser_SavingMenu::setCMVButtonText()
{
    pageButton.setButtonText (page == 0 ? "Pg 1" : "Pg 2");
}

void KRV_PatchBrowser_SavingMenu::setMetadataViewVisibilities (bool firstPage, bool secondPage)
{
    for (auto* c : std::initializer_list<juce::Component*> { &nameBar, &nameHeader, &authorBar, &authorHeader, &authorFill, &notesBar, &notesHeader })
        c->setVisible (firstPage);

    for (auto* c : std::initializer_list<juce::Component*> { &macroBar1, &macroHeader1, &macroFill1, &macroBar2, &macroHeader2, &macroFill2,
                                                             &macroBar3, &macroHeader3, &macroFill3, &macroBar4, &macroHeader4, &macroFill4 })
        c->setVisible (secondPage);
}

void KRV_PatchBrowser_SavingMenu::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto k = (float) extendRatio;
    const auto& lf = getLookAndFeel();
    const auto c = lf.isColourSpecified (juce::ResizableWindow::backgroundColourId)
                       ? lf.findColour (juce::ResizableWindow::backgroundColourId)
                       : juce::Colours::black;

    g.setColour (c);
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);

    g.setColour (c.darker (0.25f));
    // The band is 0.1k of the height, the same bottom strip where resized puts the add fields, and
    // ends at 0.74 W, where the tag columns end.
    g.fillRect (juce::Rectangle<float> (0.0f, (1.0f - 0.1f * k) * H, 0.74f * W, 0.1f * k * H)); // under the tag columns
    g.fillRect (juce::Rectangle<float> (0.74f * W, 0.0f, 0.26f * W, H));                       // the metadata column
}

void KRV_PatchBrowser_SavingMenu::resized()
{
    const auto W = (double) getWidth(), H = (double) getHeight();
    const auto k = extendRatio;
    // Only the exact ratio 1.0 that the browser sets for the extended view counts as one page; any
    // other ratio is the two-page normal view.
    const bool onePage = k == 1.0;

    // The tag columns.
    const auto h = (double) (float) ((double) (float) (0.1 * H) * k);
    const auto hh = (int) h;
    // Each column is 0.185 W, so the four together take 0.74 W, the edge where paint starts the
    // metadata column.
    const auto cw = (int) (W * 0.2 * 0.925);
    const auto yb = (int) (H * (1.0 - 0.1 * k));
    const auto s = (int) (0.05 * hh);

    VKJuce_UPB_ListHeader* headers[] = { &collectionHeader, &categoryHeader, &typesHeader, &timbresHeader };
    VKJuce_UPB_EditList* columnLists[] = { &collectionList, &categoryList, &typesList, &timbresList };
    AddNewComp* fields[] = { &collectionAdd, &categoryAdd, &typesAdd, &timbresAdd };

    for (int i = 0; i < 4; ++i)
    {
        headers[i]->setBounds (i == 0 ? 0 : headers[i - 1]->getRight(), 0, cw, hh);
        // The list fills the space between its header and the bottom strip, which is H minus two
        // header heights.
        columnLists[i]->setBounds (i * cw, hh, cw, (int) (H - 2.0 * h));
        fields[i]->addButton.setBounds ((int) (cw * (i + 0.8)), (int) (H * (1.0 - 0.075 * k)), (int) (0.04 * W), (int) (0.05 * H * k));
        // Each add field sits in its column's bottom strip, inset by s, 5 % of the header height,
        // on every side.
        fields[i]->setBounds (i * cw + s, yb + s, juce::jmax (0, cw - 2 * s), juce::jmax (0, hh - 2 * s));
    }

    // One page in the extended view; two in the normal view, starting again from the first.
    pageButton.setVisible (! onePage);
    if (onePage)
    {
        setMetadataViewVisibilities (true, true);
    }
    else
    {
        setMetadataViewVisibilities (false, false);
        // Whatever page showed before, each normal-view layout pass lands on the first page and
        // its button text.
        page = 0;
        setCMVButtonText();
        setMetadataViewVisibilities (true, false);
    }

    // The metadata column.
    const auto x0 = timbresHeader.getRight();
    // The metadata column takes whatever width remains right of the last tag header.
    const auto wM = (double) getWidth() - x0;
    const auto m = (double) (float) (0.1 * H) * k;
    const auto e = (int) (0.05 * m);
    const auto half = (int) (0.5 * wM);
    const auto x1 = (int) (x0 + 0.5 * wM);
    // Row n starts at n scaled tenths; for example, H 600 and k 1 give m 60 and row (3) at 180.
    const auto row = [m] (double n) { return (int) (n * m); };
    const auto mh = (int) m;

    metadataHeader.setBounds (x0, 0, (int) wM, hh);
    nameHeader.setBounds (x0, row (1), half, mh);
    authorHeader.setBounds (x1, row (1), half, mh);
    notesHeader.setBounds (x0, row (3), (int) wM, mh);
    placeInset (nameBar, x0, row (2), half, mh, e);
    placeInset (authorBar, x1, row (2), half, mh, e);

    if (onePage)
    {
        // In the single page, notes span rows 4 to 6. The macro labels sit at rows 6 and 8, with
        // their fields at 0.7 H and 0.9 H, which are rows 7 and 9 when k is 1.
        macroHeader1.setBounds (x0, row (6), half, mh);
        macroHeader2.setBounds (x1, row (6), half, mh);
        macroHeader3.setBounds (x0, row (8), half, mh);
        macroHeader4.setBounds (x1, row (8), half, mh);
        placeInset (notesBar, x0, row (4), (int) wM, row (2), e);
        placeInset (macroBar1, x0, (int) (0.7 * H), half, mh, e);
        placeInset (macroBar2, x1, (int) (0.7 * H), half, mh, e);
        placeInset (macroBar3, x0, (int) (0.9 * H), half, mh, e);
        placeInset (macroBar4, x1, (int) (0.9 * H), half, mh, e);
    }
    else
    {
        // The macro labels take the places of name, author and notes on the second page.
        macroHeader1.setBounds (x0, row (1), half, mh);
        macroHeader2.setBounds (x1, row (1), half, mh);
        macroHeader3.setBounds (x0, row (3), half, mh);
        macroHeader4.setBounds (x1, row (3), half, mh);
        // On the shorter page, the notes field and the third and fourth macro fields share row 4
        // at 1.15 rows tall; only one set is visible at a time.
        placeInset (notesBar, x0, row (4), (int) wM, row (1.15), e);
        placeInset (macroBar1, x0, row (2), half, mh, e);
        placeInset (macroBar2, x1, row (2), half, mh, e);
        placeInset (macroBar3, x0, row (4), half, row (1.15), e);
        placeInset (macroBar4, x1, row (4), half, row (1.15), e);
    }

    const auto fillW = (int) (0.05 * wM), fillH = (int) (0.5 * m);
    const auto leftFillX = (int) (x0 + 0.425 * wM), rightFillX = (int) (x0 + 0.925 * wM);
    // fillY (f) equals row (10 f) up to rounding, so the fills sit on rows 1 and 3, or 6 and 8 in
    // one page, at 0.425 and 0.925 across the column.
    const auto fillY = [H, k] (double f) { return (int) (H * f * k); };
    authorFill.setBounds (rightFillX, fillY (0.1), fillW, fillH);
    macroFill1.setBounds (leftFillX, fillY (onePage ? 0.6 : 0.1), fillW, fillH);
    macroFill2.setBounds (rightFillX, fillY (onePage ? 0.6 : 0.1), fillW, fillH);
    macroFill3.setBounds (leftFillX, fillY (onePage ? 0.8 : 0.3), fillW, fillH);
    macroFill4.setBounds (rightFillX, fillY (onePage ? 0.8 : 0.3), fillW, fillH);

    placeRelative (refreshButton, W, H, 0.124875, 0.025 * k, 0.05, 0.05 * k);
    placeRelative (folderButton, W, H, 0.00925, 0.025 * k, 0.05, 0.05 * k);
    border.setBounds (3 * cw, hh, cw, (int) (((double) (getHeight() / 10) + (int) (H - 2.0 * h)) * k));
    // Placed in both views; it is only shown in the normal view.
    placeRelative (pageButton, W, H, 0.925, 0.025 * k, 0.05, 0.05 * k);
}
