#pragma once

// The editor's keyboard commands. Each command has one key, always with the Command modifier
// (Ctrl on Linux and Windows):
//
//   Command + M      show the coronas of all four macros
//   Command + Up     previous patch of the browser's patch list
//   Command + Down   next patch
//   Command + X      extended view on or off ("isExtended" of the settings tree "user")
//   Command + C      MIDI controller learn on or off ("learn" of the controller manager's tree "MIDICC")
//   Command + 1/2/3  Dark, Light and Black skin ("EditorSkin")
//
// Commands keep no state: a toggle reads its setting and writes the negation, so the keys, the
// buttons of the interface and the settings dialog act on the same values. Settings are written
// without undo, and writing the value a setting already has sends no change.
//
// The editor root is the command target: it owns one of these and forwards the four target calls
// to it (or registers it directly), and installs the actions that need its own parts (the macro
// panel's tree, the patch list) once they are built. An action that is not installed does nothing.
// The editor window registers the commands with its command manager, makes the root the manager's
// first target and listens for the key mappings on itself. A new skin reaches the sections through
// the editor's own listener of "EditorSkin". Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KRV_MidiCCManager;

class KRV_EditorCommands : public juce::ApplicationCommandTarget
{
public:
    enum CommandIDs : juce::CommandID
    {
        showMacroCoronas = 1,
        previousPatch = 3,
        nextPatch = 4,
        toggleExtendedView = 5,
        toggleMidiLearn = 6,
        setDarkSkin = 7,
        setLightSkin = 8,
        setBlackSkin = 9
    };

    /** settings: the tree "user" shared with the processor; controllers: the processor's manager. */
    KRV_EditorCommands (std::shared_ptr<juce::ValueTree> settings, KRV_MidiCCManager& controllers);

    /** The front panel's macro-panel tree ("MacroGUIState"); a tree of another type is left alone. */
    std::function<juce::ValueTree()> getMacroGUIState;
    /** Select, and so load, the neighbouring patch of the browser's patch list, shown or not. */
    std::function<void()> selectPreviousPatch, selectNextPatch;

    /** The end of the command chain: no next target. */
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    /** 1, 3, 4, 5, 6, 7, 8, 9 in this order. */
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    /** Name (also the description), category "Edit", no flags, one default key. */
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    /** Carries out the command; true for every ID, an unknown one doing nothing. */
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    /** The value "coronasAreVisible" takes for all macros' coronas. */
    static constexpr int allMacroCoronas = 5;

private:
    void toggle (juce::ValueTree& tree, const juce::Identifier& property);
    void setSkin (int skin);

    std::shared_ptr<juce::ValueTree> settings;
    KRV_MidiCCManager& controllers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_EditorCommands)
};
