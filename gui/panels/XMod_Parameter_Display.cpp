/*
 * The constructor picks which sub-parameter lists to follow and listens to all of them on the
 * tree. A change, or a pressed control through sliderClicked, reaches handleAsyncUpdate, which
 * shows the short name and value highlighted and starts the hold timer. timerCallback then puts
 * back the dimmed base name. currentParameter and currentValue carry what is shown, with the value
 * in the parameter's own range rather than normalised.
 */
#include "XMod_Parameter_Display.h"

#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"

#include <cmath>

namespace vantik::gui
{
namespace
{
XModProcessorParameterGenerator::ParameterBase* asModulatable (juce::RangedAudioParameter* p)
{
    // dynamic_cast gives null for a parameter of any other class and for a null pointer, which is
    // how unknown identifiers end up following nothing.
    return dynamic_cast<XModProcessorParameterGenerator::ParameterBase*> (p);
}

ModulatorParameterBase* asSubParameter (juce::RangedAudioParameter* p)
{
    return dynamic_cast<ModulatorParameterBase*> (p);
}

/** True when the framework's reading of a double takes the whole text (an empty text counts). */
bool isWholeNumber (const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    auto cursor = utf8;
    juce::CharacterFunctions::readDoubleValue (cursor);
    const auto consumed = (size_t) (cursor.getAddress() - utf8.getAddress());
    // sizeInBytes counts the terminating zero. For example, "2.5" has 4 bytes and the read
    // consumes 3, so it counts as whole, while the read of "1/4" stops after 1 byte.
    return consumed == utf8.sizeInBytes() - 1;
}
} // namespace

XMod_Parameter_Display::XMod_Parameter_Display (juce::AudioProcessorValueTreeState& state, XModType type)
    : Parameter_Display (state)
{
    // Only the chosen list is followed, so the LFO and envelope displays each react to their own
    // kind of sub-parameter.
    if (type == LFO)
        paramIDsFunction = [] (juce::RangedAudioParameter* p) {
            auto* m = asModulatable (p);
            return m != nullptr ? m->lfoParamIDs : juce::StringArray();
        };
    else
        paramIDsFunction = [] (juce::RangedAudioParameter* p) {
            auto* m = asModulatable (p);
            return m != nullptr ? m->envParamIDs : juce::StringArray();
        };

    valueLabel.onEdit = [this] { applyTypedValue(); };
    addListeners();
}

XMod_Parameter_Display::~XMod_Parameter_Display()
{
    removeListeners();
}

template <typename Fn>
void XMod_Parameter_Display::forEachFollowedID (Fn&& fn)
{
    for (const auto& child : treeState.state)
    {
        // Each child of the state tree carries a parameter's "id"; a child without a known
        // parameter yields a null pointer and so no identifiers.
        auto* parameter = treeState.getParameter (child.getProperty ("id").toString());
        for (const auto& id : paramIDsFunction (parameter))
            fn (id);
    }
}

void XMod_Parameter_Display::addListeners()
{
    forEachFollowedID ([this] (const juce::String& id) { treeState.addParameterListener (id, this); });
}

void XMod_Parameter_Display::removeListeners()
{
    forEachFollowedID ([this] (const juce::String& id) { treeState.removeParameterListener (id, this); });
}

void XMod_Parameter_Display::initLabelText()
{
    nameLabel.setEditable (false, false);
    dim();

    auto* own = treeState.getParameter (ownParamID);
    currentParameter.store (own);
    // The value is stored in the parameter's real range, because handleAsyncUpdate converts it
    // back to 0..1 before asking for text.
    if (own != nullptr)
        currentValue.store ((double) own->convertFrom0to1 (own->getValue()));

    // Calling the timer callback at once shows the resting name without waiting for the timer.
    timerCallback();
}

void XMod_Parameter_Display::handleAsyncUpdate()
{
    auto* parameter = currentParameter.load();
    auto* sub = asSubParameter (parameter);
    if (sub == nullptr)
        return; // only sub-parameters are shown; anything else leaves the display as it is

    const ScopedIgnore ignore (ignoreChanges);

    nameLabel.setText (sub->modulatorName + ": ", juce::dontSendNotification);
    const auto normalised = parameter->convertTo0to1 ((float) currentValue.load());
    // The text is limited to 6 characters.
    valueLabel.setText (parameter->getText (normalised, 6), juce::dontSendNotification);
    valueLabel.setVisible (true);

    highlight();
    startTimer (holdMs);
}

void XMod_Parameter_Display::timerCallback()
{
    displayParamName();
    dim();
    stopTimer();
}

void XMod_Parameter_Display::sliderClicked (Slider* slider)
{
    // The slider's name is the sub-parameter identifier given when it was bound, so a press takes
    // the same path as a change from the host, with the slider's unnormalised value.
    parameterChanged (slider->getName(), (float) slider->getValue());
}

void XMod_Parameter_Display::displayParamName()
{
    if (auto* sub = asSubParameter (currentParameter.load()))
    {
        nameLabel.setText (sub->parentName, juce::dontSendNotification);
        valueLabel.setVisible (false);
    }
}

void XMod_Parameter_Display::setLabelColours (juce::uint8 alpha)
{
    auto& lf = getLookAndFeel();
    const auto colour = lf.isColourSpecified (labelColourId) ? lf.findColour (labelColourId) : juce::Colours::black;

    nameLabel.setColour (labelColourId, colour.withAlpha (alpha));
    valueLabel.setColour (labelColourId, colour.withAlpha (alpha));
}

void XMod_Parameter_Display::dim()
{
    setLabelColours (0xb2);
    if (labelEffect != nullptr)
    {
        nameLabel.setComponentEffect (nullptr);
        valueLabel.setComponentEffect (nullptr);
    }
}

void XMod_Parameter_Display::highlight()
{
    setLabelColours (0xff);
    if (labelEffect != nullptr)
    {
        nameLabel.setComponentEffect (labelEffect);
        valueLabel.setComponentEffect (labelEffect);
    }
}

void XMod_Parameter_Display::applyTypedValue()
{
    const auto typed = valueLabel.getText();
    const auto remainder = typed.removeCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").trim();

    if (isWholeNumber (remainder))
    {
        if (auto* parameter = currentParameter.load())
        {
            // The full typed text, units included, goes to the parameter's own parser; only the
            // check uses the stripped number. Example: "250 ms" leaves "250", which passes.
            const auto v = parameter->getValueForText (typed);
            parameter->setValueNotifyingHost (v);
        }
        return;
    }

    handleAsyncUpdate(); // a text such as 1/4 or 50 %: the current value text comes back
}

void XMod_Parameter_Display::resized()
{
    layoutLabels (0.4f);
}

void XMod_Parameter_Display::layoutLabels (float fontHeightFactor)
{
    const auto w = getWidth();
    const auto h = juce::jmax (0, getHeight());
    const auto font = labelFont.withHeight (fontHeightFactor * (float) h);

    // Example: at 300 by 40 with factor 0.4 the font is 16 high and inner is 250. The value label
    // takes the width of ten X's, at most 250, at the right, and the name label takes the rest,
    // both inside 25-pixel margins. A width of 50 or less gives both labels zero width.
    auto vw = (int) std::ceil (font.getStringWidthFloat ("XXXXXXXXXX"));
    const auto inner = w > 50 ? w - 50 : 0;
    vw = juce::jmin (vw, inner);

    valueLabel.setBounds (25 + inner - vw, 0, vw, h);
    nameLabel.setBounds (25, 0, inner - vw, h);
    nameLabel.setFont (font);
    valueLabel.setFont (font);
}
} // namespace vantik::gui
