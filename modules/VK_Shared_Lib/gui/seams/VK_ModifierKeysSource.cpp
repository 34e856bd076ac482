/*
 * Supplies the default modifier-key source, a static object that forwards every query to the
 * framework's real-time modifier state.
 */
#include "VK_ModifierKeysSource.h"

namespace vantik::gui
{
namespace
{
struct SystemModifierKeys final : ModifierKeysSource
{
    juce::ModifierKeys getCurrentModifiersRealtime() override { return juce::ModifierKeys::getCurrentModifiersRealtime(); }
};
} // namespace

ModifierKeysSource& ModifierKeysSource::getDefault()
{
    static SystemModifierKeys source;
    return source;
}
} // namespace vantik::gui
