// krv_image_probe [--same] FILE.png X Y W H RRGGBB [CORNER]: prints the bounding box ("X Y W H", in the
// image's coordinates) of the pixels inside the rectangle X Y W H of a screenshot whose colour differs
// from RRGGBB (with --same: whose colour is RRGGBB), leaving out a square of CORNER pixels at the
// rectangle's bottom right (a resize corner). Prints "none" when there is no such pixel; exits 1 when
// the file cannot be read. For the shell tests that look at an editor in an outside host: what is
// drawn, and where, inside the window; and where a host's own background shows.

#include <juce_graphics/juce_graphics.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main (int argc, char* argv[])
{
    const bool same = argc > 1 && std::strcmp (argv[1], "--same") == 0;
    if (same)
    {
        --argc;
        ++argv;
    }
    if (argc != 7 && argc != 8)
    {
        std::fprintf (stderr, "usage: krv_image_probe [--same] FILE.png X Y W H RRGGBB [CORNER]\n");
        return 2;
    }

    const auto image = juce::ImageFileFormat::loadFrom (juce::File (juce::String (argv[1])));
    if (! image.isValid())
    {
        std::fprintf (stderr, "krv_image_probe: cannot read %s\n", argv[1]);
        return 1;
    }

    const juce::Rectangle<int> area (std::atoi (argv[2]), std::atoi (argv[3]), std::atoi (argv[4]), std::atoi (argv[5]));
    const auto background = juce::Colour ((juce::uint32) (0xff000000u | std::strtoul (argv[6], nullptr, 16)));
    const int corner = argc == 8 ? std::atoi (argv[7]) : 0;
    const auto ignored = juce::Rectangle<int> (area.getRight() - corner, area.getBottom() - corner, corner, corner);

    // Screenshots are lossless, but leave room for a colour that went through a visual's rounding.
    constexpr int tolerance = 6;
    auto differs = [&] (juce::Colour c)
    {
        return std::abs (c.getRed() - background.getRed()) > tolerance || std::abs (c.getGreen() - background.getGreen()) > tolerance
               || std::abs (c.getBlue() - background.getBlue()) > tolerance;
    };

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto inImage = area.getIntersection (image.getBounds());
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = inImage.getY(); y < inImage.getBottom(); ++y)
        for (int x = inImage.getX(); x < inImage.getRight(); ++x)
            if (! ignored.contains (x, y) && differs (pixels.getPixelColour (x, y)) != same)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    if (right < left)
        std::printf ("none\n");
    else
        std::printf ("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
    return 0;
}
