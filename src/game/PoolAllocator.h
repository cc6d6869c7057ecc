#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Allocator for list nodes: single-object requests reuse a free list carved out of large
// blocks, so creating and erasing tens of thousands of bullets a second neither calls
// malloc per bullet nor scatters the nodes over the heap. Blocks are kept until exit.
// Main thread only, like every game object.
template <typename T>
class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() noexcept = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
        Slot*& head = freeList();
        if (head == nullptr) refill(head);
        Slot* slot = head;
        head = slot->next;
        return reinterpret_cast<T*>(slot);
    }

    void deallocate(T* p, std::size_t n) noexcept {
        if (n != 1) {
            ::operator delete(p);
            return;
        }
        Slot* slot = reinterpret_cast<Slot*>(p);
        Slot*& head = freeList();
        slot->next = head;
        head = slot;
    }

    template <typename U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }

private:
    union Slot {
        Slot* next;
        alignas(T) unsigned char storage[sizeof(T)];
    };
    static constexpr std::size_t kSlotsPerBlock = 4096;

    static Slot*& freeList() {
        static Slot* head = nullptr;
        return head;
    }

    static void refill(Slot*& head) {
        // Never destroyed: lists may still hand nodes back during static destruction.
        static auto* blocks = new std::vector<Slot*>;
        Slot* block = static_cast<Slot*>(::operator new(kSlotsPerBlock * sizeof(Slot)));
        blocks->push_back(block);
        for (std::size_t i = 0; i < kSlotsPerBlock; ++i)
            block[i].next = i + 1 < kSlotsPerBlock ? &block[i + 1] : head;
        head = block;
    }
};
