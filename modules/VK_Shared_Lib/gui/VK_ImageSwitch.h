#pragma once

// An on/off switch drawn from two state images by the switch look-and-feels. It takes part in
// MIDI learn: a double-click in learn mode removes its controller mapping. Message thread only.

#include "VK_MidiMappable_GUI_Base.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantik::gui
{
class ImageSwitch : public juce::ToggleButton,
                    public MidiMappable_GUI_Base
{
public:
    ImageSwitch (juce::Image onImage, juce::Image offImage);

    void mouseDoubleClick (const juce::MouseEvent& e) override;

    juce::Image onImage, offImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageSwitch)
};
} // namespace vantik::gui
