#pragma once

// The front panel's tempo readout: a small glowing display that always reads "HOST" (the
// instrument follows the host's tempo). It keeps the display base's mouse handling, which only
// moves a value nobody reads, and a double-click does nothing. Message thread only.

#include "VK_Display.h"

namespace vantik::gui
{
class TempoDisplay : public Display
{
public:
    TempoDisplay();

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    /** Draws "HOST" with a faint glow into a fresh image, then the image onto the display. */
    void paint (juce::Graphics& g) override;

    static inline const juce::String hostText { "HOST" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoDisplay)
};
} // namespace vantik::gui
