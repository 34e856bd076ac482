#pragma once

// The instrument's editor: what the host shows when the user opens the plug-in's interface. The
// processor creates it (createEditor) and the host destroys it on close; sound and state stay in the
// processor. It holds the editor root, which lays out every section in a native space 2670 units
// wide, and scales that space uniformly to its own width with a transform on the root. The window
// keeps the aspect ratio of the current view (set by the root) and its size is stored in the
// settings tree "user" ("width", "height"), so the next editor opens at the same size. A change of
// "EditorSkin" is handed to every section. Key presses of the editor's command keys reach the root.
//
// In an LV2 host the editor takes whatever area the host gives it. JUCE's LV2 UI wrapper (the
// editor's parent there) passes the host's size through the editor's constrainer and never tells the
// host the size that came out, so a constrained editor would be larger or smaller than the host's
// window and be cut. There the editor follows its parent's size exactly, and the view is scaled to fit
// inside it with its proportions kept, centred, the rest filled with the window background; the size
// stored is the view's. It also lets the host make its window smaller than the size the editor asked
// for (hosts that embed through suil otherwise keep that as the window's smallest size). A view switch
// asks the host for the new view's size (the wrapper passes on a size of the editor's own), but the
// wrapper makes its window that size whether or not the host follows: the editor then gives the wrapper
// back the area the host gives now (the size of the window the host embeds it in) and fits the new view
// into it, so a host that ignores the request (jalv.gtk3) shows the whole view, and one that follows
// later resizes the window like any host resize. There the editor offers no resize corner: only the
// host can size its window. The VST3 and Standalone wrappers ask the editor for a size it allows, so
// there the window itself keeps the view's proportions.
//
// The decoded skin images stay shared while any instance's editor is open; the last editor to close
// lets them go (ImageHandler::EditorUse), and the next one decodes them again.
//
// The editor's look-and-feel is set on the editor itself (never as the process-wide default), so
// every editor of every instance keeps its own look while others open and close. Message thread only.

#include "gui/ImageHandler.h"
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
    /** Scales the root to the new width (in an LV2 host: to fit the host's area), hands the scale
        on, and stores the size once built. */
    void resized() override;
    /** In an LV2 host: takes the host's new area. */
    void parentSizeChanged() override;
    /** Notes the area the parent has when the editor is put into it. */
    void parentHierarchyChanged() override;
    /** In an LV2 host: fills what the root covers outside the view with the background. */
    void paintOverChildren (juce::Graphics&) override;

    /** Stores the skin in every section below the editor, tells each and repaints it. */
    void setNewSkin (SkinHandler::Skin skin);

    KRV_GUI& getRoot() noexcept { return *root; }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    juce::AffineTransform getScaleTransform() const noexcept { return scaleTransform; }
    /** Where the current view is drawn, in the editor's coordinates: the whole width (and the view's
        height at that scale) unless the editor fits the view into a host's area. */
    juce::Rectangle<int> getViewArea() const noexcept { return viewArea; }
    /** True when the editor takes its host's area as it is and fits the view into it (LV2). */
    bool fitsViewIntoHostArea() const noexcept { return fitsIntoHostArea; }
    KR2_LookAndFeel& getEditorLookAndFeel() noexcept { return lookAndFeel; }

private:
    /** Makes the window-manager atoms exist before the first component; returns the processor. */
    static KRVAudioProcessor& prepareDisplay (KRVAudioProcessor&);
    /** The current view's size in native units: 2670 wide, the height from the view's aspect ratio. */
    juce::Point<float> nativeViewSize();
    /** After the parent's size changed: takes the host's area, and returns true if that resized the
        editor (whose nested resize then did the layout). When the change is the LV2 wrapper taking the
        size the editor asked the host for, the host's area is the one the host gives now. */
    bool takeHostArea();
    /** The area the host gives now, in the wrapper's units: the size of the window it embeds the
        wrapper's window in, or without one the wrapper's size before the editor's request. */
    juce::Rectangle<int> hostWindowArea();
    /** In an LV2 host's window: states in the wrapper window's size hints that it may be made as small
        as the host likes (see KRV_X11Host). */
    void letHostWindowShrink();
    juce::Colour backgroundColour();

    // First, so that it goes last: when the last editor goes, its images are let go of after everything
    // of this one that held them.
    ImageHandler::EditorUse imageUse;
    juce::AffineTransform scaleTransform;
    KR2_LookAndFeel lookAndFeel;
    std::shared_ptr<juce::ValueTree> settingsTree;
    KRVAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;
    bool initialised = false;
    const bool fitsIntoHostArea;
    juce::Rectangle<int> viewArea, lastHostArea, areaBeforeRequest;
    juce::Point<int> requestedSize; // the size the editor set itself, until the wrapper takes it; (0, 0) for none
    bool askingAgain = false;       // the editor asks the host for its size once more: the host's own size
    std::unique_ptr<KRV_GUI> root;
    vantik::ValueTreeListener skinListener;
    juce::ApplicationCommandManager commandManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRVAudioProcessorEditor)
};
