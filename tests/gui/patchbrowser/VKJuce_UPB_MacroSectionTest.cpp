// The browser's macro strip: knobs bound to the macro host parameters, labels following the
// selected patch with defaults, and the layout in eighths of the width.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_Identifiers.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_MacroSection.h"
#include "harness/EditorProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
// Reads the label of entries 1 to 4 in order, so getEntry takes 1-based indices; the result
// compares whole against a four-item array.
juce::StringArray labelTexts (VKJuce_UPB_MacroSection& strip)
{
    juce::StringArray texts;
    for (int i = 1; i <= 4; ++i)
        texts.add (strip.getEntry (i).label.getText());
    return texts;
}
} // namespace

TEST (VKJuce_UPB_MacroSection, LabelsFollowTheSelectedPatchWithDefaults)
{
    // A library with no owner and no file starts with an empty mdLib, so nothing is selected until
    // a node is appended and chosen.
    VKJuce_UPB_MDL_Manager library (nullptr, juce::File());
    VKJuce_UPB_MacroSection strip (&library);
    // Before any selection the labels read "MACRO n" in capitals, while the per-patch defaults
    // further down read "Macro n"; the test pins both spellings.
    EXPECT_EQ (labelTexts (strip), (juce::StringArray { "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" }));
    // Constructing the strip registers it with the library, which is how the selectPatch call
    // below reaches it.
    EXPECT_TRUE (library.listeners.contains (&strip));

    juce::ValueTree node (MdlChildID);
    node.setProperty (nameID, "Keys", nullptr);
    node.setProperty (macroLabel2ID, "Brightness", nullptr);
    // An empty stored label counts as unset, so entry 4 shows its default "Macro 4", not a blank.
    node.setProperty (macroLabel4ID, "", nullptr);
    library.mdLib.appendChild (node, nullptr);
    library.selectPatch ("Keys", true);
    EXPECT_EQ (labelTexts (strip), (juce::StringArray { "Macro 1", "Brightness", "Macro 3", "Macro 4" }));

    // Events for an unselected node and removals change nothing.
    juce::ValueTree other (MdlChildID);
    other.setProperty (macroLabel1ID, "Other", nullptr);
    // "other" was never appended or selected, so nodeSelected for it leaves the labels alone, and
    // nodeRemoved does not reset them either.
    strip.nodeSelected (other);
    strip.nodeRemoved (node);
    EXPECT_EQ (labelTexts (strip)[1], "Brightness");

    for (int i = 1; i <= 4; ++i)
    {
        auto& knob = strip.getEntry (i).knob;
        // Knob names have no space ("Macro1"), and the component ID is the bare index ("1").
        EXPECT_EQ (knob.getName(), "Macro" + juce::String (i));
        EXPECT_EQ (knob.getComponentID(), juce::String (i));
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob.getMinimum(), 0.0);
        EXPECT_EQ (knob.getMaximum(), 1.0);
    }
}

TEST (VKJuce_UPB_MacroSection, KnobsAndLabelsStandAtOddEighths)
{
    VKJuce_UPB_MDL_Manager library (nullptr, juce::File());
    VKJuce_UPB_MacroSection strip (&library);
    // Odd sizes check the rounding down: 803 / 8 gives the column unit c = 100 that the comment
    // below uses.
    strip.setSize (803, 101);
    // c = 100, k = 80, knob centre y 40, label centre y 88, label height 20.
    for (int i = 1; i <= 4; ++i)
    {
        auto& e = strip.getEntry (i);
        // Entry i is centred on the odd eighth (2i - 1) * c, so entry 1 is at 100 and entry 4 at
        // 700.
        const auto cx = (2 * i - 1) * 100;
        EXPECT_EQ (e.knob.getBounds(), juce::Rectangle<int> (cx - 40, 0, 80, 80)) << i;
        // The label's top 78 is its centre 88 minus half its height of 20.
        EXPECT_EQ (e.label.getBounds(), juce::Rectangle<int> (cx - 40, 78, 80, 20)) << i;
    }
    // Unregisters before the locals go out of scope, so the library's listener list no longer
    // holds the strip.
    library.listeners.remove (&strip);
}

struct MacroStripWithProcessor : krvgui::EditorProcessorFixture
{
};

TEST_F (MacroStripWithProcessor, AKnobAttachedToItsMacroMovesTheHostParameterAndGoesFirst)
{
    VKJuce_UPB_MDL_Manager library (nullptr, juce::File());
    auto strip = std::make_unique<VKJuce_UPB_MacroSection> (&library);
    for (int i = 1; i <= 4; ++i)
        strip->getEntry (i).attachment = std::make_unique<vantik::gui::SliderAttachment> (
            &param ("macro" + juce::String (i)), strip->getEntry (i).knob, &undo(), false, true);

    // sendNotificationSync pushes the knob change through the attachment at once, so the parameter
    // can be checked without pumping.
    strip->getEntry (3).knob.setValue (0.75, juce::sendNotificationSync);
    EXPECT_NEAR (param ("macro3").getValue(), 0.75f, 1e-6f);
    param ("macro1").setValueNotifyingHost (0.25f);
    // The host-to-knob direction is delivered later on the message thread, so the test waits for
    // it.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return std::abs (strip->getEntry (1).knob.getValue() - 0.25) < 1e-6; }));

    // Destroying the strip detaches every knob before it goes: later changes reach no knob.
    strip.reset();
    param ("macro2").setValueNotifyingHost (0.5f);
    krvgui::pump (20);
}
