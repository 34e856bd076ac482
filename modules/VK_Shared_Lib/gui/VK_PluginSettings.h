#pragma once

// The settings dialog: one row per setting, a label and a drop-down list, framed with the maker's
// logo, the product's name and version, and a "Manual" button. The index of the chosen item is
// written at once into the settings tree "user", whose listeners (editor, processor, controller
// manager, parameter display) apply it; the dialog keeps one rule of its own: the two modifier
// settings never hold the same modifier (choosing the other's modifier swaps them).
//
// The product supplies the table of settings; the front panel puts the dialogue into a window of its
// own. While open, the rows follow the tree only through the modifier rule: a setting changed
// elsewhere shows when the dialog is opened again. Message thread only.

#include "VK_DialogLF.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vantik::gui
{
class PluginSettingsComponent : public juce::Component,
                                public juce::ValueTree::Listener
{
public:
    /** The component's names for the two modifier settings: the shared settings' own identifiers. */
    struct StateNodes
    {
        static inline const juce::Identifier& MacroAmountModifier = Constants::StateNodes::MacroAmountModifier;
        static inline const juce::Identifier& SteppedVCOTuneModifier = Constants::StateNodes::SteppedVCOTuneModifier;
    };

    /** One row of the table: the item texts (the stored value is the index into them), the row's
        label (shown with ":") and the property of the settings tree that holds the index. */
    struct Setting
    {
        juce::StringArray choices;
        juce::String label;
        juce::Identifier id;
    };

    /** One row on screen. */
    struct DropdownOption
    {
        juce::ComboBox comboBox;
        int currentIndex = -1; ///< the index last written to or read from the tree
        juce::Label label;
        juce::Identifier property;
    };

    PluginSettingsComponent (std::shared_ptr<juce::ValueTree> settings, const std::vector<Setting>& table);
    ~PluginSettingsComponent() override;

    void resized() override;
    /** The modifier rule. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** The row of a property, or null. */
    DropdownOption* findRow (const juce::Identifier& property) const;

    std::shared_ptr<juce::ValueTree> settingsTree;
    int rowHeight = 24;
    std::vector<std::unique_ptr<DropdownOption>> rows;

private:
    void rowChanged (DropdownOption& row);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettingsComponent)
};

/** Holds the rows (no audio or MIDI device settings, nothing scrolls). */
class PluginSettingsWindow : public juce::Component
{
public:
    PluginSettingsWindow (juce::AudioProcessor* processor, std::shared_ptr<juce::ValueTree> settings,
                          const std::vector<PluginSettingsComponent::Setting>& table);

    void resized() override;

    juce::AudioProcessor* processor;
    PluginSettingsComponent component;
    std::shared_ptr<juce::ValueTree> settingsTree;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettingsWindow)
};

/** The framed panel: logo, title, "Manual" button and the rows, drawn with the dialog look. */
class PluginSettingsDialogue : public juce::Component
{
public:
    PluginSettingsDialogue (std::shared_ptr<juce::ValueTree> settings, std::vector<PluginSettingsComponent::Setting> table,
                            juce::AudioProcessor* processor);
    ~PluginSettingsDialogue() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** "Korvalinde2 (<format>) - v1.0": the product, the plug-in format it was loaded as, the version. */
    static juce::String titleFor (juce::AudioProcessor* processor);
    /** The product's user manual on the maker's web site (https). */
    static juce::URL manualAddress();

    static constexpr const char* logoName = "VK-logo-white-orange-dot.png";

    VKDialogLF lookAndFeel;
    std::unique_ptr<juce::Drawable> logo;
    juce::Label titleLabel;
    juce::TextButton manualButton;
    PluginSettingsWindow window;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettingsDialogue)
};
} // namespace vantik::gui
