#pragma once

// The front panel's overload light: a film strip of 70 frames that lights up with the processor's
// voice level (13 and above lights the last frame), each new level reached over three updates so
// the light glides rather than flickers. The front panel feeds it every 33 ms from its timer; it
// repaints only when its frame changes. The strip is cut into frames once, at construction; without
// its image the light draws nothing but still follows the level. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class OverloadGraphic : public juce::Component
{
public:
    /** Uses "KR2_OverloadLight.png" of the editor's images. */
    OverloadGraphic();
    /** Uses the given film strip (frames stacked top to bottom). */
    explicit OverloadGraphic (juce::Image filmStrip);

    /** Takes a voice level and moves the light a step towards it. */
    void setValue (float level);

    void paint (juce::Graphics& g) override;

    int getFrameIndex() const noexcept { return frameIndex; }
    float getShownLevel() const noexcept { return shownLevel; }

    static constexpr const char* imageName = "KR2_OverloadLight.png";
    /** The level that lights the last frame. */
    static constexpr float fullScaleLevel = 13.0f;

    juce::Image filmStrip;
    std::vector<juce::Rectangle<int>> frameRectangles;
    std::vector<juce::Image> frameImages;
    float currentLevel = 0.0f;
    float targetLevel = 0.0f;
    int stepsLeft = 0;
    float stepSize = 0.0f;
    int numSteps = 3;
    float shownLevel = 0.0f;
    int frameIndex = 0;
    int lastFrame = 0;
    int numFrames = 70;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverloadGraphic)
};
