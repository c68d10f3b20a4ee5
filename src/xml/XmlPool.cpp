// Arena blocks: small ones from the heap, large ones mapped with huge pages.
#include "xml/XmlPool.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kLargestGrowth = 64 * 1024 * 1024;

size_t RoundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

}  // namespace

struct XmlPool::Block {
    Block* next;
    size_t size;  // whole block, header included
    bool mapped;
};

XmlPool::~XmlPool()
{
    Release();
}

void XmlPool::Release()
{
    while (blocks_) {
        Block* block = blocks_;
        blocks_ = block->next;
        if (block->mapped)
            munmap(block, block->size);
        else
            free(block);
    }
    next_ = end_ = nullptr;
    nextBlockSize_ = 64 * 1024;
}

bool XmlPool::AddBlock(size_t atLeast)
{
    size_t header = RoundUp(sizeof(Block), kAlign);
    if (atLeast > SIZE_MAX / 2)
        return false;
    size_t size = nextBlockSize_;
    while (size < atLeast + header)
        size *= 2;
    Block* block = nullptr;
    bool mapped = size >= kHugePage;
    if (mapped) {
        // Mapped on a huge-page boundary: the slack before and after is given back.
        size = RoundUp(size, kHugePage);
        void* memory = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return false;
        char* start = static_cast<char*>(memory);
        char* aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(start), kHugePage));
        if (aligned > start)
            munmap(start, aligned - start);
        if (start + kHugePage > aligned)
            munmap(aligned + size, start + kHugePage - aligned);
        madvise(aligned, size, MADV_HUGEPAGE);
        block = reinterpret_cast<Block*>(aligned);
    } else {
        block = static_cast<Block*>(malloc(size));
        if (!block)
            return false;
    }
    block->next = blocks_;
    block->size = size;
    block->mapped = mapped;
    blocks_ = block;
    next_ = reinterpret_cast<char*>(block) + header;
    end_ = reinterpret_cast<char*>(block) + size;
    if (nextBlockSize_ < kLargestGrowth)
        nextBlockSize_ *= 2;
    return true;
}

void* XmlPool::Allocate(size_t size)
{
    size = RoundUp(size ? size : 1, kAlign);
    if (size > size_t(end_ - next_) && !AddBlock(size))
        return nullptr;
    void* memory = next_;
    next_ += size;
    return memory;
}
