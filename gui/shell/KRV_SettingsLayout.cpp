/*
 * Defines the settings dialog's rows, then builds the dialog and the window around it.
 * getSettingsLayout gives each row its choices, label and state node. createSettingsDialogue binds
 * those rows to the settings tree. createSettingsDialogWindow wraps a new dialogue in a window
 * that takes ownership of it.
 */
#include "KRV_SettingsLayout.h"

#include "VK_Shared_Lib/parameters/VK_MidiCCManager.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

std::vector<vantik::gui::PluginSettingsComponent::Setting> getSettingsLayout()
{
    namespace SN = Constants::StateNodes;
    using Component = vantik::gui::PluginSettingsComponent;

    // Called once per modifier row, each call returning a fresh list of the same three choices.
    auto modifiers = [] { return juce::StringArray { "Cmd/Ctrl", "Right-click", "Alt" }; };

    juce::StringArray seconds;
    // Fourteen choices, "2" through "15", for the parameter display's hold time in seconds.
    for (int s = 2; s <= 15; ++s)
        seconds.add (juce::String (s));

    // Each row is its choices, its label, then the state node it writes; how a choice becomes a
    // stored value is left to PluginSettingsComponent.
    return {
        { { "Light Wood", "Dark Wood", "Black" }, "Skin", SN::EditorSkin },
        { { "Off", "On" }, "Allow tail-off on host transport stop", SN::TailOffOnTransportStop },
        { { "8 (Better quality)", "16", "32", "64 (Better performance)" }, "Maximum internal buffer size", SN::SubBlockProcessingSize },
        { { "100%", "110%", "120%", "130%", "140%", "150%" }, "Patch browser font scale", SN::UPBFontSize },
        { { "Low", "Medium", "High", "Off" }, "Mod wheel sensitivity", vantik::MidiCCManager::StateNodes::ModWheelSensitivity },
        { seconds, "Parameter display timer (seconds)", SN::ParameterDisplayTimerLength },
        { modifiers(), "Macro amount adjustment modifier", Component::StateNodes::MacroAmountModifier },
        { modifiers(), "Stepped VCO tune adjustment modifier", Component::StateNodes::SteppedVCOTuneModifier },
    };
}

std::unique_ptr<vantik::gui::PluginSettingsDialogue> createSettingsDialogue (std::shared_ptr<juce::ValueTree> settings,
                                                                           juce::AudioProcessor* processor)
{
    auto dialogue = std::make_unique<vantik::gui::PluginSettingsDialogue> (std::move (settings), getSettingsLayout(), processor);
    dialogue->setSize (600, 700);
    return dialogue;
}

std::unique_ptr<juce::DialogWindow> createSettingsDialogWindow (std::shared_ptr<juce::ValueTree> settings,
                                                                juce::AudioProcessor* processor)
{
    auto dialogue = createSettingsDialogue (std::move (settings), processor);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Settings");
    // The colour is read from the dialogue's own look-and-feel before ownership passes to the
    // options.
    options.dialogBackgroundColour = dialogue->lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
    // release hands ownership to the window content; from here `dialogue` is null and must not be
    // used.
    options.content.setOwned (dialogue.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    // With nothing to centre around, the window centres on the screen.
    options.componentToCentreAround = nullptr;

    // create() builds the window without showing it; the caller owns it and must make it visible.
    return std::unique_ptr<juce::DialogWindow> (options.create());
}
