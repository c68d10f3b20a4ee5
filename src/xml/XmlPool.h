// The arena a document's parsed records and text live in: one bump allocation
// per record instead of one heap block each, released all at once with the
// document. Large blocks are asked for in huge pages, so that reading a big file
// does not pay a page fault for every 4 KB.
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
    void* Allocate(size_t size);
    // Frees every block.
    void Release();

private:
    struct Block;
    bool AddBlock(size_t atLeast);

    Block* blocks_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t nextBlockSize_ = 64 * 1024;
};
