#pragma once

// The binding walker: every host parameter a panel places must have exactly one control on the
// panels, named by the parameter's identifier and bound to that parameter both ways.
//
// Each panel's test file registers its panel with the identifiers its layout places on it:
//
//     static const krvgui::PanelRegistration mixer { "Mixer", makeMixer, { "Osc1Amp", ... } };
//
// PanelBindingWalk builds every registered panel together (so a parameter placed on two panels
// is caught too) and walks them. A control is a slider (knob, fader, film strip, display) or a
// button named by the identifier; a radio group (several push switches of one panel sharing the
// identifier, one per value) counts as one control.

#include "PanelFixture.h"

#include <functional>
#include <map>
#include <vector>

namespace krvgui
{
struct PanelEntry
{
    juce::String name;
    std::function<std::unique_ptr<juce::Component> (PanelContext&)> make;
    /** The host parameters the panel's layout places on it. */
    juce::StringArray placedIDs;
};

/** Every registered panel, in registration order. */
std::vector<PanelEntry>& panelCatalogue();

struct PanelRegistration
{
    explicit PanelRegistration (PanelEntry entry) { panelCatalogue().push_back (std::move (entry)); }
};

/** The sliders and buttons under the root (the root too), grouped by component name. */
std::map<juce::String, juce::Array<juce::Component*>> namedControls (juce::Component& root);

/** Checks that the control(s) named id follow the parameter and write it; returns a description
    of the first fault, or an empty string. Leaves the parameter at its default. */
juce::String checkBinding (juce::AudioProcessorValueTreeState& state, const juce::String& id,
                           const juce::Array<juce::Component*>& controls);
} // namespace krvgui
