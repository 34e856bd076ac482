#pragma once

// Analytic waveform generators of the oscillator bank. Each can be evaluated at any phase in [0, 1)
// and reports the phases of its jumps, so a slow oscillator can render it as exact straight segments.

#include <cstdint>

namespace vantik::ryn::dsp
{
class WfGenInterface
{
public:
    virtual ~WfGenInterface() = default;

    /** Number of discontinuities per cycle (at least one). */
    std::int64_t get_nbr_discont() const { return do_get_nbr_discont(); }
    /** Phase (cycles) of discontinuity i; the list ascends with i. */
    double get_discont_phase (std::int64_t i) const { return do_get_discont_phase (i); }
    /** Value at a phase in [0, 1). */
    double get_val (double phase) const { return do_get_val (phase); }

    virtual std::int64_t do_get_nbr_discont() const = 0;
    virtual double do_get_discont_phase (std::int64_t i) const = 0;
    virtual double do_get_val (double phase) const = 0;
};

/** Unipolar rectangle: 0 below the parameter, 2 from it to the cycle end. */
class WfRect : public WfGenInterface
{
public:
    explicit WfRect (float param) noexcept : _param (param) {}
    std::int64_t do_get_nbr_discont() const override { return 2; }
    double do_get_discont_phase (std::int64_t i) const override { return i == 0 ? 0.0 : (double) _param; }
    double do_get_val (double phase) const override;

    float _param;
};

/** Sawtooth with a small DC offset; a negative parameter makes it fall. */
class WfSaw : public WfGenInterface
{
public:
    explicit WfSaw (float param) noexcept : _param (param) {}
    std::int64_t do_get_nbr_discont() const override { return 1; }
    double do_get_discont_phase (std::int64_t) const override { return 0.0; }
    double do_get_val (double phase) const override;

    float _param;
};

/** Linear rise up to the parameter, a jump, then a rounded fall back to the start value. */
class WfSawTri : public WfGenInterface
{
public:
    explicit WfSawTri (float param) noexcept : _param (param) {}
    std::int64_t do_get_nbr_discont() const override { return 2; }
    double do_get_discont_phase (std::int64_t i) const override { return i == 0 ? 0.0 : (double) _param; }
    double do_get_val (double phase) const override;

    float _param;
};

/** Triangle with rounded corners, slightly unequal halves and a small step at the parameter. */
class WfTri : public WfGenInterface
{
public:
    explicit WfTri (float param) noexcept : _param (param) {}
    std::int64_t do_get_nbr_discont() const override { return 2; }
    double do_get_discont_phase (std::int64_t i) const override { return i == 0 ? 0.0 : (double) _param; }
    double do_get_val (double phase) const override;

    float _param;
};
} // namespace vantik::ryn::dsp
