#pragma once

// Generated images for widget tests: film strips whose frames carry their index in their colour,
// and two-tone images, so a test reads from the pixels which frame or half a widget drew.

#include <juce_graphics/juce_graphics.h>

namespace krvgui
{
/** The colour of frame i: red = i % 256, green = i / 256, blue 0x80, opaque. */
inline juce::Colour frameColour (int i)
{
    return juce::Colour ((juce::uint8) (i % 256), (juce::uint8) (i / 256), (juce::uint8) 0x80);
}

inline int frameOf (juce::Colour c) { return c.getRed() + 256 * c.getGreen(); }

/** A strip of frames of frameSize x frameSize pixels, side by side or stacked. */
inline juce::Image filmStrip (int frames, int frameSize, bool horizontal)
{
    juce::Image strip (juce::Image::ARGB, horizontal ? frames * frameSize : frameSize, horizontal ? frameSize : frames * frameSize, true);
    juce::Graphics g (strip);
    for (int i = 0; i < frames; ++i)
    {
        g.setColour (frameColour (i));
        g.fillRect (horizontal ? i * frameSize : 0, horizontal ? 0 : i * frameSize, frameSize, frameSize);
    }
    return strip;
}

/** An image whose left half is one colour and right half another. */
inline juce::Image halves (juce::Colour left, juce::Colour right, int w = 40, int h = 20)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.setColour (left);
    g.fillRect (0, 0, w / 2, h);
    g.setColour (right);
    g.fillRect (w / 2, 0, w - w / 2, h);
    return image;
}

inline juce::Image solid (juce::Colour c, int w = 20, int h = 20)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}
} // namespace krvgui
