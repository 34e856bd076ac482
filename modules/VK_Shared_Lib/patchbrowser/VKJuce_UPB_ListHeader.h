#pragma once

// The title bar above a browser list. The patch list's header also carries the search field.
// Message thread.

#include "TextBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VKJuce_UPB_ListHeader : public juce::Component
{
public:
    explicit VKJuce_UPB_ListHeader (juce::String title);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** With the search field: the title is drawn left-aligned and the field takes the middle half. */
    bool showSearchBar = false;
    TextBar searchBar { true };
    juce::String title;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_UPB_ListHeader)
};
