#pragma once

// The one-line display above each XMod sub-panel's controls. At rest it shows, dimmed, the name of
// the parameter whose modulation is edited. When one of the sub-parameters of its kind changes (any
// modulatable parameter's LFO sub-parameters for the LFO display, its envelope sub-parameters for the
// envelope display) or a control of its sub-panel is pressed, it shows that sub-parameter's short
// name and value, highlighted, for 4 seconds, then goes back to the dimmed name. Typing into the
// value field sets the sub-parameter shown.
//
// Threads: as its base (changes from any thread, shown on the message thread); everything else
// runs on the message thread.

#include "VK_Shared_Lib/gui/VK_Parameter_Display.h"
#include "VK_Shared_Lib/gui/VK_Slider.h"

#include <functional>

namespace vantik::gui
{
class XMod_Parameter_Display : public Parameter_Display,
                               public Slider::Listener
{
public:
    enum XModType
    {
        LFO = 0,
        Env = 1
    };

    XMod_Parameter_Display (juce::AudioProcessorValueTreeState& treeState, XModType type);
    ~XMod_Parameter_Display() override;

    /** Follows the LFO (or envelope) sub-parameters of every modulatable parameter of the tree. */
    void addListeners() override;
    void removeListeners() override;
    /** Makes the name fixed, dims it and rests on the base name of ownParamID's parameter. */
    void initLabelText() override;

    /** Shows the sub-parameter's short name and value, highlighted, for 4 seconds. */
    void handleAsyncUpdate() override;
    /** Back to the dimmed base name; stops the hold timer. */
    void timerCallback() override;

    /** A pressed control shows its sub-parameter (the slider's name) and value at once. */
    void sliderClicked (Slider* slider) override;

    void resized() override;

    /** Shows the base parameter's name of currentParameter (a sub-parameter; anything else is ignored). */
    void displayParamName();
    /** The two visual states: the label colour at alpha 0xb2 and no effect, or opaque with labelEffect. */
    void dim();
    void highlight();

    /** The sub-parameter identifiers this display follows for one host parameter (none for a
        parameter that is not modulatable, or none). */
    std::function<juce::StringArray (juce::RangedAudioParameter*)> paramIDsFunction;
    int labelColourId = juce::Label::textColourId;
    /** The sub-parameter whose base parameter's name is the resting text. */
    juce::String ownParamID;
    juce::ImageEffectFilter* labelEffect = nullptr;

protected:
    /** Lays the two labels out with the label font at this fraction of the height. */
    void layoutLabels (float fontHeightFactor);

private:
    /** Applies a typed value to the sub-parameter shown, or puts the value text back. */
    void applyTypedValue();
    void setLabelColours (juce::uint8 alpha);
    template <typename Fn>
    void forEachFollowedID (Fn&& fn);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XMod_Parameter_Display)
};
} // namespace vantik::gui
