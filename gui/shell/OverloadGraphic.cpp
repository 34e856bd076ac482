/*
 * Turns a voice level into one frame of a vertical film strip and draws that frame stretched over
 * the component. The constructor cuts the strip once into numFrames equal rectangles and clipped
 * images. setValue scales each level to 0..1 of fullScaleLevel and ramps towards it over numSteps
 * calls. It then picks a frame and repaints only when the frame changes, and paint draws whichever
 * frame setValue last chose.
 */
#include "OverloadGraphic.h"

#include "gui/ImageHandler.h"

OverloadGraphic::OverloadGraphic() : OverloadGraphic (Paths::Images.getImage (imageName)) {}

OverloadGraphic::OverloadGraphic (juce::Image strip) : filmStrip (std::move (strip))
{
    if (! filmStrip.isValid())
        return;

    // Integer division: a 700-pixel strip gives 10-pixel frames, and any leftover rows at the
    // bottom are never shown. A strip shorter than 70 pixels gives height 0, so every frame image
    // stays empty and paint draws nothing.
    const auto frameHeight = filmStrip.getHeight() / numFrames;
    for (int i = 0; i < numFrames; ++i)
    {
        frameRectangles.emplace_back (0, i * frameHeight, filmStrip.getWidth(), frameHeight);
        frameImages.push_back (frameHeight > 0 ? filmStrip.getClippedImage (frameRectangles.back()) : juce::Image());
    }
}

void OverloadGraphic::setValue (float level)
{
    // A level of 6.5 gives 0.5; negative levels clamp to 0 and levels above 13 clamp to 1.
    const auto x = juce::jlimit (0.0f, 1.0f, level / fullScaleLevel);

    if (x != targetLevel)
    {
        if (numSteps <= 0)
        {
            currentLevel = targetLevel = x;
            stepsLeft = 0;
        }
        else
        {
            // A new level starts a ramp from wherever the light is now.
            targetLevel = x;
            // From 0 to 0.9 with three steps, the step is 0.3. This call shows 0.3, the next shows
            // 0.6, and the third lands on 0.9.
            stepSize = (x - currentLevel) / (float) numSteps;
            stepsLeft = numSteps - 1;
            currentLevel = numSteps == 1 ? x : currentLevel + stepSize;
        }
    }
    else if (stepsLeft > 0)
    {
        // The last step sets the target itself, so rounding in the repeated additions cannot leave
        // the light short of it.
        currentLevel = stepsLeft == 1 ? targetLevel : currentLevel + stepSize;
        --stepsLeft;
    }

    shownLevel = currentLevel;

    // Between the ends the index is truncated: 0.5 gives (int) (0.5 * 69) = 34, and only a full
    // level reaches frame 69.
    if (shownLevel >= 1.0f)
        frameIndex = numFrames - 1;
    else if (shownLevel <= 0.0f)
        frameIndex = 0;
    else
        frameIndex = juce::jlimit (0, numFrames - 1, (int) (shownLevel * (float) (numFrames - 1)));

    // lastFrame starts at 0, like frameIndex, so nothing repaints until the light leaves frame 0.
    if (frameIndex != lastFrame)
        repaint();

    lastFrame = frameIndex;
}

void OverloadGraphic::paint (juce::Graphics& g)
{
    // An image that failed to load leaves frameImages empty, and this returns before indexing it.
    if (frameIndex < 0 || frameIndex >= (int) frameImages.size())
        return;

    const auto& frame = frameImages[(size_t) frameIndex];
    if (! frame.isValid())
        return;

    g.drawImage (frame, 0, 0, getWidth(), getHeight(), 0, 0, frame.getWidth(), frame.getHeight());
}
