#pragma once

// The browser's one-line text field: the search field, the rename dialog's entry and the save
// dialog's fields. It shows a placeholder while empty (drawn by the browser look-and-feel), has no
// context menu, gives the focus away on Return and Escape, and optionally a clear button.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class TextBar : public juce::TextEditor,
                private juce::AsyncUpdater
{
public:
    explicit TextBar (bool withClearButton);
    ~TextBar() override;

    /** What the bar does after its text changed: font re-applied, placeholder state, repaint. Owners
        that install their own onTextChange call it first. */
    void refreshAfterTextChange();

    /** Runs refreshAfterTextChange asynchronously (for text set without notification). */
    using juce::AsyncUpdater::triggerAsyncUpdate;

    void resized() override;
    void addPopupMenuItems (juce::PopupMenu&, const juce::MouseEvent*) override {}
    void performPopupMenuAction (int) override {}

    /** True while the field is empty: the look-and-feel then draws placeholderText. */
    bool showPlaceholder = true;
    /** Owners start it with a space, e.g. " Search...". */
    juce::String placeholderText;
    /** Shown only when the bar was built with it; a click empties the field. */
    juce::ImageButton clearButton;

private:
    void handleAsyncUpdate() override { refreshAfterTextChange(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextBar)
};
