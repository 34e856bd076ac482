/*
 * Builds the oscillators' waveform bank once per process: each of the nine definitions becomes an
 * analytic generator, which is sampled into the top table level, band-limited into the lower
 * levels by one shared mip mapper, and reduced to its mean.
 */
#include "synth/WaveformManager.h"

#include <memory>

namespace WaveformBank
{
vantik::ryn::basic::SharedPtr<vantik::ryn::dsp::WfGenInterface> makeGenerator (int index)
{
    using namespace vantik::ryn::dsp;
    using Ptr = vantik::ryn::basic::SharedPtr<WfGenInterface>;

    // Out-of-range indices are clamped, so -3 reads entry 0 and 12 reads entry 8.
    const auto& def = definitions[index < 0 ? 0 : (index >= numEntries ? numEntries - 1 : index)];
    switch (def.shape)
    {
        case Shape::tri:    return Ptr (new WfTri (def.param));
        case Shape::sawTri: return Ptr (new WfSawTri (def.param));
        case Shape::saw:    return Ptr (new WfSaw (def.param));
        // Rect falls through to the return below, which also catches any unlisted shape.
        case Shape::rect:   break;
    }
    return Ptr (new WfRect (def.param));
}
} // namespace WaveformBank

const WaveformManager& WaveformManager::shared()
{
    // The function-local static is initialised once, even with concurrent first callers.
    static const std::unique_ptr<const WaveformManager> bank = []
    {
        auto b = std::make_unique<WaveformManager>();
        b->build();
        return b;
    }();
    return *bank;
}

void WaveformManager::build()
{
    // The mapper carries two transform-sized buffers: keep it off the stack.
    auto mapper = std::make_unique<vantik::ryn::dsp::BankMipMapper>();
    for (int i = 0; i < WaveformBank::numEntries; ++i)
        build_entry (i, *mapper);
}

void WaveformManager::build_entry (int index, vantik::ryn::dsp::BankMipMapper& mapper)
{
    using Data = vantik::ryn::dsp::BankWavetableData;
    constexpr int top = Data::MAX_SIZE_LOG2;
    constexpr std::int64_t size = Data::_table_size[top];

    auto& entry = _entries[(size_t) index];
    const auto generator = WaveformBank::makeGenerator (index);

    // The top level has 4096 samples; sample j takes phase j/4096, so phase 1 is never sampled.
    float* t = entry._table.use_table (top);
    for (std::int64_t j = 0; j < size; ++j)
        t[j] = (float) generator->get_val ((double) j / (double) size);

    mapper.build_mipmaps (entry._table);

    // build_mipmaps leaves the top level unchanged, so the mean covers those same samples.
    float sum = 0.0f;
    for (std::int64_t j = 0; j < size; ++j)
        sum += t[j];
    entry._dc = sum / (float) size;
}
