/*
 * Gathers the panels' controls and checks each parameter's binding to them. namedControls walks a
 * component tree and groups every slider and button by component name; checkBinding takes one
 * parameter's group, picks a check by the group's size and the control's type, and then moves the
 * parameter as a host would and moves the controls as a user would. Every check reads a control
 * right after its change, so a control that follows only later, through the message loop, is
 * reported as a fault. Each check returns its first fault as text, empty when none.
 */
#include "PanelWalker.h"

namespace krvgui
{
// A function-local static is built on first use, so registrations made by other files' static
// initialisers can push into it whatever order those files are initialised in.
std::vector<PanelEntry>& panelCatalogue()
{
    static std::vector<PanelEntry> entries;
    return entries;
}

namespace
{
void collect (juce::Component& c, std::map<juce::String, juce::Array<juce::Component*>>& found)
{
    // The root itself counts, and the walk stops at a slider or button, so the parts inside a
    // control are never gathered.
    if (dynamic_cast<juce::Slider*> (&c) != nullptr || dynamic_cast<juce::Button*> (&c) != nullptr)
    {
        // A control's own parts (text box, learn cover) are not controls of the panel.
        found[c.getName()].add (&c);
        return;
    }

    // Children are visited depth-first in child order; this order fixes the index of each control
    // within a name, which checkRadioGroup takes as the switch's value.
    for (auto* child : c.getChildren())
        collect (*child, found);
}

void announce (juce::RangedAudioParameter& p, float normalised)
{
    // The change is wrapped in a gesture, as a host automating the parameter would do.
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}

float realOf (juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getValue()); }

/** Two normalised values whose real values differ, both legal for the parameter. */
std::pair<float, float> twoValues (juce::RangedAudioParameter& p)
{
    // Round-tripping through the real value snaps each target to a legal value; for an integer
    // range 0 to 4, 0.2 gives the real value 0.8, which snaps to 1 and so to the normalised 0.25.
    const auto a = p.convertTo0to1 (p.convertFrom0to1 (0.2f));
    const auto b = p.convertTo0to1 (p.convertFrom0to1 (0.8f));
    return { a, b };
}

juce::String checkSlider (juce::RangedAudioParameter& p, juce::Slider& s)
{
    const auto [a, b] = twoValues (p);
    const auto range = p.getNormalisableRange();
    // Tolerance is a fraction of the span: for a range of 0 to 20000 a control may be 2 away.
    const auto tolerance = 1.0e-4 * (range.end - range.start);

    // Two targets are used so that a control already sitting at one of them cannot pass by chance.
    for (auto target : { a, b })
    {
        announce (p, target);
        if (std::abs (s.getValue() - (double) realOf (p)) > tolerance)
            return "the control does not follow the parameter (shows " + juce::String (s.getValue()) + ", parameter "
                   + juce::String (realOf (p)) + ")";
    }

    // And the control writes the parameter.
    const auto want = p.convertFrom0to1 (a);
    // A synchronous notification makes the slider's listeners write the parameter before it is
    // read back.
    s.setValue (want, juce::sendNotificationSync);
    if (std::abs ((double) realOf (p) - (double) want) > tolerance)
        return "moving the control does not write the parameter (wrote " + juce::String (want) + ", parameter "
               + juce::String (realOf (p)) + ")";

    return {};
}

juce::String checkSwitch (juce::RangedAudioParameter& p, juce::Button& b)
{
    // Going on, off, then on tests both directions and ends with the switch on, so switching it
    // off below is a real change.
    for (auto on : { true, false, true })
    {
        announce (p, on ? 1.0f : 0.0f);
        if (b.getToggleState() != on)
            return "the switch does not follow the parameter";
    }

    b.setToggleState (false, juce::sendNotificationSync);
    if (p.getValue() >= 0.5f)
        return "switching off does not write the parameter";
    b.setToggleState (true, juce::sendNotificationSync);
    if (p.getValue() < 0.5f)
        return "switching on does not write the parameter";

    return {};
}

juce::String checkRadioGroup (juce::RangedAudioParameter& p, const juce::Array<juce::Component*>& controls)
{
    const int n = controls.size();
    juce::Array<juce::Button*> buttons;

    for (auto* c : controls)
    {
        auto* b = dynamic_cast<juce::Button*> (c);
        // Switches must share the first one's parent, so a group cannot be assembled from several
        // panels.
        if (b == nullptr || c->getParentComponent() != controls.getFirst()->getParentComponent())
            return "they are not push switches of one panel";
        buttons.add (b);
    }

    // One switch per value: three switches need a parameter with three steps.
    if (p.getNumSteps() != n)
        return "the parameter has " + juce::String (p.getNumSteps()) + " values";

    for (int k = 0; k < n; ++k)
    {
        announce (p, p.convertTo0to1 ((float) k));
        for (int i = 0; i < n; ++i)
            if (buttons[i]->getToggleState() != (i == k))
                return "after the value " + juce::String (k) + " switch " + juce::String (i) + " is "
                       + (buttons[i]->getToggleState() ? "on" : "off");
    }

    for (int k = 0; k < n; ++k)
    {
        // The parameter is moved to the next value first, so pressing switch k is a real change;
        // with n 3 and k 2 the parameter is set to 0 and the press must bring it to 2.
        announce (p, p.convertTo0to1 ((float) ((k + 1) % n)));
        buttons[k]->setToggleState (true, juce::sendNotificationSync);
        if (juce::roundToInt (realOf (p)) != k)
            return "switch " + juce::String (k) + " does not write its value";
    }

    return {};
}
} // namespace

std::map<juce::String, juce::Array<juce::Component*>> namedControls (juce::Component& root)
{
    std::map<juce::String, juce::Array<juce::Component*>> found;
    collect (root, found);
    return found;
}

juce::String checkBinding (juce::AudioProcessorValueTreeState& state, const juce::String& id, const juce::Array<juce::Component*>& controls)
{
    auto* p = state.getParameter (id);
    if (p == nullptr)
        return "no host parameter";
    if (controls.isEmpty())
        return "no control";

    // A hidden control fails, since the user could not reach it.
    for (auto* c : controls)
        if (! c->isVisible())
            return "a control is hidden";

    juce::String fault;
    // Several controls sharing a name are checked as one radio group; a single control that is
    // neither slider nor button leaves the fault empty.
    if (controls.size() > 1)
    {
        fault = checkRadioGroup (*p, controls);
        if (fault.isNotEmpty())
            fault = juce::String (controls.size()) + " controls share the name; as one radio group: " + fault;
    }
    else if (auto* s = dynamic_cast<juce::Slider*> (controls.getFirst()))
        fault = checkSlider (*p, *s);
    else if (auto* b = dynamic_cast<juce::Button*> (controls.getFirst()))
        fault = checkSwitch (*p, *b);

    // Reached only past the early returns, this resets the parameter to its default whatever the
    // checks found, so the next walked parameter does not start from a moved value.
    announce (*p, p->getDefaultValue());
    return fault;
}
} // namespace krvgui
