#pragma once

// The editor root: the one child of the editor window, holding every section of the interface in
// the fixed native layout of 2670 x 1809 units (the editor scales it to its width with a transform;
// the root's own bounds stay (0, 0, 2670, 1809)). It switches between the two views:
//  - extended: the extended strip (XMod editor, effects, MIDI) above the front panel, over the full
//    background; the whole 2670 x 1809;
//  - normal: the front panel alone at the top (2670 x 1448), drawing its own background.
// The view is "isExtended" of the settings tree; the root keeps no copy and follows every writer of
// it. On every switch the root gives the editor the aspect ratio and size of the view and its resize
// limits (423 x 268 up to 97 % of the screen's user area; without a screen, the stored size).
// It is also the editor's keyboard-command target and loads the full background of each skin.
//
// Z-order, bottom to top: keyboard, background, front panel, extended strip, patch browser,
// extended-view button, resource-missing notice. The background takes no clicks and the front panel
// and strip take them only on their children, so the keyboard under them stays playable.
// Message thread only.

#include "KRV_EditorCommands.h"
#include "KRV_Image_Keyboard.h"
#include "KRV_Main_Section.h"

#include "gui/browser/KRV_PatchBrowser.h"
#include "gui/panels/KRV_FX_XMod_Section.h"
#include "gui/toolkit/KRV_ImageButton.h"

#include "VK_Shared_Lib/gui/ContactSupportWindow.h"
#include "VK_Shared_Lib/gui/VK_ValueTreeListener.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_AlertManager.h"

#include <memory>

class KRVAudioProcessor;

class KRV_GUI : public KRV_GUI_Base,
                public juce::ApplicationCommandTarget,
                public juce::ValueTree::Listener
{
public:
    /** The native layout: its size, the front panel's height and the places of the children. */
    struct Layout
    {
        static constexpr int width = 2670, height = 1809, frontPanelHeight = 1448, stripHeight = 467;
        static constexpr int minimumEditorWidth = 423, minimumEditorHeight = 268;
        static inline const juce::Rectangle<int> keyboardExtended { 355, 1397, 1928, 410 }, keyboardNormal { 355, 1036, 1928, 410 },
                                                 viewButton { 2364, 45, 222, 54 };
        /** The patch browser: x, y and the margin either side, and its height in each view. */
        static constexpr int browserX = 95, browserY = 106, browserMargin = 190, browserHeightExtended = 1062, browserHeightNormal = 702;
    };

    /** `sizedByHost`: the editor takes whatever area the host gives (LV2); a view switch only asks
        the host for the view's size. */
    KRV_GUI (juce::AudioProcessorValueTreeState& treeState, KRVAudioProcessor& processor, juce::AudioProcessorEditor& editor,
             std::shared_ptr<juce::ValueTree> settings, bool sizedByHost);
    ~KRV_GUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Puts the skin's full background into the background component. */
    void skinChanged (SkinHandler::Skin newSkin) override;

    /** Shows the view and gives the editor its aspect ratio, size and resize limits (an editor sized by
        its host takes the size as a request to the host). */
    void toggleFxSectionView (bool extended);

    // juce::ApplicationCommandTarget: the editor's keyboard commands (KRV_EditorCommands).
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo&) override;

    /** The patch browser's font scale follows "upbFontSize". */
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    /** Where alerts are shown: inside the whole root in the extended view, inside the front panel in
        the normal view (native units). */
    juce::Rectangle<int> getAlertArea() const;

    /** The largest editor size the root allows (97 % of the screen's user area, or the stored size
        when there is no screen). */
    juce::Point<int> getMaximumEditorSize() const noexcept { return { maxEditorWidth, maxEditorHeight }; }

    KRV_PatchBrowser& getPatchBrowser() noexcept { return patchBrowser; }
    KRV_FX_XMod_Section& getExtendedStrip() noexcept { return fxSection; }
    KRV_Main_Section& getFrontPanel() noexcept { return mainSection; }
    VKJuce_UPB_AlertManager& getAlertManager() noexcept { return alertManager; }
    KRV_ImageButton& getExtendedViewButton() noexcept { return extendedViewButton; }
    KRV_Image_Keyboard& getKeyboard() noexcept { return keyboard; }
    KRV_EditorCommands& getCommands() noexcept { return commands; }
    juce::ImageComponent& getBackground() noexcept { return background; }
    vantik::gui::ContactSupportWindow& getResourceMissingNotice() noexcept { return resourceMissingNotice; }

private:
    void initUserSettingsListener();
    void addMacroGUIStateListeners();
    void settingChanged (juce::ValueTree& tree, const juce::Identifier& property);
    void showBrowserFontSize (const juce::var& setting);
    void toggleSetting (const juce::Identifier& property);
    void computeMaximumEditorSize();
    /** Gives the editor the size of the view just shown, and has it lay the view out also when it has
        that size already. */
    void showViewAtEditorSize (int width, int height);
    void initialisePatchBrowser();
    bool isExtendedView() const;

    std::shared_ptr<juce::ValueTree> settingsTree;
    KRVAudioProcessor& processor;
    KRV_PatchBrowser patchBrowser;
    KRV_FX_XMod_Section fxSection;
    KRV_Main_Section mainSection;
    VKJuce_UPB_AlertManager alertManager { this };
    KRV_ImageButton extendedViewButton;
    vantik::ValueTreeListener settingsListener;
    KRV_Image_Keyboard keyboard;
    juce::ImageComponent background;
    vantik::gui::ContactSupportWindow resourceMissingNotice;
    int maxEditorWidth = 0, maxEditorHeight = 0;
    const bool sizedByHost;
    KRV_EditorCommands commands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_GUI)
};
