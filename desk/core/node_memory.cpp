#include "core/node_memory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace desk {

namespace {

constexpr size_t kRegionBytes = size_t{2} << 20;

// A fresh region of kRegionBytes aligned to its size, with the huge-page advice; null when the
// system gives none.
unsigned char* MapRegion() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    void* mapped = mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* start = static_cast<unsigned char*>(mapped);
    const auto address = reinterpret_cast<uintptr_t>(start);
    const size_t head = (kRegionBytes - address % kRegionBytes) % kRegionBytes;
    if (head > 0) munmap(start, head);
    munmap(start + head + kRegionBytes, kRegionBytes - head);
    unsigned char* region = start + head;
    madvise(region, kRegionBytes, MADV_HUGEPAGE);  // advice only: without it the region still works
    return region;
#else
    return nullptr;
#endif
}

}  // namespace

void* TakeRegionMemory(size_t bytes) {
    static std::mutex mutex;
    static unsigned char* next = nullptr;
    static size_t left = 0;
    bytes = (bytes + 15) / 16 * 16;
    if (bytes > kRegionBytes / 4) return ::operator new(bytes);
    std::lock_guard<std::mutex> lock(mutex);
    if (bytes > left) {
        unsigned char* region = MapRegion();
        if (!region) return ::operator new(bytes);
        next = region;
        left = kRegionBytes;
    }
    void* memory = next;
    next += bytes;
    left -= bytes;
    return memory;
}

NodeMemory::NodeMemory(size_t size)
    : size_(std::max(size, sizeof(FreeNode))), perSlab_(std::max<size_t>(1, (size_t{32} << 10) / size_)) {}

void* NodeMemory::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!free_) Refill();
    FreeNode* node = free_;
    free_ = node->next;
    return node;
}

void NodeMemory::Give(void* memory) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* node = static_cast<FreeNode*>(memory);
    node->next = free_;
    free_ = node;
}

void NodeMemory::Refill() {
    // Slabs are never released: their objects are on the free list or in use.
    auto* slab = static_cast<unsigned char*>(TakeRegionMemory(size_ * perSlab_));
    for (size_t i = perSlab_; i-- > 0;) {
        auto* node = reinterpret_cast<FreeNode*>(slab + i * size_);
        node->next = free_;
        free_ = node;
    }
}

NodeMemory& NodeMemoryOf(size_t size) {
    // One list per 16-byte size class up to kMaxNodeBytes, made on first use.
    static std::array<std::atomic<NodeMemory*>, kMaxNodeBytes / 16 + 1> lists{};
    static std::mutex mutex;
    std::atomic<NodeMemory*>& slot = lists[(size + 15) / 16];
    if (NodeMemory* list = slot.load(std::memory_order_acquire)) return *list;
    std::lock_guard<std::mutex> lock(mutex);
    NodeMemory* list = slot.load(std::memory_order_relaxed);
    if (!list) {
        list = new NodeMemory((size + 15) / 16 * 16);  // lives as long as the program
        slot.store(list, std::memory_order_release);
    }
    return *list;
}

}  // namespace desk
