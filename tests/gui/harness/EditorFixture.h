#pragma once

// The whole editor on the real processor, as a host opens it: the processor's createEditor, the
// resource archive the build packed installed where the plug-in looks for it (so skins have their
// images), and a fixed 1440 x 900 screen unless a test takes the screen away.

#include "PluginEditor.h"
#include "gui/ImageHandler.h"
#include "harness/EditorProcessorFixture.h"
#include "harness/GuiHarness.h"
#include "support/InstalledArchive.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <memory>
#include <optional>

namespace krvgui
{
struct EditorFixture : EditorProcessorFixture
{
    /** A screen large enough for the stored size of either view. */
    EditorFixture() { screen->area = { 0, 0, 2560, 1600 }; }
    ~EditorFixture() override { closeEditor(); }

    /** Opens the editor as the host does (createEditor); the fixture owns it. */
    KRVAudioProcessorEditor& openEditor()
    {
        editor.reset (dynamic_cast<KRVAudioProcessorEditor*> (processor->createEditor()));
        if (editor == nullptr)
            throw std::runtime_error ("createEditor made no KRVAudioProcessorEditor");
        return *editor;
    }

    void closeEditor() { editor.reset(); }

    juce::ValueTree& settings() { return processor->getSettingsTree(); }
    void setSetting (const juce::Identifier& id, const juce::var& v) { settings().setProperty (id, v, nullptr); }

    KRV_GUI& root() { return editor->getRoot(); }
    KRV_Main_Section& frontPanel() { return root().getFrontPanel(); }

    /** A child's rectangle in the root's native coordinates. */
    juce::Rectangle<int> inRoot (juce::Component& c) { return root().getLocalArea (&c, c.getLocalBounds()); }

    /** The built resource archive, installed for the fixture's life (the shared image handler reopened). */
    krvtest::InstalledArchive archive { juce::File (KRV_RESOURCE_ARCHIVE) };
    std::optional<FixedScreenArea> screen { std::in_place };
    std::unique_ptr<KRVAudioProcessorEditor> editor;
};
} // namespace krvgui
