/*
 * Production ScreenArea: asks the desktop's displays for the display at the point and returns its
 * user area, or an empty rectangle when there is none.
 */
#include "VK_ScreenArea.h"

namespace vantik::gui
{
namespace
{
struct DesktopScreenArea final : ScreenArea
{
    juce::Rectangle<int> getUserArea (juce::Point<int> p) override
    {
        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (p))
            return display->userArea;

        return {};
    }
};
} // namespace

ScreenArea& ScreenArea::getDefault()
{
    static DesktopScreenArea area;
    return area;
}
} // namespace vantik::gui
