#pragma once

// The patch browser's row of four macro knobs, each with the macro's name under it. The browser
// attaches knob i to the host parameter "macro" + i (so turning it is turning the macro on the
// front panel); the names follow the patch selected in the metadata library ("macro_label1" ..
// "macro_label4", "Macro 1" .. "Macro 4" where a patch has none). Drawn by the browser
// look-and-feel. Message thread only.

#include "VKJuce_UPB_MDL_Manager.h"
#include "VK_Shared_Lib/gui/VK_SliderAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class VKJuce_UPB_MacroSection : public juce::Component,
                                public juce::AsyncUpdater,
                                public VKJuce_UPB_MDL_Manager::Listener
{
public:
    struct MacroEntry
    {
        juce::Slider knob;
        juce::Label label;
        /** Filled by the browser; declared last, so it goes before the knob it is attached to. */
        std::unique_ptr<vantik::gui::SliderAttachment> attachment;
    };

    /** Builds the four entries and joins the library's listeners (once). */
    explicit VKJuce_UPB_MacroSection (VKJuce_UPB_MDL_Manager* library);
    ~VKJuce_UPB_MacroSection() override;

    /** Shows the node's "macro_label1" .. "macro_label4", "Macro " + i for a missing or empty one. */
    void setLabels (const juce::ValueTree& patchNode);

    void nodeSelected (juce::ValueTree& node) override;

    /** Repaints the knobs (after a browser font-size change). */
    void handleAsyncUpdate() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Entry i - 1 belongs to macro i. */
    MacroEntry& getEntry (int macro) { return *entries[(size_t) (macro - 1)]; }

    VKJuce_UPB_MDL_Manager* library = nullptr;

private:
    std::array<std::unique_ptr<MacroEntry>, 4> entries;

    JUCE_DECLARE_NON_COPYABLE (VKJuce_UPB_MacroSection)
};
