// The processor's three tempo clocks, their sync switches and the deferred tempo push.

#include "PluginProcessor.h"
#include "synth/ParameterIDs.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class ProcessorTempo : public ::testing::Test
{
protected:
    /** Prepared as a host prepares an instance before its first block. */
    ProcessorTempo()
    {
        processor.setPlayConfigDetails (0, 2, 48000.0, 64);
        processor.prepareToPlay (48000.0, 64);
    }

    void runBlock()
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    /** Runs one block on a thread of its own, which then counts as the audio thread, and more work there. */
    void runBlockOnAudioThread (const std::function<void()>& afterBlock = {})
    {
        std::thread audio ([&]
        {
            runBlock();
            if (afterBlock)
                afterBlock();
        });
        audio.join();
    }

    void setSwitch (const juce::String& id, bool on)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    struct Listener : vantik::ryn::mppi::TimeUnit::Listener
    {
        void tempoChanged (float bpm) override { heard.push_back (bpm); }
        std::vector<float> heard;
    };

    KRVAudioProcessor processor;
};

TEST_F (ProcessorTempo, ClocksStartUnsyncedAtTheInternalTempoWithThePushPending)
{
    for (auto* clock : { &processor.xModTimeUnit, &processor.delayTimeUnit, &processor.globalLfoTimeUnit })
    {
        EXPECT_FALSE (clock->isSynced());
        EXPECT_EQ (clock->getBpm(), 120.0);
        EXPECT_EQ (clock->host_bpm.load(), 120.0);
    }

    EXPECT_TRUE (processor.isTempoUpdatePending());
    EXPECT_EQ (processor.getStoredTempo(), 120.0f);
}

TEST_F (ProcessorTempo, FirstBlockAppliesTheSwitchesThenTheTempo)
{
    Listener xmod, delay, lfo;
    processor.xModTimeUnit.addListener (&xmod);
    processor.delayTimeUnit.addListener (&delay);
    processor.globalLfoTimeUnit.addListener (&lfo);

    runBlock();

    // Each clock hears its switch (sync off: 120), then the tempo push (unsynced: 120), even though nothing changed.
    for (auto* l : { &xmod, &delay, &lfo })
        EXPECT_EQ (l->heard, (std::vector<float> { 120.0f, 120.0f }));

    EXPECT_FALSE (processor.isTempoUpdatePending());

    runBlock(); // nothing pending: nobody hears anything
    EXPECT_EQ (xmod.heard.size(), 2u);

    processor.xModTimeUnit.removeListener (&xmod);
    processor.delayTimeUnit.removeListener (&delay);
    processor.globalLfoTimeUnit.removeListener (&lfo);
}

TEST_F (ProcessorTempo, AStoredTempoTheClocksHoldIsNoPushButAnotherOneIs)
{
    runBlock();
    Listener xmod;
    processor.xModTimeUnit.addListener (&xmod);

    // A restore hands over the tempo again: the clocks have it, so none of them speaks.
    processor.storeTempo (120.0f);
    EXPECT_FALSE (processor.isTempoUpdatePending());
    runBlock();
    EXPECT_TRUE (xmod.heard.empty());

    // Another tempo is pushed at the next block, and going back to the first one is a change again.
    for (const float tempo : { 96.0f, 120.0f })
    {
        processor.storeTempo (tempo);
        EXPECT_TRUE (processor.isTempoUpdatePending()) << tempo;
        runBlock();
        EXPECT_EQ (processor.xModTimeUnit.host_bpm.load(), (double) tempo);
    }
    EXPECT_EQ (xmod.heard, (std::vector<float> { 120.0f, 120.0f })); // unsynced: 120 each time

    // Back and forth before a block: the last one stored reaches the clocks.
    processor.storeTempo (100.0f);
    processor.storeTempo (120.0f);
    runBlock();
    EXPECT_EQ (processor.xModTimeUnit.host_bpm.load(), 120.0);

    processor.xModTimeUnit.removeListener (&xmod);
}

TEST_F (ProcessorTempo, SyncedClocksFollowTheHostTempoOthersStayAt120)
{
    runBlock();
    setSwitch (ParameterIDs::XModSync, true);
    setSwitch (ParameterIDs::DelaySync, false);
    processor.storeTempo (140.0f);

    // Set on the message thread: nothing reaches the clocks before the next block.
    EXPECT_TRUE (processor.isTempoUpdatePending());
    EXPECT_FALSE (processor.xModTimeUnit.isSynced());
    EXPECT_EQ (processor.xModTimeUnit.getBpm(), 120.0);

    runBlock();
    EXPECT_TRUE (processor.xModTimeUnit.isSynced());
    EXPECT_EQ (processor.xModTimeUnit.getBpm(), 140.0);
    EXPECT_EQ (processor.delayTimeUnit.getBpm(), 120.0);
    EXPECT_EQ (processor.delayTimeUnit.host_bpm.load(), 140.0);
    EXPECT_EQ (processor.globalLfoTimeUnit.getBpm(), 120.0);
}

TEST_F (ProcessorTempo, SwitchingDelaySyncOffReturnsTheDelayClockTo120)
{
    setSwitch (ParameterIDs::DelaySync, true);
    processor.storeTempo (90.0f);
    runBlock();
    ASSERT_EQ (processor.delayTimeUnit.getBpm(), 90.0);

    Listener delay;
    processor.delayTimeUnit.addListener (&delay);
    setSwitch (ParameterIDs::DelaySync, false);
    runBlock();
    EXPECT_EQ (processor.delayTimeUnit.getBpm(), 120.0);
    EXPECT_EQ (delay.heard, (std::vector<float> { 120.0f }));
    processor.delayTimeUnit.removeListener (&delay);
}

TEST_F (ProcessorTempo, ZeroTempoIsIgnored)
{
    setSwitch (ParameterIDs::GlobalLfoSync, true);
    processor.storeTempo (100.0f);
    runBlock();
    processor.storeTempo (0.0f);
    EXPECT_FALSE (processor.isTempoUpdatePending());
    runBlock();
    EXPECT_EQ (processor.getStoredTempo(), 100.0f);
    EXPECT_EQ (processor.globalLfoTimeUnit.getBpm(), 100.0);
}

TEST_F (ProcessorTempo, OnlyTheAudioThreadTouchesTheClocks)
{
    runBlockOnAudioThread();
    setSwitch (ParameterIDs::XModSync, true);
    runBlockOnAudioThread();
    ASSERT_TRUE (processor.xModTimeUnit.isSynced());

    // A host thread (neither message nor audio thread) only stores the tempo and leaves the push to the next block.
    // It runs while the audio thread is alive, so the two never share a thread id.
    Listener xmod;
    processor.xModTimeUnit.addListener (&xmod);
    runBlockOnAudioThread ([this]
    {
        std::thread host ([this] { processor.storeTempo (133.0f); });
        host.join();
    });
    EXPECT_TRUE (xmod.heard.empty());
    EXPECT_EQ (processor.xModTimeUnit.getBpm(), 120.0);
    EXPECT_TRUE (processor.isTempoUpdatePending());

    // The message thread leaves it to the next block too.
    processor.storeTempo (133.0f);
    EXPECT_TRUE (xmod.heard.empty());

    runBlockOnAudioThread();
    EXPECT_EQ (processor.xModTimeUnit.getBpm(), 133.0);
    EXPECT_EQ (xmod.heard, (std::vector<float> { 133.0f }));

    // On the audio thread itself the clocks follow at once.
    runBlockOnAudioThread ([this]
    {
        processor.storeTempo (150.0f);
        EXPECT_EQ (processor.xModTimeUnit.getBpm(), 150.0);
    });
    EXPECT_FALSE (processor.isTempoUpdatePending());
    processor.xModTimeUnit.removeListener (&xmod);
}

TEST_F (ProcessorTempo, SyncSwitchesChangeTheTempoTextsOfTheirParameters)
{
    auto& params = processor.getValueTreeState();
    auto* delay = params.getParameter (ParameterIDs::DelayTimeL);
    auto* lfo = params.getParameter (ParameterIDs::GlobalLfoRate);

    processor.storeTempo (90.0f);
    runBlock();
    EXPECT_EQ (delay->getText (delay->getDefaultValue(), 0), "0.5 S");
    EXPECT_EQ (lfo->getText (lfo->convertTo0to1 (2.0f), 0), "1.0000 Hz");

    setSwitch (ParameterIDs::DelaySync, true);
    setSwitch (ParameterIDs::GlobalLfoSync, true);
    runBlock();

    EXPECT_EQ (delay->getText (delay->getDefaultValue(), 0), "1 Beats");
    EXPECT_EQ (delay->getText (delay->convertTo0to1 (0.2f), 0), "3/16 Beats");
    EXPECT_NEAR (delay->convertFrom0to1 (delay->getValueForText ("1 1/2 Beats")), 1.5f, 1.0e-5f);
    EXPECT_NEAR (delay->convertFrom0to1 (delay->getValueForText ("1/0")), 1.0f, 1.0e-5f);
    EXPECT_EQ (lfo->getText (lfo->convertTo0to1 (4.0f), 0), "4 Beats");
    EXPECT_NEAR (lfo->convertFrom0to1 (lfo->getValueForText ("4")), 4.0f, 1.0e-4f);

    // Synced delay times read seconds at the host tempo when unsynced text comes back in.
    setSwitch (ParameterIDs::DelaySync, false);
    runBlock();
    EXPECT_NEAR (delay->convertFrom0to1 (delay->getValueForText ("0.5 S")), 1.0f, 1.0e-5f);
}
} // namespace

namespace
{
TEST (ProcessorLifetime, TwentyInstancesInARowBuildAndTearDownCleanly)
{
    // Run under the address sanitizer's leak checker this shows that nothing outlives an instance.
    for (int i = 0; i < 20; ++i)
    {
        auto processor = std::make_unique<KRVAudioProcessor>();
        juce::AudioProcessor& host = *processor;
        ASSERT_EQ (host.getParameters().size(), 609);
        processor->prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        processor->releaseResources();
    }
}
} // namespace
