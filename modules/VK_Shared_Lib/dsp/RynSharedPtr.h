#pragma once

#include <cstdint>
#include <utility>

namespace vantik::ryn::basic
{
/** A reference-counted owner: the object pointer plus a pointer to a separately allocated count.
    Not thread-safe; meant for objects that are built and shared on one thread.
    The object is deleted through its (virtual) destructor when the last owner lets go. */
template <typename T>
class SharedPtr
{
public:
    SharedPtr() noexcept = default;

    explicit SharedPtr (T* object)
    {
        if (object != nullptr)
        {
            try
            {
                _count = new std::int64_t (1);
            }
            catch (...)
            {
                delete object;
                throw;
            }
            _obj = object;
        }
    }

    SharedPtr (const SharedPtr& other) noexcept : _obj (other._obj), _count (other._count)
    {
        if (_count != nullptr)
            ++*_count;
    }

    SharedPtr (SharedPtr&& other) noexcept : _obj (other._obj), _count (other._count)
    {
        other._obj = nullptr;
        other._count = nullptr;
    }

    template <typename U>
    SharedPtr (const SharedPtr<U>& other) noexcept : _obj (other.get()), _count (other.count_ptr())
    {
        if (_count != nullptr)
            ++*_count;
    }

    ~SharedPtr() { release(); }

    SharedPtr& operator= (SharedPtr other) noexcept
    {
        std::swap (_obj, other._obj);
        std::swap (_count, other._count);
        return *this;
    }

    void reset() noexcept { SharedPtr().swap (*this); }
    void swap (SharedPtr& other) noexcept
    {
        std::swap (_obj, other._obj);
        std::swap (_count, other._count);
    }

    T* get() const noexcept { return _obj; }
    T* operator->() const noexcept { return _obj; }
    T& operator*() const noexcept { return *_obj; }
    explicit operator bool() const noexcept { return _obj != nullptr; }
    std::int64_t use_count() const noexcept { return _count != nullptr ? *_count : 0; }

    /** The count's storage, for conversions between related pointer types. */
    std::int64_t* count_ptr() const noexcept { return _count; }

private:
    void release() noexcept
    {
        if (_count != nullptr && --*_count == 0)
        {
            delete _obj;
            delete _count;
        }
        _obj = nullptr;
        _count = nullptr;
    }

    T* _obj = nullptr;
    std::int64_t* _count = nullptr;
};
} // namespace vantik::ryn::basic
