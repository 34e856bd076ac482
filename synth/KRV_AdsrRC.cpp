/*
 * Produces an attack-decay-sustain-release envelope from four exponential sections, each holding
 * its level as asymptote plus a distance that is multiplied by the section's coefficient once per
 * sample, with a count of samples left. The stage index picks a section through table; when a
 * section's count runs out, advance enters the next one from the present level, and the null entry
 * ends the envelope as idle. The setters recompute a section's coefficients from its present level
 * (distance plus asymptote), so that the output does not jump, then call advance in case the
 * section has already finished.
 */
#include "KRV_AdsrRC.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int64_t forever = std::numeric_limits<int64_t>::max();
// Natural log of 0.01: decay and sustain coefficients shrink the distance to one percent over
// their time.
constexpr float lnOnePercent = -4.6051702f;

// Needs about log2(exponent) multiplications; an exponent of zero gives 1.
float powBySquaring (float base, int64_t exponent)
{
    float result = 1.0f;

    while (exponent > 0)
    {
        if (exponent & 1)
            result *= base;
        base *= base;
        exponent >>= 1;
    }

    return result;
}
} // namespace

const uint32_t KRV_AdsrRC::_next_section[5] { 1, 2, 3, 4, 0 };

// Entry 0 is null, so a stage index of 0 means no section runs.
KRV_AdsrRC::KRV_AdsrRC()
    : table { nullptr, &sections[0], &sections[1], &sections[2], &sections[3] }
{
}

// The exponential aims past the target by the tolerance, so it reaches the target when the
// distance has shrunk to the tolerance. Release example: target 0, tolerance 0.001, coefficient ln
// 0.001/1000 in the log domain, from L = 1: asymptote -0.001, distance 1.001, remaining
// ceil(ln(0.001/1.001) / (ln 0.001/1000)) = ceil(1000.14) = 1001.
void KRV_AdsrRC::enterSection (Section& s, float L)
{
    s.asymptote = s.target;
    const float d = L - s.target;

    // Already at the target: a holding section (coefficient 1) stays forever, any other is
    // skipped.
    if (std::abs (d) <= 0.05f && std::abs (d) <= s.tolerance)
    {
        s.distance = 0.0f;
        s.remaining = s.coefficient >= 1.0f ? forever : 0;
        return;
    }

    s.asymptote = d > 0.0f ? s.target - s.tolerance : s.target + s.tolerance;
    s.distance = L - s.asymptote;

    if (s.coefficient >= 1.0f)
        s.remaining = forever;
    else if (s.distance == 0.0f)
        s.remaining = 0;
    else
        s.remaining = (int64_t) (int32_t) std::ceil (std::log ((double) s.tolerance / std::abs ((double) s.distance))
                                                    / (double) std::log (s.coefficient));
}

void KRV_AdsrRC::enter (uint32_t stage, float fromLevel)
{
    stageIndex = stage;
    current = table[stage];

    if (current != nullptr)
        enterSection (*current, fromLevel);
}

void KRV_AdsrRC::advance()
{
    // Loops because an entered section may itself have no samples left.
    while (current != nullptr && current->remaining < 1)
        enter (_next_section[stageIndex], level);

    if (current == nullptr)
        stageIndex = idle;
}

void KRV_AdsrRC::recomputeAttack()
{
    auto& a = sections[0];
    const float M = a.distance + a.asymptote;
    a.target = 1.0f;
    a.tolerance = attackOvershoot - 1.0f;
    // From 0 the asymptote is attackOvershoot and the distance -attackOvershoot, so the level
    // reaches 1 after about attackTime * sampleRate samples.
    a.coefficient = std::exp (std::log ((attackOvershoot - 1.0f) / attackOvershoot) / (attackTime * sampleRate));
    enterSection (a, M);
}

void KRV_AdsrRC::retargetDecayKeepingLevel()
{
    auto& d = sections[1];
    const float M = d.distance + d.asymptote;
    d.coefficient = std::exp (lnOnePercent / (decayTime * sampleRate));
    d.target = sustainLevel;
    d.tolerance = 0.01f;

    if (std::abs (M - d.target) <= 0.01f)
    {
        d.asymptote = d.target;
        d.distance = 0.0f;
    }
    else
    {
        d.asymptote = (M - d.target <= 0.0f) ? d.target + 0.01f : d.target - 0.01f;
        d.distance = M - d.asymptote;
    }

    // The decay's length is set from its time directly rather than from the distance, and it
    // replaces any count already running.
    d.remaining = (int64_t) std::floor (decayTime * sampleRate + 0.5f);
}

void KRV_AdsrRC::recomputeSustain()
{
    auto& s = sections[2];
    const float M = s.distance + s.asymptote;
    // At 1999 seconds or more the sustain holds its level for good; shorter times fade it toward
    // zero.
    s.coefficient = sustainTime >= 1999.0f ? 1.0f : std::exp (lnOnePercent / (sustainTime * sampleRate));
    s.tolerance = 0.01f;
    s.target = 0.0f;
    enterSection (s, M);
}

void KRV_AdsrRC::recomputeRelease()
{
    auto& r = sections[3];
    const float M = r.distance + r.asymptote;
    r.coefficient = std::exp (std::log (releaseRatio) / (releaseTime * sampleRate));
    r.tolerance = releaseRatio;
    r.target = 0.0f;
    enterSection (r, M);
}

void KRV_AdsrRC::set_sample_freq (float rate)
{
    sampleRate = rate;
    // Each section is recomputed in turn, with advance after each, because a recompute can end the
    // section that is running.
    recomputeAttack();
    advance();
    retargetDecayKeepingLevel();
    advance();
    recomputeSustain();
    advance();
    set_sustain_level (sustainLevel);
    recomputeRelease();
    advance();
}

void KRV_AdsrRC::set_attack_time (float seconds)
{
    attackTime = seconds;
    recomputeAttack();
    advance();
}

void KRV_AdsrRC::set_release_time (float seconds)
{
    releaseTime = seconds;
    recomputeRelease();
    advance();
}

void KRV_AdsrRC::set_decay_time (float seconds)
{
    decayTime = seconds;
    retargetDecayKeepingLevel();

    while (current != nullptr && current->remaining <= 0)
        enter (_next_section[stageIndex], level);
    if (current == nullptr)
        stageIndex = idle;
}

void KRV_AdsrRC::set_sustain_level (float x)
{
    sustainLevel = x;

    if (stageIndex == sustain && sustainTime >= 1999.0f)
    {
        // Glide to the new level: the decay stage runs again from where the level is.
        stageIndex = decay;
        current = table[decay];
        auto& d = sections[1];
        d.asymptote = d.target;
        d.distance = level - d.asymptote;
    }

    retargetDecayKeepingLevel();
    advance();
}

void KRV_AdsrRC::note_on()
{
    retriggerTerm = releaseLevel * releaseLevel;
    enter (attack, level);
    advance();
}

void KRV_AdsrRC::note_off()
{
    // A release already running, or no envelope at all, is left as it is.
    if (stageIndex == idle || stageIndex == release)
        return;

    enter (release, level);
    advance();
}

void KRV_AdsrRC::process_block (float* out, long n)
{
    long p = 0;

    while (stageIndex != idle && current != nullptr)
    {
        auto& s = *current;
        // Runs the section until its count or the block ends, whichever comes first; advance then
        // moves on.
        const long r = (long) std::min<int64_t> (s.remaining, (int64_t) (n - p));

        if (r > 0)
        {
            // The loop runs in double precision and stores the state back as float once per
            // segment.
            double distance = s.distance;
            const double coefficient = s.coefficient;
            const double asymptote = s.asymptote;

            for (long i = 0; i < r; ++i)
            {
                out[p + i] = (float) (distance + asymptote);
                distance *= coefficient;
            }

            s.distance = (float) distance;
            if (s.remaining != forever)
                s.remaining -= r;
            level = s.asymptote + s.distance;
        }

        advance();
        p += r;

        if (p >= n)
            return;
    }

    // Once idle, the rest of the block is zeros.
    level = 0.0f;
    for (; p < n; ++p)
        out[p] = 0.0f;
}

void KRV_AdsrRC::skip_block (long n)
{
    long k = 0;

    while (stageIndex != idle && current != nullptr)
    {
        auto& s = *current;
        const int64_t left = (int64_t) (n - k);
        const int64_t r = std::min<int64_t> (s.remaining, left);

        // Stops inside the section: the distance jumps by coefficient^r in one step; a coefficient
        // of 1 leaves it unchanged.
        if (left < s.remaining)
        {
            if (s.coefficient != 1.0f)
                s.distance *= powBySquaring (s.coefficient, r);
            if (s.remaining != forever)
                s.remaining -= r;
        }
        else
        {
            // The section finishes within the block, so its level is set to the target exactly.
            s.distance = s.target - s.asymptote;
            s.remaining = 0;
        }

        level = s.asymptote + s.distance;

        if (stageIndex == release)
            releaseLevel = level;

        advance();
        k += (long) r;

        if (k >= n)
            return;
    }

    level = 0.0f;
}

void KRV_AdsrRC::reset()
{
    // Setting asymptote to target with zero distance makes each section's level equal its target
    // for later recomputes.
    for (auto& s : sections)
    {
        s.distance = 0.0f;
        s.asymptote = s.target;
    }

    level = 0.0f;
    releaseLevel = 0.0f;
    stageIndex = idle;
    current = nullptr;
}
