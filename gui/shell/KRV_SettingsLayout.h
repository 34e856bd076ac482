#pragma once

// The instrument's settings dialog: its eight settings in order, and the window the front panel
// opens it in (titled "Settings", 600 x 700, closed by Escape or its close button, not modal).
// Message thread only.

#include "VK_Shared_Lib/gui/VK_PluginSettings.h"

#include <memory>
#include <vector>

/** The eight rows: skin, tail-off on transport stop, internal buffer size, browser font scale, mod
    wheel sensitivity, parameter display time, macro-amount modifier, stepped-tune modifier. */
std::vector<vantik::gui::PluginSettingsComponent::Setting> getSettingsLayout();

/** A new dialogue of the settings in the tree, sized 600 x 700. */
std::unique_ptr<vantik::gui::PluginSettingsDialogue> createSettingsDialogue (std::shared_ptr<juce::ValueTree> settings,
                                                                           juce::AudioProcessor* processor);

/** A new, not yet visible, window owning a new dialogue, centred on the screen. Needs a display. */
std::unique_ptr<juce::DialogWindow> createSettingsDialogWindow (std::shared_ptr<juce::ValueTree> settings,
                                                                juce::AudioProcessor* processor);
