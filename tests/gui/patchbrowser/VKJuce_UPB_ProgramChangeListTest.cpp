// The program-change slots over a fixture library and the real patch manager: patches dropped from
// the patch list (one or several), slots moved onto each other, the overwrite questions and their
// "hide" answer, a question that acts on exactly the drop it asked about, the row popup, clearing
// all slots (only on "Clear"), painting and row heights, and a MIDI program change through the
// processor loading the patch assigned by a drop.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_LookAndFeel.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchList.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_ProgramChangeList.h"
#include "harness/EditorProcessorFixture.h"
#include "harness/PatchLibraryFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace krvgui;

namespace
{
using Details = juce::DragAndDropTarget::SourceDetails;

/** A patch list and the slot list side by side over one patch manager, every row of both built. */
struct SlotRig
{
    // Both lists share one manager: the patch list reads its mdlManager as the library, and the
    // slot list edits manager.progChangeSlots, so a drop from one list reaches the tree behind the
    // other.
    SlotRig (VKJuce_UniversalPatchManager& manager, std::shared_ptr<juce::ValueTree>& gui, VKJuce_UPB_AlertManager& alerts)
        : patches ("Patch_VT", gui, "patchLBState", manager, &manager.mdlManager, alerts),
          slots (manager.progChangeSlots, alerts, manager)
    {
        listForProgramChange (patches, manager);
        // One row taller than the patch count, so each patch row gets a component that patchRow
        // can find.
        patches.setSize (300, (patches.listTree.getNumChildren() + 1) * patches.getRowHeight());
        patches.updateContent();

        // The look-and-feel is a member of the rig; it is set here and detached in the destructor
        // before the members are destroyed.
        slots.setLookAndFeel (&lookAndFeel);
        // Tall enough for every slot, so slotRow can reach rows up to the last one.
        slots.setSize (300, VKJuce_UPB_ProgramChangeList::numSlots * slots.getRowHeight());
        slots.updateContent();
    }

    ~SlotRig() { slots.setLookAndFeel (nullptr); }

    // Throws rather than returning null, so a missing row fails the test with its name instead of
    // crashing.
    PatchListboxRowComponent& patchRow (const juce::String& name)
    {
        const auto index = patches.listTree.indexOf (patches.listTree.getChildWithName (name));
        auto* row = dynamic_cast<PatchListboxRowComponent*> (patches.getComponentForRowNumber (index));
        if (row == nullptr)
            throw std::runtime_error (("no row for " + name).toStdString());
        return *row;
    }

    ProgramChangeListRowComponent& slotRow (int row)
    {
        auto* c = dynamic_cast<ProgramChangeListRowComponent*> (slots.getComponentForRowNumber (row));
        if (c == nullptr)
            throw std::runtime_error ("no slot row " + std::to_string (row));
        return *c;
    }

    // Calls the slot row's itemDropped directly, with the description and source as JUCE's drag
    // and drop would deliver them.
    void drop (const juce::String& description, juce::Component* source, int targetRow)
    {
        slotRow (targetRow).itemDropped (Details (description, source, {}));
    }

    // "ProgramChange" is the description of a single-row drag from the patch list.
    void dropPatch (const juce::String& name, int targetRow) { drop ("ProgramChange", &patchRow (name), targetRow); }

    /** Marks the patches for a group drag and drops the group (started from the first of them). */
    void dropGroup (juce::StringArray names, int targetRow)
    {
        patches.setAllMultiDragFalse();
        for (const auto& n : names)
            patches.listTree.getChildWithName (n).setProperty ("multidrag", true, nullptr);
        drop ("ProgramChangeMulti", &patchRow (names[0]), targetRow);
    }

    // "Reorder", with the source slot's row, moves a slot's assignment.
    void moveSlot (int from, int to) { drop ("Reorder", &slotRow (from), to); }

    // A free slot reads "Empty" here and has an empty path.
    juce::String assigned (int row) { return slots.slotTree.getChild (row)["assigned_patch"].toString(); }
    juce::String path (int row) { return slots.slotTree.getChild (row)["path"].toString(); }

    VKJuce_UPB_LookAndFeel lookAndFeel;
    VKJuce_UPB_PatchList patches;
    VKJuce_UPB_ProgramChangeList slots;
};

// Fixture with five patches, Arp to Echo, and a rig built over the fixture's manager.
class ProgramChangeList : public PatchLibraryFixture
{
protected:
    void SetUp() override
    {
        PatchLibraryFixture::SetUp();
        makeLibrary ({ { "Arp" }, { "Bass" }, { "Choir" }, { "Drone" }, { "Echo" } });
        rig = std::make_unique<SlotRig> (*manager, gui, alerts);
        pump (10);
    }

    void TearDown() override
    {
        // The rig goes first, before the fixture tears down the manager the rig refers to.
        rig.reset();
        PatchLibraryFixture::TearDown();
    }

    juce::String pathOf (const juce::String& name) { return node (name)["path"].toString(); }

    /** Presses the newest alert's button (0, 1, 2) and waits until the alert has gone. */
    void answer (int button)
    {
        auto* alert = newestAlert();
        ASSERT_NE (alert, nullptr);
        const auto before = alerts.alerts.size();
        (button == 0 ? alert->button1 : button == 1 ? alert->button2 : alert->button3).triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return alerts.alerts.size() < before; }));
    }

    // The "state" property defaults to true: questions are shown until an answer with Hide sets it
    // to false.
    bool asks() const { return (bool) manager->progChangeOverwriteState.getProperty ("state", true); }

    std::unique_ptr<SlotRig> rig;
};
} // namespace

TEST_F (ProgramChangeList, HoldsTheManagersSlotsAndDropsOnFreeSlotsAssignWithoutAsking)
{
    auto& slots = rig->slots;
    // 128 rows, one per MIDI program number.
    EXPECT_EQ (slots.getNumRows(), 128);
    // The list works on the manager's own tree, so its changes are the manager's.
    EXPECT_EQ (&slots.slotTree, &manager->progChangeSlots);

    // Slot 4 is free, so the drop assigns at once and opens no alert.
    rig->dropPatch ("Bass", 4);
    EXPECT_EQ (rig->assigned (4), "Bass");
    EXPECT_EQ (rig->path (4), pathOf ("Bass"));
    EXPECT_EQ (newestAlert(), nullptr);
    // Even a drop that asks nothing is kept as the pending one, with its row and description.
    EXPECT_EQ (slots.pendingRow, 4);
    EXPECT_EQ (slots.pendingDrop.description.toString(), "ProgramChange");
    EXPECT_TRUE (slots.testForRowOverwritten (4));
    EXPECT_FALSE (slots.testForRowOverwritten (5));
    // Index 128 lies past the last slot, 127.
    EXPECT_TRUE (slots.testForRowOverwritten (128)) << "a row without a slot counts as taken";

    // Drops that are not the slots' own: only the highlight goes.
    auto& row = rig->slotRow (6);
    const Details unknown ("SomethingElse", &rig->patchRow ("Arp"), {});
    EXPECT_FALSE (row.isInterestedInDragSource (unknown));
    for (auto* d : { "ProgramChange", "ProgramChangeMulti", "Reorder" })
        EXPECT_TRUE (row.isInterestedInDragSource (Details (d, nullptr, {}))) << d;

    row.itemDragEnter (unknown);
    EXPECT_TRUE (row.highlighted);
    row.itemDropped (unknown);
    EXPECT_FALSE (row.highlighted);
    EXPECT_EQ (rig->assigned (6), "Empty");
    EXPECT_EQ (slots.pendingRow, 4) << "an unknown drop is not remembered";

    // A drop whose source is gone (or is no patch row) does nothing.
    rig->drop ("ProgramChange", nullptr, 7);
    rig->drop ("ProgramChange", &rig->slotRow (4), 7);
    rig->drop ("ProgramChangeMulti", nullptr, 7);
    rig->drop ("Reorder", &rig->patchRow ("Arp"), 7);
    EXPECT_EQ (rig->assigned (7), "Empty");
    EXPECT_EQ (newestAlert(), nullptr);
}

TEST_F (ProgramChangeList, OverwriteQuestionsAndTheirAnswers)
{
    struct Case
    {
        const char* what;
        int answer;
        bool changes;
        bool staysAsking;
    };
    // Answer 0 is OK, 1 is OK & Hide, and 2 is Cancel; only Cancel leaves the slot unchanged, and
    // only OK & Hide stops later questions.
    const Case cases[] = { { "Cancel", 2, false, true }, { "OK", 0, true, true }, { "OK & Hide", 1, true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts with questions on and every slot free.
        manager->progChangeOverwriteState.setProperty ("state", true, nullptr);
        rig->slots.clearAllSlots();
        rig->dropPatch ("Arp", 10);
        // Slot 10 now holds Arp, so the Choir drop asks.
        rig->dropPatch ("Choir", 10);

        ASSERT_NE (newestAlert(), nullptr);
        EXPECT_EQ (rig->assigned (10), "Arp") << "nothing changes while asking";
        EXPECT_EQ (newestAlert()->titleText, "WARNING");
        EXPECT_EQ (newestAlert()->messageText, "The current drag operation will overwrite pre-existing slots. Do you want to "
                                               "continue?\nPress OK & Hide to to not show this message again.");
        EXPECT_EQ (newestAlert()->button1.getButtonText(), "OK");
        EXPECT_EQ (newestAlert()->button2.getButtonText(), "OK & Hide");
        EXPECT_EQ (newestAlert()->button3.getButtonText(), "Cancel");

        answer (c.answer);
        EXPECT_EQ (rig->assigned (10), c.changes ? "Choir" : "Arp");
        EXPECT_EQ (rig->path (10), pathOf (c.changes ? "Choir" : "Arp"));
        EXPECT_EQ (asks(), c.staysAsking);
    }

    // Hidden for good: later drops on taken slots, single, group or move, replace without asking.
    rig->dropPatch ("Drone", 10);
    rig->dropGroup ({ "Arp", "Bass" }, 10);
    rig->moveSlot (11, 10);
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_EQ (rig->assigned (10), "Bass");
    EXPECT_EQ (rig->assigned (11), "Empty");
}

TEST_F (ProgramChangeList, AnAnswerActsOnTheDropItAskedAbout)
{
    // With slots 2 and 5 taken, both of the next drops ask.
    rig->dropPatch ("Arp", 2);
    rig->dropPatch ("Bass", 5);

    // Two questions open at once: each answer belongs to its own drop.
    rig->dropPatch ("Choir", 2);
    auto* first = newestAlert();
    rig->dropPatch ("Drone", 5);
    // The newer drop is the pending one, yet the older question still acts on its own drop.
    EXPECT_EQ (rig->slots.pendingRow, 5);

    ASSERT_NE (first, newestAlert());
    const auto before = alerts.alerts.size();
    first->button1.triggerClick(); // "OK" on the question about Choir on slot 3
    ASSERT_TRUE (pumpUntil ([&] { return alerts.alerts.size() < before; }));
    // Index 2 is the slot named "Slot3", since slot names count from one.
    EXPECT_EQ (rig->assigned (2), "Choir");
    EXPECT_EQ (rig->path (2), pathOf ("Choir"));
    EXPECT_EQ (rig->assigned (5), "Bass") << "the newer drop is still waiting for its own answer";

    // The dragged row disappears (a new filter) before the answer: the captured patch is assigned.
    rig->patches.listTree.removeChild (rig->patches.listTree.getChildWithName ("Drone"), nullptr);
    rig->patches.updateContent();
    answer (0);
    EXPECT_EQ (rig->assigned (5), "Drone");
    EXPECT_EQ (rig->path (5), pathOf ("Drone"));

    // A moved slot that changed before the answer moves nothing.
    rig->moveSlot (2, 5);
    rig->slots.clearRow (2);
    rig->dropPatch ("Echo", 2);
    answer (0);
    EXPECT_EQ (rig->assigned (5), "Drone");
    EXPECT_EQ (rig->assigned (2), "Echo");

    // The list closes before the answer: nothing happens, nothing crashes.
    rig->dropPatch ("Arp", 5);
    rig.reset();
    answer (0);
    EXPECT_EQ (manager->progChangeSlots.getChild (5)["assigned_patch"].toString(), "Drone");
}

TEST_F (ProgramChangeList, GroupDropsFillConsecutiveSlotsInTheListOrder)
{
    // Marked in another order; assigned in the patch list's order.
    rig->dropGroup ({ "Drone", "Arp", "Choir" }, 20);
    EXPECT_EQ (newestAlert(), nullptr);
    // Slots 20 to 22 receive the patches in the patch list's order.
    EXPECT_EQ ((juce::StringArray { rig->assigned (20), rig->assigned (21), rig->assigned (22) }),
               (juce::StringArray { "Arp", "Choir", "Drone" }));
    EXPECT_EQ (rig->path (21), pathOf ("Choir"));
    // The marks are cleared once the group has landed.
    EXPECT_EQ (rig->patches.getNumMarkedRows(), 0) << "the marks go after the drop";

    // Only the last target taken: one question with the group texts; "Overwrite" assigns all.
    rig->dropPatch ("Echo", 32);
    rig->dropGroup ({ "Arp", "Bass", "Choir" }, 30);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (alerts.alerts.size(), 1u);
    EXPECT_TRUE (newestAlert()->messageText.endsWith ("\nPress Overwrite and Hide to to not show this message again."));
    EXPECT_EQ (newestAlert()->button1.getButtonText(), "Overwrite");
    EXPECT_EQ (newestAlert()->button2.getButtonText(), "Overwrite and Hide");
    EXPECT_EQ (rig->assigned (30), "Empty");
    // Overwrite assigns all three, replacing Echo on 32 with Choir.
    answer (0);
    EXPECT_EQ ((juce::StringArray { rig->assigned (30), rig->assigned (31), rig->assigned (32) }),
               (juce::StringArray { "Arp", "Bass", "Choir" }));
    EXPECT_EQ (rig->patches.getNumMarkedRows(), 0);

    // Past the last slot counts as taken: asked though "Slot127" and "Slot128" are free; the third patch is left out.
    rig->dropGroup ({ "Arp", "Bass", "Choir" }, 126);
    ASSERT_NE (newestAlert(), nullptr);
    // Cancel leaves 126 empty.
    answer (2);
    EXPECT_EQ (rig->assigned (126), "Empty");
    rig->dropGroup ({ "Arp", "Bass", "Choir" }, 126);
    // Overwrite fills 126 and 127; Choir gets no slot and none is added, so there are still 128.
    answer (0);
    EXPECT_EQ (rig->assigned (126), "Arp");
    EXPECT_EQ (rig->assigned (127), "Bass");
    EXPECT_EQ (manager->progChangeSlots.getNumChildren(), 128);
    EXPECT_EQ (rig->patches.getNumMarkedRows(), 0);
}

TEST_F (ProgramChangeList, MovingASlotMovesItsAssignmentAndFreesTheSource)
{
    rig->dropPatch ("Arp", 4);
    rig->dropPatch ("Bass", 12);

    // Index 4 is "Slot5" and index 8 is "Slot9"; only the assignment and path move.
    rig->moveSlot (4, 8); // "Slot5" onto "Slot9"
    EXPECT_EQ (rig->assigned (8), "Arp");
    EXPECT_EQ (rig->path (8), pathOf ("Arp"));
    EXPECT_TRUE (manager->progChangeSlots.getChild (8).hasType ("Slot9")) << "the slot keeps its own name";
    EXPECT_EQ (rig->assigned (4), "Empty");
    EXPECT_EQ (rig->path (4), "");

    // A move onto itself changes nothing and asks nothing.
    rig->moveSlot (8, 8);
    EXPECT_EQ (rig->assigned (8), "Arp") << "a slot dropped on itself stays";
    EXPECT_EQ (newestAlert(), nullptr);

    // Onto a taken slot: asked with the move's texts; Cancel keeps both, Overwrite replaces (no swap).
    rig->moveSlot (8, 12);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_TRUE (newestAlert()->messageText.endsWith (
        "\nPress Overwrite and Hide to to not show this message again when this plugin is reopened."));
    answer (2);
    EXPECT_EQ (rig->assigned (12), "Bass");
    EXPECT_EQ (rig->assigned (8), "Arp");
    rig->moveSlot (8, 12);
    // Overwrite puts Arp on 12 and frees 8; Bass does not move to 8.
    answer (0);
    EXPECT_EQ (rig->assigned (12), "Arp");
    EXPECT_EQ (rig->assigned (8), "Empty");
    // A plain Overwrite leaves the questions on.
    EXPECT_TRUE (asks());
}

TEST_F (ProgramChangeList, RowPopupClearsOneSlotAndHighlightsWhileOpen)
{
    MenuRecorder menus;
    rig->dropPatch ("Choir", 3);
    auto& row = rig->slotRow (3);
    Mouse mouse (rig->slots);
    // x 100 and 3.5 row heights down: the middle of row 3.
    const juce::Point<float> centre { 100.0f, 3.5f * (float) rig->slots.getRowHeight() };

    // A plain left click on a slot opens no popup.
    mouse.click (centre); // a plain press opens nothing
    EXPECT_FALSE (menus.hasMenu());

    // The right button, and command with the left button, each open the popup.
    for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                       juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier) })
    {
        mouse.down (centre, mods);
        mouse.up (centre, mods);
        ASSERT_TRUE (menus.hasMenu());
        EXPECT_EQ (menus.itemTexts(), juce::StringArray { "Clear" });
        EXPECT_TRUE (row.highlighted);
        // Dismissing removes the highlight and leaves the assignment.
        menus.dismiss();
        EXPECT_FALSE (row.highlighted);
        EXPECT_EQ (rig->assigned (3), "Choir");
    }

    mouse.down (centre, juce::ModifierKeys::rightButtonModifier);
    mouse.up (centre, juce::ModifierKeys::rightButtonModifier);
    // Choosing Clear empties the slot behind row 3.
    ASSERT_TRUE (menus.choose ("Clear"));
    const auto slot = manager->progChangeSlots.getChild (3);
    // The cleared slot keeps its name and has a path property that is empty rather than absent.
    EXPECT_TRUE (slot.hasType ("Slot4"));
    EXPECT_EQ (slot["assigned_patch"].toString(), "Empty");
    EXPECT_TRUE (slot.hasProperty ("path"));
    EXPECT_EQ (slot["path"].toString(), "");
    EXPECT_FALSE (rig->slotRow (3).highlighted);

    // The popup's item height follows the editor's scale and the font scale.
    EXPECT_FLOAT_EQ (rig->slots.getPopupItemHeight(), 50.0f);
    rig->slots.setPopupTransform (juce::AffineTransform::scale (0.5f));
    // The multiplier is a static shared by every list, so it is saved here and restored at the
    // end.
    const auto saved = UPB_StyleSheet::fontSizeMultiplier;
    UPB_StyleSheet::fontSizeMultiplier = 1.2f;
    EXPECT_FLOAT_EQ (rig->slots.getPopupItemHeight(), 30.0f);
    // A popup opened now takes the new item height.
    mouse.down (centre, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FLOAT_EQ (rig->slotRow (3).popup.itemHeight, 30.0f);
    menus.dismiss();
    UPB_StyleSheet::fontSizeMultiplier = saved;
}

TEST_F (ProgramChangeList, ClearAllOnlyOnTheClearAnswer)
{
    // Fills slots 0 and 1 with Arp and Bass, and the last slot, 127, with Echo.
    const auto fill = [this]
    {
        rig->dropGroup ({ "Arp", "Bass" }, 0);
        rig->dropPatch ("Echo", 127);
    };

    fill();
    // The question offers only Clear and Cancel; its third button is hidden.
    rig->slots.askToClearAllSlots();
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->messageText, "Clear all Program Change assignments?\nThis action cannot be undone.");
    EXPECT_EQ (newestAlert()->button1.getButtonText(), "Clear");
    EXPECT_EQ (newestAlert()->button2.getButtonText(), "Cancel");
    EXPECT_FALSE (newestAlert()->button3.isVisible());
    // Cancel keeps the slots at both ends.
    answer (1);
    EXPECT_EQ (rig->assigned (0), "Arp");
    EXPECT_EQ (rig->assigned (127), "Echo");

    // Closed without a button (the browser goes away), or any answer that is not "Clear": nothing is cleared.
    for (int other : { 1, 2, -1 })
    {
        rig->slots.askToClearAllSlots();
        // The callback is called directly, without a button press.
        newestAlert()->indexCallback (other);
        EXPECT_EQ (rig->assigned (0), "Arp") << other;
        // closeAlert removes the alert, so the next question becomes the newest.
        newestAlert()->closeAlert();
        pump (10);
        EXPECT_EQ (rig->assigned (127), "Echo");
    }

    rig->slots.askToClearAllSlots();
    // Clear empties every slot.
    answer (0);
    ASSERT_EQ (manager->progChangeSlots.getNumChildren(), 128);
    // Index i keeps the name "Slot" followed by i + 1, with "Empty" and an empty path.
    for (int i = 0; i < 128; ++i)
    {
        const auto slot = manager->progChangeSlots.getChild (i);
        ASSERT_TRUE (slot.hasType ("Slot" + juce::String (i + 1)));
        ASSERT_EQ (slot["assigned_patch"].toString(), "Empty") << i;
        ASSERT_EQ (slot["path"].toString(), "") << i;
    }
}

TEST_F (ProgramChangeList, RowsPaintAlternatingBackgroundsAndFollowTheFontScale)
{
    auto& slots = rig->slots;
    auto& sheet = rig->lookAndFeel.getStyleSheet();
    // Row 2 is selected so its background can be checked.
    slots.selectRow (2);
    const auto image = render (slots);
    const auto h = slots.getRowHeight();
    // Each sample is one pixel inside a row's top-left corner: row 0 shows the background, row 1
    // the dark background, and the selected row 2 the background brightened by 0.75.
    EXPECT_TRUE (near (image.getPixelAt (1, 1), sheet.getBackgroundColour()));
    EXPECT_TRUE (near (image.getPixelAt (1, h + 1), sheet.getDarkBackgroundColour()));
    EXPECT_TRUE (near (image.getPixelAt (1, 2 * h + 1), sheet.getBackgroundColour().brighter (0.75f)));

    // A drag over a row tints it with the accent.
    auto& row = rig->slotRow (3);
    // Entering a drag highlights row 3, so its pixel differs from the first render.
    row.itemDragEnter (Details ("Reorder", nullptr, {}));
    pump (10);
    const auto tinted = render (slots);
    EXPECT_FALSE (near (tinted.getPixelAt (1, 3 * h + 1), image.getPixelAt (1, 3 * h + 1)));
    // Leaving removes the highlight again before the font checks.
    row.itemDragExit (Details ("Reorder", nullptr, {}));

    const auto saved = UPB_StyleSheet::fontSizeMultiplier;
    UPB_StyleSheet::fontSizeMultiplier = 1.5f;
    // Row heights follow the font multiplier after an asynchronous update, so the test waits for
    // the new height: 52 at 1.5, and 1 at 0.
    slots.triggerAsyncUpdate();
    EXPECT_TRUE (pumpUntil ([&] { return slots.getRowHeight() == 52; }));
    UPB_StyleSheet::fontSizeMultiplier = 0.0f;
    slots.triggerAsyncUpdate();
    EXPECT_TRUE (pumpUntil ([&] { return slots.getRowHeight() == 1; }));
    UPB_StyleSheet::fontSizeMultiplier = saved;
}

//==============================================================================
namespace
{
/** The processor with a patch of its own in the user folder, found by its patch manager's first scan. */
class ProgramChangeThroughTheProcessor : public krvtest::PatchStorageTest
{
protected:
    // The patch file is written before the processor is built, so its patch manager finds it on
    // the first scan.
    void SetUp() override
    {
        PatchStorageTest::SetUp();
        // FilterFrequency 0.125 is the value the later load must bring back.
        krvtest::writePatch (userFolder(), "Slot Target.xml", krvtest::makePatch ("Slot Target", "User", { { "FilterFrequency", 0.125 } }));
        owner = std::make_unique<ProcessorUnderTest>();
    }

    void TearDown() override
    {
        // The processor goes before the patch storage is torn down.
        owner.reset();
        PatchStorageTest::TearDown();
    }

    std::unique_ptr<ProcessorUnderTest> owner;
    std::shared_ptr<juce::ValueTree> gui = std::make_shared<juce::ValueTree> ("GUIProperties");
    // A plain component parents the alerts that the rig needs, though no alert is expected.
    juce::Component alertParent;
    VKJuce_UPB_AlertManager alerts { &alertParent };
};
} // namespace

TEST_F (ProgramChangeThroughTheProcessor, AProgramChangeLoadsThePatchDroppedOnItsSlot)
{
    auto& processor = *owner->processor;
    auto& manager = *processor.getPatchManager();
    ASSERT_TRUE (manager.mdlManager.findPatch ("Slot Target").isValid());

    auto* frequency = processor.getValueTreeState().getParameter ("FilterFrequency");
    ASSERT_NE (frequency, nullptr);
    // Moves the parameter away from 0.125 so the load shows in its value.
    frequency->setValueNotifyingHost (0.9f);

    {
        // The rig is scoped: the assignment lives in the manager's slots, so the lists are gone
        // before the program change arrives.
        SlotRig rig (manager, gui, alerts);
        rig.dropPatch ("Slot Target", 2);
        ASSERT_EQ (rig.assigned (2), "Slot Target");
    }

    // The block size matches the buffer passed to processBlock.
    processor.prepareToPlay (48000.0, 256);
    // processBlock runs on its own thread, as on an audio thread.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        // juce::MidiMessage::programChange takes a channel counted from 1 and a zero-based program
        // number, so program 2 selects slot index 2, where the patch was dropped. Sample 10 lies
        // inside the 256-sample block.
        midi.addEvent (juce::MidiMessage::programChange (1, 2), 10);
        processor.processBlock (buffer, midi);
    });
    audio.join();

    // The test waits for the current patch name, since the load may complete after processBlock
    // returns.
    EXPECT_TRUE (pumpUntil ([&] { return manager.currentMetadata["name"].toString() == "Slot Target"; }));
    EXPECT_NEAR (frequency->getValue(), 0.125f, 1.0e-4f);
    // Pairs with prepareToPlay above.
    processor.releaseResources();
}
