// The walk over every registered panel and the XMod editor: each parameter a panel places has
// exactly one control, named by its identifier and bound to it both ways, and no control names a
// parameter that no panel places; and every automatable parameter of the instrument has its place
// in the editor.

#include "PanelWalker.h"

#include "VK_Shared_Lib/parameters/VK_XModParameterIDs.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
struct PanelBindingWalk : krvgui::PanelFixture
{
    /** Every registered panel and the XMod editor, built together; answers which of them places
        each parameter. */
    std::map<juce::String, juce::String> addEveryPanel()
    {
        std::map<juce::String, juce::String> placedBy;
        for (const auto& entry : krvgui::panelCatalogue())
        {
            add<juce::Component> (entry.make);
            for (const auto& id : entry.placedIDs)
            {
                EXPECT_TRUE (placedBy.count (id) == 0) << id << " is placed by " << placedBy[id] << " and " << entry.name;
                placedBy[id] = entry.name;
            }
        }
        for (const auto& id : addXModEditor())
        {
            EXPECT_TRUE (placedBy.count (id) == 0) << id << " is placed by " << placedBy[id] << " and the XMod editor";
            placedBy[id] = "XMod editor";
        }
        return placedBy;
    }

    void setReal (const juce::String& id, float value)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }
};
} // namespace

TEST_F (PanelBindingWalk, EveryPlacedParameterHasExactlyOneControlNamedByItsIdAndBoundToIt)
{
    ASSERT_FALSE (krvgui::panelCatalogue().empty());
    const auto placedBy = addEveryPanel();
    const auto controls = krvgui::namedControls (section);

    for (const auto& [id, panel] : placedBy)
    {
        // Envelope type 0 (the default) holds both release knobs, which then ignore every new value:
        // they are walked in envelope type 1.
        if (id != "EnvType")
            setReal ("EnvType", 1.0f);

        const auto found = controls.find (id);
        const auto fault = krvgui::checkBinding (state(), id, found == controls.end() ? juce::Array<juce::Component*>() : found->second);
        EXPECT_TRUE (fault.isEmpty()) << panel << ", " << id << ": " << fault;
    }

    for (const auto& [name, list] : controls)
        if (state().getParameter (name) != nullptr)
            EXPECT_TRUE (placedBy.count (name) == 1) << "a control is bound to " << name << ", which no panel places";
}

TEST_F (PanelBindingWalk, EveryAutomatableParameterIsPlacedOnAPanelOrEditedThroughOne)
{
    const auto placedBy = addEveryPanel();

    // Reached through a panel's control rather than placed on one: the MIDI amounts of the other
    // destinations come onto the MIDI panel's two knobs when their destination is chosen, and the
    // 14 modulation sub-parameters of a placed parameter are edited in the XMod editor once its
    // knob is pressed.
    std::set<juce::String> reachedOtherwise;
    for (auto* id : { "VCFVelAmount", "ContourVelAmount", "EmphasisVelAmount", "FeedbackVelAmount", "Macro1VelAmount",
                      "Macro2VelAmount", "Macro3VelAmount", "Macro4VelAmount", "VCFATAmount", "EmphasisATAmount",
                      "FeedbackATAmount", "ModAmtATAmount", "LfoRateATAmount", "Macro1ATAmount", "Macro2ATAmount",
                      "Macro3ATAmount", "Macro4ATAmount" })
        reachedOtherwise.insert (id);

    auto isSubParameter = [&] (const juce::String& id)
    {
        for (const auto& suffix : vantik::XModParameterIDs::allSuffixes)
        {
            const auto base = id.dropLastCharacters (suffix.length());
            if (id.endsWith (suffix) && placedBy.count (base) == 1 && KRV_XMod_Panel::isModulatable (state(), base))
                return true;
        }
        return false;
    };

    for (auto* p : static_cast<juce::AudioProcessor&> (*processor).getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || ! ranged->isAutomatable())
            continue;
        const auto& id = ranged->paramID;
        EXPECT_TRUE (placedBy.count (id) == 1 || reachedOtherwise.count (id) == 1 || isSubParameter (id))
            << id << " has no place in the editor";
    }
}
