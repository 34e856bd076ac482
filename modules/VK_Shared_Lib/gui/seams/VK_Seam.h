#pragma once

// The slot behind every seam of the editor: one process-wide pointer to the implementation in use,
// the production default when nothing is installed. Tests install a stand-in for their own scope.
// Installed and read on the message thread.

#include <atomic>

namespace vantik::gui
{
/** Holds the current implementation of one seam interface. The interface provides a static
    getDefault() returning its production implementation. */
template <typename Interface>
class Seam
{
public:
    /** The implementation in use: the installed one, otherwise the production default. */
    static Interface& get() noexcept
    {
        if (auto* installed = slot().load())
            return *installed;

        return Interface::getDefault();
    }

    /** Installs an implementation for the lifetime of this object; the previous one comes back after. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (Interface& replacement) : previous (slot().exchange (&replacement)) {}
        ~ScopedOverride() { slot().store (previous); }

        ScopedOverride (const ScopedOverride&) = delete;
        ScopedOverride& operator= (const ScopedOverride&) = delete;

    private:
        Interface* previous;
    };

private:
    static std::atomic<Interface*>& slot() noexcept
    {
        static std::atomic<Interface*> current { nullptr };
        return current;
    }
};
} // namespace vantik::gui
