#pragma once

/** The oscillators' fixed parameter tables. */
struct ParamOscRange
{
    /** Octave transposition of each range choice ("Lo", "32", "16", "8", "4", "2"); "Lo" is the
        low-frequency range. */
    static constexpr int _transp_arr[6] = { -7, -2, -1, 0, 1, 2 };

    /** The transposition in semitones of a range choice (out-of-range choices are held to the table). */
    static float semitones (float choice) noexcept
    {
        int i = choice > 0.0f ? (int) choice : 0;
        if (i > 5)
            i = 5;
        return 12.0f * (float) _transp_arr[i];
    }
};

/** The pulse oscillator's widths for "Square", "Rect W" and "Rect N" (high part of the cycle). */
struct ParamOscPulse
{
    static constexpr float _width_arr[3] = { 0.508f, 0.735f, 0.845f };
};
