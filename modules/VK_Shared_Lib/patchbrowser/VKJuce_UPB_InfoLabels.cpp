/*
 * Implements the information-panel labels. paint first fills a box behind the text, 70 % of the
 * label's height tall and starting 15 % down, and then draws the text either by the label's own
 * routine or by the look-and-feel's Label drawing. The underlined caption draws the standard label
 * and then a line along its bottom edge.
 */
#include "VKJuce_UPB_InfoLabels.h"

#include "UPB_StyleSheet.h"
#include "VKJuce_UPB_LookAndFeel.h"

#include <cmath>

void InfoLabel::mouseEnter (const juce::MouseEvent&)
{
    if (hoverEnabled && onMouseEnter != nullptr)
        onMouseEnter();
}

void InfoLabel::mouseExit (const juce::MouseEvent&)
{
    if (hoverEnabled && onMouseExit != nullptr)
        onMouseExit();
}

float InfoLabel::returnBackgroundWidth()
{
    if (getText().isEmpty())
        return 0.0f;

    // The 10-pixel padding is added before scaling: a 40-pixel text at a font scale of 1.5 gives
    // (40 + 10) x 1.5 = 75.
    return (getFont().getStringWidthFloat (getText()) + 10.0f) * UPB_StyleSheet::fontSizeMultiplier;
}

void InfoLabel::paint (juce::Graphics& g)
{
    // The box takes the style sheet's background of the browser look-and-feel; under any other
    // look-and-feel, that of a default sheet.
    auto background = UPB_StyleSheet().getBackgroundColour();
    if (auto* lnf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        background = lnf->getStyleSheet().getBackgroundColour();

    const auto h = (float) getHeight();
    g.setColour (background.brighter (0.1f));
    // For a label 20 pixels high, the box spans y 3 to 17 and starts at the left edge.
    g.fillRect (juce::Rectangle<float> (0.0f, 0.15f * h, returnBackgroundWidth(), 0.7f * h));

    if (drawsOwnText)
        drawOwnText (g);
    else
        juce::Label::paint (g);
}

void InfoLabel::drawOwnText (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (findColour (juce::Label::backgroundColourId));
    g.fillRect (-1, -1, w + 2, h + 2);

    // A disabled label draws its text and outline at half alpha.
    const auto alpha = isEnabled() ? 1.0f : 0.5f;

    if (! isBeingEdited())
    {
        const auto ownFont = getFont();
        g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (ownFont);

        // The text area is the lower 85 % of the height, rounded down, and jmin keeps it within h.
        // For h = 20, t = 17, so the area starts 3 pixels down, plus the top border.
        const auto t = juce::jmin (h, (int) (0.85 * h));
        const auto edges = getBorderSize();
        const juce::Rectangle<int> area (edges.getLeft(), h - t + edges.getTop(), w - edges.getLeftAndRight(),
                                         t - edges.getTopAndBottom());
        g.drawFittedText (getText(), area, getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / ownFont.getHeight())), getMinimumHorizontalScale());

        g.setColour (findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (isEnabled())
    {
        g.setColour (findColour (juce::Label::outlineColourId));
    }

    g.drawRect (getLocalBounds());
}

void UnderlinedLabel::paint (juce::Graphics& g)
{
    juce::Label::paint (g);

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (findColour (juce::Label::textColourId));
    // The line lies on the bottom edge, runs over 80 % of the width and is 20 % of the height
    // thick.
    g.drawLine (0.0f, h, 0.8f * w, h, 0.2f * h);
}
