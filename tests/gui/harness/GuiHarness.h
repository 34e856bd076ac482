#pragma once

// The editor tests' harness: pumping the message loop until a condition holds, painting a
// component into an image and probing its pixels, synthetic mouse input routed to the component
// under the pointer (hit tests and overlays count), and stand-ins for every seam of the editor.
// Everything here runs on the test's main thread, which is the JUCE message thread.

#include "VK_Shared_Lib/gui/seams/VK_Clock.h"
#include "VK_Shared_Lib/gui/seams/VK_DesktopActions.h"
#include "VK_Shared_Lib/gui/seams/VK_FileChooserPresenter.h"
#include "VK_Shared_Lib/gui/seams/VK_ModifierKeysSource.h"
#include "VK_Shared_Lib/gui/seams/VK_PopupMenuPresenter.h"
#include "VK_Shared_Lib/gui/seams/VK_ScreenArea.h"
#include "support/TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace krvgui
{
using krvtest::pump;
using krvtest::pumpUntil;

/** Makes X errors harmless (see XErrors.cpp); called by the test entry point. */
void installNoOpXErrorHandler();

/** True when the process has a display to put windows on (the Xvfb tier). */
bool hasDisplay();

//==============================================================================
/** The component and its children painted into an ARGB image of its size at scale 1. */
juce::Image render (juce::Component& component);

/** Number of pixels in the area (clipped to the image) for which the predicate holds. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& predicate);

/** True when no pixel of the area differs from the colour by more than the tolerance per channel. */
bool isUniform (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2);

/** True when the two colours differ by at most the tolerance in every channel. */
bool near (juce::Colour a, juce::Colour b, int tolerance = 2);

//==============================================================================
/** Synthetic mouse input. Positions are in the root component's coordinates; each press goes to
    the component the root finds under the point (so hit tests, hidden children and overlays decide
    who gets it), and the drag and release go to that same component, as on a desktop. */
class Mouse
{
public:
    /** The root is made visible: the framework finds components only inside visible parents. */
    explicit Mouse (juce::Component& r) : root (r) { root.setVisible (true); }

    /** Presses at the point; returns the component that received the press (null when none). */
    juce::Component* down (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void dragTo (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void up (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

    /** Press and release at one point. */
    juce::Component* click (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    /** Press, drag in steps to the end point, release. */
    juce::Component* drag (juce::Point<float> from, juce::Point<float> to, int steps = 8,
                           juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    /** Two clicks, the second delivered as a double-click. */
    juce::Component* doubleClick (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    /** One wheel step at the point (positive deltaY is a move up). */
    juce::Component* wheel (juce::Point<float> position, float deltaY);

    /** The component that holds the current press. */
    juce::Component* getTarget() const noexcept { return target.getComponent(); }

private:
    juce::MouseEvent makeEvent (juce::Component& c, juce::Point<float> rootPosition, juce::ModifierKeys mods, int clicks, bool dragged) const;
    juce::Component* componentAt (juce::Point<float> rootPosition) const;

    juce::Component& root;
    juce::Component::SafePointer<juce::Component> target;
    juce::Point<float> downPosition;
    juce::Time downTime;
    bool moved = false;
};

//==============================================================================
/** Modifier keys the test holds down, for the controls' real-time modifier checks. */
class HeldModifiers final : public vantik::gui::ModifierKeysSource
{
public:
    juce::ModifierKeys getCurrentModifiersRealtime() override { return held; }
    juce::ModifierKeys held;

private:
    vantik::gui::Seam<vantik::gui::ModifierKeysSource>::ScopedOverride install { *this };
};

/** Records every menu shown instead of opening it; the test picks items by text. */
class MenuRecorder final : public vantik::gui::PopupMenuPresenter
{
public:
    void show (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> callback) override;

    int getNumShown() const noexcept { return shown; }
    bool hasMenu() const noexcept { return current.has_value(); }
    /** Texts of the last menu's items (submenu items follow their parent, separated by " > "). */
    juce::StringArray itemTexts() const;
    /** Picks the first enabled item with this text: runs its action, then the callback with its id.
        False (and nothing runs) when there is no such item. */
    bool choose (const juce::String& text);
    /** Closes the last menu without a choice (the callback gets 0). */
    void dismiss();

private:
    std::optional<juce::PopupMenu> current;
    std::function<void (int)> onResult;
    int shown = 0;
    vantik::gui::Seam<vantik::gui::PopupMenuPresenter>::ScopedOverride install { *this };
};

/** Answers file dialogs at once from a queue of scripted results (an empty array is a cancel). */
class ScriptedFileChooser final : public vantik::gui::FileChooserPresenter
{
public:
    std::unique_ptr<Handle> launch (const Request& request, Callback callback) override;

    std::deque<juce::Array<juce::File>> answers;
    std::vector<Request> requests;

private:
    vantik::gui::Seam<vantik::gui::FileChooserPresenter>::ScopedOverride install { *this };
};

/** Records the desktop actions asked for; each answers `succeed`. */
class DesktopRecorder final : public vantik::gui::DesktopActions
{
public:
    bool moveToTrash (const juce::File& f) override { trashed.add (f); return succeed; }
    bool revealToUser (const juce::File& f) override { revealed.add (f); return succeed; }
    bool openUrl (const juce::URL& u) override { opened.add (u.toString (true)); return succeed; }

    juce::Array<juce::File> trashed, revealed;
    juce::StringArray opened;
    bool succeed = true;

private:
    vantik::gui::Seam<vantik::gui::DesktopActions>::ScopedOverride install { *this };
};

/** A screen of a fixed size (1440 x 900 at the origin unless changed). */
class FixedScreenArea final : public vantik::gui::ScreenArea
{
public:
    juce::Rectangle<int> getUserArea (juce::Point<int>) override { return area; }
    juce::Rectangle<int> area { 0, 0, 1440, 900 };

private:
    vantik::gui::Seam<vantik::gui::ScreenArea>::ScopedOverride install { *this };
};

/** A manual clock installed for the test's scope: long timers fire when the test advances it. */
class TestClock final : public vantik::gui::ManualClock
{
private:
    vantik::gui::Seam<vantik::gui::Clock>::ScopedOverride install { *this };
};
} // namespace krvgui
