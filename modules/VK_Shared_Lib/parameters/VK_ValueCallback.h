#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace vantik
{
/** What an engine parameter calls with each value it delivers: a callable taking a float, in the
    room of two pointers. A callable that fits one pointer and is trivially copyable (a lambda that
    captures `this` or one reference, a plain function) is held in place; a larger one (a lambda
    that captures more, a std::function) is moved to the heap, while its module is built. Every
    voice holds some five hundred parameters: a std::function in each would take twice the room
    for the same calls.

    An empty callable (a null function pointer, an empty std::function) leaves the callback empty.
    Movable, not copyable. Calling an empty callback is not allowed: test it first. */
class ValueCallback
{
public:
    ValueCallback() noexcept = default;
    ValueCallback (std::nullptr_t) noexcept {}

    template <typename F, typename = std::enable_if_t<! std::is_same_v<std::decay_t<F>, ValueCallback>
                                                      && ! std::is_same_v<std::decay_t<F>, std::nullptr_t>>>
    ValueCallback (F&& f)
    {
        assign (std::forward<F> (f));
    }

    ValueCallback (ValueCallback&& other) noexcept : store (other.store), handler (other.handler)
    {
        other.handler = nullptr;
    }

    ValueCallback& operator= (ValueCallback&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            store = other.store;
            handler = other.handler;
            other.handler = nullptr;
        }
        return *this;
    }

    ValueCallback& operator= (std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    template <typename F, typename = std::enable_if_t<! std::is_same_v<std::decay_t<F>, ValueCallback>
                                                      && ! std::is_same_v<std::decay_t<F>, std::nullptr_t>>>
    ValueCallback& operator= (F&& f)
    {
        reset();
        assign (std::forward<F> (f));
        return *this;
    }

    ValueCallback (const ValueCallback&) = delete;
    ValueCallback& operator= (const ValueCallback&) = delete;

    ~ValueCallback() { reset(); }

    explicit operator bool() const noexcept { return handler != nullptr; }

    void operator() (float value) const { handler (Op::call, store, value); }

private:
    enum class Op
    {
        call,
        destroy
    };

    union Store
    {
        void* heap;
        alignas (void*) unsigned char local[sizeof (void*)];
    };

    template <typename D>
    static constexpr bool fitsInPlace = sizeof (D) <= sizeof (Store) && alignof (D) <= alignof (Store)
                                        && std::is_trivially_copyable_v<D>;

    template <typename F>
    void assign (F&& f)
    {
        using D = std::decay_t<F>;

        if constexpr (std::is_constructible_v<bool, const D&>)
            if (! static_cast<bool> (f))
                return;

        if constexpr (fitsInPlace<D>)
        {
            ::new (static_cast<void*> (store.local)) D (std::forward<F> (f));
            handler = [] (Op op, Store& s, float v)
            {
                if (op == Op::call)
                    (*std::launder (reinterpret_cast<D*> (s.local))) (v);
            };
        }
        else
        {
            store.heap = new D (std::forward<F> (f));
            handler = [] (Op op, Store& s, float v)
            {
                if (op == Op::call)
                    (*static_cast<D*> (s.heap)) (v);
                else
                    delete static_cast<D*> (s.heap);
            };
        }
    }

    void reset() noexcept
    {
        if (handler != nullptr)
            handler (Op::destroy, store, 0.0f);
        handler = nullptr;
    }

    mutable Store store {};
    void (*handler) (Op, Store&, float) = nullptr;
};
} // namespace vantik
