#pragma once

// Panels on the real processor: a plain plug-in editor at the native layout size, the XMod editor
// every panel reports its knob presses to, and a front section inside the editor that holds the
// panels under test (as the front panel does). Panels convert their native rectangles from the
// editor, so a control shows at its native rectangle in the editor's coordinates.

#include "gui/panels/KRV_XMod_Panel.h"

#include "VK_Shared_Lib/parameters/VK_XModParameterIDs.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_AlertManager.h"
#include "harness/EditorProcessorFixture.h"
#include "harness/GuiHarness.h"

#include <initializer_list>
#include <memory>

namespace krvgui
{
/** A plug-in editor with nothing of its own: the reference component of the panels' layout. */
struct NativeEditor : juce::AudioProcessorEditor
{
    explicit NativeEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (nativeWidth, nativeHeight); }

    // High enough for the lowest controls of the front panel's layout (the output and settings
    // knobs reach down to 1814), so every control lies inside the editor and takes clicks.
    static constexpr int nativeWidth = 2670, nativeHeight = 1900;
};

/** What a panel is built with. */
struct PanelContext
{
    juce::AudioProcessorValueTreeState& state;
    KRV_XMod_Panel& xmod;
    juce::AudioProcessorEditor& editor;
    juce::ValueTree& processorData;
};

struct PanelFixture : EditorProcessorFixture
{
    PanelFixture()
    {
        editor.addAndMakeVisible (section);
        section.setBounds (editor.getLocalBounds());
        editor.setVisible (true);
    }

    ~PanelFixture() override
    {
        for (auto& p : panels)
            section.removeChildComponent (p.get());
        panels.clear();
        section.removeChildComponent (xmod.get());
    }

    PanelContext context() { return { state(), *xmod, editor, processor->getProcessorTree() }; }

    /** Builds a panel with the context, puts it into the front section over the whole editor and
        lays it out. The fixture owns it. */
    template <typename Panel, typename Make>
    Panel& add (Make&& make)
    {
        auto ctx = context();
        auto panel = make (ctx);
        auto& ref = *panel;
        section.addAndMakeVisible (ref);
        ref.setBounds (section.getLocalBounds());
        // The panels here lie over one another across the whole editor: a click on a panel's
        // empty area goes on to the panels below, as it would reach a neighbour on the front panel.
        ref.setInterceptsMouseClicks (false, true);
        panels.push_back (std::move (panel));
        return ref;
    }

    /** Puts the fixture's XMod editor into the front section as well, over the whole editor like
        the panels, and answers the host parameters its named controls show: its sync switch and
        the modulation sub-parameters of its selection but the wave shape. */
    juce::StringArray addXModEditor()
    {
        section.addAndMakeVisible (*xmod);
        xmod->setBounds (section.getLocalBounds());
        xmod->setInterceptsMouseClicks (false, true);

        // The wave shape is shown by the LFO sub-panel's ten wave switches, which carry no
        // parameter name; they have their own tests.
        juce::StringArray shown { "XModSync" };
        for (const auto& suffix : vantik::XModParameterIDs::allSuffixes)
            if (suffix != vantik::XModParameterIDs::LfoShape)
                shown.add (xmod->getSelectedParamID() + suffix);
        return shown;
    }

    /** A rectangle of the panel's child in the editor's coordinates (where the user sees it). */
    juce::Rectangle<int> onEditor (juce::Component& c) { return editor.getLocalArea (&c, c.getLocalBounds()); }

    /** A control, the parameter it is named after ("" for none) and its rectangle of the native layout. */
    struct Placement
    {
        juce::Component& control;
        const char* id;
        juce::Rectangle<int> native;
    };

    /** Each control carries its name and sits at its rectangle on the editor. */
    void expectNamedAndPlaced (std::initializer_list<Placement> placements)
    {
        for (const auto& p : placements)
        {
            EXPECT_EQ (p.control.getName(), juce::String (p.id));
            EXPECT_EQ (onEditor (p.control), p.native) << p.id;
        }
    }

    /** The centre of a native rectangle, as a point of the editor for the mouse. */
    static juce::Point<float> centreOf (juce::Rectangle<int> native) { return native.getCentre().toFloat(); }

    /** The XMod editor as the editor's strip builds it (with the processor's clipboard). */
    std::unique_ptr<KRV_XMod_Panel> makeXModPanel()
    {
        return std::make_unique<KRV_XMod_Panel> (state(), editor, *processor, processor->getXModClipboard(), alerts);
    }

    NativeEditor editor { *processor };
    VKJuce_UPB_AlertManager alerts { &editor };
    std::unique_ptr<KRV_XMod_Panel> xmod = makeXModPanel();
    juce::Component section;
    std::vector<std::unique_ptr<juce::Component>> panels;
};
} // namespace krvgui
