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
// A batch is an array of the free slots' addresses, not a list threaded
// through the slots: handing out a slot reads the next address from the
// array instead of from the slot freed last, whose memory is mostly still in
// the cache of the thread that freed it (a chain of such reads costs a
// transfer between processors per object).
//
// Built with a sanitizer, every block is a plain heap block, so the sanitizer
// still tracks each object's life.
#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>
#include <utility>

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
    static constexpr std::size_t kSlotSize = (std::max(Size, sizeof(void*)) + kAlign - 1) / kAlign * kAlign;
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
    struct Batch {
        Batch* next = nullptr; // in a shared list
        std::size_t count = 0;
        void* addresses[kBatch];
    };
    struct Shared {
        std::mutex mutex;
        Batch* full = nullptr;  // batches of free slots
        Batch* empty = nullptr; // batch records without slots, kept for reuse
        char* fresh = nullptr;  // unused part of the newest chunk
        char* freshEnd = nullptr;
        std::size_t reserved = 0;
    };
    struct Cache {
        Batch* active = nullptr; // slots are handed out from and freed into it
        Batch* spare = nullptr;  // full or empty
        char* fresh = nullptr;   // never-used slots this thread may cut
        char* freshEnd = nullptr;
        bool ended = false;      // the thread's cache is gone: go to the shared list
        ~Cache();
    };

    // Lives as long as the process: objects may be freed by static destructors.
    static Shared& Common()
    {
        static Shared* shared = new Shared;
        return *shared;
    }
    static void PushLocked(Batch*& list, Batch* b) noexcept
    {
        b->next = list;
        list = b;
    }
    // A batch record without slots: a kept one, else a new one (null when
    // there is no memory for it).
    static Batch* EmptyLocked(Shared& s) noexcept
    {
        if (Batch* b = s.empty) {
            s.empty = b->next;
            b->next = nullptr;
            b->count = 0;
            return b;
        }
        return new (std::nothrow) Batch;
    }
    // Gives b to the shared lists: its slots to the full ones, else the
    // record to the empty ones.
    static void GiveLocked(Shared& s, Batch* b) noexcept
    {
        if (b)
            PushLocked(b->count ? s.full : s.empty, b);
    }
    // A freed slot straight into the shared lists (a thread past its cache's end).
    static void ReleaseShared(void* p) noexcept;
    static void* Refill(Cache& c);

    static inline thread_local Cache t_cache;
};

template <std::size_t Size, std::size_t Align, class Tag>
SlotPool<Size, Align, Tag>::Cache::~Cache()
{
    Shared& s = Common();
    const std::lock_guard lock(s.mutex);
    GiveLocked(s, active);
    GiveLocked(s, spare);
    active = spare = nullptr;
    // The uncut slots go back in batches; without memory for a record the
    // rest stay cut and unused (the process keeps them anyway).
    while (fresh != freshEnd) {
        Batch* b = EmptyLocked(s);
        if (!b)
            break;
        for (; fresh != freshEnd && b->count < kBatch; fresh += kSlotSize)
            b->addresses[b->count++] = fresh;
        PushLocked(s.full, b);
    }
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
    if (Batch* b = c.active; b && b->count)
        return b->addresses[--b->count];
    if (c.fresh != c.freshEnd) {
        void* p = c.fresh;
        c.fresh += kSlotSize;
        return p;
    }
    if (c.spare && c.spare->count) {
        std::swap(c.active, c.spare);
        return c.active->addresses[--c.active->count];
    }
    return Refill(c);
#endif
}

template <std::size_t Size, std::size_t Align, class Tag>
void* SlotPool<Size, Align, Tag>::Refill(Cache& c)
{
    Shared& s = Common();
    std::unique_lock lock(s.mutex);
    if (Batch* b = s.full) {
        s.full = b->next;
        b->next = nullptr;
        void* p = b->addresses[--b->count];
        if (c.ended) {
            // No cache to hold the rest: one slot, the others stay shared.
            GiveLocked(s, b);
            return p;
        }
        // The emptied active record is kept for reuse.
        GiveLocked(s, c.active);
        c.active = b;
        return p;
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
    if (!c.ended) {
        c.fresh = p + kSlotSize;
        c.freshEnd = p + take * kSlotSize;
    }
    return p;
}

template <std::size_t Size, std::size_t Align, class Tag>
void SlotPool<Size, Align, Tag>::ReleaseShared(void* p) noexcept
{
    Shared& s = Common();
    const std::lock_guard lock(s.mutex);
    Batch* b = s.full;
    if (!b || b->count == kBatch) {
        b = EmptyLocked(s);
        if (!b)
            return; // no memory for a record: the slot stays unused
        PushLocked(s.full, b);
    }
    b->addresses[b->count++] = p;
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
    if (c.ended) {
        ReleaseShared(p);
        return;
    }
    if (!c.active || c.active->count == kBatch) {
        // A full batch becomes the spare; an older full spare goes to the
        // others, and an empty record takes the active place.
        Shared& s = Common();
        const std::lock_guard lock(s.mutex);
        Batch* fresh = nullptr;
        if (c.spare && c.spare->count == 0) {
            fresh = c.spare;
            c.spare = nullptr;
        } else {
            fresh = EmptyLocked(s);
            if (!fresh) {
                // No memory for a record: the slot joins the shared lists
                // another way, or stays unused.
                Batch* b = s.full;
                if (b && b->count < kBatch)
                    b->addresses[b->count++] = p;
                return;
            }
        }
        if (c.active) {
            GiveLocked(s, c.spare);
            c.spare = c.active;
        }
        c.active = fresh;
    }
    c.active->addresses[c.active->count++] = p;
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
