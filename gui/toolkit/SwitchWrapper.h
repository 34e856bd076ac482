#pragma once

// Switch bundles of the panels: an image switch with its button attachment (bound by the panel
// base), and a push switch that is one member of a radio group. Message thread only.

#include "KRV_ImageSwitch.h"
#include "VK_Shared_Lib/gui/VK_ButtonAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class SwitchWrapper
{
public:
    /** Separate on and off pictures. */
    SwitchWrapper (juce::Image onImage, juce::Image offImage) : button (onImage, offImage) { button.hasTwoImages = true; }
    /** One picture holding both states. */
    explicit SwitchWrapper (juce::Image image) : button (image, image) {}
    virtual ~SwitchWrapper() = default;

    KRV_ImageSwitch button;
    std::unique_ptr<vantik::gui::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (SwitchWrapper)
};

/** A push switch of a radio group; the panel that builds the group sets groupIndex. The panels
    hand in the image handler's "KR2_PushSwitch.png". */
class GroupSwitchWrapper : public SwitchWrapper
{
public:
    static inline const juce::String imageName { "KR2_PushSwitch.png" };

    explicit GroupSwitchWrapper (juce::Image pushSwitchImage) : SwitchWrapper (pushSwitchImage) {}

    int groupIndex = 0;

    JUCE_DECLARE_NON_COPYABLE (GroupSwitchWrapper)
};
