#include "VK_OutputAmpStage.h"
#include "synth/ParameterIDs.h"

#include <algorithm>

VK_OutputAmpStage::VK_OutputAmpStage (juce::AudioProcessorValueTreeState& tree, float rate,
                                      vantik::ryn::mppi::TimeUnit& clock, vantik::MacroManager& macros)
    : vantik::XModdedProcessor<KorvalindeAudioProcessorBase> (tree, rate, clock, macros),
      outputGain (clock, 4, 1, vantik::XModExponent)
{
}

VK_OutputAmpStage::~VK_OutputAmpStage() = default;

void VK_OutputAmpStage::initialiseParameters()
{
    initialiseXModParameter (outputGain, [this] (float v) { gainTarget = v; }, ParameterIDs::OutputGain, 1);
}

void VK_OutputAmpStage::process (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    processParameterChangeQueue (n);

    const float g0 = previousGain;
    const float g1 = gainTarget;

    if (buffer.getNumChannels() > 0)
    {
        if (! (g0 == g1))
        {
            if (n > 0 && ! buffer.hasBeenCleared())
            {
                const int rampLength = std::min (n, maxRampLength);
                const float step = (g1 - g0) / (float) rampLength;

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                {
                    auto* d = buffer.getWritePointer (ch);

                    for (int i = 0; i < rampLength; ++i)
                        d[i] *= g0 + step * (float) i;

                    if (rampLength < n && g1 != 1.0f)
                        juce::FloatVectorOperations::multiply (d + rampLength, g1, n - rampLength);
                }
            }
        }
        else if (g1 == 0.0f)
        {
            buffer.clear();
        }
        else if (g1 != 1.0f && ! buffer.hasBeenCleared())
        {
            buffer.applyGain (g1);
        }
    }

    previousGain = g1;
}
