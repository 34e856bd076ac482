/*
 * Wires a control to the MIDI controller manager. The overlay is a child of the control, sized to
 * it by the component listener, and catches clicks in learn mode. Tree callbacks keep ccNumber,
 * the overlay's visibility and its learn-target flag in step with the manager's controller tree.
 * The badge's text height is searched for in 0.1 steps between the given font height and
 * minimumBadgeHeight.
 */
#include "VK_MidiMappable_GUI_Base.h"

#include "VK_Shared_Lib/parameters/VK_MidiCCManager.h"

namespace vantik::gui
{
MidiMappable_GUI_Base::Overlay::Overlay (MidiMappable_GUI_Base& o) : owner (&o)
{
    // Taking focus on a click is what turns a click into a learn-target selection through
    // focusGained.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

void MidiMappable_GUI_Base::Overlay::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* manager = owner->ccManager;
    // A double-click on an unmapped control does nothing.
    if (manager != nullptr && owner->isLearnModeOn() && owner->ccNumber != -1)
        manager->removeMapping (owner->component.getName());
}

void MidiMappable_GUI_Base::Overlay::focusGained (FocusChangeType cause)
{
    // Focus reached by keyboard or by code does not make the control the learn target.
    if (cause == focusChangedByMouseClick && owner->ccManager != nullptr)
        owner->ccManager->setFocussedParam (owner->component.getName());
}

void MidiMappable_GUI_Base::Overlay::focusLost (FocusChangeType cause)
{
    if (cause == focusChangedByMouseClick)
        owner->component.repaint();
}

//==============================================================================
MidiMappable_GUI_Base::MidiMappable_GUI_Base (juce::Component& control)
    : component (control), overlay (*this)
{
    // Added hidden; only learn mode shows it.
    component.addChildComponent (overlay);
    component.addComponentListener (this);
}

MidiMappable_GUI_Base::~MidiMappable_GUI_Base()
{
    // Stops the tree callbacks first, since their lambdas capture this.
    ccTreeListener.stopListening();
    component.removeComponentListener (this);
    component.removeChildComponent (&overlay);
}

void MidiMappable_GUI_Base::componentMovedOrResized (juce::Component& c, bool, bool)
{
    overlay.setBounds (0, 0, c.getWidth(), c.getHeight());
}

bool MidiMappable_GUI_Base::isLearnModeOn() const
{
    return ccManager != nullptr && (bool) ccManager->getControllerTree()[MidiCCManager::StateNodes::MidiLearn];
}

void MidiMappable_GUI_Base::setMidiCCManager (MidiCCManager& manager)
{
    ccManager = &manager;
    ccTreeListener.listenTo (manager.getControllerTree());

    // Read once here; later changes arrive through the tree callbacks below.
    ccNumber = manager.getCCNumberForParam (component.getName());

    // A control that joins while learn mode is already on (an editor opened mid-learn) is covered at once.
    const auto& learnTree = manager.getControllerTree();
    const bool learning = learnTree[MidiCCManager::StateNodes::MidiLearn];
    overlay.setVisible (learning);
    overlay.isLearnTarget = learning && isThisControl (learnTree[MidiCCManager::focussedParam]);
    component.repaint();

    ccTreeListener.propertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property) {
        onPropertyChanged (tree, property);
    };
    ccTreeListener.childAdded = [this] (juce::ValueTree&, juce::ValueTree& child) {
        if (isThisControl (child[MidiCCManager::StateNodes::ParameterID]))
        {
            ccNumber = (int) child[MidiCCManager::StateNodes::MidiCCNumber];
            component.repaint();
        }
    };
    ccTreeListener.childRemoved = [this] (juce::ValueTree&, juce::ValueTree& child, int) {
        if (isThisControl (child[MidiCCManager::StateNodes::ParameterID]))
        {
            ccNumber = -1;
            component.repaint();
        }
    };
}

void MidiMappable_GUI_Base::onPropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    using SN = MidiCCManager::StateNodes;

    if (property == SN::MidiLearn)
    {
        const bool learning = tree[SN::MidiLearn];
        overlay.setVisible (learning);
        // Turning learn mode off leaves isLearnTarget as it is; only a focussedParam change clears
        // it.
        if (learning && isThisControl (tree[MidiCCManager::focussedParam]))
            overlay.isLearnTarget = true;
        component.repaint();
    }
    else if (property == MidiCCManager::focussedParam)
    {
        const bool target = isThisControl (tree[MidiCCManager::focussedParam]);
        if (target != overlay.isLearnTarget)
        {
            overlay.isLearnTarget = target;
            component.repaint();
        }
    }
    else if (property == SN::MidiCCNumber)
    {
        // A mapping child whose controller number changed; mappings of other parameters are
        // ignored.
        if (isThisControl (tree[SN::ParameterID]))
        {
            ccNumber = (int) tree[SN::MidiCCNumber];
            component.repaint();
        }
    }
}

float MidiMappable_GUI_Base::fittedBadgeHeight (const juce::String& text, juce::Rectangle<float> area, float fontHeight)
{
    // The negated comparison also turns away a NaN font height.
    if (area.getWidth() < minimumBadgeHeight || area.getHeight() < minimumBadgeHeight || ! (fontHeight >= minimumBadgeHeight))
        return 0.0f;

    // The cap bounds the number of steps, and so the number of font measurements the bisection
    // makes.
    const auto start = juce::jmin (fontHeight, 10000.0f);
    auto widthAt = [&] (float h) { return std::ceil (juce::Font (h, juce::Font::plain).getStringWidthFloat (text)); };
    auto heightAfter = [&] (int steps) { return start - 0.1f * (float) steps; };

    if (widthAt (start) <= area.getWidth())
        return start;

    // The first of the 0.1 steps down at which the text fits (the width grows with the height,
    // so a bisection finds the same step as walking down one by one), never below the minimum.
    const int lastStep = (int) std::floor ((start - minimumBadgeHeight) / 0.1f);
    // Invariant: the text fits at step fits and is too wide at step tooWide; step 0 is already
    // known to be too wide. With a start of 12, step 25 means a height of 9.5.
    int fits = lastStep, tooWide = 0;

    // Even the smallest step is too wide, so that height is returned anyway and drawText shortens
    // the text with an ellipsis.
    if (widthAt (heightAfter (lastStep)) > area.getWidth())
        return juce::jmax (minimumBadgeHeight, heightAfter (lastStep));

    // Ends when the two steps are neighbours, so fits is the first step at which the text fits.
    while (fits - tooWide > 1)
    {
        const int mid = (fits + tooWide) / 2;
        (widthAt (heightAfter (mid)) <= area.getWidth() ? fits : tooWide) = mid;
    }

    return heightAfter (fits);
}

void MidiMappable_GUI_Base::drawMidiCCNumber (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight)
{
    // A control with no mapping shows "--".
    const auto text = ccNumber == -1 ? juce::String ("--") : juce::String (ccNumber);
    const auto h = fittedBadgeHeight (text, area, fontHeight);

    if (h <= 0.0f)
        return;

    g.setColour (juce::Colour (0x80808080));
    g.fillRect (area);
    g.setFont (g.getCurrentFont().withHeight (h));
    g.setColour (overlay.isLearnTarget ? juce::Colour (0xff0000ff) : juce::Colour (0xffffffff));
    g.drawText (text, area, juce::Justification::centred, true);
}
} // namespace vantik::gui
