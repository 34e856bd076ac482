// The Xvfb tier of the program-change slots: drags with the real pointer (moved and pressed through
// the X server, as a user's mouse), from the patch list onto a slot and from one slot onto another,
// carried by the framework's drag and drop.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchList.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_ProgramChangeList.h"
#include "harness/PatchLibraryFixture.h"
#include "harness/RealDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace krvgui;

namespace
{
/** The patch list (in program-change mode) beside the slots, in a drag-and-drop container that
    counts the drags it carried. */
struct DragWindow : juce::Component, juce::DragAndDropContainer
{
    DragWindow (VKJuce_UniversalPatchManager& manager, std::shared_ptr<juce::ValueTree>& gui, VKJuce_UPB_AlertManager& alerts)
        : patches ("Patch_VT", gui, "patchLBState", manager, &manager.mdlManager, alerts),
          slots (manager.progChangeSlots, alerts, manager)
    {
        listForProgramChange (patches, manager);
        addAndMakeVisible (patches);
        addAndMakeVisible (slots);
        patches.setBounds (0, 0, 300, 300);
        slots.setBounds (320, 0, 300, 300);
        setSize (640, 300);
    }

    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override { ++dragsStarted; }

    VKJuce_UPB_PatchList patches;
    VKJuce_UPB_ProgramChangeList slots;
    int dragsStarted = 0;
};

class XvfbSlotDrag : public PatchLibraryFixture
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
        {
            if (std::getenv ("KRV_GUI_REQUIRE_DISPLAY") != nullptr)
                FAIL() << "the Xvfb tier needs a display";
            GTEST_SKIP() << "no display";
        }

        PatchLibraryFixture::SetUp();
        makeLibrary ({ { "Arp" }, { "Bass" }, { "Choir" } });
        window = std::make_unique<DragWindow> (*manager, gui, alerts);
        ASSERT_TRUE (showWindow (*window, { 100, 100 }, juce::ComponentPeer::windowIsTemporary));
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->removeFromDesktop();
        window.reset();
        pump (20);
        if (manager != nullptr)
            PatchLibraryFixture::TearDown();
    }

    juce::Component& patchRow (const juce::String& name)
    {
        auto& list = window->patches;
        auto* row = list.getComponentForRowNumber (list.listTree.indexOf (list.listTree.getChildWithName (name)));
        if (row == nullptr)
            throw std::runtime_error (("no row for " + name).toStdString());
        return *row;
    }

    juce::Component& slotRow (int row)
    {
        auto* c = window->slots.getComponentForRowNumber (row);
        if (c == nullptr)
            throw std::runtime_error ("no slot row " + std::to_string (row));
        return *c;
    }

    /** The real pointer, through the X server: presses in the middle of one component, moves in steps
        to the middle of the other and releases there, as a user drags. Returns once the drag (if one
        started) has ended; its result is the number of drags that started. */
    int dragWithThePointer (juce::Component& from, juce::Component& to)
    {
        const auto before = window->dragsStarted;
        RealPointer pointer (*window);
        EXPECT_TRUE (pointer.drag (window->getLocalPoint (&from, from.getLocalBounds().getCentre().toFloat()),
                                   window->getLocalPoint (&to, to.getLocalBounds().getCentre().toFloat())));
        // The drag image leaves with a short animation; the drag counts as active until it has gone.
        EXPECT_TRUE (pumpUntilHandled (*window, [this] { return ! window->isDragAndDropActive(); }));
        return window->dragsStarted - before;
    }

    juce::String assigned (int row) { return manager->progChangeSlots.getChild (row)["assigned_patch"].toString(); }

    std::unique_ptr<DragWindow> window;
};
} // namespace

TEST_F (XvfbSlotDrag, RealDragsAssignAndMoveSlots)
{
    ASSERT_EQ (dragWithThePointer (patchRow ("Bass"), slotRow (2)), 1);
    EXPECT_EQ (assigned (2), "Bass");
    EXPECT_EQ (manager->progChangeSlots.getChild (2)["path"].toString(), node ("Bass")["path"].toString());

    ASSERT_EQ (dragWithThePointer (slotRow (2), slotRow (5)), 1);
    EXPECT_EQ (assigned (5), "Bass");
    EXPECT_EQ (assigned (2), "Empty");

    // A free slot is no drag source: dragging it onto an assigned slot changes nothing.
    EXPECT_EQ (dragWithThePointer (slotRow (0), slotRow (5)), 0);
    EXPECT_EQ (assigned (5), "Bass");
    EXPECT_EQ (newestAlert(), nullptr);
}
