/*
 * Shapes each macro mapping's offset with a response curve from the shared curve tree.
 * assignCurves picks one curve number per mapping, and updateOffsets turns the macro's current sum
 * into a signed, curved offset for each target.
 */
#include "KRV_MacroParameter.h"

#include <cmath>
#include <map>

KRV_MacroParameter::KRV_MacroParameter (vantik::MacroManager& manager, int index,
                                        juce::AudioProcessorValueTreeState& tree, KRV_MidiModCurves& c)
    : vantik::MacroParameter (manager, index, tree), curves (&c)
{
    curves->tree.addListener (&curveListener);
}

KRV_MacroParameter::~KRV_MacroParameter()
{
    // Paired with the constructor's addListener, so the tree never keeps a listener of a destroyed
    // parameter.
    curves->tree.removeListener (&curveListener);
}

void KRV_MacroParameter::assignCurves (std::vector<Mapping>& mappings, const std::vector<juce::String>& ids)
{
    // The first entry of a destination counts.
    std::map<juce::String, int> chosen;

    // An invalid tree leaves the map empty, so every mapping falls back to curve 0.
    if (curves->tree.isValid())
        for (const auto& child : curves->tree)
            chosen.emplace (child.getProperty (KRV_MidiModCurves::idProperty).toString(),
                            KRV_MidiModCurves::readCurveNumber (child.getProperty (KRV_MidiModCurves::curveProperty)));

    for (size_t i = 0; i < mappings.size(); ++i)
    {
        // ids is read by the mapping's index, so it must hold at least as many entries as there
        // are mappings.
        const auto it = chosen.find (ids[i]);
        const auto k = it != chosen.end() ? it->second : 0;
        // Numbers of 26 and up become curve 0. Negative ones stay, and shapedOffset turns them
        // into no offset because evaluate returns 0 for them.
        mappings[i].curve = k >= KRV_MidiModCurves::numCurves ? 0 : k;
    }
}

float KRV_MacroParameter::shapedOffset (float sum, float amount, int curve) noexcept
{
    if (amount == 0.0f)
        return sum * amount;

    auto x = (sum * amount) / amount;
    x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);

    // Example: sum 0.5, amount -0.4 and curve 3 give x = 0.5, then 0.4 × 0.25 = 0.1, returned as
    // -0.1.
    const auto offset = (float) ((double) std::abs (amount) * KRV_MidiModCurves::evaluate (curve, (double) x));
    return amount < 0.0f ? -offset : offset;
}

void KRV_MacroParameter::updateOffsets()
{
    // Adopted before the loop so the offsets go to the latest published mappings.
    adoptPublishedMappings();
    const auto sum = currentSum();

    for (const auto& m : currentMappings())
        applyOffset (*m.target, shapedOffset (sum, m.amount, m.curve));
}
