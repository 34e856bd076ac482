/*
 * One lazily created timer walks every registered follower every 15 ms and calls deliverPending.
 * Constructing a follower registers it and destroying one unregisters it. The last removal deletes
 * the timer, either at once or at the end of a walk in progress.
 */
#include "VK_ParameterFollower.h"

#include <vector>

namespace vantik::gui
{
namespace
{
/** The one timer that collects every follower's waiting value. Exists while followers exist. */
class Collector final : private juce::Timer
{
public:
    static void add (ParameterFollower* f)
    {
        if (instance == nullptr)
            instance = new Collector();
        instance->followers.push_back (f);
    }

    static void remove (ParameterFollower* f)
    {
        if (instance == nullptr)
            return;

        auto& list = instance->followers;
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (list[i] == f)
            {
                list.erase (list.begin() + (std::ptrdiff_t) i);
                // Entries after a removed one shift down. With the cursor at 3, removing index 1
                // moves the cursor to 2, so the loop's next step reaches the follower formerly at
                // 4.
                if (i < instance->cursor)
                    --instance->cursor;
                break;
            }
        }

        // During a walk, the timer callback deletes the collector itself once the list is empty.
        if (list.empty() && ! instance->collecting)
        {
            delete instance;
            instance = nullptr;
        }
    }

private:
    Collector() { startTimer (ParameterFollower::collectIntervalMs); }
    ~Collector() override { stopTimer(); }

    void timerCallback() override
    {
        // A delivery may add or remove followers: walk by index and let removals move the cursor.
        collecting = true;
        // The size is read again on each pass, so a follower added during delivery is visited in
        // the same walk.
        for (cursor = 0; cursor < followers.size(); ++cursor)
            followers[cursor]->deliverPending();
        collecting = false;

        if (followers.empty())
        {
            // Cleared first, so a later add builds a fresh collector.
            instance = nullptr;
            delete this;
        }
    }

    std::vector<ParameterFollower*> followers;
    size_t cursor = 0;
    bool collecting = false;

    static inline Collector* instance = nullptr;
};
} // namespace

ParameterFollower::ParameterFollower (juce::AudioProcessorParameter& p, std::function<void (float)> onChange)
    : parameter (p), callback (std::move (onChange))
{
    latest = parameter.getValue();
    Collector::add (this);
    parameter.addListener (this);
}

ParameterFollower::~ParameterFollower()
{
    parameter.removeListener (this);
    Collector::remove (this);
}

void ParameterFollower::parameterValueChanged (int, float newValue)
{
    latest.store (newValue);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Any waiting flag is dropped, since this newer value is delivered now.
        pending.store (false);
        if (callback != nullptr)
            callback (newValue);
        return;
    }

    // Any other thread: two atomic stores, nothing else.
    pending.store (true);
}

void ParameterFollower::deliverPending()
{
    // Clearing and testing in one step keeps any flag raised afterwards for the next tick.
    if (pending.exchange (false) && callback != nullptr)
        callback (latest.load());
}
} // namespace vantik::gui
