/*
 * Applies the master gain once per block, after draining the parameter queues, whose callback sets
 * gainTarget. A changed gain ramps linearly from previousGain over at most maxRampLength samples,
 * and a steady one is a plain scale. previousGain then takes the new value for the next block, so
 * the first block ramps up from 0.
 */
#include "VK_OutputAmpStage.h"
#include "synth/ParameterIDs.h"

#include <algorithm>
#include <cmath>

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

bool VK_OutputAmpStage::process (juce::AudioBuffer<float>& buffer, bool silentInput)
{
    const int n = buffer.getNumSamples();
    processParameterChangeQueue (n);

    const float g0 = previousGain;
    const float g1 = gainTarget;
    bool silent = silentInput;

    if (buffer.getNumChannels() > 0)
    {
        if (! (g0 == g1))
        {
            silent = false;

            // A cleared buffer is left alone, but previousGain still moves on, so the ramp is not
            // replayed on the next block.
            if (n > 0 && ! buffer.hasBeenCleared())
            {
                const int rampLength = std::min (n, maxRampLength);
                // Sample i gets g0 + step * i, so the ramp stops one step short of g1: 0 to 1 over
                // 256 samples ends at 255/256, and the rest of this block or the next one gets g1.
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
            silent = true;
        }
        else if (g1 != 1.0f && ! buffer.hasBeenCleared())
        {
            // +0.0 times a positive finite gain is +0.0.
            if (! (silentInput && g1 > 0.0f && std::isfinite (g1)))
            {
                buffer.applyGain (g1);
                silent = false;
            }
        }
    }

    previousGain = g1;
    return silent;
}
