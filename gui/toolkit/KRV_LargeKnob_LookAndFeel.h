#pragma once

// The look of the oscillator panel's two tuning knobs: 400-frame strips whose pointer turns through
// 320 degrees (the macro corona follows it), a finer tick scale (17 ticks every 20 degrees) and
// XMod focus corners set wider apart than the box is high.
// Message thread only.

#include "KRV_Knob_LookAndFeel.h"

class KRV_LargeKnob_LookAndFeel : public KRV_Knob_LookAndFeel
{
public:
    explicit KRV_LargeKnob_LookAndFeel (ImageSource source = sharedImages());

    juce::Image getKnobTopFilmStrip() override;
    juce::Image getKnobShadowFilmStrip() override;

    std::vector<float> gradingAngles() const override;
    float gradingLengthFraction() const override { return 0.31f; }

protected:
    int cornerHorizontalInset() const override { return highlightInset - 12; }
};
