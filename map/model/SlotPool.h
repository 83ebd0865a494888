#pragma once
// Fixed-size blocks for objects that are made and freed by the million (the
// value annotations of a posting), without a trip through the C heap for
// each one.
//
// Each thread keeps up to two batches of free slots of its own and a run of
// never-used slots to cut from. Full batches move to and from one list shared
// under a mutex, so slots freed on any thread (a group's features are freed
// on the clearing thread) serve the next objects made on any other. New slots
// come from large chunks that the process keeps: memory handed back stays
// reusable and is never returned to the system. A thread that ends gives its
// free slots to the shared list.
//
// Built with a sanitizer, every block is a plain heap block, so the sanitizer
// still tracks each object's life.
#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZR_SLOT_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZR_SLOT_POOL_PLAIN 1
#endif
#endif

namespace zr::model {

// Size and Align describe the objects; Tag keeps pools of equal shape apart.
template <std::size_t Size, std::size_t Align, class Tag = void>
class SlotPool {
public:
    static constexpr std::size_t kAlign = std::max(Align, alignof(void*));
    static constexpr std::size_t kSlotSize = (std::max(Size, sizeof(void*) * 3) + kAlign - 1) / kAlign * kAlign;
    // Slots a batch holds, and slots a chunk holds (a whole number of batches).
    static constexpr std::size_t kBatch = 256;
    static constexpr std::size_t kChunkSlots = kBatch * 16;

    // Never null: throws std::bad_alloc when no memory is left.
    static void* Allocate();
    // p came from Allocate, on any thread.
    static void Release(void* p) noexcept;
    // Slots cut from chunks so far, in use or free (0 with plain blocks).
    static std::size_t ReservedSlots();

private:
    struct FreeSlot {
        FreeSlot* next;      // within a batch
        FreeSlot* nextBatch; // set in a batch's first slot while shared
        std::size_t count;   // likewise: slots in the batch
    };
    struct Batch {
        FreeSlot* head = nullptr;
        std::size_t count = 0;
    };
    struct Shared {
        std::mutex mutex;
        FreeSlot* batches = nullptr;
        char* fresh = nullptr; // unused part of the newest chunk
        char* freshEnd = nullptr;
        std::size_t reserved = 0;
    };
    struct Cache {
        Batch active;
        Batch spare;
        char* fresh = nullptr; // never-used slots this thread may cut
        char* freshEnd = nullptr;
        bool ended = false;    // the thread's cache is gone: go to the shared list
        ~Cache();
    };

    // Lives as long as the process: objects may be freed by static destructors.
    static Shared& Common()
    {
        static Shared* shared = new Shared;
        return *shared;
    }
    static void PushLocked(Shared& s, Batch b) noexcept
    {
        if (!b.head)
            return;
        b.head->nextBatch = s.batches;
        b.head->count = b.count;
        s.batches = b.head;
    }
    static void* Refill(Cache& c);

    static inline thread_local Cache t_cache;
};

template <std::size_t Size, std::size_t Align, class Tag>
SlotPool<Size, Align, Tag>::Cache::~Cache()
{
    Shared& s = Common();
    const std::lock_guard lock(s.mutex);
    PushLocked(s, active);
    PushLocked(s, spare);
    // The uncut slots go back as one more batch.
    Batch uncut;
    for (char* p = fresh; p != freshEnd; p += kSlotSize) {
        FreeSlot* slot = reinterpret_cast<FreeSlot*>(p);
        slot->next = uncut.head;
        uncut = Batch{slot, uncut.count + 1};
    }
    PushLocked(s, uncut);
    active = spare = Batch{};
    fresh = freshEnd = nullptr;
    ended = true;
}

template <std::size_t Size, std::size_t Align, class Tag>
void* SlotPool<Size, Align, Tag>::Allocate()
{
#ifdef ZR_SLOT_POOL_PLAIN
    return ::operator new(kSlotSize, std::align_val_t(kAlign));
#else
    Cache& c = t_cache;
    if (FreeSlot* slot = c.active.head) {
        c.active.head = slot->next;
        --c.active.count;
        return slot;
    }
    if (c.fresh != c.freshEnd) {
        void* p = c.fresh;
        c.fresh += kSlotSize;
        return p;
    }
    if (c.spare.head) {
        c.active = c.spare;
        c.spare = Batch{};
        FreeSlot* slot = c.active.head;
        c.active.head = slot->next;
        --c.active.count;
        return slot;
    }
    return Refill(c);
#endif
}

template <std::size_t Size, std::size_t Align, class Tag>
void* SlotPool<Size, Align, Tag>::Refill(Cache& c)
{
    Shared& s = Common();
    std::unique_lock lock(s.mutex);
    if (FreeSlot* head = s.batches) {
        s.batches = head->nextBatch;
        Batch b{head, head->count};
        if (c.ended) {
            // No cache to hold the rest: one slot, the others stay shared.
            PushLocked(s, Batch{head->next, b.count - 1});
            return head;
        }
        lock.unlock();
        c.active = Batch{head->next, b.count - 1};
        return head;
    }
    if (s.fresh == s.freshEnd) {
        const std::size_t bytes = kChunkSlots * kSlotSize;
        s.fresh = static_cast<char*>(::operator new(bytes, std::align_val_t(kAlign)));
        s.freshEnd = s.fresh + bytes;
        s.reserved += kChunkSlots;
    }
    // A thread whose cache is gone takes one slot; the others a batch's worth.
    char* p = s.fresh;
    const std::size_t left = static_cast<std::size_t>(s.freshEnd - s.fresh) / kSlotSize;
    const std::size_t take = c.ended ? 1 : std::min(kBatch, left);
    s.fresh += take * kSlotSize;
    lock.unlock();
    c.fresh = p + kSlotSize;
    c.freshEnd = p + take * kSlotSize;
    return p;
}

template <std::size_t Size, std::size_t Align, class Tag>
void SlotPool<Size, Align, Tag>::Release(void* p) noexcept
{
#ifdef ZR_SLOT_POOL_PLAIN
    ::operator delete(p, std::align_val_t(kAlign));
#else
    if (!p)
        return;
    Cache& c = t_cache;
    FreeSlot* slot = static_cast<FreeSlot*>(p);
    if (c.ended) {
        Shared& s = Common();
        const std::lock_guard lock(s.mutex);
        slot->next = nullptr;
        PushLocked(s, Batch{slot, 1});
        return;
    }
    if (c.active.count == kBatch) {
        // A full batch becomes the spare; an older spare goes to the others.
        if (c.spare.head) {
            Shared& s = Common();
            const std::lock_guard lock(s.mutex);
            PushLocked(s, c.spare);
        }
        c.spare = c.active;
        c.active = Batch{};
    }
    slot->next = c.active.head;
    c.active.head = slot;
    ++c.active.count;
#endif
}

template <std::size_t Size, std::size_t Align, class Tag>
std::size_t SlotPool<Size, Align, Tag>::ReservedSlots()
{
#ifdef ZR_SLOT_POOL_PLAIN
    return 0;
#else
    Shared& s = Common();
    const std::lock_guard lock(s.mutex);
    return s.reserved;
#endif
}

} // namespace zr::model
