// The tempo clock (TimeUnit): beat texts, parsing, sync to the host tempo.
#include "VK_Shared_Lib/dsp/TimeUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using vantik::ryn::mppi::TimeUnit;

namespace
{
// The buffer holds width characters, a terminator and 8 spare bytes, all prefilled with '#'. The
// check fails whenever the text printed is longer than width.
std::string printBeats (double beats, int width)
{
    std::vector<char> buf ((size_t) width + 1 + 8, '#');
    TimeUnit::print_beat_fraction (buf.data(), beats, width);
    const std::string text (buf.data());
    EXPECT_LE ((int) text.size(), width);
    return text;
}

struct PrintCase
{
    double beats;
    int width;
    const char* text;
};

// Each case is a value, a width and the expected text. For example 1.5 at width 4 prints only "1",
// and 1000000 at width 7 prints nothing, while near-whole values such as 0.99999994 round to the
// whole number.
const PrintCase printCases[] = {
    { 0.0, 7, "0" },        { 0.25, 7, "1/4" },      { 0.1, 7, "1/10" },      { 0.1875, 7, "3/16" },
    { 1.0 / 3.0, 7, "1/3" }, { 0.99, 7, "1" },        { 1.5, 7, "1 1/2" },     { 12.34, 7, "12 1/3" },
    { 99.9, 7, "99 9/10" }, { 256.0, 7, "256" },     { 0.9375, 7, "13/14" },  { 1.0, 7, "1" },
    { 1.5, 4, "1" },        { 256.0, 15, "256" },    { 256.00390625, 15, "256 1/256" },
    { 999999.0, 7, "999999" }, { 1000000.0, 7, "" }, { 0.99999994, 7, "1" }, { 2.9999999, 7, "3" },
    { 0.24999999, 7, "1/4" }, { 0.16666667f, 7, "1/6" },
    { 2.0 / 3.0, 6, "2/3" }, { 1.0 / 64.0, 7, "1/64" }, { 3.0 / 128.0, 7, "3/128" },
};
} // namespace

TEST (TimeUnitPrint, BeatTextsFollowTheFractionRules)
{
    for (const auto& c : printCases)
        EXPECT_EQ (printBeats (c.beats, c.width), c.text) << "beats " << c.beats << " width " << c.width;
}

// For every width from 0 to 15, including huge, negative, NaN and infinite values, every byte
// after index width must still be '#'. That limits the printer to width characters and a
// terminator.
TEST (TimeUnitPrint, NeverWritesPastTheWidthAndToleratesNonsense)
{
    for (int width = 0; width <= 15; ++width)
    {
        for (double beats : { 0.0, 0.3, 1.5, 7.77, 123.456, 99999.9, 1.0e12, -3.0, std::nan (""), (double) INFINITY })
        {
            std::vector<char> buf ((size_t) width + 1 + 4, '#');
            TimeUnit::print_beat_fraction (buf.data(), beats, width);
            EXPECT_LE (std::strlen (buf.data()), (size_t) width);
            for (size_t i = (size_t) width + 1; i < buf.size(); ++i)
                EXPECT_EQ (buf[i], '#') << "width " << width << " beats " << beats;
        }
    }

    // Negative values and NaN both print as "0".
    EXPECT_EQ (printBeats (-0.5, 7), "0");
    EXPECT_EQ (printBeats (std::nan (""), 7), "0");
}

TEST (TimeUnitScan, BeatTextsGiveSecondsAtTheClockTempo)
{
    struct ScanCase
    {
        const char* text;
        bool ok;
        double seconds;
    };

    // At 120 BPM one beat lasts 0.5 s, so "1 1/2" gives 1.5 × 0.5 = 0.75. "3 4" reads like "3/4",
    // "3/" keeps the whole 3 and trailing words are ignored. Negatives, zero denominators, inf,
    // nan and empty text are refused.
    const ScanCase cases[] = {
        { "1 1/2", true, 0.75 }, { "3/4", true, 0.375 }, { "3 4", true, 0.375 }, { "3", true, 1.5 },
        { "3/", true, 1.5 },     { " 1/4", true, 0.125 }, { "0", true, 0.0 },    { "2 1/2 Beats", true, 1.25 },
        { "-1", false, 0.0 },    { "1/0", false, 0.0 },  { "1 1/0", false, 0.0 }, { "abc", false, 0.0 },
        { "", false, 0.0 },      { "1/-2", false, 0.0 }, { "inf", false, 0.0 },  { "nan", false, 0.0 },
    };

    TimeUnit clock; // 120 BPM

    for (const auto& c : cases)
    {
        // The flag starts true so that scanning has a chance to clear it.
        bool ok = true;
        const auto seconds = clock.scan_time_beats (c.text, ok);
        EXPECT_EQ (ok, c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ (seconds, c.seconds) << c.text;
        }
    }

    // Scanning never sets the flag back to true, even for valid text.
    bool ok = false;
    clock.scan_time_beats ("1/2", ok);
    EXPECT_FALSE (ok) << "a cleared flag stays cleared";
}

TEST (TimeUnitScan, SecondsFollowTheSyncedHostTempo)
{
    TimeUnit clock;
    clock.set_host_bpm (60.0f);

    bool ok = true;
    EXPECT_DOUBLE_EQ (clock.scan_time_beats ("1", ok), 0.5) << "not synced: 120 BPM";

    clock.set_is_synced (true);
    ok = true;
    EXPECT_DOUBLE_EQ (clock.scan_time_beats ("1", ok), 1.0);
    EXPECT_TRUE (ok);
}

// Every text the clock prints reads back as the fraction it shows, and printing that value gives the same text.
TEST (TimeUnitScan, PrintedTextsReadBackAsTheirOwnBeatValue)
{
    // The values are 4097 irregular steps, plus every n/d below 3 for the listed denominators.
    std::vector<double> values;
    for (int i = 0; i <= 4096; ++i)
        values.push_back (i / 16.0 * 1.0137); // irregular steps over 0..263 beats
    for (int d : { 2, 3, 5, 7, 9, 12, 14, 16, 24, 48, 64, 96, 192, 256 })
        for (int n = 1; n < 3 * d; ++n)
            values.push_back ((double) n / d);

    for (int width : { 6, 7, 15 })
    {
        for (auto beats : values)
        {
            const auto text = printBeats (beats, width);
            if (text.empty())
                continue;

            bool ok = true;
            const auto parsed = TimeUnit::scan_beats (text.c_str(), ok);
            ASSERT_TRUE (ok) << text;
            EXPECT_EQ (printBeats (parsed, width), text) << "beats " << beats << " width " << width;
            // Where the width leaves no room for a fraction the whole part stands alone.
            const bool roomForFraction = width - (int) std::to_string ((int) beats).size() - 2 >= 2 || beats < 1.0;
            EXPECT_NEAR (parsed, beats, roomForFraction ? 1.0 / 16.0 : 1.0) << text;

            // A synced clock at odd host tempos must turn the text into seconds that convert back
            // (seconds × bpm / 60) to the scanned beat value.
            for (float hostBpm : { 93.7f, 120.0f, 171.3f })
            {
                TimeUnit clock;
                clock.set_host_bpm (hostBpm);
                clock.set_is_synced (true);
                ok = true;
                const auto seconds = clock.scan_time_beats (text.c_str(), ok);
                ASSERT_TRUE (ok);
                EXPECT_NEAR (seconds * clock.getBpm() / 60.0, parsed, 1e-12 * std::max (1.0, parsed));
            }
        }
    }
}

namespace
{
// Records every tempo it is told about, in order.
struct RecordingListener : TimeUnit::Listener
{
    void tempoChanged (float bpm) override { heard.push_back (bpm); }
    std::vector<float> heard;
};
} // namespace

// Unsynced, the clock uses time base 2 and both tempos start at 120.
TEST (TimeUnitClock, StartsUnsyncedAt120)
{
    TimeUnit clock;
    EXPECT_FALSE (clock.is_synced.load());
    EXPECT_EQ (clock.time_base.load(), 2);
    EXPECT_EQ (clock.atomic_time_base.load(), 2);
    EXPECT_EQ (clock.bpm.load(), 120.0);
    EXPECT_EQ (clock.host_bpm.load(), 120.0);
}

TEST (TimeUnitClock, SyncAndHostTempoReachEveryListener)
{
    TimeUnit clock;
    RecordingListener a, b;
    clock.addListener (&a);
    clock.addListener (&b);
    // Adding a again leaves it with one registration, so a hears the same sequence as b.
    clock.addListener (&a); // a second add changes nothing

    clock.set_host_bpm (90.0f);
    clock.set_is_synced (true);
    EXPECT_EQ (clock.bpm.load(), 90.0);
    EXPECT_EQ (clock.time_base.load(), 1);
    EXPECT_EQ (clock.atomic_time_base.load(), 1);

    clock.set_host_bpm (140.5f);
    clock.set_is_synced (false);
    EXPECT_EQ (clock.time_base.load(), 2);
    EXPECT_EQ (clock.atomic_time_base.load(), 2);
    clock.set_host_bpm (100.0f);

    // Listeners hear the effective tempo on each of the five calls, even when it has not changed.
    // Host 90 while unsynced gives 120, syncing gives 90, host 140.5 while synced gives 140.5,
    // unsyncing gives 120, and host 100 while unsynced gives 120 again.
    const std::vector<float> expected { 120.0f, 90.0f, 140.5f, 120.0f, 120.0f };
    EXPECT_EQ (a.heard, expected);
    EXPECT_EQ (b.heard, expected);
    EXPECT_EQ (clock.host_bpm.load(), 100.0);

    clock.removeListener (&a);
    clock.removeListener (&b);
}

// The remover was added last, so it is called first. It takes second off the list before second's
// turn, so second hears nothing and the remover is called only once.
TEST (TimeUnitClock, AListenerMayRemoveAnotherDuringANotification)
{
    TimeUnit clock;
    RecordingListener second;

    struct Remover : TimeUnit::Listener
    {
        TimeUnit* clock = nullptr;
        TimeUnit::Listener* victim = nullptr;
        int calls = 0;
        void tempoChanged (float) override
        {
            ++calls;
            clock->removeListener (victim);
            clock->removeListener (this);
        }
    } remover;

    remover.clock = &clock;
    remover.victim = &second;
    // The list calls its listeners from the last added to the first.
    clock.addListener (&second);
    clock.addListener (&remover);

    clock.set_host_bpm (80.0f);
    EXPECT_EQ (remover.calls, 1);
    EXPECT_TRUE (second.heard.empty());
    EXPECT_FALSE (clock.hasListener (&remover));
}

// The audio thread moves the clock while another thread reads it for texts (run under TSan).
TEST (TimeUnitClock, ReadersOnOtherThreadsSeeConsistentValues)
{
    TimeUnit clock;
    std::atomic<bool> stop { false };

    // The writer sets host tempos from 60 to 159 and toggles sync. The reader therefore expects
    // time base 1 or 2 and a tempo within 60..160, and it keeps reading until the writer has
    // finished and it has made at least 100 reads.
    std::thread writer ([&] {
        for (int i = 0; i < 20000; ++i)
        {
            clock.set_host_bpm (60.0f + (float) (i % 100));
            clock.set_is_synced ((i & 1) != 0);
        }
        stop = true;
    });

    int reads = 0;
    while (! stop.load() || reads < 100)
    {
        const auto base = clock.atomic_time_base.load();
        const auto tempo = clock.bpm.load();
        EXPECT_TRUE (base == 1 || base == 2);
        EXPECT_TRUE (tempo >= 60.0 && tempo <= 160.0);
        bool ok = true;
        clock.scan_time_beats ("1/4", ok);
        EXPECT_TRUE (ok);
        ++reads;
    }

    writer.join();
    EXPECT_GT (reads, 0);
}
