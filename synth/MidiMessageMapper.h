#pragma once

#include "VK_Shared_Lib/parameters/VK_AudioProcessorBase.h"
#include "VK_Shared_Lib/parameters/VK_Parameter.h"

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

/** Routes one MIDI value (note velocity, or aftertouch) to a fixed set of destinations at once. Each
    destination has an amount engine parameter that follows its own host parameter and delivers to an
    amount function, and an apply function that takes a new velocity or aftertouch value. Every
    destination whose amount is not zero acts.

    Destinations are added while the owning module is built; process runs on the audio thread and
    neither allocates nor locks. */
class MidiMessageMapper
{
public:
    explicit MidiMessageMapper (vantik::AudioProcessorBase* ownerModule) noexcept : owner (ownerModule) {}

    /** Adds a destination; the mapper takes the amount parameter and wires it to the owner, so that it
        follows the host parameter of the same identifier and delivers to onAmount whenever it is ticked. */
    template <typename ParameterType>
    void addDestination (juce::String identifier, std::function<void (float)> onAmount, std::function<void (float)> apply,
                         std::unique_ptr<ParameterType> amountParameter)
    {
        static_assert (std::is_base_of_v<vantik::RampedQueueableParameter, ParameterType>,
                       "amounts are queued engine parameters");

        if (destinationIndex.find (identifier) == destinationIndex.end())
        {
            const auto index = (int) destinationIndex.size();
            destinationIndex.emplace (identifier, index);
        }

        auto& parameter = *amountParameter;
        amountParameters.push_back (std::move (amountParameter));
        applyFunctions.push_back (std::move (apply));

        owner->initialiseParameter (parameter, std::move (onAmount), identifier);
    }

    /** Applies a new value x (0 .. 1) to every destination whose amount is not 0, in identifier order. */
    void process (float x)
    {
        for (const auto& entry : destinationIndex)
        {
            const auto index = (size_t) entry.second;
            const float a = amountParameters[index]->getValue();

            if (a != 0.0f && applyFunctions[index])
                applyFunctions[index](x);
        }
    }

    /** Every destination's apply function with x, whatever its amount (the last key released: x = 0). */
    void applyToAll (float x)
    {
        for (auto& f : applyFunctions)
            if (f)
                f (x);
    }

    int getNumDestinations() const noexcept { return (int) applyFunctions.size(); }

    vantik::AudioProcessorBase* owner;
    std::map<juce::String, int> destinationIndex;
    std::vector<std::unique_ptr<vantik::RampedQueueableParameter>> amountParameters;
    std::vector<std::function<void (float)>> applyFunctions;

private:
    JUCE_DECLARE_NON_COPYABLE (MidiMessageMapper)
};
