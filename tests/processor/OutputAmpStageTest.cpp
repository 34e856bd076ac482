// The processor's output stage (VK_OutputAmpStage): gain ramps, unity and zero.
#include "PluginProcessor.h"
#include "VK_OutputAmpStage.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "VK_Shared_Lib/parameters/VK_MacroManager.h"

#include <gtest/gtest.h>

namespace
{
struct OutputStage : ::testing::Test
{
    void SetUp() override
    {
        processor.getAudioThread().markCurrent();
        stage.setSampleRate (48000.0f);
        stage.initialiseParameters();
    }

    void TearDown() override { processor.getAudioThread().forget(); }

    void setGain (float real)
    {
        auto* p = processor.getValueTreeState().getParameter ("OutputGain");
        p->setValueNotifyingHost (p->convertTo0to1 (real));
    }

    /** The gain parameter moves one ramp step per block: let it arrive. */
    void settle()
    {
        for (int i = 0; i < 12; ++i)
        {
            auto b = ones (4);
            stage.process (b);
        }
    }

    juce::AudioBuffer<float> ones (int n)
    {
        juce::AudioBuffer<float> b (2, n);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1.0f, n);
        return b;
    }

    KRVAudioProcessor processor;
    vantik::ryn::mppi::TimeUnit clock;
    vantik::MacroManager macros { processor.getValueTreeState() };
    VK_OutputAmpStage stage { processor.getValueTreeState(), 44100.0f, clock, macros };
};
} // namespace

TEST_F (OutputStage, FirstBlockRampsUpFromSilenceToTheDeliveredGain)
{
    setGain (1.0f);
    stage.outputGain.killRamp(); // deliver the target at the first drain
    auto b = ones (64);
    stage.process (b);
    EXPECT_EQ (b.getSample (0, 0), 0.0f);
    EXPECT_NEAR (b.getSample (1, 63), 1.0f - 1.0f / 64.0f, 1e-6f); // last sample short of the target by one step
    EXPECT_NEAR (b.getSample (0, 32), 0.5f, 1e-6f);
}

TEST_F (OutputStage, GainOfExactlyOneLeavesTheBufferUntouched)
{
    setGain (1.0f);
    settle();

    juce::AudioBuffer<float> b (2, 64);
    juce::Random r (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            b.setSample (ch, i, r.nextFloat() - 0.5f);
    juce::AudioBuffer<float> copy (b);

    stage.process (b);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (b.getReadPointer (ch), copy.getReadPointer (ch), 64 * sizeof (float)), 0);
}

TEST_F (OutputStage, GainOfZeroRampsDownThenClearsExactly)
{
    setGain (1.0f);
    settle();

    setGain (0.0f);
    stage.outputGain.killRamp();
    auto first = ones (100);
    stage.process (first);
    EXPECT_EQ (first.getSample (0, 0), 1.0f);
    EXPECT_NEAR (first.getSample (0, 99), 0.01f, 1e-6f);

    auto second = ones (100);
    stage.process (second);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (second.getSample (1, i), 0.0f);
}

TEST_F (OutputStage, EmptyBlockHandsOverTheTargetWithoutARamp)
{
    setGain (1.0f);
    for (int i = 0; i < 12; ++i)
    {
        juce::AudioBuffer<float> empty (2, 0);
        stage.process (empty);
    }

    auto b = ones (8);
    stage.process (b);
    EXPECT_EQ (b.getSample (0, 0), 1.0f); // no ramp up from 0
}

TEST_F (OutputStage, HalfGainScalesEverySample)
{
    setGain (0.5f);
    settle();
    auto b = ones (32);
    stage.process (b);
    for (int i = 0; i < 32; ++i)
        ASSERT_NEAR (b.getSample (0, i), 0.5f, 1e-6f);
}

TEST_F (OutputStage, TheRampTakesAtMostItsFixedLengthWhateverTheBlockSize)
{
    // A block up to the ramp's length ramps across the whole block; a longer one reaches the new gain
    // at the ramp's length and holds it for the rest of the block.
    for (const int n : { 64, 512, 8192 })
    {
        VK_OutputAmpStage fresh { processor.getValueTreeState(), 44100.0f, clock, macros };
        fresh.setSampleRate (48000.0f);
        fresh.initialiseParameters();
        setGain (0.5f);
        fresh.outputGain.killRamp();

        auto b = ones (n);
        fresh.process (b);
        const int ramp = std::min (n, 512); // about 11 ms at 48 kHz
        const float step = 0.5f / (float) ramp;

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (b.getSample (ch, 0), 0.0f) << n;
            EXPECT_NEAR (b.getSample (ch, ramp / 2), step * (float) (ramp / 2), 1e-6f) << n;
            EXPECT_NEAR (b.getSample (ch, ramp - 1), 0.5f - step, 1e-6f) << n;
            for (int i = ramp; i < n; ++i)
                ASSERT_EQ (b.getSample (ch, i), 0.5f) << n << " sample " << i;
        }

        // The next block starts at the new gain.
        auto next = ones (n);
        fresh.process (next);
        EXPECT_EQ (next.getSample (0, 0), 0.5f) << n;
    }
}
