// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace qvn {

/// An allocator whose value-less construct() default-initialises, so that resizing a vector
/// of numbers does not zero memory that is overwritten at once (bundle arrays read from files
/// run to tens of megabytes, and the zeroing cost as much as the reading).
template <typename T> struct DefaultInitAllocator : std::allocator<T>
{
    using std::allocator<T>::allocator;

    template <typename U> struct rebind
    {
        using other = DefaultInitAllocator<U>;
    };

    template <typename U> void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }

    template <typename U, typename... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

/// A vector of plain numbers that `resize` leaves uninitialised.
template <typename T> using RawVector = std::vector<T, DefaultInitAllocator<T>>;

} // namespace qvn
