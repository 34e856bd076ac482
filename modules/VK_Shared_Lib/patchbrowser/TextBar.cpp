#include "TextBar.h"

#include "UPB_StyleSheet.h"
#include "VK_Shared_Lib/gui/seams/VK_BuiltInFiles.h"

TextBar::TextBar (bool withClearButton) : juce::TextEditor (juce::String())
{
    setFont (UPB_StyleSheet::getRegularFont());
    // Long texts wrap inside the field; Return ends the edit instead of starting a line.
    setMultiLine (true, true);
    setReturnKeyStartsNewLine (false);
    setIndents (10, 4);

    onTextChange = [this] { refreshAfterTextChange(); };
    onReturnKey = [this] { giveAwayKeyboardFocus(); };
    onEscapeKey = [this] { giveAwayKeyboardFocus(); };

    if (withClearButton)
    {
        // Red, green and blue overlays are keys the browser look-and-feel turns into its own colours.
        const auto image = vantik::gui::BuiltInFiles::current().getImage ("exit_icon.png");
        clearButton.setImages (false, true, true,
                               image, 1.0f, juce::Colours::red,
                               image, 1.0f, juce::Colours::green,
                               image, 1.0f, juce::Colours::blue);
        clearButton.onClick = [this] { setText ({}, true); };
        addAndMakeVisible (clearButton);
    }
}

TextBar::~TextBar()
{
    cancelPendingUpdate();
}

void TextBar::refreshAfterTextChange()
{
    applyFontToAllText (getFont(), true);
    showPlaceholder = getText().isEmpty();
    repaint();
}

void TextBar::resized()
{
    juce::TextEditor::resized();
    // (0.85, 0.2, 0.1, 0.6) of the bar's size; set from the bar itself, which may have no parent yet.
    const auto w = (float) getWidth(), h = (float) getHeight();
    clearButton.setBounds (juce::roundToInt (0.85f * w), juce::roundToInt (0.2f * h),
                           juce::roundToInt (0.1f * w), juce::roundToInt (0.6f * h));
}
