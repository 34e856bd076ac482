// The harness: painting, pixel probes, mouse routing and the seam stand-ins.

#include "harness/GuiHarness.h"

#include <cstdlib>

namespace krvgui
{
// A null primary display means the process has no screen to open windows on.
bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

//==============================================================================
juce::Image render (juce::Component& component)
{
    // The size is clamped to at least 1 x 1, so a component of zero width or height still gives a
    // usable image. The image starts cleared, so pixels nothing paints stay transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    // The second argument draws the component at full opacity whatever its own alpha is.
    component.paintEntireComponent (g, true);
    return image;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& predicate)
{
    // The area is clipped first, so the loops never read outside the image. An area wholly off the
    // image counts 0.
    area = area.getIntersection (image.getBounds());
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++n;

    return n;
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha is compared as well. With tolerance 2, a red of 255 against 253 passes and against 252
    // fails.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

bool isUniform (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    const auto clipped = area.getIntersection (image.getBounds());
    // An area that clips to nothing returns false, so an off-image rectangle is never reported
    // uniform just because it has no pixels.
    return ! clipped.isEmpty()
           && countPixels (image, clipped, [&] (juce::Colour c) { return ! near (c, colour, tolerance); }) == 0;
}

//==============================================================================
juce::Component* Mouse::componentAt (juce::Point<float> p) const
{
    // A point outside the root finds no component, so a press there reaches nothing.
    if (! root.getLocalBounds().contains (p.roundToInt()))
        return nullptr;

    // The root's own lookup decides the target: the topmost visible child whose hit test accepts
    // the point, else the root itself.
    return root.getComponentAt (p.roundToInt());
}

juce::MouseEvent Mouse::makeEvent (juce::Component& c, juce::Point<float> rootPosition, juce::ModifierKeys mods, int clicks, bool dragged) const
{
    // The event's position and its press position are both converted into c's coordinates. c is
    // both the event component and the originator, as for a press delivered straight to it.
    const auto local = c.getLocalPoint (&root, rootPosition);
    const auto localDown = c.getLocalPoint (&root, downPosition);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, juce::Time::getCurrentTime(), localDown,
                             downTime, clicks, dragged);
}

juce::Component* Mouse::down (juce::Point<float> position, juce::ModifierKeys mods)
{
    // The target is held as a SafePointer, so a component deleted by its own handler is seen as
    // null by later drag or release calls.
    target = componentAt (position);
    downPosition = position;
    downTime = juce::Time::getCurrentTime();
    // The flag is cleared so that a release at the press point is not reported as a drag.
    moved = false;

    if (auto* c = target.getComponent())
        c->mouseDown (makeEvent (*c, position, mods, 1, false));

    return target.getComponent();
}

void Mouse::dragTo (juce::Point<float> position, juce::ModifierKeys mods)
{
    // Once set, the flag stays true even if a later step comes back to the press point.
    moved = moved || position != downPosition;

    if (auto* c = target.getComponent())
        c->mouseDrag (makeEvent (*c, position, mods, 1, moved));
}

void Mouse::up (juce::Point<float> position, juce::ModifierKeys mods)
{
    // No button is held at a release, so the modifiers lose their button flags, as a real mouseUp
    // carries.
    if (auto* c = target.getComponent())
        c->mouseUp (makeEvent (*c, position, mods.withoutMouseButtons(), 1, moved));

    // After the release, dragTo and up do nothing until a new press.
    target = nullptr;
}

juce::Component* Mouse::click (juce::Point<float> position, juce::ModifierKeys mods)
{
    auto* c = down (position, mods);
    up (position, mods);
    return c;
}

juce::Component* Mouse::drag (juce::Point<float> from, juce::Point<float> to, int steps, juce::ModifierKeys mods)
{
    auto* c = down (from, mods);

    // Each step is a fraction of the way. With 8 steps from y 150 to y 50, the steps land at
    // 137.5, 125 and so on, and the last lands exactly on the end point. With 0 steps there is no
    // drag event.
    for (int i = 1; i <= steps; ++i)
        dragTo (from + (to - from) * ((float) i / (float) steps), mods);

    up (to, mods);
    return c;
}

juce::Component* Mouse::doubleClick (juce::Point<float> position, juce::ModifierKeys mods)
{
    // The first click goes through with a click count of 1. Only the second press, double-click
    // and release carry 2.
    auto* first = click (position, mods);
    juce::ignoreUnused (first);

    target = componentAt (position);
    downPosition = position;
    moved = false;

    // The target is read again before each handler, because an earlier handler may have deleted
    // the component.
    if (auto* c = target.getComponent())
    {
        c->mouseDown (makeEvent (*c, position, mods, 2, false));
        if (auto* still = target.getComponent())
            still->mouseDoubleClick (makeEvent (*still, position, mods, 2, false));
        if (auto* still = target.getComponent())
            still->mouseUp (makeEvent (*still, position, mods.withoutMouseButtons(), 2, false));
    }

    auto* result = target.getComponent();
    target = nullptr;
    return result;
}

juce::Component* Mouse::wheel (juce::Point<float> position, float deltaY)
{
    auto* c = componentAt (position);

    if (c != nullptr)
    {
        // The details give no horizontal move, no reversal, no smooth scrolling and no inertia.
        // The event has no modifiers and a click count of 0.
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        // The press position is set to the wheel point, so the event's press position matches its
        // position.
        downPosition = position;
        c->mouseWheelMove (makeEvent (*c, position, {}, 0, false), details);
    }

    return c;
}

//==============================================================================
namespace
{
// The walk is depth-first in menu order. A submenu's own entry is listed, then its items under a
// "Parent > " prefix. Separators are left out.
void collectTexts (const juce::PopupMenu& menu, const juce::String& prefix, juce::StringArray& out)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        out.add (prefix + item.text);
        if (item.subMenu != nullptr)
            collectTexts (*item.subMenu, prefix + item.text + " > ", out);
    }
}

// Only enabled leaf items match. A submenu entry with the same text is skipped and its items are
// searched instead. The pointer refers into the menu, so it is valid only while that menu is kept.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.text == text && item.isEnabled && item.subMenu == nullptr && ! item.isSeparator)
            return &item;
        if (item.subMenu != nullptr)
            if (auto* inner = findItem (*item.subMenu, text))
                return inner;
    }
    return nullptr;
}
} // namespace

void MenuRecorder::show (const juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)> callback)
{
    // A new menu replaces any earlier one and its callback.
    current = menu;
    onResult = std::move (callback);
    ++shown;
}

juce::StringArray MenuRecorder::itemTexts() const
{
    juce::StringArray texts;
    if (current.has_value())
        collectTexts (*current, {}, texts);
    return texts;
}

bool MenuRecorder::choose (const juce::String& text)
{
    if (! current.has_value())
        return false;

    auto* item = findItem (*current, text);
    if (item == nullptr)
        return false;

    // Copy what is needed before running anything: the action may show another menu.
    const auto action = item->action;
    const auto id = item->itemID;
    auto callback = std::move (onResult);
    // item points into the stored menu, so it must not be used past this reset. Clearing first
    // lets a menu that the action shows become the new current menu instead of being wiped.
    current.reset();

    // The action runs before the callback, and the callback gets the item's id.
    if (action != nullptr)
        action();
    if (callback != nullptr)
        callback (id);
    return true;
}

void MenuRecorder::dismiss()
{
    // The callback is moved out, so it runs at most once. With no menu pending, nothing runs.
    auto callback = std::move (onResult);
    current.reset();
    if (callback != nullptr)
        callback (0);
}

//==============================================================================
std::unique_ptr<vantik::gui::FileChooserPresenter::Handle> ScriptedFileChooser::launch (const Request& request, Callback callback)
{
    // Every request is recorded. Answers are used oldest first, and an empty queue gives an empty
    // array, which reads as a cancel.
    requests.push_back (request);
    juce::Array<juce::File> answer;

    if (! answers.empty())
    {
        answer = answers.front();
        answers.pop_front();
    }

    // The callback runs before launch returns, and no handle is given back.
    if (callback != nullptr)
        callback (answer);
    return nullptr;
}
} // namespace krvgui
