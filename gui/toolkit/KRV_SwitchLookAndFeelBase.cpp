/*
 * Draws image switches either from two whole pictures or from the two halves of one picture, then
 * adds the MIDI badge while learning. By default the current pictures are refreshed from each
 * KRV_ImageSwitch drawn. useOwnImages loads a fixed pair once and turns that refresh off, so
 * derived looks ignore the switch's pictures. currentOnImage and currentOffImage are shared by
 * every switch this look draws.
 */
#include "KRV_SwitchLookAndFeelBase.h"

#include "KRV_ImageSwitch.h"

#include "gui/ImageHandler.h"

KRV_SwitchLookAndFeelBase::ImageSource KRV_SwitchLookAndFeelBase::sharedImages()
{
    return [] (const juce::String& name) { return Paths::Images.getImage (name); };
}

void KRV_SwitchLookAndFeelBase::useOwnImages (const std::pair<juce::String, juce::String>& names, const ImageSource& images)
{
    takeImagesFromSwitch = false;
    // An empty source falls back to the shared image handler.
    const auto& source = images != nullptr ? images : sharedImages();
    // With empty names nothing is loaded, and because switch pictures are now off,
    // drawToggleButton stops at its null check.
    if (names.first.isNotEmpty())
    {
        currentOnImage = source (names.first);
        currentOffImage = source (names.second);
    }
}

juce::Rectangle<int> KRV_SwitchLookAndFeelBase::halfOf (const juce::Image& image, bool rightHalf)
{
    // For a picture 101 pixels wide, half is 50: the left half covers columns 0..49 and the right
    // half 50..99.
    const int half = (int) ((float) image.getWidth() * 0.5f);
    return { rightHalf ? half : 0, 0, half, image.getHeight() };
}

void KRV_SwitchLookAndFeelBase::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    auto* imageSwitch = dynamic_cast<KRV_ImageSwitch*> (&button);
    if (imageSwitch == nullptr)
        return;

    // 1. The switch's own pictures, unless this look brings its own.
    if (takeImagesFromSwitch)
    {
        // Only valid pictures replace the current ones, so a switch without pictures is drawn with
        // those of the last switch this look drew.
        if (imageSwitch->onImage.isValid() && imageSwitch->onImage != currentOnImage)
            currentOnImage = imageSwitch->onImage;
        if (imageSwitch->offImage.isValid() && imageSwitch->offImage != currentOffImage)
            currentOffImage = imageSwitch->offImage;
    }

    // Without an on-picture nothing is drawn, not even the MIDI badge.
    if (currentOnImage.isNull())
        return;

    const bool on = button.getToggleState();
    const juce::Rectangle<int> target (0, 0, button.getWidth(), button.getHeight());

    if (imageSwitch->hasTwoImages)
    {
        // 2. Two pictures: the one of the state, whole.
        const auto& image = on ? currentOnImage : currentOffImage;
        if (image.isValid())
            g.drawImage (image, target.toFloat());
    }
    else
    {
        // 3. One two-frame picture: off on the left, on on the right; an inverted switch shows the other half.
        const bool inverted = imageSwitch->isInverted;
        // Off and plain, or on and inverted, take the left half of the off picture; the other two
        // cases take the right half of the on picture.
        const auto& image = (on != inverted) ? currentOnImage : currentOffImage;
        const bool right = (on != inverted);
        if (image.isValid())
        {
            const auto source = halfOf (image, right);
            g.drawImage (image, 0, 0, target.getWidth(), target.getHeight(), source.getX(), source.getY(), source.getWidth(), source.getHeight());
        }
    }

    // 4. The MIDI controller badge while learning.
    if (imageSwitch->getMidiCCManager() != nullptr && imageSwitch->isLearnModeOn())
    {
        // The badge box is inset by a tenth of the width on every side: a 50x30 switch gets a
        // 40x20 box and text 18 high.
        const float m = 0.1f * (float) button.getWidth();
        const juce::Rectangle<float> area (m, m, juce::jmax (0.0f, (float) button.getWidth() - 2.0f * m),
                                           juce::jmax (0.0f, (float) button.getHeight() - 2.0f * m));
        imageSwitch->drawMidiCCNumber (g, area, 0.9f * area.getHeight());
    }
}
