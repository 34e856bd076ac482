#pragma once

#include <cstdint>

/** The attack-decay-sustain-release envelope of the voice's filter and amplifier.
    Each stage is an RC curve heading for an asymptote a small tolerance beyond the stage's target,
    so it reaches the target after a precomputed number of samples and hands over to the next stage. */
class KRV_AdsrRC
{
public:
    enum Stage : uint32_t { idle = 0, attack = 1, decay = 2, sustain = 3, release = 4 };

    struct Section
    {
        float distance = 0.0f;   // level minus asymptote
        float tolerance = 0.0f;
        float target = 0.0f;
        float coefficient = 1.0f; // per-sample factor of the distance
        float asymptote = 0.0f;
        int64_t remaining = 0;    // samples left; INT64_MAX for a stage without end
    };

    KRV_AdsrRC();

    void set_sample_freq (float rate);
    void set_attack_time (float seconds);
    void set_decay_time (float seconds);
    void set_sustain_level (float level);
    void set_release_time (float seconds);

    void note_on();
    void note_off();

    /** Writes n levels. */
    void process_block (float* out, long n);
    /** Advances by n samples without writing. */
    void skip_block (long n);

    float get_level() const noexcept { return level; }
    float get_retrigger_term() const noexcept { return retriggerTerm; }
    uint32_t get_stage() const noexcept { return stageIndex; }
    bool is_idle() const noexcept { return stageIndex == idle; }
    /** Back to idle at level 0 (the voice's reset). */
    void reset();

    // Settings the owner applies before set_sample_freq.
    float releaseRatio = 0.01f;
    float sampleRate = 44100.0f;
    float attackTime = 0.005f;
    float attackOvershoot = 1.5f;
    float decayTime = 0.05f;
    float sustainTime = 1999.0f;
    float sustainLevel = 0.75f;
    float releaseTime = 0.1f;

    static const uint32_t _next_section[5];

private:
    void enter (uint32_t stage, float fromLevel);
    void advance();
    void retargetDecayKeepingLevel();
    void recomputeAttack();
    void recomputeSustain();
    void recomputeRelease();
    static void enterSection (Section& s, float fromLevel);

    float level = 0.0f;
    float releaseLevel = 0.0f;
    float retriggerTerm = 0.0f;
    uint32_t stageIndex = idle;
    Section* current = nullptr;
    Section sections[4];
    Section* table[5];
};
