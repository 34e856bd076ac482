#pragma once

// Fixture of the tests of the extended strip's panels and of the macro panel: the real processor,
// an editor of the native layout's size (so native rectangles are editor coordinates) that is also
// the drag-and-drop container, the XMod editor the panels report to, and the seams they use.

#include "harness/ControlProbes.h"

#include "gui/panels/KRV_XMod_Panel.h"

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_AlertManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace krvgui
{
/** The plug-in editor as the panels see it: 2670 pixels wide, the nearest drag-and-drop container. */
struct StripEditor : juce::AudioProcessorEditor, juce::DragAndDropContainer
{
    explicit StripEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (2670, 1809); }
    void paint (juce::Graphics&) override {}
};

struct StripFixture : EditorProcessorFixture
{
    juce::ValueTree& processorTree() { return processor->getProcessorTree(); }

    /** Puts a panel into the editor at its native rectangle. */
    void place (juce::Component& panel, juce::Rectangle<int> nativeArea)
    {
        editor.addAndMakeVisible (panel);
        panel.setBounds (nativeArea);
    }

    /** The centre of a control, in editor (native) coordinates. */
    juce::Point<float> centreOf (juce::Component& c)
    {
        return editor.getLocalArea (c.getParentComponent(), c.getBounds()).getCentre().toFloat();
    }

    /** The XMod editor the panels report knob presses to. */
    std::unique_ptr<KRV_XMod_Panel> makeXModPanel()
    {
        return std::make_unique<KRV_XMod_Panel> (state(), editor, *processor, processor->getXModClipboard(), alerts);
    }

    /** The parameter the XMod editor edits: the target of the processor's XMod clipboard (the
        XMod editor makes its selection the target). */
    juce::String selectedXModParameter()
    {
        auto* target = processor->getXModClipboard().target;
        return target != nullptr ? target->getParameterID() : juce::String();
    }

    MenuRecorder menus;
    TestClock clock;
    StripEditor editor { *processor };
    VKJuce_UPB_AlertManager alerts { &editor };
    Mouse mouse { editor };
};
} // namespace krvgui
