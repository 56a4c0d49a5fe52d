#pragma once
// Memory for the game record's many small objects that live long: the ply store's entries, pages
// and chunks, and the undo history's snapshots and their payloads.
//
// Such memory is taken from regions of 2 MiB that the system is asked to back with huge pages:
// memory touched for the first time costs a page fault for every 4 KiB otherwise, which on a
// virtual machine costs far more than the work that fills it. Freed objects are kept in a free
// list per object size for reuse (the lists only grow to the most objects of a size that were
// alive at once) instead of going back to the C library.
#include <cstddef>
#include <memory>
#include <mutex>

namespace desk {

// `bytes` bytes, aligned to 16, from the shared regions; never given back.
void* TakeRegionMemory(size_t bytes);

// A free list of objects of one size.
class NodeMemory {
public:
    explicit NodeMemory(size_t size);
    NodeMemory(const NodeMemory&) = delete;
    NodeMemory& operator=(const NodeMemory&) = delete;
    void* Take();
    void Give(void* memory);

private:
    struct FreeNode {
        FreeNode* next;
    };
    void Refill();
    const size_t size_;
    const size_t perSlab_;
    std::mutex mutex_;
    FreeNode* free_ = nullptr;
};

// The free list for objects of `size` bytes (one list per size, alive as long as the program).
NodeMemory& NodeMemoryOf(size_t size);

// An allocator over those free lists: requests up to kMaxNodeBytes bytes are served from the
// list of their size rounded up to 16, larger ones by operator new.
inline constexpr size_t kMaxNodeBytes = 4096;
template <class T>
struct NodeAllocator {
    using value_type = T;
    NodeAllocator() = default;
    template <class U>
    NodeAllocator(const NodeAllocator<U>&) {}  // NOLINT: rebinding is implicit
    static constexpr size_t Rounded(size_t bytes) { return (bytes + 15) / 16 * 16; }
    T* allocate(size_t n) {
        static_assert(alignof(T) <= 16);
        const size_t bytes = n * sizeof(T);
        if (bytes > kMaxNodeBytes) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(NodeMemoryOf(Rounded(bytes)).Take());
    }
    void deallocate(T* p, size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes > kMaxNodeBytes) {
            ::operator delete(p);
            return;
        }
        NodeMemoryOf(Rounded(bytes)).Give(p);
    }
    template <class U>
    bool operator==(const NodeAllocator<U>&) const {
        return true;
    }
};

template <class T, class... Args>
std::shared_ptr<T> MakeNode(Args&&... args) {
    return std::allocate_shared<T>(NodeAllocator<T>{}, std::forward<Args>(args)...);
}

}  // namespace desk
