#include "CpuOpt.h"

#include "VK_Shared_Lib/dsp/BasicMixing.h"

CpuOpt::CopyMixFn CpuOpt::copy_1_1_vlrauto = &vantik::ryn::dsp::BasicMixing::copy_1_1_vlrauto;
CpuOpt::CopyMixFn CpuOpt::mix_1_1_vlrauto = &vantik::ryn::dsp::BasicMixing::mix_1_1_vlrauto;

void CpuOpt::init() noexcept
{
    // Another instance's voices may be calling through the pointers right now: write only what
    // differs, so that selecting the same routines again is not a write at all.
    if (copy_1_1_vlrauto != &vantik::ryn::dsp::BasicMixing::copy_1_1_vlrauto)
        copy_1_1_vlrauto = &vantik::ryn::dsp::BasicMixing::copy_1_1_vlrauto;
    if (mix_1_1_vlrauto != &vantik::ryn::dsp::BasicMixing::mix_1_1_vlrauto)
        mix_1_1_vlrauto = &vantik::ryn::dsp::BasicMixing::mix_1_1_vlrauto;
}
