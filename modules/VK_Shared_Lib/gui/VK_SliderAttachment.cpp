#include "VK_SliderAttachment.h"

#include "VK_Shared_Lib/parameters/VK_ProcessorParameterBase.h"

namespace vantik::gui
{
SliderAttachment::SliderAttachment (juce::RangedAudioParameter* p, juce::Slider& s, juce::UndoManager* um,
                                    bool startAtDefault, bool follow)
    : slider (s),
      attachment (*p, [this] (float) { showHeldValue(); }),
      parameter (p),
      undoManager (um),
      followParameter (follow)
{
    slider.setName (parameter->getParameterID());

    // The slider maps its travel with the parameter's own functions, so position, steps and limits
    // are exactly the parameter's.
    auto r = parameter->getNormalisableRange();
    auto from0to1 = [r] (double start, double end, double proportion) mutable {
        r.start = (float) start;
        r.end = (float) end;
        return (double) r.convertFrom0to1 ((float) proportion);
    };
    auto to0to1 = [r] (double start, double end, double value) mutable {
        r.start = (float) start;
        r.end = (float) end;
        return (double) r.convertTo0to1 ((float) value);
    };
    auto legal = [r] (double start, double end, double value) mutable {
        r.start = (float) start;
        r.end = (float) end;
        return (double) r.snapToLegalValue ((float) value);
    };
    juce::NormalisableRange<double> range ((double) r.start, (double) r.end, std::move (from0to1), std::move (to0to1), std::move (legal));
    range.interval = r.interval;
    range.skew = r.skew;
    range.symmetricSkew = r.symmetricSkew;
    slider.setNormalisableRange (range);

    const auto defaultValue = (double) r.convertFrom0to1 (parameter->getDefaultValue());
    slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys());

    slider.setValue (startAtDefault ? defaultValue : (double) parameter->convertFrom0to1 (parameter->getValue()),
                     juce::sendNotificationAsync);
    lastSyncedValue = slider.getValue();

    slider.addListener (this);
}

SliderAttachment::~SliderAttachment()
{
    slider.removeListener (this);

    // A drag cut short (the control re-bound or destroyed mid-drag) still closes its gesture.
    if (gestureOpen)
        parameter->endChangeGesture();
}

void SliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (! followParameter || slider.getValue() == lastSyncedValue)
        return;

    lastSyncedValue = slider.getValue();
    const auto normalised = parameter->convertTo0to1 ((float) slider.getValue());

    if (normalised != parameter->getValue())
    {
        parameter->setValue (normalised);
        parameter->sendValueChangedMessageToListeners (normalised);
    }
}

void SliderAttachment::sliderDragStarted (juce::Slider*)
{
    if (dragDepth++ > 0 || ! followParameter)
        return;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter->beginChangeGesture();
    gestureOpen = true;
}

void SliderAttachment::sliderDragEnded (juce::Slider*)
{
    if (dragDepth == 0 || --dragDepth > 0)
        return;

    if (gestureOpen)
    {
        gestureOpen = false;
        parameter->endChangeGesture();
    }
}

void SliderAttachment::setValue (float newValue)
{
    if (! followParameter || ProcessorParameterBase::isLocked (parameter))
        return;

    slider.setValue ((double) newValue, juce::dontSendNotification);
    lastSyncedValue = slider.getValue();
}

void SliderAttachment::showHeldValue()
{
    // The value the parameter holds when the change arrives, not the value announced: a locked
    // parameter announces values it refuses, and a change announced on another thread may arrive
    // after the lock has come on or gone off. What the parameter holds is right in every case.
    if (! followParameter)
        return;

    slider.setValue ((double) parameter->convertFrom0to1 (parameter->getValue()), juce::dontSendNotification);
    lastSyncedValue = slider.getValue();
}

void SliderAttachment::refreshComponent()
{
    if (followParameter)
    {
        slider.setValue ((double) parameter->convertFrom0to1 (parameter->getValue()), juce::sendNotificationAsync);
        lastSyncedValue = slider.getValue();
    }
}
} // namespace vantik::gui
