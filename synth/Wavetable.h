#pragma once

// Mip-mapped wavetables: the storage of one waveform's band-limited tables, the tool that computes the
// lower levels from the top one, and the reader that plays them from a 32.32 fixed-point phase.

#include "VK_Shared_Lib/dsp/RynBasicArray.h"
#include "VK_Shared_Lib/dsp/RynSharedPtr.h"
#include "synth/FFTReal.h"

#include <cstdint>

namespace vantik::ryn::dsp
{
/** The thirteen levels 0 .. MAXSL of one waveform in one array. Level L holds the waveform with at most
    2^(L-1) harmonics (level 0: the mean alone) in a table of 2^max(L, MINSL) samples, framed by PRE guard
    samples that repeat the table's end and POST guard samples that repeat its start, so that an
    interpolator may read a few samples either side of any index without wrapping. */
template <int MAXSL, int MINSL, typename T, int PRE, int POST>
class WavetableData
{
public:
    static_assert (MINSL >= 2 && MINSL <= MAXSL && MAXSL <= 24 && PRE >= 0 && POST >= 0);

    using Sample = T;
    static constexpr int NBR_LEVELS = MAXSL + 1;
    static constexpr std::size_t LEVEL_COUNT = (std::size_t) NBR_LEVELS;
    static constexpr int MAX_SIZE_LOG2 = MAXSL;
    static constexpr int MIN_SIZE_LOG2 = MINSL;
    static constexpr int UNROLL_PRE = PRE;
    static constexpr int UNROLL_POST = POST;

    struct Layout
    {
        std::int64_t size[LEVEL_COUNT] {};
        std::int32_t size_log2[LEVEL_COUNT] {};
        std::int64_t index[LEVEL_COUNT] {};
        std::int64_t total = 0;
    };

    static constexpr Layout make_layout() noexcept
    {
        Layout l {};
        for (int level = 0; level < NBR_LEVELS; ++level)
        {
            l.size_log2[level] = level < MINSL ? MINSL : level;
            l.size[level] = std::int64_t (1) << l.size_log2[level];
        }
        l.index[MAXSL] = PRE;
        for (int level = MAXSL - 1; level >= 0; --level)
            l.index[level] = l.index[level + 1] + l.size[level + 1] + POST + PRE;
        l.total = l.index[0] + l.size[0] + POST;
        return l;
    }

    static constexpr Layout layout = make_layout();
    static constexpr std::int64_t TOTAL_SIZE = layout.total;

    // Per-level layout tables: table length, its base-2 logarithm and the index of its first sample.
    // They are compile-time constants, identical for every instance and every thread.
    static constexpr const std::int64_t (&_table_size)[LEVEL_COUNT] = layout.size;
    static constexpr const std::int32_t (&_table_size_log2)[LEVEL_COUNT] = layout.size_log2;
    static constexpr const std::int64_t (&_table_index)[LEVEL_COUNT] = layout.index;

    T* use_table (int level) noexcept { return _data.data() + _table_index[level]; }
    const T* use_table (int level) const noexcept { return _data.data() + _table_index[level]; }
    T* data() noexcept { return _data.data(); }
    const T* data() const noexcept { return _data.data(); }

    /** Writes the guard samples of every level from the level's own samples. */
    void update_guards() noexcept
    {
        for (int level = 0; level < NBR_LEVELS; ++level)
        {
            T* t = use_table (level);
            const std::int64_t size = _table_size[level];
            for (int j = 1; j <= PRE; ++j)
                t[-j] = t[(size - j) % size];
            for (int k = 0; k < POST; ++k)
                t[size + k] = t[k % size];
        }
    }

    basic::Array<T, (std::size_t) TOTAL_SIZE> _data;
};

/** Computes levels MAXSL-1 .. 0 of a WavetableData from its top level: one forward transform, then for
    each level the harmonics it may not carry are removed and the level is resampled from an inverse
    transform. Harmonic 2^(L-1) is kept as its cosine part only: it sits at the Nyquist frequency of a
    table of 2^L samples. */
template <class WD>
class WavetableMipMapper
{
public:
    static constexpr std::int64_t LENGTH = std::int64_t (1) << WD::MAX_SIZE_LOG2;
    using Sample = typename WD::Sample;

    WavetableMipMapper()
        : _fft (new FFTReal<float> (LENGTH))
    {
    }

    virtual ~WavetableMipMapper() = default;

    /** Expects the top level of table filled; fills every other level and all guard samples. */
    void build_mipmaps (WD& table)
    {
        const Sample* top = table.use_table (WD::MAX_SIZE_LOG2);
        for (std::int64_t i = 0; i < LENGTH; ++i)
            _work[(size_t) i] = (float) top[i];

        _fft->forward (_work.data(), _spectrum.data());
        const float scale = 1.0f / (float) LENGTH;
        for (auto& v : _spectrum)
            v *= scale;

        const std::int64_t halfLength = LENGTH / 2;
        std::int64_t end = halfLength;
        for (int level = WD::MAX_SIZE_LOG2 - 1; level >= 0; --level)
        {
            const std::int64_t h = end / 2;
            for (std::int64_t k = h + 1; k < end; ++k)
            {
                _spectrum[(size_t) k] = 0.0f;
                _spectrum[(size_t) (halfLength + k)] = 0.0f;
            }
            _spectrum[(size_t) end] = 0.0f;
            _spectrum[(size_t) (halfLength + h)] = 0.0f; // for h = 0 this is the (zero) real part at N/2
            end = h;

            _fft->inverse (_spectrum.data(), _work.data());

            Sample* dst = table.use_table (level);
            const std::int64_t size = WD::_table_size[level];
            const std::int64_t stride = LENGTH / size;
            for (std::int64_t k = 0; k < size; ++k)
                dst[k] = (Sample) _work[(size_t) (k * stride)];
        }

        table.update_guards();
    }

    basic::SharedPtr<FFTReal<float>> _fft;
    basic::Array<float, (std::size_t) LENGTH> _spectrum;
    basic::Array<float, (std::size_t) LENGTH> _work;
    std::int64_t _len = LENGTH;
};

/** Interpolation kernels for the wavetable reader. */
struct Interpolator
{
    /** 4-point, 3rd-order Hermite between b[0] and b[1]; reads b[-1] .. b[2]. */
    struct CubicHermite
    {
        template <typename T>
        static T interpolate (const T* b, T t) noexcept
        {
            const T ym1 = b[-1];
            const T y0 = b[0];
            const T y1 = b[1];
            const T y2 = b[2];
            const T c1 = (y1 - ym1) * T (0.5);
            const T c3 = (y2 - ym1) * T (0.5) + (y0 - y1) * T (1.5);
            const T c2 = ym1 - y0 + c1 - c3;
            return ((c3 * t + c2) * t + c1) * t + y0;
        }
    };
};

/** Plays one level of a WavetableData's array from a 32.32 fixed-point phase (upper 32 bits: index into
    the level's table, lower 32 bits: fraction). Levels are switched with the phase rescaled, so the
    position in the cycle is kept. */
template <class INTERP, int MAXSL, int MINSL, typename T, int PRE, int POST>
class OscWavetable
{
public:
    using Data = WavetableData<MAXSL, MINSL, T, PRE, POST>;

    OscWavetable() noexcept { select_level (MAXSL); }
    virtual ~OscWavetable() = default;

    /** Makes level the current one, rescaling the phase to the level's table size. */
    void select_level (int level) noexcept
    {
        const int newLog2 = Data::_table_size_log2[level];
        if (newLog2 > _size_log2)
            _phase <<= (newLog2 - _size_log2);
        else if (newLog2 < _size_log2)
            _phase >>= (_size_log2 - newLog2);

        _level = level;
        _size_log2 = newLog2;
        _size = Data::_table_size[level];
        _mask = _size - 1;
    }

    /** Interpolated value at the current phase. */
    T read() const noexcept
    {
        const std::int64_t k = (std::int64_t) (_phase >> 32);
        const T t = (T) (std::uint32_t) _phase * (T) 2.3283064365386963e-10; // 2^-32
        return INTERP::interpolate (_table + Data::_table_index[_level] + k, t);
    }

    /** Moves the phase by step, wrapping the index into the current table. */
    void advance (std::uint64_t step) noexcept
    {
        _phase = (_phase + step) & (((std::uint64_t) _mask << 32) | 0xFFFFFFFFull);
    }

    T read_and_advance() noexcept
    {
        const T v = read();
        advance (_step);
        return v;
    }

    std::int32_t _nyquist_pitch = 0;
    std::int32_t _pitch = 0;
    float _sample_freq = 44100.0f;
    std::int32_t _level = MAXSL;
    std::int32_t _size_log2 = MAXSL;
    std::int64_t _size = std::int64_t (1) << MAXSL;
    std::int64_t _mask = (std::int64_t (1) << MAXSL) - 1;
    std::uint64_t _phase = 0;
    std::uint64_t _step = 0;
    const T* _table = nullptr;
};
} // namespace vantik::ryn::dsp
