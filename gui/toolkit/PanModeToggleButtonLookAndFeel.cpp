/*
 * Gives each pan-spread mode switch a fixed on/off picture pair, loaded once at construction.
 */
#include "PanModeToggleButtonLookAndFeel.h"

PanModeToggleButtonLookAndFeel::PanModeToggleButtonLookAndFeel (PanMode mode, ImageSource images) : panMode (mode)
{
    useOwnImages (imageNames (mode), images);
}

std::pair<juce::String, juce::String> PanModeToggleButtonLookAndFeel::imageNames (PanMode mode)
{
    switch (mode)
    {
        case centred: return { "Pan Spread/Center_On.png", "Pan Spread/Center_Off.png" };
        case random:  return { "Pan Spread/Random_On.png", "Pan Spread/Random_Off.png" };
        // Empty names make useOwnImages load nothing, so this look draws nothing.
        default:      return {};
    }
}
