#pragma once

// The synth panels under test: the real processor, an editor of the native layout's width that
// holds the panel at its origin, and the XMod editor the panels report knob presses to.

#include "harness/ControlProbes.h"

#include "gui/panels/KRV_Panel_Modded_Params.h"
#include "gui/panels/KRV_XMod_Panel.h"

namespace krvgui
{
struct NativeEditor : juce::AudioProcessorEditor
{
    explicit NativeEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (2670, 1900); }
    void paint (juce::Graphics&) override {}

    VKJuce_UPB_AlertManager alerts { this };
};

struct PanelFixture : EditorProcessorFixture
{
    juce::ValueTree& processorData() { return processor->getProcessorTree(); }

    /** Makes the panel a child of the editor covering it, so native rectangles are its own. */
    template <typename Panel>
    Panel& show (Panel& panel)
    {
        editor.addAndMakeVisible (panel);
        panel.setBounds (editor.getLocalBounds());
        return panel;
    }

    /** The rectangle of the control in the editor's native coordinates. */
    juce::Rectangle<int> nativeBounds (juce::Component& c) { return editor.getLocalArea (&c, c.getLocalBounds()); }

    NativeEditor editor { *processor };
    KRV_XMod_Panel xmod { state(), editor, *processor, processor->getXModClipboard(), editor.alerts };
};
} // namespace krvgui
