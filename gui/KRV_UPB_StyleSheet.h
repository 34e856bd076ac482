#pragma once

// The instrument's browser style sheet: the base colours and fonts, with an accent that follows the
// editor skin chosen in the settings tree ("EditorSkin": Light, Dark, Black). Created by the editor
// root and owned by the browser's look-and-feel; message thread only (the settings tree changes there).

#include "VK_Shared_Lib/gui/VK_ValueTreeListener.h"
#include "VK_Shared_Lib/patchbrowser/UPB_StyleSheet.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

class KRV_UPB_StyleSheet : public UPB_StyleSheet
{
public:
    /** Follows the settings tree "user" (shared with the processor); the accent matches the stored
        skin from the start. */
    explicit KRV_UPB_StyleSheet (std::shared_ptr<juce::ValueTree> settingsTree);
    ~KRV_UPB_StyleSheet() override;

    juce::Colour getMainAccentColour() override { return accentColour; }

    /** The accent of each skin number (0 Light, 1 Dark, 2 Black); nothing for an unknown skin. */
    static std::optional<juce::Colour> accentForSkin (int skin);

private:
    void settingChanged (const juce::Identifier& property);

    std::shared_ptr<juce::ValueTree> settingsTree;
    juce::Colour accentColour;
    vantik::ValueTreeListener skinListener;

    JUCE_DECLARE_NON_COPYABLE (KRV_UPB_StyleSheet)
};
