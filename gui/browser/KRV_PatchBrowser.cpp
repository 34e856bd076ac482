/*
 * Lays out the instrument's patch browser for the editor's two views. A change of ExtendMode in
 * the settings tree reaches setExtendMode, which rewrites the strip height fractions, hands a page
 * ratio to the library and both menus, and calls resized to turn the fractions into pixel bounds.
 * The border draws its two lines from the same extend ratio.
 */
#include "KRV_PatchBrowser.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

void KRV_PatchBrowser::ExtendableBrowserBorder::paint (juce::Graphics& g)
{
    const auto h = (double) getHeight();
    // The lines follow the header and bottom strips. With ratio 1 they sit at 0.2h and 0.9h; with
    // 71/47 (about 1.511) they sit at about 0.302h and 0.849h.
    drawLines (g, (float) (0.2 * h * extendRatio), (float) (h * (1.0 - 0.1 * extendRatio)));
}

KRV_PatchBrowser::KRV_PatchBrowser (VKJuce_UniversalPatchManager& manager, std::unique_ptr<UPB_StyleSheet> styleSheet,
                                    std::shared_ptr<juce::ValueTree> settings)
    : KRV_PatchBrowserBase (manager, std::move (styleSheet)),
      settingsTree (std::move (settings))
{
    // With no tree, no view change ever arrives and the browser keeps the extended layout.
    if (settingsTree != nullptr)
        settingsTree->addListener (this);
    addAndMakeVisible (extendableBorder);
}

KRV_PatchBrowser::~KRV_PatchBrowser()
{
    if (settingsTree != nullptr)
        settingsTree->removeListener (this);
}

void KRV_PatchBrowser::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == Constants::StateNodes::ExtendMode)
        setExtendMode ((bool) tree[property]);
}

void KRV_PatchBrowser::setExtendMode (bool extended)
{
    // In the normal view a is about 0.302 and b about 0.151, leaving the lists about 0.547. These
    // give the top and bottom strips the same pixels that 0.2 and 0.1 of the taller browser take.
    const auto r = normalViewRatio;
    const auto a = (float) (0.2 * r), b = (float) (0.1 * r);

    mainHeight = extended ? 0.7f : 1.0f - (a + b);
    macroHeight = extended ? 0.2f : a;
    infoHeight = extended ? 0.2f : a;
    barHeight = extended ? 0.1f : b;
    logoHeight = extended ? 0.1f : b;
    mainTop = extended ? 0.2f : a;
    barTop = extended ? 0.9f : 1.0f - b;
    logoTop = extended ? 0.05f : (float) (0.05 * r);

    // 1.28r (about 1.93) is the extended page height over the normal one: 0.7 of the tall browser
    // against about 0.547 of the short one. The pages scale their fixed strips by it.
    const auto panelRatio = extended ? 1.0 : 1.28 * r;

    extendableBorder.extendRatio = extended ? 1.0 : r;
    extendableBorder.repaint();
    library.setExtendRatio (panelRatio);
    addCollectionMenu.extendRatio = panelRatio;
    // Laid out directly, because resized below only sets bounds, and a child whose size comes out
    // unchanged gets no resized call of its own.
    addCollectionMenu.resized();
    savingMenu.extendRatio = panelRatio;
    savingMenu.repaint();
    savingMenu.resized();
    resized();
}

void KRV_PatchBrowser::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Truncates toward zero, like every fraction of the width or height below.
    const auto at = [] (float v) { return (int) v; };

    macroSection.setBounds (at (0.15f * w), 0, at (0.35f * w), at (macroHeight * h));
    patchInfo.setBounds (at (0.5f * w), 0, at (0.5f * w), at (infoHeight * h));
    library.setBounds (0, at (mainTop * h), getWidth(), at (mainHeight * h));
    bottomBar.setBounds (0, at (barTop * h), getWidth(), at (barHeight * h));
    savingMenu.setBounds (0, at (mainTop * h), getWidth(), at (mainHeight * h));
    addCollectionMenu.setBounds (0, at (mainTop * h), getWidth(), at (mainHeight * h));
    logo.setBounds (at (0.025f * w), at (logoTop * h), at (0.1f * w), at (logoHeight * h));
    extendableBorder.setBounds (getLocalBounds());

    layOutAlerts();
}
