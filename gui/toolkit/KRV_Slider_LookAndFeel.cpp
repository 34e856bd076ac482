// The fader look: strip frame by position, tick scale and macro-amount bar, MIDI badge.

#include "KRV_Slider_LookAndFeel.h"

#include "KRV_Knob_LookAndFeel.h"

#include "gui/ImageHandler.h"

#include <algorithm>
#include <cmath>

KRV_Slider_LookAndFeel::ImageSource KRV_Slider_LookAndFeel::sharedImages()
{
    return [] (const juce::String& name) { return Paths::Images.getImage (name); };
}

KRV_Slider_LookAndFeel::KRV_Slider_LookAndFeel (ImageSource images)
{
    if (images == nullptr)
        images = sharedImages();
    faderFilmStrip = images ("KR2_Fader.png");
    if (faderFilmStrip.isValid())
    {
        frameHeight = faderFilmStrip.getHeight() / numFrames;
        frameWidth = faderFilmStrip.getWidth();
    }
}

void KRV_Slider_LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                               juce::Slider& s)
{
    // 1. The frame of the current value.
    const auto proportion = (float) s.valueToProportionOfLength (s.getValue());
    const int index = KRV_Knob_LookAndFeel::frameIndex (numFrames, proportion);

    // 2. Tick scale and amount bar under the fader.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, s);

    // 3. The fader.
    if (faderFilmStrip.isValid() && frameHeight > 0)
        g.drawImage (faderFilmStrip, x, y, width, height, 0, index * frameHeight, frameWidth, frameHeight);

    // 4. The MIDI controller badge while learning.
    auto* slider = dynamic_cast<vantik::gui::Slider*> (&s);
    if (slider != nullptr && slider->getMidiCCManager() != nullptr && slider->isLearnModeOn())
    {
        const float m = 0.4f * (float) height;
        const juce::Rectangle<float> area (0.0f, m, (float) slider->getWidth(), juce::jmax (0.0f, (float) slider->getHeight() - 2.0f * m));
        slider->drawMidiCCNumber (g, area, 0.8f * area.getHeight());
    }
}

std::vector<int> KRV_Slider_LookAndFeel::tickHeights (int y, int width, int height)
{
    juce::ignoreUnused (width);
    const int t = (int) ((float) height * 0.13f);
    const int innerHeight = juce::jmax (height - 2 * t, 0);
    const int top = y + t + 2;

    // Each step is truncated, so the rounding of the quarters accumulates. A fader less than four
    // pixels high inside would never step on: it gets its first line only.
    std::vector<int> heights;
    for (int y0 = top; y0 <= top + innerHeight;)
    {
        heights.push_back (y0);
        const int next = (int) ((float) y0 + (float) innerHeight * 0.25f);
        if (next <= y0)
            break;
        y0 = next;
    }
    return heights;
}

KRV_Slider_LookAndFeel::AmountBar KRV_Slider_LookAndFeel::amountBar (int x, int y, int width, int height, float sliderPos,
                                                                    float proportion, float summedAmount, int componentHeight)
{
    // The track of the fader artwork: top C and length B (C = 45, B = H - 90 for faders of 120 pixels or more).
    const int a = juce::jmax (componentHeight - 55, 0) - 10;
    const float trackLength = (float) (juce::jmax (a - 55, 0) + 30);
    const float trackTop = (float) (juce::jmin (a, 55) - 10);

    // The cap, from the position the framework gives in (y, height); a degenerate area puts it at the top.
    const float span = (float) (height - y);
    const float u = span > 0.0f ? (sliderPos - (float) y) / span : 0.0f;
    const float cap = u < 0.0f ? 45.0f : juce::jmin (u, 1.0f) * 228.0f + 45.0f;

    const float barX = (float) (x + width / 4 + 2);
    const float length = (trackLength - 5.0f) * std::abs (summedAmount);
    float end = summedAmount > 0.0f ? cap - length - 5.0f * proportion
                                    : cap + length + 5.0f * (1.0f - proportion);
    end = juce::jlimit (trackTop, trackTop + trackLength, end);

    float greenY = end;
    if (summedAmount > 0.15f)
        greenY = cap - 40.0f;
    else if (summedAmount < -0.15f)
        greenY = cap + 40.0f;

    return { cap, end, barX, greenY };
}

void KRV_Slider_LookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                         float, float, juce::Slider::SliderStyle, juce::Slider& s)
{
    auto* slider = dynamic_cast<vantik::gui::Slider*> (&s);
    if (slider == nullptr)
        return;

    const juce::Colour tick (KRV_Knob_LookAndFeel::tickColour);

    // 1. Tick scale: assigned to a macro whose coronas show (not while the drop blinks), or a macro dragged over it.
    if ((slider->anyMacroAssigned() && slider->showCorona && ! slider->isTimerRunning()) || slider->macroHighlight)
    {
        const int m = (int) ((float) width * 0.15f);
        const float left = (float) (x + m);
        const float right = (float) (x + m + juce::jmax (width - 2 * m, 0));
        g.setColour (tick);
        const juce::PathStrokeType stroke (5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
        for (auto h : tickHeights (y, width, height))
        {
            juce::Path line;
            line.startNewSubPath (left, (float) h);
            line.lineTo (right, (float) h);
            g.strokePath (line, stroke);
        }
    }

    // 2. The macro-amount bar for a summed amount other than 0 (a NaN sum has no length to draw).
    if (! slider->showCorona)
        return;

    float amount = 0.0f;
    for (auto v : slider->macroAmounts)
        amount += v;
    if (amount == 0.0f || std::isnan (amount))
        return;

    const auto proportion = (float) slider->valueToProportionOfLength (slider->getValue());
    const auto bar = amountBar (x, y, width, height, sliderPos, proportion, amount, slider->getHeight());
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentWhite, bar.x, bar.capY, tick, bar.x, bar.greenY, false));
    if (amount > 0.0f)
        g.fillRect (juce::Rectangle<float> (bar.x, bar.endY, (float) barWidth, bar.capY - bar.endY));
    else
        g.fillRect (juce::Rectangle<float> (bar.x, bar.capY, (float) barWidth, bar.endY - bar.capY));
}
