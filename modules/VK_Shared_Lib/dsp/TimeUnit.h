#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace vantik::ryn::mppi
{
/** A tempo clock: a host-sync switch, the host tempo and the effective tempo (the host tempo while
    synced, 120 BPM otherwise), with listeners that hear every possible tempo change, and the texts
    of beat counts ("1/4", "1 1/2") with their parser.

    The audio thread changes the clock; the editor's and the host's text functions read it from
    other threads, so every field they read is atomic. */
class TimeUnit
{
public:
    /** Told whenever the effective tempo may have changed (on the thread that changed the clock). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tempoChanged (float bpm) = 0;
    };

    static constexpr double unsyncedBpm = 120.0;
    /** The slowest and the fastest tempo a clock runs at, in beats per minute. */
    static constexpr double minBpm = 1.0, maxBpm = 999.0;

    /** A tempo a clock can run at: 0, negative and non-finite tempos give the fallback; any other
        is held within minBpm..maxBpm. A stored or reported tempo passes through here before the
        clocks see it, so that no beat length or rate derived from it leaves the engine's range. */
    static double usableBpm (double bpm, double fallback) noexcept;

    /** Denominators that beat texts may use, ascending. */
    static constexpr int numFractions = 21;
    static const int32_t frac_list[numFractions];

    TimeUnit() = default;

    /** Switches host-tempo sync and tells every listener the effective tempo. */
    void set_is_synced (bool synced);
    /** Hands in the host tempo and tells every listener the effective tempo (also while not synced).
        A tempo that is not usable (see usableBpm) leaves the host tempo as it was. */
    void set_host_bpm (float hostBpm);

    /** Parses a beat text ("3", "3/4", "3 4", "1 1/2") and returns its length in seconds at the current tempo.
        The caller sets ok before the call; it is cleared when the text is not a valid beat count. */
    double scan_time_beats (const char* text, bool& ok) const;

    /** The same parse, giving the beat count itself, independent of the tempo. Every text that
        print_beat_fraction writes reads back as exactly the fraction it shows. */
    static double scan_beats (const char* text, bool& ok);

    /** Writes a beat count as whole part and short fraction, at most width characters plus a
        terminating zero (buf holds width + 1 bytes). */
    static void print_beat_fraction (char* buf, double beats, int width);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }
    bool hasListener (Listener* l) const { return listeners.contains (l); }

    double getBpm() const noexcept { return bpm.load(); }
    bool isSynced() const noexcept { return is_synced.load(); }
    /** Beats to seconds at the effective tempo. */
    double beatsToSeconds (double beats) const noexcept { return beats * 60.0 / bpm.load(); }

    std::atomic<bool> is_synced { false };
    /** 1 = beats (synced), 2 = seconds; always 2 minus is_synced. */
    std::atomic<int32_t> time_base { 2 };
    /** The same value, published for readers on other threads. */
    std::atomic<int32_t> atomic_time_base { 2 };
    /** Effective tempo: host_bpm while synced, else 120. */
    std::atomic<double> bpm { unsyncedBpm };
    std::atomic<double> host_bpm { unsyncedBpm };

private:
    void updateTempoAndNotify();

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (TimeUnit)
};
} // namespace vantik::ryn::mppi
