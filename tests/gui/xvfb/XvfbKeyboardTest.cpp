// The Xvfb tier: the on-screen keyboard played with real mouse events through a window, inside a
// root scaled to half size as the editor scales its native layout, on the real processor, whose
// rendered audio carries the clicked note.

#include "gui/shell/KRV_Image_Keyboard.h"

#include "harness/XvfbFixture.h"
#include "support/SoundMeasures.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct XvfbKeyboard : XvfbDesktopWithProcessor
{
    void SetUp() override
    {
        XvfbDesktopWithProcessor::SetUp();
        if (IsSkipped() || HasFailure())
            return;

        keyboard = std::make_unique<KRV_Image_Keyboard> (keys());
        keyboard->setEditorKeyGeometry();
        window.setSize (964, 205);
        window.addAndMakeVisible (root);
        root.setBounds (0, 0, 1928, 410);
        root.setTransform (juce::AffineTransform::scale (0.5f));
        root.addAndMakeVisible (*keyboard);
        keyboard->setBounds (0, 0, 1928, 410);
        showOnDesktop (window);
    }

    void TearDown() override
    {
        XvfbDesktopWithProcessor::TearDown();
        keyboard.reset();
    }

    juce::MidiKeyboardState& keys() { return fixture->processor->getKeyboardState(); }

    /** A point of the window over the key: low on a white key, high on a black one, or at the
        given fraction of the key's length. */
    juce::Point<float> onWindow (int note, float alongKey = -1.0f)
    {
        const auto r = keyboard->getRectangleForKey (note);
        if (alongKey < 0.0f)
            alongKey = juce::MidiMessage::isMidiNoteBlack (note) ? 0.9f : 0.95f;
        return window.getLocalPoint (keyboard.get(), juce::Point<float> { r.getCentreX(), r.getY() + alongKey * r.getHeight() });
    }

    /** One mouse event through the window's peer; held: the left button is down. */
    void mouseAt (juce::Point<float> position, bool held)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        time += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                held ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, 0.0f, time);
    }

    /** Channel 0 of the processor's output, rendered on a thread of its own as a host would. */
    std::vector<float> renderSeconds (double seconds)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 256;
        auto& processor = *fixture->processor;

        if (! prepared)
        {
            processor.setPlayConfigDetails (0, 2, rate, block);
            processor.prepareToPlay (rate, block);
            prepared = true;
        }

        std::vector<float> out;
        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, block);
            for (int done = 0; done < (int) (seconds * rate); done += block)
            {
                juce::MidiBuffer midi;
                processor.processBlock (buffer, midi);
                out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
            }
        });
        audio.join();
        return out;
    }

    static float rms (const std::vector<float>& x, size_t from, size_t to)
    {
        double sum = 0.0;
        for (auto i = from; i < to; ++i)
            sum += (double) x[i] * x[i];
        return (float) std::sqrt (sum / (double) (to - from));
    }

    juce::Component window, root;
    std::unique_ptr<KRV_Image_Keyboard> keyboard;
    juce::int64 time = juce::Time::currentTimeMillis();
    bool prepared = false;
};

/** Records the note-ons the keyboard state sends. */
struct NoteOns : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override { notes.push_back ({ channel, note, velocity }); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    struct On { int channel, note; float velocity; };
    std::vector<On> notes;
};
} // namespace

TEST_F (XvfbKeyboard, AClickedKeySoundsAtItsPitchUntilReleased)
{
    struct Case { int note; double hz; };
    for (const auto c : { Case { 57, 220.0 }, Case { 58, 233.082 } })
    {
        mouseAt (onWindow (c.note), true);
        ASSERT_TRUE (keys().isNoteOn (1, c.note)) << c.note;

        const auto held = renderSeconds (1.0);
        ASSERT_TRUE (krvtest::sound::allFinite ({ held }));
        EXPECT_GT (rms (held, 24000, 48000), 0.01f) << c.note;
        const krvtest::sound::Channel steady (held.begin() + 24000, held.end());
        EXPECT_NEAR (krvtest::sound::fundamental (steady, 48000.0), c.hz, c.hz * 0.01) << c.note;

        mouseAt (onWindow (c.note), false);
        EXPECT_FALSE (keys().isNoteOn (1, c.note)) << c.note;
        const auto released = renderSeconds (4.0);
        EXPECT_LT (rms (released, released.size() - 4800, released.size()), 1.0e-5f) << c.note;
    }
}

TEST_F (XvfbKeyboard, DraggingMovesTheNoteAndTheClickPositionSetsTheVelocity)
{
    NoteOns ons;
    keys().addListener (&ons);

    mouseAt (onWindow (60), true);
    mouseAt (onWindow (62), true);
    EXPECT_FALSE (keys().isNoteOn (1, 60));
    EXPECT_TRUE (keys().isNoteOn (1, 62));
    mouseAt (onWindow (62), false);
    EXPECT_FALSE (keys().isNoteOn (1, 62));

    // Velocity grows from the key's near end to its far end.
    for (const float along : { 0.75f, 0.95f })
    {
        mouseAt (onWindow (64, along), true);
        mouseAt (onWindow (64, along), false);
    }
    keys().removeListener (&ons);

    ASSERT_EQ (ons.notes.size(), 4u);
    EXPECT_EQ (ons.notes[0].note, 60);
    EXPECT_EQ (ons.notes[1].note, 62);
    for (const auto& on : ons.notes)
        EXPECT_EQ (on.channel, 1);
    EXPECT_NEAR (ons.notes[2].velocity, 0.75f, 0.02f);
    EXPECT_NEAR (ons.notes[3].velocity, 0.95f, 0.02f);
}
