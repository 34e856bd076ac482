#pragma once

// The black, partly transparent cover panels put over locked controls or controls not in use.
// While visible it takes every click aimed at what lies under it. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class TranslucentOverlay : public juce::Component
{
public:
    TranslucentOverlay() = default;

    void paint (juce::Graphics& g) override;
    /** Swallowed: the controls under the cover do not move. */
    void mouseDown (const juce::MouseEvent&) override {}

    float opacity = 0.4f;
    bool hasRoundedCorners = false;

    static constexpr float cornerSize = 30.0f;
};
