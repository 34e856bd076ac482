/*
 * A toggle button that holds two state images and registers with the MIDI learn base as its own
 * component.
 */
#include "VK_ImageSwitch.h"

#include "VK_Shared_Lib/parameters/VK_MidiCCManager.h"

namespace vantik::gui
{
ImageSwitch::ImageSwitch (juce::Image on, juce::Image off)
    : MidiMappable_GUI_Base (static_cast<juce::Component&> (*this)), onImage (on), offImage (off)
{
}

void ImageSwitch::mouseDoubleClick (const juce::MouseEvent&)
{
    // This is false when no manager is set, so ccManager is non-null here.
    if (isLearnModeOn())
        ccManager->removeMapping (getName());
}
} // namespace vantik::gui
