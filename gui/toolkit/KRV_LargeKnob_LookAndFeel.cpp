// The tuning knobs' look: its own strips, frame count, insets and tick scale; drawing as the normal knob.

#include "KRV_LargeKnob_LookAndFeel.h"

KRV_LargeKnob_LookAndFeel::KRV_LargeKnob_LookAndFeel (ImageSource source) : KRV_Knob_LookAndFeel (std::move (source))
{
    // The base constructor could only load the normal knob's strips (no virtual calls there).
    numFrames = 400;
    coronaInset = 78;
    highlightInset = 46;
    // The tuning knob's art turns through 320 degrees, from 200 (lower left) to 520 (= 160).
    pointerStart = 200.0;
    pointerSweep = 320.0;
    knobShadowFilmStrip = getKnobShadowFilmStrip();
    knobTopFilmStrip = getKnobTopFilmStrip();
}

juce::Image KRV_LargeKnob_LookAndFeel::getKnobTopFilmStrip() { return images ("KR2_TuningKnob.png"); }
juce::Image KRV_LargeKnob_LookAndFeel::getKnobShadowFilmStrip() { return images ("KR2_TuningKnobShadow.png"); }

std::vector<float> KRV_LargeKnob_LookAndFeel::gradingAngles() const
{
    std::vector<float> angles;
    for (int a = 110; a <= 430; a += 20)
        angles.push_back ((float) a);
    return angles;
}
