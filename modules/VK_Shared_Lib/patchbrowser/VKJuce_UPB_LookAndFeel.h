#pragma once

// The look-and-feel of the patch browser and of every in-editor alert. All its colours come from the
// style sheet it owns: it rewrites the framework colour ids it uses at construction and whenever the
// sheet announces a change (the instrument's sheet does so when the editor skin changes), and its
// drawing routines read the sheet directly. The browser components call drawListboxRow,
// drawPatchListboxRow and drawMidiNoteSlider from their own paint code; alerts call drawVK_Alert.
// Message thread only.

#include "UPB_StyleSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VKJuce_UPB_LookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** With a style sheet of default colours. */
    VKJuce_UPB_LookAndFeel();
    /** With the given sheet (the instrument's, for the browser); it becomes this look-and-feel's. */
    explicit VKJuce_UPB_LookAndFeel (std::unique_ptr<UPB_StyleSheet> sheet);
    ~VKJuce_UPB_LookAndFeel() override;

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    //==============================================================================
    /** The browser's audition-note slider: a framed box with the note's text. */
    virtual void drawMidiNoteSlider (juce::Graphics&, juce::Slider*);
    /** An alert's box centred in the area (its size follows the browser font scale), with the maker's
        logo, the title and the message; nothing outside the box is painted. */
    virtual void drawVK_Alert (juce::Graphics&, juce::Rectangle<int> area, juce::String title, juce::String message);
    /** Rewrites the framework colours from the style sheet (installed as the sheet's onChange). */
    virtual void initColours();

    /** A row of a tag list: alternating backgrounds, brighter when selected. */
    void drawListboxRow (int rowNumber, juce::Graphics&, int width, int height, juce::String text, bool rowIsSelected);
    /** A row of the patch list: a rounded gradient bar, white when selected, the text in textWidth. */
    void drawPatchListboxRow (int rowNumber, juce::Graphics&, int width, int height, int textWidth, juce::String text,
                              bool rowIsSelected);

    /** The sheet this look-and-feel draws with. */
    UPB_StyleSheet& getStyleSheet() noexcept { return *styleSheet; }

    /** The tint an image button draws for an overlay colour: the framework's red, green and blue are
        keys for white, light grey and the accent; any other colour is drawn as it is. */
    juce::Colour tintForOverlay (juce::Colour overlayColour);

    /** The alert box for an area at the current browser font scale. */
    static juce::Rectangle<int> alertBoxFor (juce::Rectangle<int> area);

    /** The built-in image drawn into every alert box. */
    static constexpr const char* alertLogoName = "VK-logo-white-orange-dot.png";

    std::unique_ptr<UPB_StyleSheet> styleSheet;
    /** List-row text begins at this fraction of the text width. */
    float rowTextIndent = 0.015f;
    /** Text-button font height per pixel of button height. */
    float buttonFontScale = 0.8f;

private:
    void attachStyleSheet();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_UPB_LookAndFeel)
};
