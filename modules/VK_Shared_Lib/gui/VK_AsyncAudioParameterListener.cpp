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

void AsyncAudioParameterListener::parameterValueChanged (float normalised)
{
    // A locked parameter keeps its value although the new one is announced: ignore it.
    if (parameter == nullptr || ProcessorParameterBase::isLocked (parameter))
        return;

    value = parameter->convertFrom0to1 (normalised);
    handleAsyncUpdate();
}

void AsyncAudioParameterListener::handleAsyncUpdate()
{
    if (callback != nullptr)
        callback (value.load());
}
} // namespace vantik
