#include "VK_AsyncAudioParameterListener.h"

#include "VK_Shared_Lib/parameters/VK_ProcessorParameterBase.h"

namespace vantik
{
AsyncAudioParameterListener::~AsyncAudioParameterListener() { detach(); }

void AsyncAudioParameterListener::detach()
{
    follower.reset();
    parameter = nullptr;
}

void AsyncAudioParameterListener::attachToValueTreeParameter (juce::RangedAudioParameter* newParameter,
                                                              std::function<void (float)> newCallback, bool callNow)
{
    detach();
    callback = std::move (newCallback);
    parameter = newParameter;

    if (parameter == nullptr)
        return;

    follower = std::make_unique<gui::ParameterFollower> (*parameter, [this] (float v) { parameterValueChanged (v); });
    value = parameter->convertFrom0to1 (parameter->getValue());

    if (callNow && callback != nullptr)
        callback (value.load());
}

void AsyncAudioParameterListener::parameterValueChanged (float)
{
    if (parameter == nullptr)
        return;

    // The value delivered is the one the parameter holds now, not the one announced: a locked
    // parameter announces values it refuses, and a change announced on another thread may only
    // arrive here after the lock has come on or gone off. While locked, only a held value that was
    // not delivered yet (taken just before the lock) is passed on.
    const auto held = parameter->convertFrom0to1 (parameter->getValue());
    if (ProcessorParameterBase::isLocked (parameter) && held == value.load())
        return;

    value = held;
    handleAsyncUpdate();
}

void AsyncAudioParameterListener::handleAsyncUpdate()
{
    if (callback != nullptr)
        callback (value.load());
}
} // namespace vantik
