#pragma once

// The editor's look-and-feel: the instrument's blue-on-dark colour scheme for everything inside the
// editor that has no look of its own (popup menus, framework alert windows, text buttons), the
// "Sintony" button font inside alert windows, and the dark border and title bar of the windows the
// editor opens (the settings dialog's window). The editor sets it on itself, so it reaches the
// editor's components only; it is never made the process-wide default, so two editors of two
// plug-in instances never depend on each other's look-and-feel. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class KR2_LookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Installs the colour scheme and the colours of buttons, labels and popup menus. */
    KR2_LookAndFeel();
    ~KR2_LookAndFeel() override;

    /** "Sintony" at max (0.5 h, 20) for the buttons of an alert window; the default typeface at
        min (0.6 h, 15) for every other button. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    /** Fills the whole context with the window-border colour (DarkGrey darkened by 0.25). */
    void drawResizableWindowBorder (juce::Graphics&, int w, int h, const juce::BorderSize<int>&, juce::ResizableWindow&) override;

    /** A DarkGrey title bar with the name (and icon) in "Sintony". */
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;

    /** The colour of the window border and of a window's background behind its content. */
    static juce::Colour windowBorderColour();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KR2_LookAndFeel)
};
