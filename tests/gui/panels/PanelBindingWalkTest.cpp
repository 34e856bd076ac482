// The walk over every registered panel: each parameter a panel places has exactly one control,
// named by its identifier and bound to it both ways, and no control names a parameter that no
// panel places.

#include "PanelWalker.h"

#include <gtest/gtest.h>

using PanelBindingWalk = krvgui::PanelFixture;

TEST_F (PanelBindingWalk, EveryPlacedParameterHasExactlyOneControlNamedByItsIdAndBoundToIt)
{
    const auto& catalogue = krvgui::panelCatalogue();
    ASSERT_FALSE (catalogue.empty());

    std::map<juce::String, juce::String> placedBy;
    for (const auto& entry : catalogue)
    {
        add<juce::Component> (entry.make);
        for (const auto& id : entry.placedIDs)
        {
            EXPECT_TRUE (placedBy.count (id) == 0) << id << " is placed by " << placedBy[id] << " and " << entry.name;
            placedBy[id] = entry.name;
        }
    }

    const auto controls = krvgui::namedControls (section);

    for (const auto& [id, panel] : placedBy)
    {
        const auto found = controls.find (id);
        const auto fault = krvgui::checkBinding (state(), id, found == controls.end() ? juce::Array<juce::Component*>() : found->second);
        EXPECT_TRUE (fault.isEmpty()) << panel << ", " << id << ": " << fault;
    }

    for (const auto& [name, list] : controls)
        if (state().getParameter (name) != nullptr)
            EXPECT_TRUE (placedBy.count (name) == 1) << "a control is bound to " << name << ", which no panel places";
}
