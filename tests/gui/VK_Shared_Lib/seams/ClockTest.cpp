// The clock seam: the manual clock runs due calls in order, long timers restart and stop, the system clock fires.

#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

using vantik::gui::LongTimer;

TEST (ManualClock, RunsDueCallsInTimeOrderAndOnlyThose)
{
    krvgui::TestClock clock;
    juce::StringArray ran;
    auto late = clock.callAfter (10000, [&] { ran.add ("10s"); });
    auto early = clock.callAfter (4000, [&] { ran.add ("4s"); });
    auto alsoEarly = clock.callAfter (4000, [&] { ran.add ("4s second"); });

    clock.advance (3999);
    EXPECT_TRUE (ran.isEmpty());

    clock.advance (1);
    EXPECT_EQ (ran, juce::StringArray ({ "4s", "4s second" }));

    clock.advance (6000);
    EXPECT_EQ (ran, juce::StringArray ({ "4s", "4s second", "10s" }));
    EXPECT_EQ (clock.getNumPending(), 0);
}

TEST (ManualClock, DestroyingThePendingCallCancelsIt)
{
    krvgui::TestClock clock;
    int runs = 0;
    auto pending = clock.callAfter (100, [&] { ++runs; });
    pending.reset();
    clock.advance (1000);
    EXPECT_EQ (runs, 0);
}

TEST (LongTimer, RestartPushesTheExpiryBackAndStopDisarms)
{
    krvgui::TestClock clock;
    int expiries = 0;
    LongTimer timer ([&] { ++expiries; });

    timer.restart (10000);
    clock.advance (9000);
    timer.restart (10000); // a new change restarts the ten seconds
    clock.advance (9000);
    EXPECT_EQ (expiries, 0);
    EXPECT_TRUE (timer.isRunning());

    clock.advance (1000);
    EXPECT_EQ (expiries, 1);
    EXPECT_FALSE (timer.isRunning());

    timer.restart (4000);
    timer.stop();
    clock.advance (5000);
    EXPECT_EQ (expiries, 1);
}

TEST (LongTimer, MayRestartItselfFromItsCallback)
{
    krvgui::TestClock clock;
    int expiries = 0;
    LongTimer timer;
    timer.callback = [&] {
        if (++expiries < 3)
            timer.restart (4000);
    };

    timer.restart (4000);
    clock.advance (20000);
    EXPECT_EQ (expiries, 3);
    EXPECT_FALSE (timer.isRunning());
}

TEST (SystemClock, ACallFiresOnTheMessageLoop)
{
    // The production clock on a short delay: the call arrives through the message loop.
    bool fired = false;
    auto pending = vantik::gui::Clock::getDefault().callAfter (1, [&] { fired = true; });
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return fired; }));
}
