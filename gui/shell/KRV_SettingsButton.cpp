/*
 * Loads the cog SVG through the editor's image paths and builds a settings button from it.
 */
#include "KRV_SettingsButton.h"

#include "gui/ImageHandler.h"

namespace KRV_SettingsButton
{
juce::File svgFile()
{
    return Paths::Images.getFile (svgName);
}

std::unique_ptr<vantik::gui::SVG_Button> create()
{
    return std::make_unique<vantik::gui::SVG_Button> (svgFile(), initialPressed, initialNormal);
}
} // namespace KRV_SettingsButton
