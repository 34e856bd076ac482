#pragma once

// The voice's four-pole ladder low-pass, run at four times the voice rate: four bilinear one-pole stages
// with soft-limited states, a shaped feedback path for resonance, an optional input drive that makes up
// for the resonance's loss of low end, a resonance fade for low cutoffs and a smoothed output gain.

#include <cmath>

class FilterWrapper
{
public:
    FilterWrapper();

    /** Ladder rate (four times the voice rate) and the output-gain smoothing that goes with it. */
    void set_sample_freq (float ladderRate) noexcept;

    /** Stores cutoff (Hz) and resonance (0 .. 1) and computes the coefficients. */
    void update_eq (float cutoff, float resonance) noexcept;

    /** One ladder step on one input sample at the ladder rate, with the stored coefficients. */
    float process_sample_cpp (float u) noexcept
    {
        Steps run (*this);
        const float out = run.step (u);
        run.store (*this);
        return out;
    }

    /** process_sample_cpp over n samples of buffer in place (the same result, sample for sample). */
    void process_block_cpp (float* buffer, long n) noexcept;

    /** The ladder's state and coefficients held in locals for a run of steps, so that they stay in
        registers: step() is one ladder step (the drive's factor, which depends on the feedback
        amount only, taken once for the run), store() hands the state back. The coefficients must
        not change during the run. */
    struct Steps
    {
        explicit Steps (const FilterWrapper& f) noexcept
            : drivenBy (f.drive ? f.driveFactor() : 1.0f), driven (f.drive), kk (f.k), gg (f.g), hh (f.h),
              target (f.gainTarget), smoothing (f.gainSmoothing), gn (f.gain), xp (f.x1), s1 (f.y1), s2 (f.y2),
              s3 (f.y3), s4 (f.y4)
        {
        }

        float step (float u) noexcept
        {
            gn += (target - gn) * smoothing;

            if (driven)
                u = u * drivenBy;

            float s = s4 + 0.125f;
            s = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
            u = u - kk * ((std::fabs (s) - s * s) * s + s - 0.138671875f);

            const float l1 = softLimit (s1);
            const float l2 = softLimit (s2);
            const float l3 = softLimit (s3);
            const float l4 = softLimit (s4);

            s1 = (xp + u) * gg - hh * l1;
            s2 = (s1 + l1) * gg - hh * l2;
            s3 = (s2 + l2) * gg - hh * l3;
            s4 = (s3 + l3) * gg - hh * l4;
            xp = u;

            return gn * s4;
        }

        void store (FilterWrapper& f) const noexcept
        {
            f.gain = gn;
            f.x1 = xp;
            f.y1 = s1;
            f.y2 = s2;
            f.y3 = s3;
            f.y4 = s4;
        }

        const float drivenBy;
        const bool driven;
        const float kk, gg, hh, target, smoothing;
        float gn, xp, s1, s2, s3, s4;
    };

    /** process_block_cpp for up to four ladders at once, one in each lane of a vector: ladder[l] filters
        buffer[l] (n samples each). A null ladder is skipped. The same results as one ladder after the other. */
    static void process_block_x4 (FilterWrapper* const ladder[4], float* const buffer[4], long n) noexcept;
    /** process_block_x4 for up to eight ladders, in two vectors whose steps interleave (one vector
        of eight lanes where the processor has AVX). */
    static void process_block_x8 (FilterWrapper* const ladder[8], float* const buffer[8], long n) noexcept;
    /** process_block_x4 for up to sixteen ladders (two vectors of eight lanes where the processor
        has AVX, otherwise eight and eight). */
    static void process_block_x16 (FilterWrapper* const ladder[16], float* const buffer[16], long n) noexcept;

    /** Whether the block forms use eight-lane AVX vectors: true where the processor has AVX (checked
        at start). The results are the same bits either way (the same operations in the same order
        in every lane, no fused multiply-add); tests switch it to compare the two. */
    static bool avxLadders;

    /** The drive's input factor for the present feedback amount. */
    float driveFactor() const noexcept
    {
        float q = k / 5.5f;
        if (q > 1.0f)
            q = 1.0f;
        if (! (q >= 0.0f))
            q = 0.0f;
        const float c = q - 0.5f;
        const float v = (1.0f - 4.0f * (c * c)) * 4.0f * (1.0f - q);
        return padeTanh (v) * 1.017294f * 0.625f + 1.0f;
    }

    /** Four ladder steps on buffer[j .. j+3] in place, the cutoff modulated by fm[i] (1/65536 octave)
        and held at maxCutoff. */
    void process_sample_fm_spl_cpp (float* buffer, const int* fm, float cutoff, float maxCutoff, long i, long j) noexcept;

    /** Clears the ladder's memories; the output gain jumps to its target. */
    void clear_buffers() noexcept;

    /** [7/6] Pade approximant of tanh. */
    static float padeTanh (float v) noexcept
    {
        const float v2 = v * v;
        return v * (((v2 + 378.0f) * v2 + 17325.0f) * v2 + 135135.0f)
               / (((28.0f * v2 + 3150.0f) * v2 + 62370.0f) * v2 + 135135.0f);
    }

    /** Values within [-1, 1] pass; beyond, the excess e is reduced by |e| e / 2. */
    static float softLimit (float y) noexcept
    {
        const float e = y - (std::fabs (y + 1.0f) - std::fabs (y - 1.0f)) * 0.5f;
        return y - std::fabs (e) * e * 0.5f;
    }

    float sampleRate = 44100.0f;     // ladder rate
    float cutoff = 1000.0f;          // Hz, last applied
    float resonance = 0.0f;          // effective, after the low-cutoff fade
    float resonanceSet = 0.0f;       // as set, 0 .. 1
    float fade = 0.0f;               // low-cutoff resonance fade applies while > 0
    float x1 = 0.0f;                 // previous ladder input
    float y1 = 0.0f, y2 = 0.0f, y3 = 0.0f, y4 = 0.0f; // stage outputs of the last step
    float h = -0.8667884f;           // pole coefficient
    float g = 0.06660578f;           // gain coefficient
    float k = 0.0f;                  // feedback amount
    float gainTarget = 1.0f;
    float gain = 1.0f;
    float gainSmoothing = 0.00390625f;
    bool drive = false;

private:
    float fadedResonance (float c) const noexcept;
    void applyGainTarget (float f, float r) noexcept;
};
