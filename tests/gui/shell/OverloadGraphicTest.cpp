// The overload light: its three-step glide towards a level, the frame it draws (read from a film
// strip whose frames carry their index in their colour), and the
// real processor's voice level under a loud chord, fed as the front panel feeds it: every 33 ms of sound.

#include "gui/shell/KRV_Main_Section.h"
#include "gui/shell/OverloadGraphic.h"
#include "harness/DiagnosticImages.h"
#include "harness/EditorProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
TEST (OverloadGraphic, GlidesToEachNewLevelInThreeSteps)
{
    struct Case
    {
        const char* what;
        std::vector<float> levels;
        std::vector<int> frames;
    };
    const Case cases[] = {
        { "a full-scale level from rest", { 13.0f, 13.0f, 13.0f, 13.0f }, { 23, 46, 69, 69 } },
        { "above full scale is full scale", { 26.0f, 26.0f, 26.0f }, { 23, 46, 69 } },
        { "silence from rest stays dark", { 0.0f, 0.0f }, { 0, 0 } },
        { "a negative level counts as silence", { -1.0f, -1.0f }, { 0, 0 } },
        { "half scale", { 6.5f, 6.5f, 6.5f }, { 11, 23, 34 } },
        // A new level in the middle of a ramp restarts from the level reached: 2/3 -> 0 in thirds.
        { "a level changed mid-ramp", { 13.0f, 13.0f, 0.0f, 0.0f, 0.0f }, { 23, 46, 30, 15, 0 } },
    };

    for (const auto& c : cases)
    {
        OverloadGraphic light (krvgui::filmStrip (70, 4, false));
        for (size_t i = 0; i < c.levels.size(); ++i)
        {
            light.setValue (c.levels[i]);
            EXPECT_EQ (light.getFrameIndex(), c.frames[i]) << c.what << ", update " << i;
        }
    }

    OverloadGraphic light (krvgui::filmStrip (70, 4, false));
    light.setValue (13.0f);
    EXPECT_FLOAT_EQ (light.getShownLevel(), 1.0f / 3.0f);
    light.setValue (13.0f);
    EXPECT_FLOAT_EQ (light.getShownLevel(), 2.0f / 3.0f);
    light.setValue (13.0f);
    EXPECT_EQ (light.getShownLevel(), 1.0f);
}

TEST (OverloadGraphic, DrawsItsCurrentFrameStretchedOverItsArea)
{
    OverloadGraphic light (krvgui::filmStrip (70, 4, false));
    light.setSize (8, 8);
    ASSERT_EQ (light.frameImages.size(), 70u);
    EXPECT_EQ (light.frameRectangles[69], juce::Rectangle<int> (0, 276, 4, 4));

    const auto frameDrawn = [&light] { return krvgui::frameOf (krvgui::render (light).getPixelAt (4, 4)); };
    EXPECT_EQ (frameDrawn(), 0);
    for (int i = 0; i < 3; ++i)
        light.setValue (13.0f);
    const auto image = krvgui::render (light);
    EXPECT_TRUE (krvgui::isUniform (image, image.getBounds(), krvgui::frameColour (69), 3)) << "the last frame, stretched";

    // Without its image the light draws nothing and still follows the level.
    OverloadGraphic dark { juce::Image() };
    dark.setSize (8, 8);
    dark.setValue (13.0f);
    EXPECT_EQ (dark.getFrameIndex(), 23);
    EXPECT_EQ (krvgui::countPixels (krvgui::render (dark), { 0, 0, 8, 8 }, [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);
}

/** The real processor playing, and the light fed with its voice level after every 33 ms of sound. */
struct OverloadOnProcessor : krvgui::EditorProcessorFixture
{
    OverloadOnProcessor()
    {
        // The voice level measures the feedback path: feedback on, at full amount.
        param ("ExternalInputState").setValueNotifyingHost (1.0f);
        param ("ExternalInputAmp").setValueNotifyingHost (1.0f);
        processor->prepareToPlay (sampleRate, blockSize);
    }
    ~OverloadOnProcessor() override { processor->releaseResources(); }

    /** Renders blocks worth the milliseconds, with the MIDI in the first block. */
    void play (double ms, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        const auto blocks = (int) std::ceil (ms * sampleRate / 1000.0 / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
            midi.clear();
        }
    }

    /** Plays in steps of the front panel's feed interval, handing the light the level after each. */
    void playAndFeed (int ticks)
    {
        for (int t = 0; t < ticks; ++t)
        {
            play (KRV_Main_Section::overloadFeedIntervalMs);
            light.setValue (processor->getPublishedVoiceLevel());
        }
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 480;

    OverloadGraphic light { krvgui::filmStrip (70, 4, false) };
};

TEST_F (OverloadOnProcessor, ALoudChordLightsItAndSilenceLetsItGoDark)
{
    playAndFeed (6);
    EXPECT_EQ (light.getFrameIndex(), 0) << "nothing played";

    juce::MidiBuffer chord;
    for (int note : { 36, 43, 48, 52, 55, 60, 64, 67 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    play (1.0, chord);

    int brightest = 0;
    for (int t = 0; t < 30; ++t)
    {
        playAndFeed (1);
        brightest = std::max (brightest, light.getFrameIndex());
    }
    RecordProperty ("voiceLevel", juce::String (processor->getPublishedVoiceLevel()).toStdString());
    // Eight loud voices through full feedback measure about 28 here: well past full scale (13).
    EXPECT_GE (brightest, 46) << "voice level " << processor->getPublishedVoiceLevel();

    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    play (1.0, off);
    for (int t = 0; t < 600 && light.getFrameIndex() != 0; ++t) // up to 20 seconds of sound
        playAndFeed (1);
    EXPECT_EQ (light.getFrameIndex(), 0);
}
} // namespace
