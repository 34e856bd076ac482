#pragma once

// The oscillators' waveform bank: nine analogue-flavoured shapes, each as an analytic generator and as
// thirteen band-limited tables with the shape's mean.

#include "synth/Wavetable.h"
#include "synth/WfGen.h"

#include <cstdint>

namespace vantik::ryn::dsp
{
using BankWavetableData = WavetableData<12, 6, float, 1, 3>;
using BankOscWavetable = OscWavetable<Interpolator::CubicHermite, 12, 6, float, 1, 3>;
using BankMipMapper = WavetableMipMapper<BankWavetableData>;
} // namespace vantik::ryn::dsp

/** The nine shapes of the bank, in bank order. */
namespace WaveformBank
{
constexpr int numEntries = 9;

enum class Shape
{
    tri,
    sawTri,
    saw,
    rect
};

struct Definition
{
    Shape shape;
    float param;
};

/** 0 triangle, 1 triangle-saw, 2 falling saw, 3 rising saw, 4..6 squares, 7 wide and 8 narrow rectangle. */
constexpr Definition definitions[numEntries] = {
    { Shape::tri, 0.495f },         { Shape::sawTri, 0.495f }, { Shape::saw, -0.98888886f },
    { Shape::saw, 0.98888886f },    { Shape::rect, 0.492f },   { Shape::rect, 0.494f },
    { Shape::rect, 0.497f },        { Shape::rect, 0.265f },   { Shape::rect, 0.155f },
};

/** A new generator of bank entry index (0 .. 8). */
vantik::ryn::basic::SharedPtr<vantik::ryn::dsp::WfGenInterface> makeGenerator (int index);
} // namespace WaveformBank

/** The bank: nine entries of {mean, tables}. Built once, read-only after; the oscillators of the
    process all read the one that shared() gives. */
class WaveformManager
{
public:
    struct Entry
    {
        float _dc = 0.0f; // mean of the shape over one cycle
        vantik::ryn::dsp::BankWavetableData _table;
    };

    WaveformManager() = default;
    virtual ~WaveformManager() = default;

    /** Samples every entry's generator into the top level, band-limits the lower levels and computes
        the means, with one mip mapper for all nine entries. */
    void build();

    /** The bank every oscillator reads, built by the first caller of the process (any thread; others
        wait for it) and never changed after. */
    static const WaveformManager& shared();

    /** Fills one entry with the mip mapper given. */
    void build_entry (int index, vantik::ryn::dsp::BankMipMapper& mapper);

    vantik::ryn::basic::Array<Entry, WaveformBank::numEntries> _entries;
};
