/*
 * Builds the four macro knobs with their handles and count displays, and keeps the
 * "coronasAreVisible" property of macroGUIState. Clicks in the strip, each macro's value listener
 * and the patch manager write that property through setCoronas. valueTreePropertyChanged hears
 * that property and every macro's mapping amounts, and restarts coronaTimer, whose callback writes
 * 0 back. The destructor stops the timer before unhooking listeners, so no reset lands while the
 * panel is being torn down.
 */
#include "KRV_Macro_Panel.h"

#include "gui/ImageHandler.h"
#include "PluginProcessor.h"

#include "VK_Shared_Lib/parameters/VK_MacroProcessorParameter.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace
{
const juce::Identifier& coronasProperty = Constants::StateNodes::MacroCoronas;

// Indexed by macro position. findMacro yields null for an ID the tree lacks or whose parameter is
// not a macro; the display and the mapping-tree loops check for that.
const juce::String macroIDs[KRV_Macro_Panel::numMacros] = { "macro1", "macro2", "macro3", "macro4" };

vantik::MacroProcessorParameter* findMacro (juce::AudioProcessorValueTreeState& state, int index)
{
    return dynamic_cast<vantik::MacroProcessorParameter*> (state.getParameter (macroIDs[index]));
}
} // namespace

const std::array<KRV_Macro_Panel::Layout, KRV_Macro_Panel::numMacros> KRV_Macro_Panel::layout { {
    { { 953, 1287, 174, 98 }, { 932, 1269, 140, 140 }, { 1073, 1300, 27, 27 }, { 1052, 1344, 69, 41 } },
    { { 1166, 1287, 174, 98 }, { 1145, 1269, 140, 140 }, { 1285, 1300, 27, 27 }, { 1264, 1344, 69, 41 } },
    { { 1376, 1287, 174, 98 }, { 1356, 1269, 140, 140 }, { 1497, 1300, 27, 27 }, { 1476, 1344, 69, 41 } },
    { { 1588, 1287, 174, 98 }, { 1568, 1269, 140, 140 }, { 1709, 1300, 27, 27 }, { 1688, 1344, 69, 41 } },
} };

KRV_Macro_Panel::Macro::Macro (juce::AudioProcessorValueTreeState& state, juce::ValueTree& macroGUIState, int index)
    : VK_SimpleSlider (Paths::Images.getImage ("KR2_Knob.png")),
      handle ({}, 0, macroGUIState),
      display (state, findMacro (state, index))
{
}

KRV_Macro_Panel::KRV_Macro_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& ed)
    : KRV_Panel_Modded_Params (state, xmod, ed),
      macroGUIState ("MacroGUIState"),
      coronaTimer ([this] { timerCallback(); })
{
    for (int i = 0; i < numMacros; ++i)
        macros[(size_t) i] = std::make_unique<Macro> (treeState, macroGUIState, i);

    for (int i = 0; i < numMacros; ++i)
        initialiseSimpleSlider (*macros[(size_t) i], macroIDs[i], {}, false);

    for (auto& m : macros)
    {
        m->handle.macroID = m->slider.getName();
        // The macro number is the last character of the slider's name read as an integer, so a
        // name ending in "3" gives 3 and one ending in a non-digit gives 0.
        m->handle.macroNumber = m->handle.macroID.getLastCharacters (1).getIntValue();
    }

    for (auto& m : macros)
    {
        // addChildComponent keeps a component's own visibility, so each part is made visible
        // first.
        m->handle.setVisible (true);
        addChildComponent (m->handle);
        m->display.setVisible (true);
        addChildComponent (m->display);

        // The panel listens to its children's mice, so a press on a knob, handle or display also
        // reaches mouseDown.
        m->slider.addMouseListener (this, false);
        m->display.addMouseListener (this, false);
        m->handle.addMouseListener (this, false);

        m->slider.acceptsMacros = false;
        m->handle.colour = juce::Colours::white;
    }

    macroGUIState.addListener (this);
    // Starts at 0, and a zero value does not start the timer.
    setCoronas (0);

    for (int i = 0; i < numMacros; ++i)
        if (auto* macro = findMacro (treeState, i))
            macro->getMappingTree().addListener (this);

    for (int i = 0; i < numMacros; ++i)
    {
        const int number = i + 1;
        // A change of one macro's value shows only that macro's coronas, numbered 1 to 4.
        macros[(size_t) i]->valueListener.attachToValueTreeParameter (findMacro (treeState, i),
                                                                      [this, number] (float) { setCoronas (number); }, false);
    }

    if (auto* manager = findPatchManager())
        manager->addListener (this, false);
}

KRV_Macro_Panel::~KRV_Macro_Panel()
{
    // Stopped first so no reset fires while listeners are being removed.
    coronaTimer.stop();
    macroGUIState.removeListener (this);

    for (int i = 0; i < numMacros; ++i)
        if (auto* macro = findMacro (treeState, i))
            macro->getMappingTree().removeListener (this);

    for (auto& m : macros)
    {
        m->valueListener.detach();
        m->slider.removeMouseListener (this);
        m->display.removeMouseListener (this);
        m->handle.removeMouseListener (this);
        m->slider.setLookAndFeel (nullptr);
    }

    if (auto* manager = findPatchManager())
        manager->removeListener (this);
}

VKJuce_UniversalPatchManager* KRV_Macro_Panel::findPatchManager() const
{
    // Null when the processor is not this plugin's, in which case no patch listener is added or
    // removed.
    if (auto* processor = dynamic_cast<KRVAudioProcessor*> (&treeState.processor))
        return processor->getPatchManager();

    return nullptr;
}

void KRV_Macro_Panel::setCoronas (int value)
{
    // No undo manager is passed, so corona changes never enter the undo history. Setting the value
    // already held sends no change, so it does not restart the timer.
    macroGUIState.setProperty (coronasProperty, value, nullptr);
}

void KRV_Macro_Panel::mouseDown (const juce::MouseEvent& e)
{
    // Any press first shows all coronas. A press inside a macro's click area then narrows that: a
    // press in the second area leaves 2.
    setCoronas (allCoronas);

    const auto position = e.getEventRelativeTo (this).position;
    // The event may come from a child, so its position is taken relative to the panel and
    // truncated to whole pixels to match the click areas.
    const juce::Point<int> p ((int) position.x, (int) position.y);

    for (int i = 0; i < numMacros; ++i)
    {
        if (macros[(size_t) i]->clickArea.contains (p))
        {
            setCoronas (i + 1);
            break;
        }
    }
}

void KRV_Macro_Panel::resized()
{
    for (size_t i = 0; i < macros.size(); ++i)
    {
        auto& m = *macros[i];
        // Click areas are kept in local coordinates so mouseDown can test against them directly.
        m.clickArea = nativeToLocal (layout[i].clickArea);
        place (m.slider, layout[i].knob);
        place (m.handle, layout[i].handle);
        place (m.display, layout[i].display);
    }
}

void KRV_Macro_Panel::transformChanged (juce::AffineTransform t)
{
    for (auto& m : macros)
        m->display.menuItemHeight = vantik::gui::PopupDisplay::scaledMenuItemHeight (t);
}

void KRV_Macro_Panel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only a non-zero coronas value restarts the timer; writing 0, the timer's own reset included,
    // does not.
    const bool coronasShown = property == coronasProperty && (bool) tree[property];
    // Amount changes can come from any of the four mapping trees the panel listens to.
    const bool amountChanged = property == vantik::MacroProcessorParameter::amountProperty;

    if (coronasShown || amountChanged)
        coronaTimer.restart (coronaHoldMs);
}

void KRV_Macro_Panel::patchChanged (VKJuce_UniversalPatchManager*)
{
    setCoronas (allCoronas);
}

void KRV_Macro_Panel::timerCallback()
{
    // Writes 0 while skipping this panel, so the reset does not come back into
    // valueTreePropertyChanged; every other listener still hears it.
    macroGUIState.setPropertyExcludingListener (this, coronasProperty, 0, nullptr);
}
