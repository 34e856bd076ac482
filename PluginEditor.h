#pragma once

// The instrument's editor: what the host shows when the user opens the plug-in's interface. The
// processor creates it (createEditor) and the host destroys it on close; sound and state stay in the
// processor. It holds the editor root, which lays out every section in a native space 2670 units
// wide, and scales that space uniformly to its own width with a transform on the root. The window
// keeps the aspect ratio of the current view (set by the root) and its size is stored in the
// settings tree "user" ("width", "height"), so the next editor opens at the same size. A change of
// "EditorSkin" is handed to every section. Key presses of the editor's command keys reach the root.
//
// The editor's look-and-feel is set on the editor itself (never as the process-wide default), so
// every editor of every instance keeps its own look while others open and close. Message thread only.

#include "gui/shell/KR2_LookAndFeel.h"
#include "gui/shell/KRV_GUI.h"
#include "gui/toolkit/SkinHandler.h"

#include "VK_Shared_Lib/gui/VK_ValueTreeListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class KRVAudioProcessor;

class KRVAudioProcessorEditor : public juce::AudioProcessorEditor,
                                public juce::DragAndDropContainer
{
public:
    /** The native layout's width and its height in the extended view. */
    static constexpr float nativeWidth = 2670.0f, nativeHeight = 1809.0f;

    explicit KRVAudioProcessorEditor (KRVAudioProcessor&);
    ~KRVAudioProcessorEditor() override;

    /** Fills the editor with the look-and-feel's window background. */
    void paint (juce::Graphics&) override;
    /** Scales the root to the new width, hands the scale on, and stores the size once built. */
    void resized() override;

    /** Stores the skin in every section below the editor, tells each and repaints it. */
    void setNewSkin (SkinHandler::Skin skin);

    KRV_GUI& getRoot() noexcept { return *root; }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    juce::AffineTransform getScaleTransform() const noexcept { return scaleTransform; }
    KR2_LookAndFeel& getEditorLookAndFeel() noexcept { return lookAndFeel; }

private:
    juce::AffineTransform scaleTransform;
    KR2_LookAndFeel lookAndFeel;
    std::shared_ptr<juce::ValueTree> settingsTree;
    KRVAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;
    bool initialised = false;
    std::unique_ptr<KRV_GUI> root;
    vantik::ValueTreeListener skinListener;
    juce::ApplicationCommandManager commandManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRVAudioProcessorEditor)
};
