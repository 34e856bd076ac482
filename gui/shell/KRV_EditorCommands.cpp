/*
 * Keeps one table of commands (ID, name, key) and carries each command out against the shared
 * value trees or the callbacks the editor root installs. getAllCommands and getCommandInfo both
 * read that table, so a row added to it is registered and gets its key, while perform switches on
 * the ID by itself. Every write goes through the tree without undo.
 */
#include "KRV_EditorCommands.h"

#include "gui/toolkit/SkinHandler.h"
#include "synth/KRV_MidiCCManager.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace SN = Constants::StateNodes;

namespace
{
struct CommandEntry
{
    juce::CommandID id;
    const char* name;
    int key;
};

// Row order is the registration order. A row with no case in perform is still registered, and its
// key does nothing.
const CommandEntry commandTable[] = {
    { KRV_EditorCommands::showMacroCoronas, "Show Macro Coronas", 'm' },
    { KRV_EditorCommands::previousPatch, "Previous patch", juce::KeyPress::upKey },
    { KRV_EditorCommands::nextPatch, "Next patch", juce::KeyPress::downKey },
    { KRV_EditorCommands::toggleExtendedView, "Show extended panel", 'x' },
    { KRV_EditorCommands::toggleMidiLearn, "Show CC Map", 'c' },
    { KRV_EditorCommands::setDarkSkin, "Set skin 1", '1' },
    { KRV_EditorCommands::setLightSkin, "Set skin 2", '2' },
    { KRV_EditorCommands::setBlackSkin, "Set skin 3", '3' },
};

/** Writes the value unless the tree holds it already (a value read back from the properties file
    is text: "1" counts as 1), so listeners hear only real changes. */
void setIfDifferent (juce::ValueTree& tree, const juce::Identifier& property, int value)
{
    // A missing property is always written, so the first skin choice or corona value creates the
    // property in the tree.
    if (! (tree.hasProperty (property) && tree[property] == juce::var (value)))
        tree.setProperty (property, value, nullptr);
}
} // namespace

KRV_EditorCommands::KRV_EditorCommands (std::shared_ptr<juce::ValueTree> settingsTree, KRV_MidiCCManager& manager)
    : settings (std::move (settingsTree)), controllers (manager)
{
}

void KRV_EditorCommands::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& entry : commandTable)
        commands.add (entry.id);
}

void KRV_EditorCommands::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    // Linear search over eight rows; an unknown ID leaves info untouched.
    for (const auto& entry : commandTable)
    {
        if (entry.id == commandID)
        {
            info.setInfo (entry.name, entry.name, "Edit", 0);
            // The key always gets commandModifier, so 'm' becomes Command+M (Ctrl+M on Windows and
            // Linux).
            info.addDefaultKeypress (entry.key, juce::ModifierKeys::commandModifier);
            return;
        }
    }
}

bool KRV_EditorCommands::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    switch (info.commandID)
    {
        case showMacroCoronas:
            // The callback stays empty until the root installs it, and then the command does
            // nothing.
            if (getMacroGUIState != nullptr)
            {
                auto macroState = getMacroGUIState();
                if (macroState.hasType ("MacroGUIState"))
                    setIfDifferent (macroState, SN::MacroCoronas, allMacroCoronas);
            }
            break;

        case previousPatch:
            if (selectPreviousPatch != nullptr)
                selectPreviousPatch();
            break;

        case nextPatch:
            if (selectNextPatch != nullptr)
                selectNextPatch();
            break;

        case toggleExtendedView:
            if (settings != nullptr)
                toggle (*settings, SN::ExtendMode);
            break;

        case toggleMidiLearn:
            // The manager is held by reference, so this tree needs no null check, unlike the
            // settings tree.
            toggle (controllers.getControllerTree(), SN::MidiLearn);
            break;

        case setDarkSkin:  setSkin (SkinHandler::Dark); break;
        case setLightSkin: setSkin (SkinHandler::Light); break;
        case setBlackSkin: setSkin (SkinHandler::Black); break;

        default:
            break;
    }

    // Returning true also covers an unknown ID or an action that is not installed, so the manager
    // treats the key as handled.
    return true;
}

void KRV_EditorCommands::toggle (juce::ValueTree& tree, const juce::Identifier& property)
{
    // An absent property reads as a void var, which casts to false, so the first toggle writes
    // true. The negation always differs from the old value, so every toggle sends a change.
    tree.setProperty (property, ! (bool) tree[property], nullptr);
}

void KRV_EditorCommands::setSkin (int skin)
{
    // Only the value is written; the editor's own listener of "EditorSkin" applies the skin.
    if (settings != nullptr)
        setIfDifferent (*settings, SN::EditorSkin, skin);
}
