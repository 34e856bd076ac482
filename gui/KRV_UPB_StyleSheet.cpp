// The browser style sheet's accent, following the editor skin.

#include "KRV_UPB_StyleSheet.h"

#include "KRV_StyleSheet.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <cassert>

// Keeps the shared settings tree for the panel's whole life; the assert expects a non-null tree,
// since every later step dereferences it.
KRV_UPB_StyleSheet::KRV_UPB_StyleSheet (std::shared_ptr<juce::ValueTree> tree)
    : settingsTree (std::move (tree)), accentColour (StyleSheet::Orange)
{
    assert (settingsTree != nullptr);
    skinListener.listenTo (*settingsTree);
    skinListener.propertyChanged = [this] (juce::ValueTree&, const juce::Identifier& property) { settingChanged (property); };
    // Runs the handler once for the skin property, so the stored skin sets the accent before any
    // change message arrives; an unknown number leaves the Orange set above.
    settingChanged (Constants::StateNodes::EditorSkin);
}

KRV_UPB_StyleSheet::~KRV_UPB_StyleSheet()
{
    // Stops listening first, so the lambda that captures this cannot run on an object that is
    // being destroyed.
    skinListener.stopListening();
}

std::optional<juce::Colour> KRV_UPB_StyleSheet::accentForSkin (int skin)
{
    // Skin numbers map one to one onto accents; for example, a stored 1 (Dark) gives Orange.
    switch (skin)
    {
        case 0:  return StyleSheet::LightWood;
        case 1:  return StyleSheet::Orange;
        case 2:  return StyleSheet::kr2Blue;
        default: return std::nullopt;
    }
}

void KRV_UPB_StyleSheet::settingChanged (const juce::Identifier& property)
{
    if (property != Constants::StateNodes::EditorSkin)
        return;

    // An unknown skin number keeps the current accent; the owner still re-derives its colours.
    if (auto accent = accentForSkin ((int) settingsTree->getProperty (property)))
        accentColour = *accent;

    // Called on every skin message, even when the accent came out the same.
    if (onChange != nullptr)
        onChange();
}
