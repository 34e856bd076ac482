#pragma once

// The patch browser's information strip: name, author and notes of the patch selected in the
// metadata library, with its tags (category, types, timbres) as a row of boxes. It copies the
// selected "Patch" node into its labels on every selection and empties itself when a node is
// removed. Notes too wide for their label show whole in a taller box (in place of the tag row)
// while the mouse is over them. Drawn by the browser look-and-feel. Message thread only.

#include "VKJuce_UPB_InfoLabels.h"
#include "VKJuce_UPB_MDL_Manager.h"

#include <array>

class VKJuce_UPB_PatchInfo : public juce::Component,
                             public juce::AsyncUpdater,
                             public VKJuce_UPB_MDL_Manager::Listener
{
public:
    static constexpr int numTagBoxes = 20;

    /** Joins the library's listeners (once). */
    explicit VKJuce_UPB_PatchInfo (VKJuce_UPB_MDL_Manager* library);
    ~VKJuce_UPB_PatchInfo() override;

    /** Shows a library "Patch" node: name, author, notes and up to 20 tags. */
    void setDisplay (const juce::ValueTree& patchNode);
    /** Empties name, author, notes and the tag boxes (the full-notes box keeps its text). */
    void clearDisplay();
    /** Repaints every label and lays the strip out again (after a browser font-size change). */
    void refreshLabels();

    void nodeSelected (juce::ValueTree& node) override;
    void nodeRemoved (juce::ValueTree& node) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleAsyncUpdate() override;

    /** The entries a node gives the tag row, in order: "category", "types", "types0".."types9"
        and "timbres0".."timbres9" that the node has; commas removed, trimmed. */
    static juce::StringArray tagEntriesOf (const juce::ValueTree& patchNode);

    VKJuce_UPB_MDL_Manager* library = nullptr;
    UnderlinedLabel nameCaption;
    InfoLabel nameValue;
    UnderlinedLabel authorCaption;
    InfoLabel authorValue;
    UnderlinedLabel notesCaption;
    InfoLabel notesValue;
    InfoLabel fullNotes;
    UnderlinedLabel tagsCaption;
    std::array<InfoLabel, numTagBoxes> tagBoxes;

private:
    void initDisplay (UnderlinedLabel& caption, InfoLabel& value, const juce::String& captionText);
    bool notesAreTooWide();
    void showFullNotes();
    void hideFullNotes();

    JUCE_DECLARE_NON_COPYABLE (VKJuce_UPB_PatchInfo)
};
