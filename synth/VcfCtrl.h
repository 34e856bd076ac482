#pragma once

#include "synth/KRV_AdsrRC.h"

#include <cstdint>

/** The filter's control voltage: its envelope, the envelope amount and keyboard tracking, summed once per
    sub-block into a cutoff offset in 1/65536 octave. */
class VcfCtrl
{
public:
    virtual ~VcfCtrl() = default;

    /** Advances the envelope by n samples and forms the cutoff offset from the envelope level and the note. */
    void process (long n) noexcept
    {
        env.skip_block (n);
        const float L = env.get_level();
        const float R = env.get_retrigger_term();

        float k = keyTracking1 + keyTracking2;
        if (k < 0.0f)
            k = 0.0f;
        if (k > 5462.0f)
            k = 5462.0f; // a full semitone per semitone

        float x = (keyTrackingNote - 60.0f) * k + (L + (fourStage ? 0.0f : 0.25f * R)) * envelopeAmount;

        // The note comes from the voice's glide; keep the conversion defined whatever it holds.
        constexpr float limit = 1073741824.0f;
        if (! (x > -limit))
            x = x != x ? 0.0f : -limit;
        else if (x > limit)
            x = limit;

        cutoffOffset = (int32_t) x; // truncated toward zero
        lastEnvelopeLevel = L;
    }

    bool fourStage = false;          // "EnvType" not 0: attack, decay, sustain, release
    KRV_AdsrRC env;
    float envelopeAmount = 0.0f;     // 1/65536 octave per unit of envelope level
    float keyTrackingNote = 60.0f;   // written by the voice
    float keyTracking1 = 0.0f;       // 1/65536 octave per semitone
    float keyTracking2 = 0.0f;
    int32_t cutoffOffset = 0;        // 1/65536 octave
    float lastEnvelopeLevel = 0.0f;
};
