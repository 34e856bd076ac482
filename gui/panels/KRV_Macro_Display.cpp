/*
 * Fills and shows the macro's assignment menu and paints how many assignments it holds.
 * initialiseMenu walks the macro's mapping tree and adds to count, so every caller other than the
 * constructor clears the menu and count first. The tree listener callbacks rebuild the menu on
 * each added or removed child. removeAll strips the tree under one undo transaction.
 */
#include "KRV_Macro_Display.h"

#include "gui/KRV_StyleSheet.h"

#include "VK_Shared_Lib/parameters/VK_MacroProcessorParameter.h"

using Macro = vantik::MacroProcessorParameter;

KRV_Macro_Display::KRV_Macro_Display (juce::AudioProcessorValueTreeState& state, Macro* macro)
    : treeState (state), macroParameter (macro)
{
    initialiseMenu();

    if (macroParameter != nullptr)
        macroParameter->getMappingTree().addListener (this);
}

KRV_Macro_Display::~KRV_Macro_Display()
{
    if (macroParameter != nullptr)
        macroParameter->getMappingTree().removeListener (this);
}

juce::String KRV_Macro_Display::titleFor (const juce::String& name, double amount)
{
    // Truncates toward zero: an amount of 0.456 gives "Name (45%)", and -0.257 gives "Name
    // (-25%)".
    const auto percent = (int) ((float) amount * 100.0f);
    return name + " (" + juce::String (percent) + "%)";
}

void KRV_Macro_Display::initialiseMenu()
{
    menu.clear();

    if (macroParameter == nullptr)
        return;

    for (const auto& mapping : macroParameter->getMappingTree())
    {
        // Children of any other type are neither listed nor counted.
        if (! mapping.hasType (Macro::mappingType))
            continue;

        const auto id = mapping[Macro::idProperty].toString();
        auto* destination = treeState.getParameter (id);
        // An identifier the tree lacks is shown raw; 30 is the longest name asked of the
        // parameter.
        const auto name = destination != nullptr ? destination->getName (30) : id;
        ++count;

        juce::PopupMenu item;
        // The identifier is captured by value, so the entry removes the mapping it was built for
        // even after the menu is rebuilt.
        item.addItem ("Remove", [this, id] {
            if (macroParameter != nullptr)
                macroParameter->removeMapping (id);
        });
        menu.addSubMenu (titleFor (name, (double) mapping[Macro::amountProperty]), item);
    }

    menu.addSeparator();
    menu.addItem ("Remove All", [this] { removeAll(); });
}

void KRV_Macro_Display::removeAll()
{
    menu.clear();
    count = 0;

    if (macroParameter != nullptr)
    {
        // One undo step of its own: an undo brings back every assignment and nothing else.
        auto* undo = macroParameter->getUndoManager();
        if (undo != nullptr)
            undo->beginNewTransaction();

        auto& tree = macroParameter->getMappingTree();
        // Walks from the last child to the first, so removing one never shifts the index of a
        // child still to come. Every child goes, whatever its type.
        for (int i = tree.getNumChildren(); --i >= 0;)
            tree.removeChild (i, undo);
    }

    initialiseMenu();
}

void KRV_Macro_Display::rebuild()
{
    menu.clear();
    count = 0;
    initialiseMenu();

    if (macroParameter != nullptr)
        macroParameter->getMappingTree().addListener (this);

    repaint();
}

void KRV_Macro_Display::mouseDown (const juce::MouseEvent&)
{
    menu.clear();
    count = 0;
    initialiseMenu();

    if (macroParameter != nullptr)
        macroParameter->getMappingTree().addListener (this);

    // Each entry carries its own action, so the chosen result is ignored.
    showPopupMenu ([] (int) {});
}

void KRV_Macro_Display::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
    juce::Graphics ig (image);

    ig.setFont (displayFont.withHeight (0.85f * (float) getHeight()));
    ig.setColour (StyleSheet::displayBlue);
    // With no assignments the display is blank rather than showing "0".
    ig.drawText (count >= 1 ? juce::String (count) : juce::String(), image.getBounds(), juce::Justification::centred, true);

    juce::GlowEffect glow;
    glow.setGlowProperties (glowRadius, glowColour, {});
    glow.applyEffect (image, ig, 0.8f, 0.3f);

    g.drawImageAt (image, 0, 0);
}
