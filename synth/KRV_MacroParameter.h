#pragma once

#include "synth/KRV_MidiModCurves.h"
#include "VK_Shared_Lib/parameters/VK_MacroParameter.h"

/** The instrument's macro engine parameter: every mapping's offset is shaped by the response curve
    that "curve_data" chooses for its destination (curve 0, linear, when none is chosen).
    The curve choice is resolved with the mappings on the message thread, and again whenever the
    curve tree changes. */
class KRV_MacroParameter : public vantik::MacroParameter
{
public:
    KRV_MacroParameter (vantik::MacroManager& macroManager, int voiceIndex,
                        juce::AudioProcessorValueTreeState& tree, KRV_MidiModCurves& curves);
    ~KRV_MacroParameter() override;

    void updateOffsets() override;

    /** The offset of one mapping: amount × curve (sum clamped to 0..1); 0 for a zero amount or a negative curve. */
    static float shapedOffset (float sum, float amount, int curve) noexcept;

    KRV_MidiModCurves* curves;

protected:
    void assignCurves (std::vector<Mapping>& mappings, const std::vector<juce::String>& ids) override;

private:
    /** Any change of the curve tree resolves the mappings again. */
    struct CurveListener : juce::ValueTree::Listener
    {
        explicit CurveListener (KRV_MacroParameter& o) : owner (o) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { owner.requestPublish(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { owner.requestPublish(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { owner.requestPublish(); }
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { owner.requestPublish(); }
        void valueTreeRedirected (juce::ValueTree&) override { owner.requestPublish(); }
        KRV_MacroParameter& owner;
    } curveListener { *this };

    JUCE_DECLARE_NON_COPYABLE (KRV_MacroParameter)
};
