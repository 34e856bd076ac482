#pragma once

#include "VK_Shared_Lib/parameters/VK_AudioProcessorBase.h"
#include "VK_Shared_Lib/parameters/VK_Parameter.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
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
    template <typename ParameterType, typename OnAmount>
    void addDestination (juce::String identifier, OnAmount&& onAmount, std::function<void (float)> apply,
                         std::unique_ptr<ParameterType> amountParameter)
    {
        static_assert (std::is_base_of_v<vantik::RampedQueueableParameter, ParameterType>,
                       "amounts are queued engine parameters");

        // A new identifier takes the next index; a repeated one keeps the index it has.
        const auto at = std::lower_bound (order.begin(), order.end(), identifier,
                                          [] (const Entry& e, const juce::String& id) { return e.identifier < id; });
        if (at == order.end() || identifier < at->identifier)
            order.insert (at, Entry { identifier, (int) order.size() });

        auto& parameter = *amountParameter;
        amountParameters.push_back (std::move (amountParameter));
        applyFunctions.push_back (std::move (apply));

        // The amount callback goes to the parameter as it is: one that captures a pointer or a
        // reference is held in place rather than in a heap block of a std::function.
        owner->initialiseParameter (parameter, vantik::ValueCallback (std::forward<OnAmount> (onAmount)), identifier);
    }

    /** Gives back the room the lists grew into beyond what they hold, once every destination is added. */
    void fitToDestinations()
    {
        order.shrink_to_fit();
        amountParameters.shrink_to_fit();
        applyFunctions.shrink_to_fit();
    }

    /** The index of a destination's identifier (-1 for one not added). */
    int indexOf (const juce::String& identifier) const noexcept
    {
        for (const auto& e : order)
            if (e.identifier == identifier)
                return e.index;
        return -1;
    }

    /** Applies a new value x (0 .. 1) to every destination whose amount is not 0, in identifier order. */
    void process (float x)
    {
        for (const auto& entry : order)
        {
            const auto index = (size_t) entry.index;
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
    /** One entry per identifier, sorted by identifier: the index its first destination was added at. */
    struct Entry
    {
        juce::String identifier;
        int index;
    };
    std::vector<Entry> order;
    std::vector<std::unique_ptr<vantik::RampedQueueableParameter>> amountParameters;
    std::vector<std::function<void (float)>> applyFunctions;

private:
    JUCE_DECLARE_NON_COPYABLE (MidiMessageMapper)
};
