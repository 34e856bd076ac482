// The observable value (VK_Value): callback and listeners on change.
#include "VK_Shared_Lib/parameters/VK_Value.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Logs 1000 plus the value, so the listener's entries can be told from the callback's plain values
// in one shared log.
struct Recorder : vantik::Value<int>::Listener
{
    explicit Recorder (std::vector<int>& log) : events (log) {}
    void valueChanged (vantik::Value<int>& v) override { events.push_back (1000 + v.get()); }
    std::vector<int>& events;
};
} // namespace

// Setting 3 twice notifies only once, the callback before the listener, both before set returns;
// after removeListener only the callback runs.
TEST (ValuePublisher, NotifiesCallbackThenListenersAtOnceOnlyWhenTheValueChanges)
{
    std::vector<int> events;
    vantik::Value<int> value ("lastAllocatedVoice", 0);
    Recorder listener (events);
    value.onChange = [&] (int v) { events.push_back (v); };
    value.addListener (&listener);

    value.set (3);
    EXPECT_EQ (events, (std::vector<int> { 3, 1003 })); // synchronously, callback first
    value.set (3);
    EXPECT_EQ (events.size(), 2u);

    value.removeListener (&listener);
    value.set (4);
    EXPECT_EQ (events, (std::vector<int> { 3, 1003, 4 }));
    EXPECT_EQ (value.get(), 4);
    EXPECT_EQ (value.getIdentifier().toString(), "lastAllocatedVoice");
}
