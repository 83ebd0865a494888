#pragma once
// An allocator for large arrays that are filled right after they are sized.
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace zr {

// Where UnfilledAllocator's blocks come from when nothing else is said:
// std::allocator's own.
struct DefaultBlocks;

// Makes a value-initialised element (resize) without writing it. A column
// read into its whole buffer, or an array whose rows are filled by the
// threads that later use them, would otherwise be written twice, the first
// time by one thread that pays for every fresh page.
//
// Blocks, when given, says where the blocks come from:
//   static void* Allocate(std::size_t bytes);            // throws std::bad_alloc
//   static void Free(void* p, std::size_t bytes) noexcept;
template <class T, class Blocks = DefaultBlocks>
struct UnfilledAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = UnfilledAllocator<U, Blocks>;
    };
    UnfilledAllocator() noexcept = default;
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U, Blocks>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if constexpr (std::is_same_v<Blocks, DefaultBlocks>)
            return std::allocator<T>::allocate(n);
        else
            return static_cast<T*>(Blocks::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if constexpr (std::is_same_v<Blocks, DefaultBlocks>)
            std::allocator<T>::deallocate(p, n);
        else
            Blocks::Free(p, n * sizeof(T));
    }
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

} // namespace zr
