// krv_stress: drives one instance of the instrument as a demanding host would, for as long as asked,
// and reports what breaks. Build it with the sanitizers (KRV_SANITIZE) to have them watch.
//
//   krv_stress [--seed N] [--seconds S] [--state host|message|off] [--position on|off] [--out DIR]
//   krv_stress --replay DIR
//
// Threads, as a host has them:
//   audio    blocks of random length (1 to 1024 samples) with dense random MIDI: notes, controllers,
//            the hold pedal, the pitch wheel, channel and key pressure, program changes, all notes
//            off and all sound off; every output sample is checked for NaN and infinity. After a
//            warm-up of five seconds of audio, heap allocations on this thread are counted (not in
//            sanitizer builds, whose allocators replace the counter).
//   host     automation of every parameter in gestures.
//   state    saves and restores of the plug-in state: valid ones, and damaged ones (bit flips, cuts,
//            bad lengths, hostile attribute values, tampered processor trees, deep nesting). With
//            "--state message" the same calls run on the message thread; "--state off" makes none.
//   main     the message loop (the instrument's timers, patch loads from program changes).
// With "--position on" the host reports a tempo (now and then a hostile one) and a transport that
// starts and stops; with "off" it reports no position at all.
//
// At the first non-finite sample the current state (state.bin) and the MIDI of the last 256 blocks
// (midi.txt) are written to the output folder; "--replay DIR" restores that state into a fresh
// instance and plays that MIDI again. The summary also gives how often a module found non-finite
// state and reset itself. The exit code is 0 only for a clean run.

#include "AllocationCounter.h"
#include "Paths.h"
#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <thread>

namespace
{
// Blocks vary from 1 to maxBlock samples, and the processor is prepared for maxBlock. Each block
// records at most maxEventsPerBlock events, and the last historyBlocks blocks are kept for replay.
// Allocation counting starts after warmUpSeconds of audio, not wall-clock time.
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 1024;
constexpr int maxEventsPerBlock = 16;
constexpr int historyBlocks = 256;
constexpr double warmUpSeconds = 5.0;

// Which thread makes the state calls, if any.
enum class StateThread { host, message, off };

struct Options
{
    juce::uint32 seed = 1;
    double seconds = 60.0;
    StateThread state = StateThread::host;
    bool position = true;
    juce::File out, replay;
};

/** A small deterministic generator; one per thread. */
struct Rng
{
    // The seed is mixed by a multiply and an add, so that a seed of 0 still gives a non-zero
    // state. Zero would stay zero under the shift-and-xor step. The first output is discarded.
    explicit Rng (juce::uint64 seed) : s (seed * 0x9e3779b97f4a7c15ull + 0x1234567ull) { next(); }

    // Three shift-and-xor steps on the 64-bit state; the result is bits 16 to 47.
    juce::uint32 next() noexcept
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (juce::uint32) (s >> 16);
    }
    /** lo to hi, both included. */
    int range (int lo, int hi) noexcept { return lo + (int) (next() % (juce::uint32) (hi - lo + 1)); }
    // The low 24 bits divided by their maximum, so both 0 and 1 can come out.
    float unit() noexcept { return (float) (next() & 0xffffff) / (float) 0xffffff; }
    // The low 24 bits are compared with p × 2^24: chance (0.3) is true for the lowest 30% of
    // values, and any p of 1 or more is always true.
    bool chance (double p) noexcept { return (double) (next() & 0xffffff) < p * (double) 0x1000000; }

    juce::uint64 s;
};

//==============================================================================
struct Event
{
    // sample is the offset within the block; size is 1 to 3 MIDI bytes.
    int sample = 0, size = 0;
    juce::uint8 bytes[3] {};
};

/** One block as the audio thread played it: enough to play it again. */
struct BlockRecord
{
    // The events are held in a fixed array, so recording a block and resetting the record does not
    // use the heap on the audio thread. hasPosition false means the play head reported nothing for
    // that block.
    int numSamples = 0, numEvents = 0;
    bool hasPosition = false, playing = false;
    double bpm = 0.0;
    std::array<Event, maxEventsPerBlock> events;
};

/** The host's position, written by the audio thread just before each block. */
struct StressPlayHead : juce::AudioPlayHead
{
    // Returns no position when reporting is off, as a host without a transport would. The audio
    // thread writes the fields just before processBlock reads them.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! reporting)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        info.setTimeInSamples (samples);
        return info;
    }

    bool reporting = false, playing = false;
    double bpm = 120.0, ppq = 0.0;
    juce::int64 samples = 0;
};

// Text put into attribute values of damaged states: NaN and infinity spellings, numbers outside
// the float range, negative, tiny and huge values, an empty string and non-numbers.
const char* const hostileTexts[] = { "nan", "NaN", "inf", "-inf", "1e400", "-1e400", "3.4e38", "-3.4e38", "1e30",
                                     "1e-45", "-1", "0", "2", "99999999999", "", "abc", "0x7fffffff", "1e308" };

//==============================================================================
/** What the run found; every field may be read by the main thread while the others run. */
struct Findings
{
    // allocationsAfterWarmUp stays −1 until counting begins; the summary prints that as "not
    // reached".
    std::atomic<long> blocks { 0 }, audioSamples { 0 }, nonFiniteBlocks { 0 }, stateCalls { 0 };
    std::atomic<long> gestures { 0 }, programChanges { 0 }, allocationsAfterWarmUp { -1 };
    std::atomic<long> firstNonFiniteBlock { -1 }, lastNonFiniteBlock { -1 };
    std::atomic<float> peak { 0.0f };

    /** The history at the first non-finite sample, ready when captured is set. */
    std::array<BlockRecord, historyBlocks> frozen;
    // The audio thread fills frozen and frozenCount before it stores captured. The main thread
    // reads them only after it sees captured set.
    int frozenCount = 0;
    std::atomic<bool> captured { false };
};

//==============================================================================
class AudioThread : public juce::Thread
{
public:
    // Each thread derives its own seed (here seed × 3 + 1), so threads given the same seed still
    // draw different sequences.
    AudioThread (KRVAudioProcessor& p, StressPlayHead& h, Findings& f, const Options& o)
        : juce::Thread ("krv_stress audio"), processor (p), head (h), findings (f), rng (o.seed * 3u + 1u), position (o.position)
    {
    }

    // The buffer and MIDI buffer are sized for the largest block up front. Blocks after the
    // warm-up can then reuse their memory instead of allocating.
    void run() override
    {
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        bool counting = false;
        const long baseline = krvstress::AllocationCounter::count();

        while (! threadShouldExit())
        {
            // Counting is switched on once, after 5 × 48000 = 240000 samples. countedFrom is read
            // after the switch, so the difference stored below covers only this thread's
            // allocations from then on.
            if (! counting && (double) findings.audioSamples.load() >= warmUpSeconds * sampleRate)
            {
                counting = true;
                krvstress::AllocationCounter::countThisThread (true);
                countedFrom = krvstress::AllocationCounter::count();
            }

            // The slot in the ring that records this block; the block index is the count before
            // this block is added.
            auto& record = history[(size_t) (findings.blocks.load() % historyBlocks)];
            // In 30% of blocks the size is a power of two from 32 (32 << 0) to 1024 (32 << 5);
            // otherwise any size from 1 to 1024.
            const int n = rng.chance (0.3) ? (32 << rng.range (0, 5)) : rng.range (1, maxBlock);
            buffer.setSize (2, n, false, false, true);
            midi.clear();
            record = {};
            record.numSamples = n;

            // MIDI and the position are drawn from the same generator, always in this order.
            makeMidi (midi, record, n);
            movePosition (record, n);

            processor.processBlock (buffer, midi);
            check (buffer, n);

            // The block count rises only after check(), so check sees this block's index, the same
            // index that chose the history slot.
            findings.blocks.fetch_add (1);
            findings.audioSamples.fetch_add (n);
            // The figure is stored after every block, so the main thread can read a current value
            // at any time.
            if (counting)
                findings.allocationsAfterWarmUp.store (krvstress::AllocationCounter::count() - countedFrom);
        }

        krvstress::AllocationCounter::countThisThread (false);
        juce::ignoreUnused (baseline);
    }

private:
    // Events beyond the per-block cap are dropped. The record and the MIDI buffer receive the same
    // bytes, so the record can replay exactly what was played.
    void addEvent (juce::MidiBuffer& midi, BlockRecord& record, int sample, std::initializer_list<int> bytes)
    {
        if (record.numEvents >= maxEventsPerBlock)
            return;

        auto& e = record.events[(size_t) record.numEvents++];
        e.sample = sample;
        e.size = (int) bytes.size();
        int i = 0;
        for (auto b : bytes)
            e.bytes[i++] = (juce::uint8) b;
        midi.addEvent (e.bytes, e.size, sample);
    }

    void makeMidi (juce::MidiBuffer& midi, BlockRecord& record, int n)
    {
        const int count = rng.range (0, 6);

        for (int k = 0; k < count; ++k)
        {
            const int at = rng.range (0, n - 1);
            // 80% of events go to MIDI channel 1 (channel nibble 0); the rest go to any of the 16
            // channels.
            const int channel = rng.chance (0.8) ? 0 : rng.range (0, 15);
            // Shares out of 1000: note on 30%, note off 26%, controllers 0 to 119 16%, hold pedal
            // 6%, pitch wheel 8%, channel pressure 6%, key pressure 5%, program change 1%, all
            // notes off 1.2% and all sound off 0.8%.
            const int kind = rng.range (0, 999);

            if (kind < 300)
            {
                const int key = rng.range (24, 108);
                // Remembers keys that were sent a note on, so note offs mostly hit notes that are
                // sounding.
                held[(size_t) key] = true;
                addEvent (midi, record, at, { 0x90 | channel, key, rng.range (1, 127) });
            }
            else if (kind < 560)
            {
                int key = rng.range (24, 108);
                // Up to 8 more draws look for a held key; if none is found, the note off goes to
                // the last key drawn anyway.
                for (int tries = 0; tries < 8 && ! held[(size_t) key]; ++tries)
                    key = rng.range (24, 108);
                held[(size_t) key] = false;
                addEvent (midi, record, at, { 0x80 | channel, key, rng.range (0, 127) });
            }
            else if (kind < 720)
                addEvent (midi, record, at, { 0xb0 | channel, rng.range (0, 119), rng.range (0, 127) });
            else if (kind < 780)
                addEvent (midi, record, at, { 0xb0 | channel, 64, rng.chance (0.5) ? 127 : 0 });
            else if (kind < 860)
            {
                const int bend = rng.range (0, 16383);
                // The 14-bit bend value is split into 7-bit halves, low byte first: 8192 sends 0
                // then 64.
                addEvent (midi, record, at, { 0xe0 | channel, bend & 0x7f, bend >> 7 });
            }
            else if (kind < 920)
                addEvent (midi, record, at, { 0xd0 | channel, rng.range (0, 127) });
            else if (kind < 970)
                addEvent (midi, record, at, { 0xa0 | channel, rng.range (24, 108), rng.range (0, 127) });
            else if (kind < 980)
            {
                addEvent (midi, record, at, { 0xc0 | channel, rng.range (0, 40) });
                findings.programChanges.fetch_add (1);
            }
            else if (kind < 992)
            {
                addEvent (midi, record, at, { 0xb0 | channel, 123, 0 });
                // Controllers 123 and 120 (all notes off, all sound off) end every held note, so
                // the held set is emptied.
                held.fill (false);
            }
            else
            {
                addEvent (midi, record, at, { 0xb0 | channel, 120, 0 });
                held.fill (false);
            }
        }
    }

    void movePosition (BlockRecord& record, int n)
    {
        // With --position off, the head reports nothing and none of the tempo or transport draws
        // are made.
        head.reporting = position;
        if (! position)
            return;

        // A hostile tempo is rare (0.2% of blocks). The branch below replaces any tempo that is
        // not finite, not positive or above 999 on the next block. So NaN, infinity, 0, −1 and the
        // huge values last one block, while 0.001 stays until the 1% draw replaces it.
        if (rng.chance (0.002))
        {
            const double hostile[] { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                     1.0e30, 3.0e38, 1.0e-3, 5000.0 };
            head.bpm = hostile[rng.range (0, 7)];
        }
        else if (rng.chance (0.01) || ! std::isfinite (head.bpm) || head.bpm <= 0.0 || head.bpm > 999.0)
        {
            head.bpm = 40.0 + 200.0 * rng.unit();
        }

        if (rng.chance (0.004))
            head.playing = ! head.playing;

        // The record keeps the tempo as reported, hostile or not, so a replay reports the same
        // value.
        record.hasPosition = true;
        record.bpm = head.bpm;
        record.playing = head.playing;

        // The position moves on with 120 bpm in place of an unusable tempo, so ppq stays finite. A
        // block of 480 samples at 120 bpm adds 480 / 48000 × 2 = 0.02 quarters.
        const double bpm = std::isfinite (head.bpm) && head.bpm > 0.0 && head.bpm < 1000.0 ? head.bpm : 120.0;
        if (head.playing)
        {
            head.ppq += (double) n / sampleRate * bpm / 60.0;
            head.samples += n;
        }
    }

    // Only the block's n samples are scanned. Non-finite samples mark the block bad and stay out
    // of the peak.
    void check (const juce::AudioBuffer<float>& buffer, int n)
    {
        bool bad = false;
        float peak = findings.peak.load();

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const auto* d = buffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                if (! std::isfinite (d[i]))
                    bad = true;
                else
                    peak = std::max (peak, std::abs (d[i]));
            }
        }

        findings.peak.store (peak);

        if (! bad)
            return;

        const auto block = findings.blocks.load();
        findings.nonFiniteBlocks.fetch_add (1);
        findings.lastNonFiniteBlock.store (block);

        // Only the first bad block freezes the history, copying the up to 256 latest records
        // oldest first. At block 300 the copy starts at slot (300 + 1 − 256) % 256 = 45 and ends
        // at slot 44, which holds block 300.
        if (findings.firstNonFiniteBlock.load() < 0)
        {
            findings.firstNonFiniteBlock.store (block);
            const int count = (int) std::min<long> (block + 1, historyBlocks);
            for (int i = 0; i < count; ++i)
                findings.frozen[(size_t) i] = history[(size_t) ((block + 1 - count + i) % historyBlocks)];
            findings.frozenCount = count;
            findings.captured.store (true);
        }
    }

    KRVAudioProcessor& processor;
    StressPlayHead& head;
    Findings& findings;
    Rng rng;
    const bool position;
    long countedFrom = 0;
    std::array<bool, 128> held {};
    std::array<BlockRecord, historyBlocks> history;
};

//==============================================================================
class AutomationThread : public juce::Thread
{
public:
    AutomationThread (KRVAudioProcessor& p, Findings& f, juce::uint32 seed)
        : juce::Thread ("krv_stress host"), processor (p), findings (f), rng (seed * 5u + 2u)
    {
    }

    void run() override
    {
        // Works on a copy of the parameter list, taken once.
        const auto params = static_cast<juce::AudioProcessor&> (processor).getParameters();

        while (! threadShouldExit())
        {
            // Each gesture moves one random parameter 1 to 8 times. Values are normalised; 10% of
            // them are exactly 0 or 1. Short waits let the audio thread run blocks in the middle
            // of a gesture.
            auto* p = params[rng.range (0, params.size() - 1)];
            p->beginChangeGesture();
            const int steps = rng.range (1, 8);
            for (int i = 0; i < steps && ! threadShouldExit(); ++i)
            {
                const float v = rng.chance (0.1) ? (rng.chance (0.5) ? 0.0f : 1.0f) : rng.unit();
                p->setValueNotifyingHost (v);
                if (rng.chance (0.3))
                    wait (1);
            }
            p->endChangeGesture();
            findings.gestures.fetch_add (1);
            if (rng.chance (0.5))
                wait (1);
        }
    }

private:
    KRVAudioProcessor& processor;
    Findings& findings;
    Rng rng;
};

//==============================================================================
/** Saves and restores, valid and damaged; run on a host thread or on the message thread. */
class StateStepper
{
public:
    StateStepper (KRVAudioProcessor& p, Findings& f, juce::uint32 seed) : processor (p), findings (f), rng (seed * 7u + 3u) {}

    // Of 100 draws: 0 to 29 save, 30 to 54 restore a saved state, 55 to 94 restore a damaged copy
    // of one, and 95 to 99 restore 0 to 64 random bytes, with a null pointer when there are none.
    void step()
    {
        const int r = rng.range (0, 99);
        findings.stateCalls.fetch_add (1);

        // The first call always saves, so the restore branches always have a state to pick. At
        // most 8 states are kept; once full, a random one is replaced.
        if (r < 30 || saved.isEmpty())
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            if (saved.size() < 8)
                saved.add (block);
            else
                saved.set (rng.range (0, 7), block);
        }
        else if (r < 55)
        {
            const auto& block = saved.getReference (rng.range (0, saved.size() - 1));
            processor.setStateInformation (block.getData(), (int) block.getSize());
        }
        else if (r < 95)
        {
            auto block = damaged (saved.getReference (rng.range (0, saved.size() - 1)));
            processor.setStateInformation (block.getData(), (int) block.getSize());
        }
        else
        {
            juce::MemoryBlock noise ((size_t) rng.range (0, 64));
            for (size_t i = 0; i < noise.getSize(); ++i)
                noise[i] = (char) rng.range (0, 255);
            processor.setStateInformation (noise.isEmpty() ? nullptr : noise.getData(), (int) noise.getSize());
        }
    }

private:
    juce::String hostileText() { return hostileTexts[rng.range (0, (int) std::size (hostileTexts) - 1)]; }

    // Six kinds of damage, 0 to 5. Kinds 0 to 2 work on the bytes; the rest re-encode edited XML.
    juce::MemoryBlock damaged (const juce::MemoryBlock& original)
    {
        juce::MemoryBlock block (original);
        const int kind = rng.range (0, 5);

        if (kind == 0) // bit flips
        {
            // Flips 1 to 8 random bits, each in a random byte.
            for (int i = rng.range (1, 8); --i >= 0;)
                block[(size_t) rng.range (0, (int) block.getSize() - 1)] ^= (char) (1 << rng.range (0, 7));
            return block;
        }

        if (kind == 1) // cut
        {
            // The new length can be anything from 0 up to the full size, so the block may come
            // back empty or whole.
            block.setSize ((size_t) rng.range (0, (int) block.getSize()));
            return block;
        }

        // Overwrites bytes 4 to 7 with a length of −1, 0, 1, the int32 maximum or twice the
        // block's size. A block shorter than 8 bytes falls through; with kind 2 it reaches the
        // last branch below and gets deep nesting instead.
        if (kind == 2 && block.getSize() >= 8) // a length field that does not fit the data
        {
            const juce::int32 lengths[] { -1, 0, 1, std::numeric_limits<juce::int32>::max(), (juce::int32) block.getSize() * 2 };
            const auto length = lengths[rng.range (0, 4)];
            std::memcpy (static_cast<char*> (block.getData()) + 4, &length, 4);
            return block;
        }

        // State that does not parse as XML comes back as an unchanged copy.
        auto xml = juce::AudioProcessor::getXmlFromBinary (original.getData(), (int) original.getSize());
        if (xml == nullptr)
            return block;

        // Sets 1 to 12 random attributes of random elements to hostile text; a chosen element with
        // no attributes is skipped.
        if (kind == 3) // hostile attribute values anywhere
        {
            juce::Array<juce::XmlElement*> elements;
            collect (*xml, elements);
            for (int i = rng.range (1, 12); --i >= 0;)
            {
                auto* e = elements[rng.range (0, elements.size() - 1)];
                if (e->getNumAttributes() > 0)
                    e->setAttribute (e->getAttributeName (rng.range (0, e->getNumAttributes() - 1)), hostileText());
            }
        }
        else if (kind == 4) // a tampered processor tree
        {
            // Each listed key is set, with a 40% chance, to hostile text or an integer from −5 to
            // 99. There is a 20% chance of a nested processor_data element and a 10% chance the
            // element is removed whole.
            auto* processorData = xml->getChildByName ("processor_data");
            if (processorData != nullptr)
            {
                for (auto* key : { "GlobalTempo", "ReverbPreset", "ReverbLock", "DelayLock", "ReleaseLock", "BendRangeLock" })
                    if (rng.chance (0.4))
                        processorData->setAttribute (key, rng.chance (0.5) ? hostileText() : juce::String (rng.range (-5, 99)));
                if (rng.chance (0.2))
                    processorData->createNewChildElement ("processor_data")->setAttribute ("GlobalTempo", hostileText());
                if (rng.chance (0.1))
                    xml->removeChildElement (processorData, true);
            }
        }
        else // deep nesting somewhere
        {
            // Hangs a chain of 10 to 400 nested PARAM elements under a random element.
            juce::Array<juce::XmlElement*> elements;
            collect (*xml, elements);
            auto* e = elements[rng.range (0, elements.size() - 1)];
            for (int depth = rng.range (10, 400); --depth >= 0;)
                e = e->createNewChildElement ("PARAM");
        }

        // The edited XML is encoded again, so the damage sits inside a correctly framed block.
        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*xml, out);
        return out;
    }

    // Collects the element and everything below it, depth first; the root is always included, so a
    // random pick always has an element.
    static void collect (juce::XmlElement& e, juce::Array<juce::XmlElement*>& into)
    {
        into.add (&e);
        for (auto* child : e.getChildIterator())
            collect (*child, into);
    }

    KRVAudioProcessor& processor;
    Findings& findings;
    Rng rng;
    juce::Array<juce::MemoryBlock> saved;
};

class StateHostThread : public juce::Thread
{
public:
    // Steps at random intervals of 1 to 20 ms.
    StateHostThread (KRVAudioProcessor& p, Findings& f, juce::uint32 seed)
        : juce::Thread ("krv_stress state"), stepper (p, f, seed), rng (seed * 11u + 4u)
    {
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            stepper.step();
            wait (rng.range (1, 20));
        }
    }

private:
    StateStepper stepper;
    Rng rng;
};

// Constructed in every run but started only for --state message; the steps then run on the message
// thread every 10 ms while main pumps it.
struct StateMessageTimer : juce::Timer
{
    StateMessageTimer (KRVAudioProcessor& p, Findings& f, juce::uint32 seed) : stepper (p, f, seed) {}
    void timerCallback() override { stepper.step(); }
    StateStepper stepper;
};

//==============================================================================
void writeHistory (const juce::File& file, const BlockRecord* blocks, int count)
{
    // The tempo is written with 17 significant digits so the replayed value matches. Event bytes
    // are two hex digits each.
    juce::String text ("# krv_stress replay: \"block <samples> [bpm <tempo> playing <0|1>]\", then \"  <sample> <bytes in hex>\" per event\n");

    for (int b = 0; b < count; ++b)
    {
        const auto& r = blocks[b];
        text << "block " << r.numSamples;
        if (r.hasPosition)
            text << " bpm " << juce::String (r.bpm, 17) << " playing " << (r.playing ? 1 : 0);
        text << "\n";
        for (int e = 0; e < r.numEvents; ++e)
        {
            text << "  " << r.events[(size_t) e].sample;
            for (int i = 0; i < r.events[(size_t) e].size; ++i)
                text << " " << juce::String::toHexString ((int) r.events[(size_t) e].bytes[i]).paddedLeft ('0', 2);
            text << "\n";
        }
    }

    file.replaceWithText (text);
}

// Comment and blank lines are skipped. A block line's size is clamped to 1 to 1024, and its
// position is read only when all six tokens are there. Event lines attach to the last block, up to
// 16 each and 3 bytes each. Event lines before any block are dropped. Returns false when no block
// was read.
bool readHistory (const juce::File& file, std::vector<BlockRecord>& blocks)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    for (const auto& line : lines)
    {
        auto tokens = juce::StringArray::fromTokens (line.trim(), " ", {});
        tokens.removeEmptyStrings();
        if (tokens.isEmpty() || tokens[0].startsWith ("#"))
            continue;

        if (tokens[0] == "block")
        {
            BlockRecord r;
            r.numSamples = juce::jlimit (1, maxBlock, tokens[1].getIntValue());
            if (tokens.size() >= 6 && tokens[2] == "bpm")
            {
                r.hasPosition = true;
                r.bpm = tokens[3].getDoubleValue();
                // NaN and infinity are matched by their text, with the sign taken from a leading
                // minus.
                if (tokens[3].containsIgnoreCase ("nan"))
                    r.bpm = std::numeric_limits<double>::quiet_NaN();
                else if (tokens[3].containsIgnoreCase ("inf"))
                    r.bpm = tokens[3].startsWith ("-") ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
                r.playing = tokens[5].getIntValue() != 0;
            }
            blocks.push_back (r);
        }
        else if (! blocks.empty() && blocks.back().numEvents < maxEventsPerBlock)
        {
            auto& e = blocks.back().events[(size_t) blocks.back().numEvents++];
            e.sample = tokens[0].getIntValue();
            e.size = std::min (3, tokens.size() - 1);
            for (int i = 0; i < e.size; ++i)
                e.bytes[i] = (juce::uint8) tokens[i + 1].getHexValue32();
        }
    }

    return ! blocks.empty();
}

//==============================================================================
juce::File makeRoot()
{
    // The folder name combines the time and a random number, so separate runs get separate
    // folders. Paths is pointed at it before the presets folder is looked up from Paths.
    auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("krv_stress_" + juce::String (juce::Time::currentTimeMillis()) + "_" + juce::String (juce::Random().nextInt (1000000)));
    root.createDirectory();
    Paths::setRootForTesting (root);

    // The factory patches from the source tree, so program changes have patches to load.
    const juce::File source (KRV_STRESS_FACTORY_PATCHES);
    const juce::File factory (Paths::getPathToPresetsFolder());
    factory.createDirectory();
    source.copyDirectoryTo (factory);
    return root;
}

// Assigns the patches, sorted by name, to the first 32 program-change slots, or to fewer if there
// are fewer patches or slots.
void assignProgramSlots (KRVAudioProcessor& processor)
{
    auto& slots = processor.getPatchManager()->progChangeSlots;
    const auto files = juce::File (Paths::getPathToPresetsFolder()).findChildFiles (juce::File::findFiles, true, "*.xml");
    juce::StringArray names;
    for (auto& f : files)
        names.add (f.getFileNameWithoutExtension());
    names.sort (true);

    for (int i = 0; i < names.size() && i < 32 && i < slots.getNumChildren(); ++i)
        slots.getChild (i).setProperty ("assigned_patch", names[i], nullptr);
}

// Returns 2 so that main can return usage() directly.
int usage()
{
    std::fprintf (stderr, "usage: krv_stress [--seed N] [--seconds S] [--state host|message|off] [--position on|off] [--out DIR]\n"
                          "       krv_stress --replay DIR\n");
    return 2;
}

// Runs the message loop on this thread for ms milliseconds.
void pumpFor (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Restores the saved state, then pumps messages for 100 ms so what the restore queued is handled
// before any block plays. The blocks then play on a separate thread, which is joined before the
// result is printed.
int replay (const Options& o)
{
    std::vector<BlockRecord> blocks;
    if (! readHistory (o.replay.getChildFile ("midi.txt"), blocks))
    {
        std::fprintf (stderr, "krv_stress: no blocks in %s\n", o.replay.getChildFile ("midi.txt").getFullPathName().toRawUTF8());
        return 2;
    }

    KRVAudioProcessor processor;
    StressPlayHead head;
    processor.setPlayHead (&head);
    processor.setPlayConfigDetails (0, 2, sampleRate, maxBlock);
    processor.prepareToPlay (sampleRate, maxBlock);

    juce::MemoryBlock state;
    if (o.replay.getChildFile ("state.bin").loadFileAsData (state))
        processor.setStateInformation (state.getData(), (int) state.getSize());
    pumpFor (100);

    // firstBad stays −1 when no block is bad.
    long firstBad = -1, badBlocks = 0;
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const auto& r = blocks[b];
            // Only the tempo, the transport state and whether a position is reported come from the
            // record.
            head.reporting = r.hasPosition;
            head.bpm = r.bpm;
            head.playing = r.playing;
            buffer.setSize (2, r.numSamples, false, false, true);
            midi.clear();
            for (int e = 0; e < r.numEvents; ++e)
                midi.addEvent (r.events[(size_t) e].bytes, r.events[(size_t) e].size, r.events[(size_t) e].sample);
            processor.processBlock (buffer, midi);

            bool bad = false;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < r.numSamples; ++i)
                    bad = bad || ! std::isfinite (buffer.getSample (ch, i));
            if (bad)
            {
                ++badBlocks;
                if (firstBad < 0)
                    firstBad = (long) b;
            }
        }
    });
    audio.join();
    processor.setPlayHead (nullptr);

    std::printf ("krv_stress replay: %zu blocks, %ld with non-finite samples, first at block %ld\n", blocks.size(), badBlocks, firstBad);
    return badBlocks == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    Options o;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        auto next = [&] () -> juce::String { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };

        // The seed is cut to 32 bits, so 4294967297 runs as seed 1.
        if (a == "--seed")          o.seed = (juce::uint32) next().getLargeIntValue();
        else if (a == "--seconds")  o.seconds = next().getDoubleValue();
        else if (a == "--out")      o.out = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--replay")   o.replay = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--position")
        {
            const auto v = next();
            if (v != "on" && v != "off")
                return usage();
            o.position = v == "on";
        }
        else if (a == "--state")
        {
            const auto v = next();
            if (v == "host")         o.state = StateThread::host;
            else if (v == "message") o.state = StateThread::message;
            else if (v == "off")     o.state = StateThread::off;
            else                     return usage();
        }
        else return usage();
    }

    // The range is tested in its positive form, so a NaN duration is rejected too.
    if (! (o.seconds > 0.0 && o.seconds <= 24.0 * 3600.0))
        return usage();

    if (o.out == juce::File())
        o.out = juce::File::getCurrentWorkingDirectory().getChildFile ("krv-stress-" + juce::String (o.seed));

    // The counter must see what it is meant to see: a container growing through realloc, and new.
    if (krvstress::AllocationCounter::isAvailable())
    {
        const auto before = krvstress::AllocationCounter::count();
        krvstress::AllocationCounter::countThisThread (true);
        {
            juce::Array<int> grown;
            for (int i = 0; i < 1000; ++i)
                grown.add (i);
            auto owned = std::make_unique<juce::MidiBuffer>();
            owned->addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
        }
        krvstress::AllocationCounter::countThisThread (false);
        if (krvstress::AllocationCounter::count() - before < 3)
        {
            std::fprintf (stderr, "krv_stress: the allocation counter does not see allocations in this build\n");
            return 2;
        }
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto root = makeRoot();

    // A replay also runs inside the temporary root with the factory patches, which is deleted
    // before the result is returned.
    if (o.replay != juce::File())
    {
        const auto result = replay (o);
        root.deleteRecursively();
        return result;
    }

    // The processor, the play head and every thread live in this scope. The threads are declared
    // after the processor, so they are destroyed first, and all of it is gone before the root is
    // deleted.
    int exitCode = 0;
    {
        Findings findings;
        StressPlayHead head;
        KRVAudioProcessor processor;
        processor.setPlayHead (&head);
        processor.setPlayConfigDetails (0, 2, sampleRate, maxBlock);
        processor.prepareToPlay (sampleRate, maxBlock);
        assignProgramSlots (processor);
        pumpFor (100);

        AudioThread audio (processor, head, findings, o);
        AutomationThread automation (processor, findings, o.seed);
        StateHostThread stateHost (processor, findings, o.seed);
        StateMessageTimer stateMessage (processor, findings, o.seed);

        audio.startThread();
        automation.startThread();
        if (o.state == StateThread::host)
            stateHost.startThread();
        else if (o.state == StateThread::message)
            stateMessage.startTimer (10);

        std::printf ("krv_stress: seed %u, %.0f s, state calls %s, host position %s, allocation count %s\n", o.seed, o.seconds,
                     o.state == StateThread::host ? "on a host thread" : o.state == StateThread::message ? "on the message thread" : "off",
                     o.position ? "on" : "off", krvstress::AllocationCounter::isAvailable() ? "on" : "unavailable (sanitizer build)");
        std::fflush (stdout);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        double nextReport = 30000.0;
        bool written = false;

        // The main thread pumps messages in 50 ms slices, writes the capture once, prints a report
        // every 30 s and stops after the requested time.
        for (;;)
        {
            pumpFor (50);
            const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

            if (! written && findings.captured.load())
            {
                written = true;
                o.out.createDirectory();
                juce::MemoryBlock state;
                // The state is taken when the main thread sees the capture, which can be several
                // blocks after the first bad one.
                processor.getStateInformation (state);
                o.out.getChildFile ("state.bin").replaceWithData (state.getData(), state.getSize());
                writeHistory (o.out.getChildFile ("midi.txt"), findings.frozen.data(), findings.frozenCount);
                std::printf ("krv_stress: non-finite output at block %ld; state and MIDI written to %s\n",
                             findings.firstNonFiniteBlock.load(), o.out.getFullPathName().toRawUTF8());
                std::fflush (stdout);
            }

            if (elapsed >= nextReport)
            {
                nextReport += 30000.0;
                std::printf ("  %.0f s: %ld blocks (%.0f s of audio), %ld state calls, %ld gestures, non-finite blocks %ld\n",
                             elapsed / 1000.0, findings.blocks.load(), (double) findings.audioSamples.load() / sampleRate,
                             findings.stateCalls.load(), findings.gestures.load(), findings.nonFiniteBlocks.load());
                std::fflush (stdout);
            }

            if (elapsed >= o.seconds * 1000.0)
                break;
        }

        // State callers stop first, then automation, then audio. The last pump handles messages
        // still queued, and the play head is detached before it goes out of scope.
        stateMessage.stopTimer();
        stateHost.stopThread (10000);
        automation.stopThread (10000);
        audio.stopThread (10000);
        pumpFor (100);
        processor.setPlayHead (nullptr);

        // Stays −1 if the warm-up was never reached. In a sanitizer build, count() always returns
        // 0, so once counting starts the value is 0.
        const auto allocations = findings.allocationsAfterWarmUp.load();
        const auto resets = processor.getNonFiniteResets();
        std::printf ("krv_stress: done. %ld blocks, %.0f s of audio, %ld program changes, %ld state calls, %ld gestures\n"
                     "  non-finite blocks: %ld (first %ld, last %ld), peak %.3f\n"
                     "  modules reset after non-finite state: voices %d, delay %d, reverb %d, output %d\n"
                     "  audio-thread allocations after warm-up: %s\n",
                     findings.blocks.load(), (double) findings.audioSamples.load() / sampleRate, findings.programChanges.load(),
                     findings.stateCalls.load(), findings.gestures.load(), findings.nonFiniteBlocks.load(),
                     findings.firstNonFiniteBlock.load(), findings.lastNonFiniteBlock.load(), (double) findings.peak.load(),
                     resets.voices, resets.delay, resets.reverb, resets.output,
                     ! krvstress::AllocationCounter::isAvailable() ? "not counted (sanitizer build)"
                         : allocations < 0 ? "not reached" : juce::String (allocations).toRawUTF8());

        // A module that had to reset itself is a fault found, even though nothing reached the output.
        if (findings.nonFiniteBlocks.load() > 0 || allocations > 0 || resets.voices + resets.delay + resets.reverb + resets.output > 0)
            exitCode = 1;
    }

    // Removes the temporary root, including the copied factory patches.
    root.deleteRecursively();
    return exitCode;
}
