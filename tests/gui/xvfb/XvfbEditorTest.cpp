// The whole editor in a window on a display, as a host shows it: a resize through the window keeps
// the view's aspect ratio and is stored; views and skins switch while it shows; a click on the
// on-screen keyboard plays a note the processor renders; it closes; and twenty open-and-close
// cycles, with the processor loading patches, automated from two threads, changing programs and
// learning a controller after each close, leave nothing behind (the sanitizer build checks for
// leaks and for any use of a closed editor).

#include "harness/EditorFixture.h"
#include "harness/XvfbFixture.h"
#include "modules/VK_Shared_Lib/patchbrowser/PatchTestSupport.h"

#include <thread>
#include <vector>

using namespace krvgui;
namespace StateNodes = Constants::StateNodes;

namespace
{
struct XvfbEditor : XvfbDesktopWithProcessor
{
    /** Opens the editor as a host window does: on the desktop, at its own size, shown and focused. */
    KRVAudioProcessorEditor& openOnDesktop()
    {
        editor.reset (dynamic_cast<KRVAudioProcessorEditor*> (fixture->processor->createEditor()));
        EXPECT_TRUE (showWindow (*editor, { 20, 20 }, juce::ComponentPeer::windowIsResizable));
        return *editor;
    }

    void close()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
    }

    void TearDown() override
    {
        close();
        XvfbDesktopWithProcessor::TearDown();
    }

    juce::ValueTree& settings() { return fixture->processor->getSettingsTree(); }

    /** One mouse event through the editor's window; held: the left button is down. */
    void mouseAt (juce::Point<float> position, bool held)
    {
        time += 20;
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                             held ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                             juce::MouseInputSource::defaultPressure, 0.0f, time);
    }

    krvtest::InstalledArchive archive { juce::File (KRV_RESOURCE_ARCHIVE) };
    FixedScreenArea screen;
    std::unique_ptr<KRVAudioProcessorEditor> editor;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (XvfbEditor, TheSettingsButtonOpensOneSettingsWindowAtATime)
{
    auto& frontPanel = openOnDesktop().getRoot().getFrontPanel();
    frontPanel.settingsButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return frontPanel.getSettingsWindow() != nullptr && frontPanel.getSettingsWindow()->isShowing(); }));
    juce::Component::SafePointer<juce::Component> first (frontPanel.getSettingsWindow()),
        firstDialogue (frontPanel.getSettingsWindow()->getContentComponent());

    // A second click replaces the first window: the first (and its dialogue) is destroyed.
    frontPanel.settingsButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return first == nullptr && frontPanel.getSettingsWindow() != nullptr; }));
    EXPECT_EQ (firstDialogue.getComponent(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return frontPanel.getSettingsWindow()->isShowing(); }));
}

TEST_F (XvfbEditor, ResizesKeepingTheAspectSwitchesViewsAndSkinsAndCloses)
{
    auto& e = openOnDesktop();
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (peer->getConstrainer(), e.getConstrainer());

    struct Case { bool extended; double ratio; };
    for (auto c : { Case { true, 2670.0 / 1809.0 }, Case { false, 2670.0 / 1448.0 } })
    {
        SCOPED_TRACE (c.extended ? "extended" : "normal");
        settings().setProperty (StateNodes::ExtendMode, c.extended, nullptr);

        // The window's corner is dragged to a size of another shape: the ratio holds, the size is stored.
        e.setBoundsConstrained (e.getBounds().withSize (700, 700));
        EXPECT_TRUE (pumpUntil ([&] { return (int) settings()["width"] == e.getWidth() && (int) settings()["height"] == e.getHeight(); }));
        EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), c.ratio, 0.01);
        EXPECT_EQ ((int) settings()["width"], e.getWidth());
        EXPECT_EQ ((int) settings()["height"], e.getHeight());

        for (int skin : { 0, 1, 2 })
        {
            settings().setProperty (StateNodes::EditorSkin, skin, nullptr);
            EXPECT_EQ ((int) e.getRoot().skinHandler.skin, skin);
            EXPECT_TRUE (e.getRoot().getFrontPanel().getBackgroundImage().isValid());
        }
    }

    const auto stored = juce::Point<int> (settings()["width"], settings()["height"]);
    close();
    auto& again = openOnDesktop();
    EXPECT_EQ (juce::Point<int> (again.getWidth(), again.getHeight()), stored);
}

TEST_F (XvfbEditor, AClickOnTheKeyboardPlaysANoteTheProcessorRenders)
{
    auto& e = openOnDesktop();
    auto& keyboard = e.getRoot().getKeyboard();
    auto& keys = fixture->processor->getKeyboardState();

    // Middle C (60) low on its key, in the window's coordinates (the root is scaled to the window).
    const auto key = keyboard.getRectangleForKey (60);
    const auto onWindow = e.getLocalPoint (&keyboard, juce::Point<float> (key.getCentreX(), key.getY() + 0.8f * key.getHeight()));

    mouseAt (onWindow, false);
    mouseAt (onWindow, true);
    ASSERT_TRUE (keys.isNoteOn (1, 60));

    auto& processor = *fixture->processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    float peak = 0.0f;
    for (int b = 0; b < 40; ++b)
    {
        juce::MidiBuffer midi;
        buffer.clear();
        processor.processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 0, 256));
    }
    EXPECT_GT (peak, 0.01f);

    mouseAt (onWindow, false);
    EXPECT_FALSE (keys.isNoteOn (1, 60));
    processor.releaseResources();
}

namespace
{
/** The editor opened and closed again and again on a processor that a host and a player keep
    using between the windows: each close leaves nothing of the editor that the processor's work
    could still reach (the sanitizer build reports any use of a destroyed editor). */
struct XvfbEditorCycles : XvfbEditor
{
    void SetUp() override
    {
        XvfbEditor::SetUp();
        if (IsSkipped() || HasFailure())
            return;

        // Two patches of the user folder, found by a fresh processor's first scan (no library file),
        // and program-change slots 1 and 2 holding them.
        fixture.reset();
        cleanPatchFolders();
        for (const auto& p : patches)
            files.push_back (krvtest::writePatch (juce::File (Paths::getPathToUserPresetsFolder()), p.name + juce::String (".xml"),
                                                  krvtest::makePatch (p.name, "User", { { "FilterFrequency", p.frequency } })));
        fixture.emplace();

        auto& manager = *fixture->processor->getPatchManager();
        for (int slot = 0; slot < 2; ++slot)
        {
            ASSERT_TRUE (manager.mdlManager.findPatch (patches[slot].name).isValid()) << patches[slot].name;
            auto tree = manager.progChangeSlots.getChild (slot);
            tree.setProperty ("assigned_patch", patches[slot].name, nullptr);
            tree.setProperty ("path", files[(size_t) slot].getFullPathName(), nullptr);
        }
        fixture->processor->prepareToPlay (48000.0, 256);
    }

    void TearDown() override
    {
        if (fixture.has_value())
            fixture->processor->releaseResources();
        XvfbEditor::TearDown();
        fixture.reset();
        cleanPatchFolders();
    }

    static void cleanPatchFolders()
    {
        Paths::getSettingsFolder().deleteRecursively();
        juce::File (Paths::getPathToUserPresetsFolder()).deleteRecursively();
        Paths::getMetadataLibraryFile().deleteFile();
    }

    juce::String currentPatch() { return fixture->processor->getPatchManager()->currentMetadata["name"].toString(); }

    /** One block on a thread of its own, as the host's audio thread runs it. */
    void playBlock (const juce::MidiMessage& message)
    {
        std::thread audio ([this, message] {
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent (message, 10);
            fixture->processor->processBlock (buffer, midi);
        });
        audio.join();
    }

    /** What a host and a player do while no editor is open: a patch load, automation from two
        host threads at once, a program change and a MIDI-learnt controller. */
    void driveWithoutEditor (int cycle)
    {
        auto& processor = *fixture->processor;
        auto& manager = dynamic_cast<KRV_PatchManager&> (*processor.getPatchManager());
        const auto& loaded = patches[cycle % 2];
        const auto& chosen = patches[(cycle + 1) % 2];

        ASSERT_TRUE (manager.loadPatch (files[(size_t) (cycle % 2)].getFullPathName()).wasOk());
        EXPECT_EQ (currentPatch(), loaded.name);
        EXPECT_NEAR (norm ("FilterFrequency"), (float) loaded.frequency, 1e-4f);

        auto automate = [this] (const char* id) {
            for (int i = 0; i <= 200; ++i)
                state().getParameter (id)->setValueNotifyingHost ((float) i / 200.0f);
        };
        std::thread hostA (automate, "Glide"), hostB (automate, "Osc1PWM");
        hostA.join();
        hostB.join();
        EXPECT_EQ (norm ("Glide"), 1.0f);
        EXPECT_EQ (norm ("Osc1PWM"), 1.0f);

        playBlock (juce::MidiMessage::programChange (1, (cycle + 1) % 2));
        EXPECT_TRUE (pumpUntil ([&] { return currentPatch() == chosen.name; })) << "program change to " << chosen.name;
        EXPECT_NEAR (norm ("FilterFrequency"), (float) chosen.frequency, 1e-4f);

        const int controller = 20 + cycle;
        controllers().setFocussedParam ("OscModMix");
        controllers().getControllerTree().setProperty (vantik::MidiCCManager::StateNodes::MidiLearn, true, nullptr);
        playBlock (juce::MidiMessage::controllerEvent (1, controller, 64));
        EXPECT_TRUE (pumpUntil ([&] { return controllers().getCCNumberForParam ("OscModMix") == controller; })) << "learn " << controller;
        controllers().getControllerTree().setProperty (vantik::MidiCCManager::StateNodes::MidiLearn, false, nullptr);

        // Whatever the processor's changes post to the message thread runs now.
        EXPECT_TRUE (krvtest::drainMessages());
    }

    struct Patch { const char* name; double frequency; };
    const Patch patches[2] { { "Cycle One", 0.125 }, { "Cycle Two", 0.75 } };
    std::vector<juce::File> files;
};
} // namespace

TEST_F (XvfbEditorCycles, TwentyOpenAndCloseCycles)
{
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE (i);
        auto& e = openOnDesktop();
        settings().setProperty (StateNodes::ExtendMode, i % 2 == 0, nullptr);
        settings().setProperty (StateNodes::EditorSkin, i % 3, nullptr);
        e.repaint();
        pump (5);
        close();

        driveWithoutEditor (i);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
}
