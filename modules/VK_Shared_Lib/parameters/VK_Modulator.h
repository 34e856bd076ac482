#pragma once

#include "VK_Parameter.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantik
{
class XModParameter;
struct ChangeQueues;

/** A modulator's sub-parameters in the order they were wired, held in place: every voice holds some
    sixty modulators, each of which would otherwise keep a heap block of its own for seven pointers.
    Holds at most `capacity`; one more is not kept. */
class SubParameterList
{
public:
    static constexpr std::size_t capacity = 7;

    /** Appends one; false, keeping nothing, when the list is full. */
    bool push_back (Parameter* p) noexcept
    {
        if (count >= capacity)
            return false;
        slots[count++] = p;
        return true;
    }

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    Parameter* operator[] (std::size_t i) const noexcept { return slots[i]; }
    Parameter* const* begin() const noexcept { return slots.data(); }
    Parameter* const* end() const noexcept { return slots.data() + count; }

private:
    std::array<Parameter*, capacity> slots {};
    std::uint8_t count = 0;
};

/** Shared base of a modulatable parameter's own LFO and envelope: binds the modulator's host
    sub-parameters to engine parameters that travel through the owning module's change queues,
    keeps the modulation amount and the active and ticking flags, and puts the owner back on its
    module's queue when modulation starts.

    A modulator advances only while it is both active (its amount above the threshold) and ticking
    (started by a note or by its module). Everything but construction and binding runs on the audio thread. */
class Modulator
{
public:
    explicit Modulator (XModParameter& ownerParameter) : owner (&ownerParameter) {}
    virtual ~Modulator();

    virtual void attachParameters (juce::AudioProcessorValueTreeState& tree, const juce::String& baseID) = 0;
    /** The modulator's contribution for the current block. */
    virtual float getValue() = 0;
    virtual void setSampleRate (float rate) = 0;
    /** Advances the modulator by a block of n samples. */
    virtual void tick (float n) = 0;
    virtual void clearBuffers() = 0;
    /** Re-reads the time sub-parameters so that their seconds follow the clock's tempo. */
    virtual void updateTempo() = 0;
    /** Lets the modulator advance again, and queues the owner when it is active. */
    virtual void startTicking();

    /** Wires one sub-parameter: queue pushes, sample rate, callback, identifier, host parameter. */
    void initialiseParameter (juce::AudioProcessorValueTreeState& tree, Parameter& p, const juce::String& id,
                              ValueCallback callback);

    /** Whether the modulator moves at all: active and ticking. */
    bool isRunning() const noexcept { return active && ticking; }

    XModParameter* owner = nullptr;
    SubParameterList parameters;
    float sample_rate = 44100.0f;
    float threshold = 0.001f;
    float amount = 0.0f;
    bool active = false;
    /** The owning module's change queues, handed on to the sub-parameters as they are wired. */
    ChangeQueues* queues = nullptr;
    bool ticking = false;
    /** The tempo the time sub-parameters heard last; none yet. */
    double heardTempo = -1.0;

protected:
    /** Puts the owner on its module's second queue unless it waits there already. */
    void queueOwner();
    /** Stores a new activity state; stopping freezes the owner's ramps, starting queues it while ticking. */
    void setActive (bool nowActive);
    /** Hands a sub-parameter's next value to its callback. */
    static void redeliver (Parameter& p);
    /** Whether the clock's tempo differs from the one this modulator's time sub-parameters heard
        last (always the first time); remembers it. Every tempo change reaches updateTempo, so a
        callback has heard no other tempo since. */
    bool tempoMovedSinceLastHeard (double bpm) noexcept
    {
        const bool moved = ! (bpm == heardTempo);
        heardTempo = bpm;
        return moved;
    }
    /** redeliver, unless that would hand the callback what it holds already: the tempo stayed, no
        new value waits and no ramp runs. Only for callbacks that merely store what they compute
        from the value and the tempo. A restore sends several notifications of one tempo through
        every voice; they would otherwise call every envelope time again each time. */
    static void redeliverIfMoved (Parameter& p, bool tempoMoved)
    {
        // An idle parameter's getValue gives its target, which its last tick delivered.
        if (tempoMoved || p.hasNewValue.load (std::memory_order_relaxed) || p.rampStepsLeft > 0)
            redeliver (p);
    }

    JUCE_DECLARE_NON_COPYABLE (Modulator)
};
} // namespace vantik
