#include "TimeUnit.h"
#include "ScopedCLocale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vantik::ryn::mppi
{
const int32_t TimeUnit::frac_list[numFractions] = { 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 20, 24, 32, 48, 64, 96, 128, 192, 256 };

void TimeUnit::set_is_synced (bool synced)
{
    is_synced.exchange (synced);
    const int32_t base = synced ? 1 : 2;
    time_base.exchange (base);
    atomic_time_base.exchange (base);
    updateTempoAndNotify();
}

double TimeUnit::usableBpm (double bpm, double fallback) noexcept
{
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return fallback;
    return std::clamp (bpm, minBpm, maxBpm);
}

void TimeUnit::set_host_bpm (float hostBpm)
{
    host_bpm.store (usableBpm ((double) hostBpm, host_bpm.load()));
    updateTempoAndNotify();
}

void TimeUnit::updateTempoAndNotify()
{
    const auto effective = is_synced.load() ? host_bpm.load() : unsyncedBpm;
    bpm.store (effective);
    listeners.call ([effective] (Listener& l) { l.tempoChanged ((float) effective); });
}

//==============================================================================
namespace
{
    int powerOfTen (int digits)
    {
        if (digits < 0)
            return 0;

        int r = 1;
        for (int i = 0; i < digits; ++i)
            r *= 10;
        return r;
    }
} // namespace

void TimeUnit::print_beat_fraction (char* buf, double beats, int width)
{
    if (buf == nullptr || width < 0)
        return;

    char scratch[64] = {};

    // Counts that are not numbers or below zero have no beat text of their own; they print as 0.
    if (! (beats > 0.0))
        beats = 0.0;

    // A small upward bias lets counts stored a hair below a fraction (as floats often are) print as that
    // fraction. It is capped at a millionth of a beat: a proportional bias alone would turn 256 into
    // "256 1/256" and make the printed fraction of a long count drift away from the count it shows.
    const double x = beats + std::min (beats * 0.00001, 0.000001);

    // A whole part beyond the 32-bit range cannot be printed in any usable width.
    if (x >= 2147483647.0)
    {
        buf[0] = 0;
        return;
    }

    const auto whole = (int32_t) std::floor (x);
    int used = 0;

    if (whole > 0)
    {
        std::snprintf (scratch, sizeof (scratch), "%d", whole);
        used = (int) std::strlen (scratch) + 1;
    }

    const int room = width - used - 1;

    if (room < 2)
    {
        if (used > width)
            scratch[0] = 0;
    }
    else
    {
        const int numDigits = room / 2;
        const int denDigits = room - numDigits;
        const int numLimit = powerOfTen (std::min (numDigits, 4));
        const int denLimit = powerOfTen (std::min (denDigits, 4));

        const double frac = x - whole;
        int bestNum = 0;
        int bestDen = 1;
        double bestErr = 1.0;

        for (int i = 0; i < numFractions; ++i)
        {
            const int v = frac_list[i];
            const int w = (int) std::floor (frac * v + 0.5);

            const bool fits = (w < numLimit && v < denLimit) || (10 * w < numLimit && v < 10 * denLimit);

            if (! fits)
                break;

            const double err = std::abs (frac - (double) w / (double) v);

            if (err < bestErr)
            {
                // Long denominators with long numerators read badly: such a candidate ends the search.
                if (numLimit > 10 && i >= 11 && w >= 9)
                    break;

                bestNum = w;
                bestDen = v;
                bestErr = err;
            }
        }

        if (whole == 0 && bestNum == 0)
            std::snprintf (scratch, sizeof (scratch), "0");
        else if (bestNum == bestDen)
            std::snprintf (scratch, sizeof (scratch), "%d", whole + 1);
        else if (bestNum > 0)
        {
            if (whole > 0)
                std::snprintf (scratch, sizeof (scratch), "%d %d/%d", whole, bestNum, bestDen);
            else
                std::snprintf (scratch, sizeof (scratch), "%d/%d", bestNum, bestDen);
        }
        // else: the whole part alone stays
    }

    const auto len = std::min ((int) std::strlen (scratch), width);
    std::memcpy (buf, scratch, (size_t) len);
    buf[len] = 0;
}

//==============================================================================
double TimeUnit::scan_beats (const char* text, bool& ok)
{
    if (! ok)
        return 0.0;

    if (text == nullptr)
    {
        ok = false;
        return 0.0;
    }

    double a = 0.0, b = 0.0, c = 0.0;
    char sep1[16] = {}, sep2[16] = {};
    int count = 0;
    {
        const ScopedCLocale decimalPoint;
        count = std::sscanf (text, "%lf%15[/ ]%lf%15[/ ]%lf", &a, sep1, &b, sep2, &c);
    }

    const double numbers[3] = { a, b, c };
    const int numNumbers = count >= 1 ? (count + 1) / 2 : 0;

    for (int i = 0; i < numNumbers; ++i)
    {
        // Negative counts are refused, and so are infinities and NaN, which are no beat counts either.
        if (numbers[i] < 0.0 || ! std::isfinite (numbers[i]))
        {
            ok = false;
            return 0.0;
        }
    }

    double beats = 0.0;

    switch (count)
    {
        case 1:
        case 2:
            beats = a;
            break;

        case 3:
        case 4:
            beats = a / b;
            if (std::abs (b) < 1e-9)
                ok = false;
            break;

        case 5:
            beats = a + b / c;
            if (std::abs (c) < 1e-9)
                ok = false;
            break;

        default:
            ok = false;
            return 0.0;
    }

    if (ok && ! std::isfinite (beats))
        ok = false;

    return beats;
}

double TimeUnit::scan_time_beats (const char* text, bool& ok) const
{
    if (! ok)
        return 0.0;

    const auto beats = scan_beats (text, ok);
    return ok ? beats * (60.0 / bpm.load()) : beats;
}
} // namespace vantik::ryn::mppi
