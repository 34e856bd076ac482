#pragma once

// Radix-2 FFT of real signals.
//
// Spectrum layout for a transform of length N: element k (0 <= k <= N/2) holds the real part of
// harmonic k, element N/2 + k (0 < k < N/2) its imaginary part (X[k] = sum x[n] e^(-2 pi i k n / N)).
// The forward transform is unnormalised; the inverse of a forward transform gives N times the input.
//
// Decimation in time on bit-reversed input. Every pass merges pairs of neighbouring half-size real
// spectra (kept in the same packed layout) into one spectrum of twice the size, reading one buffer and
// writing the other; the inverse runs the passes backwards. Nothing is allocated after construction.

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vantik::ryn::dsp
{
template <typename T>
class FFTReal
{
public:
    /** @param length a power of two, at least 8. */
    explicit FFTReal (std::int64_t length)
        : _length (length)
    {
        if (length < 8 || (length & (length - 1)) != 0 || length > (std::int64_t (1) << 30))
            throw std::invalid_argument ("FFTReal: the length must be a power of two of at least 8");

        _nbr_bits = 0;
        while ((std::int64_t (1) << _nbr_bits) < length)
            ++_nbr_bits;

        _br_lut.resize ((size_t) length);
        for (std::int64_t i = 0; i < length; ++i)
        {
            std::int64_t r = 0;
            for (std::int64_t b = 0; b < _nbr_bits; ++b)
                if ((i >> b) & 1)
                    r |= std::int64_t (1) << (_nbr_bits - 1 - b);
            _br_lut[(size_t) i] = r;
        }

        // Pass p (p >= 3) merges spectra of 2^p points and needs cos (i pi / 2^p) for i < 2^(p-1),
        // kept from index 2^(p-1) - 4 on.
        constexpr double pi = 3.14159265358979323846;
        _cos_lut.resize ((size_t) (length / 2 - 4));
        for (std::int64_t p = 3; p < _nbr_bits; ++p)
        {
            const std::int64_t count = std::int64_t (1) << (p - 1);
            for (std::int64_t i = 0; i < count; ++i)
                _cos_lut[(size_t) (count - 4 + i)] = (T) std::cos ((double) i * pi / (double) (std::int64_t (1) << p));
        }

        _buffer.resize ((size_t) length);
    }

    virtual ~FFTReal() = default;

    std::int64_t get_length() const noexcept { return _length; }

    /** Spectrum of the real signal x into f (layout above). x and f may be the same array. */
    void forward (const T* x, T* f) noexcept
    {
        const std::int64_t n = _length;

        if (x == f)
            bit_reverse_in_place (f);
        else
            for (std::int64_t i = 0; i < n; ++i)
                f[i] = x[_br_lut[(size_t) i]];

        // Merges of 1-point and then 2-point spectra, four samples at a time.
        for (std::int64_t b = 0; b < n; b += 4)
        {
            const T e0 = f[b] + f[b + 1];
            const T e1 = f[b] - f[b + 1];
            const T o0 = f[b + 2] + f[b + 3];
            const T o1 = f[b + 2] - f[b + 3];
            f[b] = e0 + o0;
            f[b + 1] = e1;
            f[b + 2] = e0 - o0;
            f[b + 3] = -o1;
        }

        T* src = f;
        T* dst = _buffer.data();
        for (std::int64_t p = 2; p < _nbr_bits; ++p)
        {
            forward_pass (dst, src, std::int64_t (1) << p, cos_for_pass (p));
            std::swap (src, dst);
        }

        if (src != f)
            for (std::int64_t i = 0; i < n; ++i)
                f[i] = src[i];
    }

    /** Signal of the spectrum f into x, scaled by the length. f is left unchanged unless x is f. */
    void inverse (const T* f, T* x) noexcept
    {
        const std::int64_t n = _length;

        const T* src = f;
        T* work[2] = { _buffer.data(), x };
        int next = 0;
        for (std::int64_t p = _nbr_bits - 1; p >= 2; --p)
        {
            T* dst = work[next];
            inverse_pass (dst, src, std::int64_t (1) << p, cos_for_pass (p));
            src = dst;
            next ^= 1;
        }

        if (src != x)
            for (std::int64_t i = 0; i < n; ++i)
                x[i] = src[i];

        for (std::int64_t b = 0; b < n; b += 4)
        {
            const T e0 = x[b] + x[b + 2];
            const T o0 = x[b] - x[b + 2];
            const T e1 = x[b + 1] * T (2);
            const T o1 = x[b + 3] * T (-2);
            x[b] = e0 + e1;
            x[b + 1] = e0 - e1;
            x[b + 2] = o0 + o1;
            x[b + 3] = o0 - o1;
        }

        bit_reverse_in_place (x);
    }

private:
    const T* cos_for_pass (std::int64_t p) const noexcept
    {
        static const T quarter[2] = { T (1), T (0.70710678118654752440) };
        if (p == 2)
            return quarter;
        return _cos_lut.data() + ((std::int64_t (1) << (p - 1)) - 4);
    }

    void bit_reverse_in_place (T* v) const noexcept
    {
        for (std::int64_t i = 0; i < _length; ++i)
        {
            const std::int64_t j = _br_lut[(size_t) i];
            if (i < j)
                std::swap (v[i], v[j]);
        }
    }

    // Merges spectra E (first half) and O (second half) of m points each into one of 2m points:
    // X[k] = E[k] + W^k O[k] and X[m - k] = conj (E[k] - W^k O[k]), W = e^(-i pi / m).
    void forward_pass (T* dst, const T* src, std::int64_t m, const T* c) const noexcept
    {
        const std::int64_t h = m / 2;
        for (std::int64_t b = 0; b < _length; b += 2 * m)
        {
            const T* s = src + b;
            T* d = dst + b;

            d[0] = s[0] + s[m];
            d[m] = s[0] - s[m];
            d[h] = s[h];
            d[m + h] = -s[m + h];

            for (std::int64_t k = 1; k < h; ++k)
            {
                const T co = c[k];
                const T si = c[h - k];
                const T er = s[k];
                const T ei = s[h + k];
                const T orr = s[m + k];
                const T oi = s[m + h + k];
                const T tr = co * orr + si * oi;
                const T ti = co * oi - si * orr;
                d[k] = er + tr;
                d[m + k] = ei + ti;
                d[m - k] = er - tr;
                d[2 * m - k] = ti - ei;
            }
        }
    }

    // Exact reverse of forward_pass, with each half scaled by 2.
    void inverse_pass (T* dst, const T* src, std::int64_t m, const T* c) const noexcept
    {
        const std::int64_t h = m / 2;
        for (std::int64_t b = 0; b < _length; b += 2 * m)
        {
            const T* s = src + b;
            T* d = dst + b;

            d[0] = s[0] + s[m];
            d[m] = s[0] - s[m];
            d[h] = s[h] * T (2);
            d[m + h] = s[m + h] * T (-2);

            for (std::int64_t k = 1; k < h; ++k)
            {
                const T co = c[k];
                const T si = c[h - k];
                const T ar = s[k];
                const T ai = s[m + k];
                const T br = s[m - k];
                const T bi = s[2 * m - k];
                const T tr = ar - br;
                const T ti = ai + bi;
                d[k] = ar + br;
                d[h + k] = ai - bi;
                d[m + k] = tr * co - ti * si;
                d[m + h + k] = ti * co + tr * si;
            }
        }
    }

    std::int64_t _length;
    std::int64_t _nbr_bits;
    std::vector<std::int64_t> _br_lut;
    std::vector<T> _cos_lut;
    std::vector<T> _buffer;
};
} // namespace vantik::ryn::dsp
