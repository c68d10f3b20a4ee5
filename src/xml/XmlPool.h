// The arena a document's parsed records and text live in: one bump allocation
// per record instead of one heap block each, released all at once with the
// document. Large blocks are mapped with their pages present (in huge pages up
// to the cache's size) and, once released, kept in a bounded process-wide cache
// for the next document, so that reading a file does not pay a page fault for
// every 4 KB. A block beyond the cache's size goes back to the kernel at once;
// the large blocks the cache keeps are the kernel's to take back whenever
// memory runs short, and the cache lets them go once smaller documents follow.
// Each pool is used by one thread at a time; the cache behind them is shared
// safely.
#pragma once

#include <cstddef>

class XmlPool {
public:
    XmlPool() = default;
    ~XmlPool();
    XmlPool(const XmlPool&) = delete;
    XmlPool& operator=(const XmlPool&) = delete;

    // size bytes aligned for any record; null when memory runs out. The memory
    // is not cleared and lives until Release or the pool's end.
    void* Allocate(size_t size)
    {
        // A size near SIZE_MAX rounds to 0 and goes the slow way, which refuses it.
        size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
        if (rounded - 1 < size_t(end_ - next_)) {
            void* memory = next_;
            next_ += rounded;
            return memory;
        }
        return AllocateInNewBlock(size);
    }
    // Makes room for size bytes of allocations in one block, so that the
    // records of a parse share the block of its text; false when memory runs out.
    bool Reserve(size_t size);
    // Frees every block.
    void Release();

    // The bytes of released blocks the process keeps for the next documents.
    static size_t CachedBytes();

private:
    static constexpr size_t kAlign = alignof(std::max_align_t);

    struct Block;
    bool AddBlock(size_t atLeast);
    void* AllocateInNewBlock(size_t size);

    Block* blocks_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t nextBlockSize_ = 64 * 1024;
};
