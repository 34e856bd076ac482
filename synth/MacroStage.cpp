#include "MacroStage.h"

MacroStage::MacroStage (juce::AudioProcessorValueTreeState& tree, int voiceIndex, float rate,
                        vantik::ryn::mppi::TimeUnit& clock, vantik::MacroManager& manager, KRV_MidiModCurves& curves)
    : vantik::XModdedProcessor<KorvalindeAudioProcessorBase> (tree, rate, clock, manager),
      macro1 (manager, voiceIndex, tree, curves),
      macro2 (manager, voiceIndex, tree, curves),
      macro3 (manager, voiceIndex, tree, curves),
      macro4 (manager, voiceIndex, tree, curves)
{
    // Attaching binds each to its macro knob, makes it a listener of the knob's mapping tree and
    // resolves the mappings that already exist.
    for (int k = 1; k <= numMacros; ++k)
    {
        auto& m = getMacro (k);
        initialiseParameter (m, [&m] (float knob) { m.knobValueDelivered (knob); }, "macro" + juce::String (k));
    }
}

MacroStage::~MacroStage() = default;

KRV_MacroParameter& MacroStage::getMacro (int k) noexcept
{
    switch (k)
    {
        case 1:  return macro1;
        case 2:  return macro2;
        case 3:  return macro3;
        default: return macro4;
    }
}
