/*
 * Maps each skin value to its background image path and loads that image into the editor root's
 * background component.
 */
#include "KRV_Skins.h"

#include "gui/ImageHandler.h"
#include "gui/toolkit/SkinHandler.h"

namespace KRV_Skins
{
juce::String backgroundName (int skin)
{
    switch (skin)
    {
        case SkinHandler::Light: return "Backgrounds/Light/KR2_Background.png";
        case SkinHandler::Dark:  return "Backgrounds/Dark/KR2_Background.png";
        case SkinHandler::Black: return "Backgrounds/Black/KR2_Background.png";
        // Any other value gives an empty name, which showBackground turns into a cleared image.
        default:                 return {};
    }
}

void showBackground (juce::ImageComponent& background, int skin)
{
    const auto name = backgroundName (skin);
    background.setImage (name.isEmpty() ? juce::Image() : Paths::Images.getImage (name));
}
} // namespace KRV_Skins
