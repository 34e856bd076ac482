// The Xvfb tier of the program-change slots: real mouse drags through a window, from the patch list
// onto a slot and from one slot onto another, carried by the framework's drag and drop.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchList.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_ProgramChangeList.h"
#include "harness/PatchLibraryFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace krvgui;

namespace
{
/** The patch list (in program-change mode) beside the slots, in a drag-and-drop container. */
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

    VKJuce_UPB_PatchList patches;
    VKJuce_UPB_ProgramChangeList slots;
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
        window->setTopLeftPosition (100, 100);
        window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window->setVisible (true);
        ASSERT_TRUE (pumpUntil ([this] { return window->isShowing() && window->getPeer() != nullptr; }));
        window->toFront (true);
        pump (20);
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

    /** Presses in the middle of one component, moves in steps to the middle of the other and releases there. */
    void dragThroughPeer (juce::Component& from, juce::Component& to)
    {
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto start = window->getLocalPoint (&from, from.getLocalBounds().getCentre().toFloat());
        const auto end = window->getLocalPoint (&to, to.getLocalBounds().getCentre().toFloat());
        auto time = juce::Time::currentTimeMillis();
        const auto send = [&] (juce::Point<float> p, juce::ModifierKeys mods)
        {
            juce::Desktop::setMousePosition (window->localPointToGlobal (p).roundToInt());
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                    juce::MouseInputSource::defaultPressure, 0.0f, time += 20);
            pump (5);
        };
        const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);

        send (start, {});
        send (start, held);
        for (int i = 1; i <= 10; ++i)
            send (start + (end - start) * ((float) i / 10.0f), held);
        send (end, {});
        // The drag image leaves with a short animation; the drag counts as active until it has gone.
        ASSERT_TRUE (pumpUntil ([this] { return ! window->isDragAndDropActive(); }));
    }

    juce::String assigned (int row) { return manager->progChangeSlots.getChild (row)["assigned_patch"].toString(); }

    std::unique_ptr<DragWindow> window;
};
} // namespace

TEST_F (XvfbSlotDrag, RealDragsAssignAndMoveSlots)
{
    dragThroughPeer (patchRow ("Bass"), slotRow (2));
    EXPECT_EQ (assigned (2), "Bass");
    EXPECT_EQ (manager->progChangeSlots.getChild (2)["path"].toString(), node ("Bass")["path"].toString());
    EXPECT_FALSE (window->isDragAndDropActive());

    dragThroughPeer (slotRow (2), slotRow (5));
    EXPECT_EQ (assigned (5), "Bass");
    EXPECT_EQ (assigned (2), "Empty");

    // A free slot is no drag source: dragging it onto an assigned slot changes nothing.
    dragThroughPeer (slotRow (0), slotRow (5));
    EXPECT_EQ (assigned (5), "Bass");
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_FALSE (window->isDragAndDropActive());
}
