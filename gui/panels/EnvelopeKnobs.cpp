/*
 * Gives an envelope-time knob a start-to-end range whose travel runs through the envelope scaling
 * functions of Helpers in both directions.
 */
#include "EnvelopeKnobs.h"

#include "Helpers.h"

namespace EnvelopeKnobs
{
void setEnvSliderSkew (VK_ModdedComponentWrapper& wrapper, float start, float end)
{
    wrapper.slider.setNormalisableRange (juce::NormalisableRange<double> ((double) start, (double) end,
                                                                          Helpers::Scaling::denormaliseEnvSlider,
                                                                          Helpers::Scaling::normaliseEnvSlider));
}
} // namespace EnvelopeKnobs
