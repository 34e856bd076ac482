#pragma once

// The two label kinds of the patch information panel: InfoLabel, a value with a filled box behind
// its text as wide as the text needs (at the current browser font scale), optionally reacting to
// the mouse and optionally drawing its own text in the lower part of the label; UnderlinedLabel,
// a caption with a line under it. Both expect the browser look-and-feel. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class InfoLabel : public juce::Label
{
public:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** 0 for an empty text, otherwise (the text's width in the label's own font + 10) x the
        browser font scale at the moment of the call. */
    float returnBackgroundWidth();

    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;
    /** mouseEnter and mouseExit call their functions only when set. */
    bool hoverEnabled = false;
    /** False: the look-and-feel draws the text; true: the label draws it in its own font, in the
        lower 85 % of its height, over as many lines as fit. */
    bool drawsOwnText = false;

private:
    void drawOwnText (juce::Graphics&);
};

class UnderlinedLabel : public juce::Label
{
public:
    void paint (juce::Graphics&) override;
};
