// The settings dialog on the real processor's settings tree: its eight rows and what they show,
// each choice written as an index, the modifier swap, stored values off the list, the framed
// layout and painting, the title, the "Manual" button (through the desktop seam), and the
// dialog's look-and-feel. The window itself needs a display (the Xvfb tier).

#include "gui/shell/KRV_SettingsLayout.h"
#include "harness/EditorProcessorFixture.h"

#include "VK_Shared_Lib/gui/VK_StyleSheet.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <gtest/gtest.h>

namespace
{
using vantik::gui::PluginSettingsComponent;

/** Counts the notifications of each property. */
struct ChangeCounter : juce::ValueTree::Listener
{
    // Counts every property write the tree reports, keyed by the property name as a string. The
    // other listener callbacks keep JUCE's empty defaults, so only property changes are counted.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override { ++counts[p.toString()]; }
    std::map<juce::String, int> counts;
};

struct SettingsDialog : krvgui::EditorProcessorFixture
{
    // The listener is added here and removed in the destructor, so the counts cover every write
    // made while the fixture lives. Tests that seed values first clear the map before opening the
    // dialogue, so their own writes are not counted against it.
    SettingsDialog() { settings->addListener (&changes); }
    ~SettingsDialog() override { settings->removeListener (&changes); }

    // Each call builds a new dialogue on the fixture's shared settings tree and processor, owned
    // by the caller. The look-and-feel test depends on destroying it through reset().
    std::unique_ptr<vantik::gui::PluginSettingsDialogue> open()
    {
        auto d = createSettingsDialogue (settings, processor.get());
        return d;
    }

    // Finds the row for a property and throws when none matches. A missing or renamed row then
    // fails the test with an exception instead of a null dereference.
    PluginSettingsComponent::DropdownOption& row (vantik::gui::PluginSettingsDialogue& d, const juce::Identifier& id)
    {
        auto* r = d.window.component.findRow (id);
        if (r == nullptr)
            throw std::runtime_error ("no row");
        return *r;
    }

    /** Chooses an item as the user does (the box tells its listeners). */
    static void choose (PluginSettingsComponent::DropdownOption& r, int index)
    {
        // sendNotificationSync makes the combo box call its listeners before this returns. The
        // tree therefore holds the chosen index on the very next line, and only follow-on writes
        // queued on the message thread need pumping.
        r.comboBox.setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    // The tree comes from the fixture's processor and is shared with it. Writes made through the
    // dialogue reach the processor's own listeners, as the buffer-size check shows.
    std::shared_ptr<juce::ValueTree> settings = processor->getSharedSettingsTree();
    ChangeCounter changes;
    // Records each address passed to the desktop seam instead of launching anything, so the
    // manual-button test can read them back.
    krvgui::DesktopRecorder desktop;
};

namespace SN = Constants::StateNodes;

TEST_F (SettingsDialog, ShowsTheEightSettingsWithTheirStoredChoices)
{
    // For each row: the property name, the label text, the item count, the text of the last item,
    // and the text shown for the fresh processor's stored value. The array order is the row order
    // the dialogue must build.
    struct Row { const char* property; const char* label; int items; const char* last; const char* shown; };
    const Row expected[] = {
        { "EditorSkin", "Skin:", 3, "Black", "Black" },
        { "allowTailOffOnTransportStop", "Allow tail-off on host transport stop:", 2, "On", "On" },
        { "subBlockProcessingSize", "Maximum internal buffer size:", 4, "64 (Better performance)", "32" },
        { "upbFontSize", "Patch browser font scale:", 6, "150%", "110%" },
        { "modWheelSensitivity", "Mod wheel sensitivity:", 4, "Off", "Medium" },
        { "parameterDisplayTimerLength", "Parameter display timer (seconds):", 14, "15", "4" },
        { "macroAmountAdjustmentModifier", "Macro amount adjustment modifier:", 3, "Alt", "Right-click" },
        { "steppedVcoTuneModifier", "Stepped VCO tune adjustment modifier:", 3, "Alt", "Cmd/Ctrl" },
    };

    // The processor's first values (a fresh processor has no properties file).
    auto dialogue = open();
    auto& rows = dialogue->window.component.rows;
    // The count is asserted before the loop because the loop indexes the eight-entry table by row
    // position and would read past it if there were more rows.
    ASSERT_EQ (rows.size(), 8u);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& r = *rows[i];
        const auto& e = expected[i];
        EXPECT_EQ (r.property.toString(), e.property);
        EXPECT_EQ (r.label.getText(), e.label);
        // Each label is attached to its own combo box; the layout test relies on this to find the
        // label to the left of its box.
        EXPECT_EQ (r.label.getAttachedComponent(), &r.comboBox);
        EXPECT_EQ (r.comboBox.getNumItems(), e.items) << e.property;
        EXPECT_EQ (r.comboBox.getItemText (e.items - 1), e.last) << e.property;
        // The first item's id is 1, so item index i carries id i + 1; JUCE reserves id 0 for
        // "nothing selected".
        EXPECT_EQ (r.comboBox.getItemId (0), 1);
        EXPECT_EQ (r.comboBox.getText(), e.shown) << e.property;
    }

    // Opening only reads the tree. Setting the boxes from the stored values must not write them
    // back.
    EXPECT_TRUE (changes.counts.empty()) << "opening writes nothing";
}

TEST_F (SettingsDialog, WritesEachChoiceAsAnIndex)
{
    auto dialogue = open();

    // Each property with the item index to pick. The index, not the item's text, is what must
    // reach the tree.
    struct Choice { juce::Identifier property; int index; };
    const Choice choices[] = {
        { SN::EditorSkin, 0 },
        { SN::TailOffOnTransportStop, 0 },
        { SN::SubBlockProcessingSize, 3 },          // "64 (Better performance)"
        { SN::UPBFontSize, 5 },
        { "modWheelSensitivity", 3 },
        { SN::ParameterDisplayTimerLength, 13 },    // "15"
        { SN::MacroAmountModifier, 2 },
        { SN::SteppedVCOTuneModifier, 1 },
    };

    // All eight rows are chosen in one dialogue. For each one, the stored value must be an integer
    // equal to the index, and the row's currentIndex must follow it.
    for (const auto& c : choices)
    {
        auto& r = row (*dialogue, c.property);
        choose (r, c.index);
        const auto stored = settings->getProperty (c.property);
        // isInt rejects a value stored as a string or a double, which an (int) cast would
        // otherwise silently accept.
        EXPECT_TRUE (stored.isInt()) << c.property.toString() << " is stored as an integer";
        EXPECT_EQ ((int) stored, c.index) << c.property.toString();
        EXPECT_EQ (r.currentIndex, c.index);
    }

    // What the tree's listeners do with it: the processor takes the buffer size at once.
    EXPECT_EQ (processor->getInternalBufferSize(), 64);
}

TEST_F (SettingsDialog, TheTwoModifiersNeverHoldTheSameModifier)
{
    // In the item order Cmd/Ctrl (0), Right-click (1), Alt (2), macro starts on Right-click and
    // stepped on Cmd/Ctrl.
    settings->setProperty (SN::MacroAmountModifier, 1, nullptr);
    settings->setProperty (SN::SteppedVCOTuneModifier, 0, nullptr);
    // Clears the seeding writes so only the dialogue's own writes are counted.
    changes.counts.clear();

    auto dialogue = open();
    auto& macroRow = row (*dialogue, SN::MacroAmountModifier);
    auto& steppedRow = row (*dialogue, SN::SteppedVCOTuneModifier);

    // Macro takes Cmd/Ctrl from stepped: stepped gets Right-click, asynchronously.
    choose (macroRow, 0);
    EXPECT_EQ ((int) settings->getProperty (SN::MacroAmountModifier), 0);
    // Right after the choice both settings hold 0. The other row is not moved inside the listener
    // call; its write is queued.
    EXPECT_EQ ((int) settings->getProperty (SN::SteppedVCOTuneModifier), 0);
    // Pumps the message loop until stepped takes macro's previous choice, 1. ASSERT stops the test
    // if that never happens.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return (int) settings->getProperty (SN::SteppedVCOTuneModifier) == 1; }));
    // Draining the remaining messages makes the counts final. Exactly one write per setting means
    // the two rows did not keep swapping back and forth.
    ASSERT_TRUE (krvtest::drainMessages());
    EXPECT_EQ (changes.counts[SN::MacroAmountModifier.toString()], 1);
    EXPECT_EQ (changes.counts[SN::SteppedVCOTuneModifier.toString()], 1);
    EXPECT_EQ (steppedRow.comboBox.getText(), "Right-click");
    EXPECT_EQ (steppedRow.currentIndex, 1);

    // A choice nobody else holds changes only its own setting.
    choose (steppedRow, 2);
    ASSERT_TRUE (krvtest::drainMessages());
    EXPECT_EQ ((int) settings->getProperty (SN::MacroAmountModifier), 0);
    EXPECT_EQ ((int) settings->getProperty (SN::SteppedVCOTuneModifier), 2);
    EXPECT_EQ (changes.counts[SN::MacroAmountModifier.toString()], 1);
}

TEST_F (SettingsDialog, AStoredIndexOffTheListSelectsNothingAndWritesNothing)
{
    // 7 lies past the three skin items and -1 lies before the first item, so neither matches an
    // entry in its box.
    settings->setProperty (SN::EditorSkin, 7, nullptr);
    settings->setProperty (SN::UPBFontSize, -1, nullptr);
    changes.counts.clear();

    auto dialogue = open();
    // An index of -1 is the combo box's "nothing selected".
    EXPECT_EQ (row (*dialogue, SN::EditorSkin).comboBox.getSelectedItemIndex(), -1);
    EXPECT_EQ (row (*dialogue, SN::UPBFontSize).comboBox.getSelectedItemIndex(), -1);
    // Draining first shows that no late queued write replaces the out-of-range value.
    ASSERT_TRUE (krvtest::drainMessages());
    EXPECT_TRUE (changes.counts.empty());
    EXPECT_EQ ((int) settings->getProperty (SN::EditorSkin), 7);
}

TEST_F (SettingsDialog, LaysOutPaintsAndTitlesTheFramedPanel)
{
    auto dialogue = open();
    // Every bound below is derived from the 600 by 700 size, so the test stops if that size
    // differs.
    ASSERT_EQ (dialogue->getBounds(), juce::Rectangle<int> (0, 0, 600, 700));
    EXPECT_EQ (dialogue->titleLabel.getBounds(), juce::Rectangle<int> (218, 24, 358, 30));
    EXPECT_EQ (dialogue->manualButton.getBounds(), juce::Rectangle<int> (487, 54, 89, 28));
    // The window sits 24 in from the left and right (24 + 552 + 24 = 600) and 24 up from the
    // bottom (134 + 542 + 24 = 700).
    EXPECT_EQ (dialogue->window.getBounds(), juce::Rectangle<int> (24, 134, 552, 542));
    EXPECT_EQ (dialogue->window.component.getBounds(), juce::Rectangle<int> (0, 0, 552, 542));

    auto& rows = dialogue->window.component.rows;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Rows start at 0 and are 36 apart. Each box starts at 276, half the 552-wide panel, and
        // is 248 wide, which leaves 28 to the right edge.
        EXPECT_EQ (rows[i]->comboBox.getBounds(), juce::Rectangle<int> (276, 36 * (int) i, 248, 24)) << i;
        EXPECT_EQ (rows[i]->label.getRight(), 276) << "the label sits left of its box";
    }

    // A tiny dialogue never gives a negative size.
    dialogue->setSize (30, 30);
    // At 30 by 30 the window keeps its left inset of 24 and its top of 54, but its size is clamped
    // to zero rather than going negative (30 − 48 in width).
    EXPECT_EQ (dialogue->window.getBounds(), juce::Rectangle<int> (24, 54, 0, 0));
    // Restores the full size so the title and painting checks below see the normal layout.
    dialogue->setSize (600, 700);

    // The title label ends 24 from the right (218 + 358 = 576), and its text is aligned to that
    // label's top right.
    EXPECT_EQ (dialogue->titleLabel.getText(), "Korvalinde2 (Undefined) - v1.0");
    EXPECT_EQ (dialogue->titleLabel.getJustificationType(), juce::Justification (juce::Justification::topRight));
    EXPECT_EQ (dialogue->manualButton.getButtonText(), "Manual");

    // An orange frame of 3 units around a dark grey panel.
    const auto image = krvgui::render (*dialogue);
    // Columns 1 and 598 lie inside the 3-unit frame on the left and right. Column 5 is just inside
    // the frame, and row 690 is low in the panel, so both show the panel colour. near allows for
    // anti-aliasing.
    EXPECT_TRUE (krvgui::near (image.getPixelAt (1, 350), juce::Colour (0xfffe5000)));
    EXPECT_TRUE (krvgui::near (image.getPixelAt (598, 350), juce::Colour (0xfffe5000)));
    EXPECT_TRUE (krvgui::near (image.getPixelAt (300, 690), juce::Colour (0xff1f201f)));
    EXPECT_TRUE (krvgui::near (image.getPixelAt (5, 350), juce::Colour (0xff1f201f)));
}

TEST_F (SettingsDialog, TheManualButtonOpensTheUserManualOverHttpsThroughTheDesktop)
{
    auto dialogue = open();
    // JUCE's triggerClick posts the click to the message queue, so the recorder is read only after
    // pumping.
    dialogue->manualButton.triggerClick();
    ASSERT_TRUE (krvgui::pumpUntil ([this] { return desktop.opened.size() == 1; }));
    EXPECT_EQ (desktop.opened[0], "https://vantik.example/user-manuals/Korvalinde2");

    // The production launcher starts the browser with the address as one argument, no shell.
    EXPECT_EQ (vantik::gui::SystemDesktopActions::openUrlArguments (vantik::gui::PluginSettingsDialogue::manualAddress()),
               juce::StringArray ({ "xdg-open", "https://vantik.example/user-manuals/Korvalinde2" }));
}

TEST_F (SettingsDialog, InstallsItsOwnLookAndFeelAndLeavesEverythingWhenDestroyed)
{
    auto dialogue = open();
    // The dialogue's own lookAndFeel member is set on it and inherited by children such as the row
    // boxes. It is not installed as the process-wide default.
    EXPECT_EQ (&dialogue->getLookAndFeel(), &dialogue->lookAndFeel);
    EXPECT_EQ (&row (*dialogue, SN::EditorSkin).comboBox.getLookAndFeel(), &dialogue->lookAndFeel);
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), &dialogue->lookAndFeel);
    EXPECT_EQ (dialogue->titleLabel.getLookAndFeel().getLabelFont (dialogue->titleLabel).getTypefaceName(), "Oswald");

    // Destroying the dialogue must detach its rows from the tree. Otherwise the writes and the
    // drain that follow would reach freed rows; the test passes by not crashing.
    dialogue.reset();
    settings->setProperty (SN::MacroAmountModifier, 2, nullptr);   // reaches no destroyed row
    settings->setProperty (SN::SteppedVCOTuneModifier, 2, nullptr);
    ASSERT_TRUE (krvtest::drainMessages());
}

//==============================================================================
TEST (DialogLookAndFeel, SetsTheDarkGreyAndOrangeColours)
{
    // The look is built on its own, so these checks cover its colour and font choices without any
    // dialogue.
    vantik::gui::VKDialogLF lf;
    struct Case { int id; juce::uint32 argb; const char* what; };
    const Case cases[] = {
        { juce::ComboBox::backgroundColourId, 0xff1f201f, "box" },
        { juce::ListBox::backgroundColourId, 0xff1f201f, "list" },
        { juce::ComboBox::buttonColourId, 0xff1f201f, "box button" },
        { juce::PopupMenu::backgroundColourId, 0xff252625, "menu" },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff525352, "menu highlight" },
        { juce::TextButton::textColourOnId, 0xffffffff, "button text on" },
        { juce::TextButton::textColourOffId, 0xffffffff, "button text off" },
        { juce::TextButton::buttonColourId, 0xff252625, "button" },
        { juce::ScrollBar::thumbColourId, 0xfffe5000, "thumb" },
        { juce::ResizableWindow::backgroundColourId, 0xff323e44, "window (dark scheme)" },
    };
    // Each colour id is read back as packed ARGB and compared exactly. The what-text names the
    // failing entry.
    for (const auto& c : cases)
        EXPECT_EQ (lf.findColour (c.id).getARGB(), c.argb) << c.what;

    juce::ComboBox box;
    box.setSize (100, 31);
    juce::Label label;
    juce::TextButton button;
    // The combo box font height follows the box height: a 31-high box gets a 31-high font. The
    // label font is a fixed 24.
    EXPECT_EQ (lf.getComboBoxFont (box).getHeight(), 31.0f);
    EXPECT_EQ (lf.getLabelFont (label).getHeight(), 24.0f);
    EXPECT_EQ (lf.getTextButtonFont (button, 80).getTypefaceName(), "Oswald");
    EXPECT_EQ (lf.getPopupMenuFont().getTypefaceName(), "Sintony");
    EXPECT_EQ (lf.getPopupMenuFont().getHeight(), 14.0f);
}

TEST (DialogLookAndFeel, TicksWithAnOrangeDotAndHighlightsInGrey)
{
    vantik::gui::VKDialogLF lf;
    juce::Image image (juce::Image::ARGB, 200, 20, true);

    {
        juce::Graphics g (image);
        // In JUCE's argument order this is an active, ticked item that is not a separator, not
        // highlighted and has no submenu. The second call below draws a highlighted item that is
        // not ticked.
        lf.drawPopupMenuItem (g, { 0, 0, 200, 20 }, false, true, false, true, false, "Alt", {}, nullptr, nullptr);
    }
    // r = (1, 1, 198, 18); icon column 18 wide; inset 7: the dot fills (8, 8, 4, 4).
    EXPECT_TRUE (krvgui::near (image.getPixelAt (9, 9), juce::Colour (0xfffe5000), 40));
    // Pixels (4, 4) and (14, 14) lie outside the 4 by 4 dot at (8, 8), which shows the tick is
    // only a small dot.
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (14, 14).getAlpha(), 0);

    // Clears to transparent so the second drawing is judged on its own pixels.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        lf.drawPopupMenuItem (g, { 0, 0, 200, 20 }, false, true, true, false, false, "Alt", {}, nullptr, nullptr);
    }
    // Column 190 is far right of the "Alt" text, so it shows the bare highlight fill.
    EXPECT_EQ (image.getPixelAt (190, 10), juce::Colour (0xff525352)) << "the highlighted background";
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "inside a 1-unit margin";

    // A pressed button is filled flat at brightness 0.1, hovering at 0.3, at rest a gradient.
    const juce::Colour base (0xff3060a0);
    const auto fillAt = [&] (bool over, bool down) { return lf.buttonFill (base, 20.0f, over, down); };
    // On a flat fill, any position returns the single colour. Only the resting gradient is checked
    // at both ends: brightness 0.22 at the start and base.darker (0.4) at the end.
    EXPECT_EQ (fillAt (true, true).getColourAtPosition (0.5), base.withBrightness (0.1f));
    EXPECT_EQ (fillAt (true, false).getColourAtPosition (0.5), base.withBrightness (0.3f));
    EXPECT_EQ (fillAt (false, false).getColourAtPosition (0.0), base.withBrightness (0.22f));
    EXPECT_EQ (fillAt (false, false).getColourAtPosition (1.0), base.darker (0.4f));
}
} // namespace
