#pragma once

#include <array>
#include <cstdint>

/** One voice's analogue drift: a drift factor per voice, the vintage offset the "Vintage" knob sets
    (drift factor x Vintage x 0.15) and the weight with which each destination follows it. Owned by
    the voice and read by its oscillators and filter. */
struct VintageMod
{
    /** Destinations, in the order of `weights`. The three oscillator levels must stay consecutive:
        they are read by oscillator number. */
    enum Weight : int
    {
        FilterFrequency = 0,
        FilterEmphasis,
        FilterContour,
        KeyboardFilterControl1,
        KeyboardFilterControl2,
        Osc1Level,
        Osc2Level,
        Osc3Level,
        NoiseLevel,
        PulseWidth,
        GlideWeight,
        ModulationAmount,
        NumWeights
    };

    static constexpr int numDriftFactors = 16;

    VintageMod() = default;
    explicit VintageMod (int index) : voiceIndex (index) {}

    /** This voice's drift factor (voices i and i + 8 drift alike). */
    float driftFactor() const noexcept { return driftFactors[(std::size_t) (voiceIndex & (numDriftFactors - 1))]; }

    /** The weight of a destination. */
    float weight (int w) const noexcept { return (w >= 0 && w < NumWeights) ? weights[(std::size_t) w] : 0.0f; }

    /** The level weight of oscillator n (0, 1, 2). */
    float oscLevelWeight (int oscIndex) const noexcept { return weight (Osc1Level + oscIndex); }

    std::array<float, numDriftFactors> driftFactors { 1.102285f, 0.992073f, 1.106599f, 1.131118f,
                                                      0.915088f, 1.104276f, 0.894916f, 0.94067f,
                                                      1.102285f, 0.992073f, 1.106599f, 1.131118f,
                                                      0.915088f, 1.104276f, 0.894916f, 0.94067f };
    float scale = 0.15f;
    std::int32_t voiceIndex = 0;
    float offset = 0.0f; // drift factor x Vintage value x scale; 0 until Vintage is delivered
    std::array<float, NumWeights> weights { 1.098704f, -0.189849f, 0.285012f, -0.009446f, 0.046473f,
                                            0.007888f, -0.029119f, -0.021381f, -0.010398f, -0.205362f,
                                            0.04439f, -0.113302f };
};
