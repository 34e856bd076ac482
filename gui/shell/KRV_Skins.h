#pragma once

// The editor root's full background for each skin, from the shared image handler:
// "Backgrounds/Light/KR2_Background.png", ".../Dark/..." and ".../Black/..." for the skins
// SkinHandler::Light, Dark and Black. The root calls showBackground from its skinChanged; the
// skin itself is the setting "EditorSkin" (the commands Command + 1, 2, 3 write it).
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace KRV_Skins
{
/** The background's name in the resource archive; empty for a value that is no skin. */
juce::String backgroundName (int skin);

/** Puts the skin's background into the component, which repaints only when the image differs from
    the one it shows. A value that is no skin, or an image missing from the archive, clears it. */
void showBackground (juce::ImageComponent& background, int skin);
} // namespace KRV_Skins
