/*
 * Shows a changed parameter's name and value. parameterChanged stores them and then either shows
 * them at once or leaves a flag that the 15 ms collector picks up. handleAsyncUpdate writes the
 * labels and restarts the 4-second hold. ScopedIgnore sets ignoreChanges while the display writes
 * its own labels, so parameterChanged drops any announcement made during that time.
 */
#include "VK_Parameter_Display.h"

#include "VK_ParameterFollower.h"

namespace vantik::gui
{
Parameter_Display::Parameter_Display (juce::AudioProcessorValueTreeState& state)
    : treeState (state),
      labelFont (juce::LookAndFeel::getDefaultLookAndFeel().getLabelFont (nameLabel)),
      valueLabel (*this, currentParameter)
{
    nameLabel.setText ({}, juce::dontSendNotification);
    addAndMakeVisible (nameLabel);

    addChildComponent (valueLabel);
    valueLabel.setEditable (true, false, false);
    valueLabel.setJustificationType (juce::Justification::right);

    holdTimer.callback = [this] {
        // Repeats until stopped, as a juce::Timer does; the callback may stop or restart it.
        holdTimer.restart (holdTimer.getInterval());
        timerCallback();
    };

    // Polls for the display's whole lifetime; it is stopped only in the destructor.
    collector.startTimer (ParameterFollower::collectIntervalMs);
}

Parameter_Display::~Parameter_Display()
{
    collector.stopTimer();
    holdTimer.stop();
}

void Parameter_Display::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (ignoreChanges.load())
        return;

    // Only identifiers of the tree are shown; anything else leaves the display as it is.
    auto* parameter = treeState.getParameter (parameterID);
    if (parameter == nullptr)
        return;

    currentParameter.store (parameter);
    // Stored in the parameter's own range, as the tree's listeners receive it; handleAsyncUpdate
    // converts it back to 0..1 for getText.
    currentValue.store ((double) newValue);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updatePending.store (false);
        handleAsyncUpdate();
        return;
    }

    updatePending.store (true);
}

void Parameter_Display::Collector::timerCallback()
{
    // The exchange makes each flagged change show only once.
    if (display.updatePending.exchange (false))
        display.handleAsyncUpdate();
}

void Parameter_Display::handleAsyncUpdate()
{
    auto* parameter = currentParameter.load();
    if (parameter == nullptr)
        return;

    const ScopedIgnore ignore (ignoreChanges);

    nameLabel.setText (parameter->getName (50) + ": ", juce::dontSendNotification);
    valueLabel.setVisible (true);
    const auto normalised = parameter->convertTo0to1 ((float) currentValue.load());
    // Asks the parameter for its value text in at most five characters.
    valueLabel.setText (parameter->getText (normalised, 5), juce::dontSendNotification);

    // Each change restarts the full hold, so a burst of changes keeps the value on screen.
    startTimer (holdMs);
}

void Parameter_Display::setText (juce::String text)
{
    const ScopedIgnore ignore (ignoreChanges);

    displayText = text;
    nameLabel.setText (text, juce::dontSendNotification);
    valueLabel.setText ({}, juce::dontSendNotification);
    valueLabel.setVisible (false);
}

void Parameter_Display::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The name gets 70 percent of the width: 200 pixels give 140 to the name and 60 to the value.
    const auto nameWidth = juce::jmin (w, (int) (0.7 * w));

    nameLabel.setBounds (0, 0, nameWidth, h);
    valueLabel.setBounds (nameWidth, 0, w - nameWidth, h);

    // The text is half the display's height, such as 15 for 30 pixels.
    const auto font = labelFont.withHeight (0.5f * (float) h);
    nameLabel.setFont (font);
    valueLabel.setFont (font);
}

void Parameter_Display::startTimer (int intervalMs)
{
    holdTimer.restart (intervalMs);
}

void Parameter_Display::stopTimer()
{
    holdTimer.stop();
}

//==============================================================================
Parameter_Display::ParamValueLabel::ParamValueLabel (Parameter_Display& o, std::atomic<juce::RangedAudioParameter*>& p)
    : currentParameter (p), owner (o)
{
}

void Parameter_Display::ParamValueLabel::textWasEdited()
{
    if (onEdit != nullptr)
        onEdit();
}

void Parameter_Display::ParamValueLabel::editorShown (juce::TextEditor*)
{
    // Pauses the hold so the idle text cannot come back while a value is being typed.
    owner.stopTimer();
}

void Parameter_Display::ParamValueLabel::editorAboutToBeHidden (juce::TextEditor*)
{
    // A full 4000 ms hold starts again when the editor closes.
    owner.startTimer (holdMs);
}
} // namespace vantik::gui
