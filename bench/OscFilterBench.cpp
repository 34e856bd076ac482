// Cost of the voice's oscillator, ladder and decimators, in samples per second.
// Run: build with -DKRV_BUILD_BENCHMARKS=ON, then build/bench/krv_bench --benchmark_filter=Osc|Ladder|Decim

#include "VK_Shared_Lib/dsp/VoviFilterSseGcc.h"
#include "synth/FilterStage.h"
#include "synth/MiscFncCpp.h"
#include "synth/OscVovi.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr float voiceRate = 96000.0f;
constexpr int subBlock = 32;

const WaveformManager& bank()
{
    static const auto b = [] {
        auto m = std::make_unique<WaveformManager>();
        m->build();
        return m;
    }();
    return *b;
}

std::vector<float> noise (std::size_t n)
{
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> v (n);
    for (auto& x : v)
        x = u (rng);
    return v;
}

enum class OscPath
{
    tables,
    segments,
    perSampleFm
};

/** One oscillator rendering 32-sample sub-blocks. Arguments: bank entry, path. */
void BM_Oscillator (benchmark::State& state)
{
    const auto entry = (int) state.range (0);
    const auto path = (OscPath) state.range (1);

    OscVovi osc;
    osc.set_bank (bank());
    osc.set_waveform (entry);
    osc.set_sample_freq (voiceRate);
    osc._pitch_key = path == OscPath::segments ? 6.0f : 69.0f;
    std::vector<float> out (subBlock);
    std::vector<std::int32_t> fm (subBlock);
    for (int i = 0; i < subBlock; ++i)
        fm[(size_t) i] = (i * 997) % 4000 - 2000;
    osc._out = out.data();
    osc._fm_buf = fm.data();
    osc._fm_mode = osc._fm_per_sample = path == OscPath::perSampleFm;
    osc._pitch_dirty = true;

    for (auto _ : state)
    {
        osc.process_block (subBlock);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * subBlock);
}

void oscillatorArgs (benchmark::internal::Benchmark* b)
{
    for (int path = 0; path < 3; ++path)
        for (int entry : { 0, 1, 3, 4, 7, 8 }) // the six choices: tri, tri-saw, saw, square, rect W, rect N
            b->Args ({ entry, path });
}
BENCHMARK (BM_Oscillator)->Apply (oscillatorArgs)->ArgNames ({ "entry", "path(0 tables,1 segments,2 fm)" });

/** The classic ladder step at the ladder rate over a sub-block's four-times buffer. Argument: drive. */
void BM_LadderClassic (benchmark::State& state)
{
    FilterWrapper f;
    f.drive = state.range (0) != 0;
    f.set_sample_freq (4 * voiceRate);
    f.update_eq (2000.0f, 0.7f);
    auto in = noise (4 * subBlock);
    std::vector<float> buf (in);

    for (auto _ : state)
    {
        for (auto& v : buf)
            v = f.process_sample_cpp (v);
        benchmark::DoNotOptimize (buf.data());
        buf = in;
    }
    state.SetItemsProcessed (state.iterations() * 4 * subBlock);
}
BENCHMARK (BM_LadderClassic)->Arg (0)->Arg (1)->ArgName ("drive");

/** The ladder with per-sample cutoff modulation: coefficients every voice sample, four steps each. */
void BM_LadderFm (benchmark::State& state)
{
    FilterWrapper f;
    f.drive = true;
    f.set_sample_freq (4 * voiceRate);
    f.update_eq (2000.0f, 0.7f);
    auto in = noise (4 * subBlock);
    std::vector<float> buf (in);
    std::vector<int> fm (subBlock);
    for (int i = 0; i < subBlock; ++i)
        fm[(size_t) i] = (i * 7919) % 65536 - 32768;

    for (auto _ : state)
    {
        for (long i = 0; i < subBlock; ++i)
            f.process_sample_fm_spl_cpp (buf.data(), fm.data(), 2000.0f, 72000.0f, i, 4 * i);
        benchmark::DoNotOptimize (buf.data());
        buf = in;
    }
    state.SetItemsProcessed (state.iterations() * 4 * subBlock);
}
BENCHMARK (BM_LadderFm);

/** Up to the ladder rate, ladder, FIR back down: the filter's cost per voice sample. */
void BM_LadderChainPerVoiceSample (benchmark::State& state)
{
    FilterStage stage;
    stage.filter.set_sample_freq (4 * voiceRate);
    stage.filter.update_eq (2000.0f, 0.7f);
    auto in = noise (subBlock);
    std::vector<float> mono (in), work (4 * subBlock);

    for (auto _ : state)
    {
        stage.upSampler.previous = MiscFncCpp::upsample_x4_linear (work.data(), mono.data(), subBlock, stage.upSampler.previous);
        for (auto& v : work)
            v = stage.filter.process_sample_cpp (v);
        MiscFncCpp::downsample_x4_fir4 (mono.data(), work.data(), subBlock);
        benchmark::DoNotOptimize (mono.data());
        mono = in;
    }
    state.SetItemsProcessed (state.iterations() * subBlock);
}
BENCHMARK (BM_LadderChainPerVoiceSample);

/** The library's block ladder, same work as the classic step. */
void BM_LadderBlockLibrary (benchmark::State& state)
{
    vantik::ryn::dsp::VoviFilterSseGcc f;
    f.r = 0.016f;
    f.b = -0.968f;
    f.k = 3.8f;
    f.gain_smoothing = 0.0036f;
    f.gain_compensation = true;
    auto in = noise (4 * subBlock);
    std::vector<float> buf (in);

    for (auto _ : state)
    {
        f.process_block (buf.data(), (long) buf.size());
        benchmark::DoNotOptimize (buf.data());
        buf = in;
    }
    state.SetItemsProcessed (state.iterations() * 4 * subBlock);
}
BENCHMARK (BM_LadderBlockLibrary);

/** Half-band decimation by two; items are output samples. Argument: coefficient count. */
template <int N>
void BM_Decimator (benchmark::State& state)
{
    vantik::ryn::dsp::Downsampler2x<N> d;
    if constexpr (N == 8)
        d.set_coefs (DownUp2xCoefGen::_coef_arr);
    else if constexpr (N == 4)
        d.set_coefs (DownUp4xCoefs::stage2);
    else
        d.set_coefs (DownUp4xCoefs::stage1);
    auto in = noise (2 * subBlock);
    std::vector<float> out (subBlock);

    for (auto _ : state)
    {
        d.process_block (out.data(), in.data(), subBlock);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * subBlock);
}
BENCHMARK_TEMPLATE (BM_Decimator, 8);
BENCHMARK_TEMPLATE (BM_Decimator, 4);
BENCHMARK_TEMPLATE (BM_Decimator, 2);

/** Building one oscillator's bank of nine band-limited waveforms (48 happen when the plug-in is built). */
void BM_WaveformBankBuild (benchmark::State& state)
{
    auto m = std::make_unique<WaveformManager>();
    for (auto _ : state)
    {
        m->build();
        benchmark::DoNotOptimize (m->_entries[8]._dc);
    }
}
BENCHMARK (BM_WaveformBankBuild)->Unit (benchmark::kMillisecond);
} // namespace
