#pragma once

#include <cstdint>

/** One voice's vintage drift: a fixed drift factor per voice index, scaled by the "Vintage" knob into the
    vintage offset, and one weight per destination that the offset bends (cutoff, emphasis, contour,
    key tracking, oscillator and noise levels, pulse width, glide, modulation amount). The voice owns it
    and hands it to its oscillators and its filter; the "Vintage" callback writes the offset. */
struct VintageMod
{
    /** Destinations, in the order of the weights. The oscillator levels must stay consecutive: they are
        read by oscillator number. */
    enum Target : int
    {
        filterFrequency = 0,
        filterEmphasis,
        filterContour,
        keyboardFilterControl1,
        keyboardFilterControl2,
        osc1Level,
        osc2Level,
        osc3Level,
        noiseLevel,
        pulseWidth,
        glide,
        modAmount,
        numTargets
    };

    static constexpr int numVoices = 16;

    float driftFactors[numVoices] { 1.102285f, 0.992073f, 1.106599f, 1.131118f, 0.915088f, 1.104276f, 0.894916f, 0.94067f,
                                    1.102285f, 0.992073f, 1.106599f, 1.131118f, 0.915088f, 1.104276f, 0.894916f, 0.94067f };
    float scale = 0.15f;
    int32_t voiceIndex = 0;
    /** Drift factor of this voice × "Vintage" × scale; 0 until "Vintage" is delivered. */
    float offset = 0.0f;
    float weights[numTargets] { 1.098704f, -0.189849f, 0.285012f, -0.009446f, 0.046473f, 0.007888f,
                                -0.029119f, -0.021381f, -0.010398f, -0.205362f, 0.04439f, -0.113302f };

    VintageMod() = default;
    explicit VintageMod (int32_t index) noexcept : voiceIndex (index) {}

    float weight (Target t) const noexcept { return weights[t]; }

    /** This voice's drift factor (voices i and i + 8 drift alike). */
    float driftFactor() const noexcept
    {
        return driftFactors[(voiceIndex % numVoices + numVoices) % numVoices];
    }
};
