/*
 * Builds four macro knobs with labels, keeps the label text in step with the library's selected
 * node, and lays them out in four equal columns. The constructor joins the library's listeners and
 * the destructor leaves them before the entries go. nodeSelected feeds setLabels, and
 * handleAsyncUpdate only repaints the knobs.
 */
#include "VKJuce_UPB_MacroSection.h"

#include "UPB_StyleSheet.h"
#include "VKJuce_UPB_Identifiers.h"

VKJuce_UPB_MacroSection::VKJuce_UPB_MacroSection (VKJuce_UPB_MDL_Manager* mdl) : library (mdl)
{
    for (int i = 1; i <= 4; ++i)
    {
        // Fills slot i - 1 and binds entry to it; the knob and label both get the bare macro
        // number "1" .. "4" as component ID.
        auto& entry = *(entries[(size_t) (i - 1)] = std::make_unique<MacroEntry>());
        const auto id = juce::String (i);

        addAndMakeVisible (entry.knob);
        entry.knob.setName ("Macro" + id);
        entry.knob.setComponentID (id);
        entry.knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        entry.knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        entry.knob.setRange (0.0, 1.0, 0.0);

        addAndMakeVisible (entry.label);
        entry.label.setText ("MACRO " + id, juce::dontSendNotification);
        entry.label.setJustificationType (juce::Justification::centred);
        entry.label.setFont (UPB_StyleSheet::getOswaldFont());
        entry.label.setComponentID (id);
    }

    if (library != nullptr && ! library->listeners.contains (this))
        library->listeners.add (this);
}

VKJuce_UPB_MacroSection::~VKJuce_UPB_MacroSection()
{
    // A queued repaint is cancelled and the listener list left first, so neither an async callback
    // nor a library event reaches the section while its entries are destroyed.
    cancelPendingUpdate();
    if (library != nullptr)
        library->listeners.remove (this);

    // Entries from 4 down to 1; within each, the attachment before the label and the knob.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        it->reset();
}

void VKJuce_UPB_MacroSection::setLabels (const juce::ValueTree& node)
{
    for (int i = 1; i <= 4; ++i)
    {
        // A missing property reads as an empty string, so missing and empty names both fall back:
        // with only macro_label2 = "Cutoff" set, the labels read Macro 1, Cutoff, Macro 3, Macro
        // 4.
        const auto text = node[macroLabelID[i - 1]].toString();
        getEntry (i).label.setText (text.isNotEmpty() ? text : "Macro " + juce::String (i), juce::dontSendNotification);
    }
}

void VKJuce_UPB_MacroSection::nodeSelected (juce::ValueTree& node)
{
    // A node without the "selected" property converts to false here, so only a marked node changes
    // the labels.
    if (node[selectedID])
        setLabels (node);
}

void VKJuce_UPB_MacroSection::handleAsyncUpdate()
{
    for (auto& entry : entries)
        entry->knob.repaint();
}

void VKJuce_UPB_MacroSection::paint (juce::Graphics& g)
{
    auto& lnf = getLookAndFeel();
    g.setColour (lnf.isColourSpecified (juce::ResizableWindow::backgroundColourId)
                     ? lnf.findColour (juce::ResizableWindow::backgroundColourId)
                     : juce::Colours::black);
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
}

void VKJuce_UPB_MacroSection::resized()
{
    const auto W = (double) getWidth();
    const auto H = (double) getHeight();
    const auto c = (int) (0.125 * W);
    const auto k = (int) (0.8 * H);
    const auto knobY = (int) (0.4 * H);
    const auto labelY = (int) (0.875 * H);
    const auto labelH = (int) (0.2 * H);

    for (int i = 1; i <= 4; ++i)
    {
        auto& entry = getEntry (i);
        // Centres fall at 1/8, 3/8, 5/8 and 7/8 of the width: W = 400, H = 100 gives c = 50, 80 x
        // 80 knobs centred at x = 50, 150, 250, 350 and y = 40, and 80 x 20 labels centred at y =
        // 87.
        const auto cx = (2 * i - 1) * c;
        entry.knob.setSize (k, k);
        entry.knob.setCentrePosition (cx, knobY);
        entry.label.setSize (k, labelH);
        entry.label.setCentrePosition (cx, labelY);
    }
}
