/*
 * Shows the selected library node's name, author, notes and tags, laid out as fractions of the
 * component's size. The constructor joins the library's listeners and wires the notes' hover
 * callbacks. nodeSelected passes a selected node to setDisplay, which clears everything, fills the
 * labels and tag boxes and lays out again; nodeRemoved only clears. Hovering over notes too wide
 * for their label swaps the tag row for the full-notes box, and handleAsyncUpdate repaints and
 * re-lays everything.
 */
#include "VKJuce_UPB_PatchInfo.h"

#include "UPB_StyleSheet.h"
#include "VKJuce_UPB_Identifiers.h"

#include <cmath>

VKJuce_UPB_PatchInfo::VKJuce_UPB_PatchInfo (VKJuce_UPB_MDL_Manager* mdl) : library (mdl)
{
    initDisplay (nameCaption, nameValue, "Patch Name");
    initDisplay (authorCaption, authorValue, "Patch Author");
    initDisplay (notesCaption, notesValue, "Patch Notes");

    addAndMakeVisible (tagsCaption);
    tagsCaption.setText ("Patch Tags", juce::dontSendNotification);
    tagsCaption.setFont (UPB_StyleSheet::getOswaldFont());

    for (auto& box : tagBoxes)
    {
        addAndMakeVisible (box);
        box.setFont (UPB_StyleSheet::getRegularFont());
    }

    notesValue.hoverEnabled = true;
    // A minimum horizontal scale of 1 stops the label squeezing long notes into its width.
    notesValue.setMinimumHorizontalScale (1.0f);
    // Both callbacks go through the show/hide pair, which act only while the notes overflow.
    notesValue.onMouseEnter = [this] { showFullNotes(); };
    notesValue.onMouseExit = [this] { hideFullNotes(); };

    // Last child, so it lies above the tag row; the mouse passes through it to the notes below.
    addChildComponent (fullNotes);
    fullNotes.setVisible (false);
    fullNotes.setFont (UPB_StyleSheet::getRegularFont());
    fullNotes.setInterceptsMouseClicks (false, true);
    fullNotes.drawsOwnText = true;
    fullNotes.setJustificationType (juce::Justification::topLeft);
    fullNotes.setMinimumHorizontalScale (1.0f);

    if (library != nullptr && ! library->listeners.contains (this))
        library->listeners.add (this);
}

VKJuce_UPB_PatchInfo::~VKJuce_UPB_PatchInfo()
{
    // Cancels a queued refresh and leaves the listener list before the labels are destroyed.
    cancelPendingUpdate();
    if (library != nullptr)
        library->listeners.remove (this);
}

void VKJuce_UPB_PatchInfo::initDisplay (UnderlinedLabel& caption, InfoLabel& value, const juce::String& captionText)
{
    addAndMakeVisible (caption);
    caption.setText (captionText, juce::dontSendNotification);
    caption.setFont (UPB_StyleSheet::getOswaldFont());
    addAndMakeVisible (value);
    value.setFont (UPB_StyleSheet::getRegularFont());
}

juce::StringArray VKJuce_UPB_PatchInfo::tagEntriesOf (const juce::ValueTree& node)
{
    juce::StringArray entries;
    // Category and types are always added, as empty strings when the node lacks them; the numbered
    // keys only when present.
    entries.add (node[categoryID].toString());
    entries.add (node[typesID].toString());

    for (const auto* prefix : { "types", "timbres" })
        for (int i = 0; i < 10; ++i)
            if (const juce::Identifier key (prefix + juce::String (i)); node.hasProperty (key))
                entries.add (node[key].toString());

    // For example, timbres0 = " Dark, warm " becomes "Dark warm".
    for (auto& e : entries)
        e = e.removeCharacters (",").trim();

    return entries;
}

void VKJuce_UPB_PatchInfo::setDisplay (const juce::ValueTree& node)
{
    // Clearing first keeps boxes beyond the new entry count from holding the previous patch's
    // tags.
    clearDisplay();

    nameValue.setText (node[nameID].toString(), juce::sendNotification);
    authorValue.setText (node[authorID].toString(), juce::sendNotification);
    notesValue.setText (node[notesID].toString(), juce::sendNotification);
    fullNotes.setText (node[notesID].toString(), juce::sendNotification);

    const auto entries = tagEntriesOf (node);
    // Up to 22 entries can come back (2 plus 10 types and 10 timbres), but only the first 20 reach
    // a box.
    for (int k = 0; k < juce::jmin (entries.size(), numTagBoxes); ++k)
        tagBoxes[(size_t) k].setText (entries[k], juce::dontSendNotification);

    // Laid out again because each tag box's width is read from its returnBackgroundWidth during
    // layout.
    resized();
}

void VKJuce_UPB_PatchInfo::clearDisplay()
{
    for (auto* value : { &nameValue, &authorValue, &notesValue })
        value->setText ({}, juce::sendNotification);

    for (auto& box : tagBoxes)
        box.setText ({}, juce::dontSendNotification);
}

void VKJuce_UPB_PatchInfo::refreshLabels()
{
    for (juce::Label* label : { (juce::Label*) &nameCaption, (juce::Label*) &authorCaption, (juce::Label*) &notesCaption,
                                (juce::Label*) &tagsCaption, (juce::Label*) &nameValue, (juce::Label*) &authorValue,
                                (juce::Label*) &notesValue, (juce::Label*) &fullNotes })
        label->repaint();

    for (auto& box : tagBoxes)
        box.repaint();

    resized();
}

void VKJuce_UPB_PatchInfo::handleAsyncUpdate() { refreshLabels(); }

void VKJuce_UPB_PatchInfo::nodeSelected (juce::ValueTree& node)
{
    if (node[selectedID])
        setDisplay (node);
}

// Empties the strip whichever node was removed, even one that is not shown.
void VKJuce_UPB_PatchInfo::nodeRemoved (juce::ValueTree&) { clearDisplay(); }

bool VKJuce_UPB_PatchInfo::notesAreTooWide()
{
    // Rounded up, so 180.3 pixels of text in a 180-pixel label count as too wide.
    const auto needed = std::ceil (notesValue.getFont().getStringWidthFloat (notesValue.getText()));
    return needed > (float) notesValue.getWidth();
}

void VKJuce_UPB_PatchInfo::showFullNotes()
{
    if (! notesAreTooWide())
        return;

    fullNotes.setVisible (true);
    tagsCaption.setVisible (false);
    for (auto& box : tagBoxes)
        box.setVisible (false);
}

void VKJuce_UPB_PatchInfo::hideFullNotes()
{
    // Same test as showFullNotes: notes that fit never swapped anything, so nothing is restored.
    if (! notesAreTooWide())
        return;

    fullNotes.setVisible (false);
    tagsCaption.setVisible (true);
    for (auto& box : tagBoxes)
        box.setVisible (true);
}

void VKJuce_UPB_PatchInfo::paint (juce::Graphics& g)
{
    auto& lnf = getLookAndFeel();
    g.setColour (lnf.isColourSpecified (juce::ResizableWindow::backgroundColourId)
                     ? lnf.findColour (juce::ResizableWindow::backgroundColourId)
                     : juce::Colours::black);
    // Fills one pixel beyond each edge, in the look-and-feel's window background colour or black
    // where none is set.
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
}

void VKJuce_UPB_PatchInfo::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    // Nearest integer, halves away from zero.
    auto place = [] (juce::Component& c, float x, float y, float w, float h) {
        c.setBounds ((int) std::lround (x), (int) std::lround (y), (int) std::lround (w), (int) std::lround (h));
    };

    place (nameCaption, 0.025f * W, 0.0f, 0.275f * W, 0.2f * H);
    place (nameValue, 0.025f * W, 0.2f * H, 0.275f * W, 0.25f * H);
    place (notesCaption, 0.3f * W, 0.0f, 0.4f * W, 0.2f * H);
    place (notesValue, 0.3f * W, 0.2f * H, 0.55f * W, 0.25f * H);
    // The full-notes box runs from 0.1 H to 1.05 H, covering the tag caption and row that it hides
    // while shown.
    place (fullNotes, 0.3f * W, 0.1f * H, 0.55f * W, 0.95f * H);
    place (authorCaption, 0.025f * W, 0.5f * H, 0.275f * W, 0.2f * H);
    place (authorValue, 0.025f * W, 0.7f * H, 0.275f * W, 0.25f * H);
    place (tagsCaption, 0.3f * W, 0.5f * H, 0.4f * W, 0.2f * H);

    // Tags left to right, each box 10 pixels wider than its filled background (the gap to the
    // next); the first box that would cross the right edge, and every box after it, goes out of sight.
    const auto rowY = (int) (0.7f * H);
    const auto rowH = (int) (0.25f * H);
    auto& first = tagBoxes[0];
    // With W = 1000, H = 100 the row sits at y = 70 with height 25, and the first box starts at x
    // = 300 with its background width and no gap added.
    first.setBounds ((int) (0.3f * W), rowY, (int) first.returnBackgroundWidth(), rowH);

    for (size_t k = 1; k < tagBoxes.size(); ++k)
    {
        auto& box = tagBoxes[k];
        const auto x = tagBoxes[k - 1].getRight();
        const auto b = box.returnBackgroundWidth();

        // A previous box ending at 960 with b = 40 gives 960 + 40 + 10 = 1010 > 1000, so this box
        // is parked at (2000, 200) with zero size.
        if ((float) x + b + 10.0f > W)
            box.setBounds ((int) std::lround (2.0f * W), (int) std::lround (2.0f * H), 0, 0);
        else
            box.setBounds (x, rowY, (int) (b + 10.0f), rowH);
    }
}
