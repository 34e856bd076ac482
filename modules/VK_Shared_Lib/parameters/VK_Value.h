#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace vantik
{
/** A named value that tells a callback and its listeners when it changes.

    Publishing a new value stores it, calls the callback and then notifies the listeners at once,
    on the publishing thread. Publishing the value already held does nothing. Publishing allocates
    nothing, so the audio thread may publish. */
template <typename ValueType>
class Value : public juce::AsyncUpdater
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void valueChanged (Value& source) = 0;
    };

    explicit Value (const juce::Identifier& identifier, ValueType initialValue = {})
        : id (identifier), value (initialValue)
    {
    }

    ~Value() override { cancelPendingUpdate(); }

    /** Stores a new value; the callback and the listeners hear it only when it differs from the held one. */
    void set (ValueType newValue)
    {
        if (newValue == value)
            return;

        value = newValue;

        if (onChange)
            onChange (value);

        handleAsyncUpdate();
    }

    ValueType get() const noexcept { return value; }
    const juce::Identifier& getIdentifier() const noexcept { return id; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Notifies every listener (also used when an asynchronous notification was triggered). */
    void handleAsyncUpdate() override
    {
        cancelPendingUpdate();
        listeners.call ([this] (Listener& l) { l.valueChanged (*this); });
    }

    /** Optional: called with every new value before the listeners. */
    std::function<void (ValueType)> onChange;

private:
    juce::Identifier id;
    ValueType value;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (Value)
};
} // namespace vantik
