// The arena a document's parsed records and text live in: one bump allocation
// per record instead of one heap block each, released all at once with the
// document. Large blocks are mapped, their pages made present a part at a time
// just ahead of the allocations, and, once released, kept in a bounded
// process-wide cache for the next document, so that reading a file does not pay
// a page fault for every 4 KB. A block beyond the cache's size goes back to the
// kernel at once; the large blocks the cache keeps become the kernel's to take
// back whenever memory runs short once they have lain unused for a while, and
// the cache lets them go once smaller documents follow.
// Each pool is used by one thread at a time; the cache behind them is shared
// safely.
#pragma once

#include <chrono>
#include <cstddef>

class XmlPool {
public:
    XmlPool() = default;
    ~XmlPool();
    XmlPool(const XmlPool&) = delete;
    XmlPool& operator=(const XmlPool&) = delete;

    // size bytes aligned for the records of a tree (pointers and integers);
    // null when memory runs out. The memory is not cleared and lives until
    // Release or the pool's end.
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
    // Like Allocate, for memory the caller fills from start to end: a new
    // block's pages are left absent, for the caller to make present with
    // Present part by part just before it writes each part, while the part is
    // still in the cache.
    void* AllocateToFill(size_t size);
    // Makes the pages from begin for size bytes present, when they lie in a
    // new block; writing them without it is as correct, one fault a page.
    void Present(void* begin, size_t size);
    // Makes room for size bytes of allocations in one block, so that the
    // records of a parse share the block of its text; false when memory runs out.
    bool Reserve(size_t size);
    // Frees every block.
    void Release();

    // The bytes of released blocks the process keeps for the next documents.
    static size_t CachedBytes();
    // How long a large cached block lies unused before its pages become the
    // kernel's to take back (5 s unless set), and the same at once whatever
    // the time; for tests.
    static void SetIdleBeforeHandBack(std::chrono::milliseconds idle);
    static void HandBackIdleBlocks();

private:
    // Records hold pointers and integers only: a 24-byte attribute record then
    // takes 24 bytes, not 32.
    static constexpr size_t kAlign = alignof(void*);

    struct Block;
    bool AddBlock(size_t atLeast);
    // size rounded for alignment, with room for it in the current block; 0
    // when memory runs out.
    size_t MakeRoom(size_t size);
    void* AllocateInNewBlock(size_t size);
    void MakePresent(char* upTo);

    Block* blocks_ = nullptr;
    char* next_ = nullptr;
    // The end of the allocations that need no more pages made present: past
    // it, more are made present first, up to blockEnd_.
    char* end_ = nullptr;
    char* blockEnd_ = nullptr;
    // The pages of the current block before this are present.
    char* presentTo_ = nullptr;
    size_t nextBlockSize_ = 64 * 1024;
};
