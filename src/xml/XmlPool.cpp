// Arena blocks: small ones from the heap, large ones mapped and kept in a
// process-wide cache when their pool lets them go.
#include "xml/XmlPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <system_error>
#include <thread>

namespace {

// Blocks from this size on are mapped, with their pages made present many at
// a time: on a busy machine every page fault of a fresh block costs more than
// reading the text that fills the page.
constexpr size_t kSmallestMapped = 128 * 1024;
constexpr size_t kMapUnit = 64 * 1024;
constexpr size_t kLargestGrowth = 64 * 1024 * 1024;
constexpr size_t kPage = 4096;
// The pages of a mapped block are made present this much at a time, just ahead
// of the allocations: enough for one call to cover many pages, little enough
// that what the kernel cleared is still in the cache when the parse writes it.
constexpr size_t kPresentStep = 512 * 1024;
// Mapped blocks kept for the next document. Memory the kernel hands out fresh
// costs a page fault and a clearing on first touch, which for a large file
// takes longer than the parse itself; a block written before costs neither.
// A block larger than this, which only a large file needs, goes back to the
// kernel at once.
constexpr size_t kCacheBytes = 64 * 1024 * 1024;
constexpr int kCacheSlots = 16;
// A cached block this large is let go as soon as a document needs less than a
// quarter of it: the large file it served is no longer being read. Once it has
// lain unused for a while (XmlPool::SetIdleBeforeHandBack) its pages are the
// kernel's to take back whenever memory runs short (MADV_FREE). Not at once:
// writing pages handed back that way costs about 250 ns each here, 4 ms for
// the block of a 20 MB file read again.
constexpr size_t kLargeCachedBlock = 8 * 1024 * 1024;

using Clock = std::chrono::steady_clock;

size_t RoundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

// Freed mapped blocks, shared by every pool of the process. Never destroyed, so
// that a pool released during the process's exit still finds it.
class BlockCache {
public:
    static BlockCache& Get()
    {
        static BlockCache* cache = new BlockCache;
        return *cache;
    }

    // The smallest cached block of at least size bytes, taken out of the cache;
    // null when there is none. Large blocks far beyond the need are unmapped.
    void* Take(size_t size, size_t* taken)
    {
        Slot evicted[kCacheSlots];
        int evictedCount = 0;
        void* memory = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (int i = 0; i < count_;) {
                if (slots_[i].size >= kLargeCachedBlock && slots_[i].size / 4 > size) {
                    evicted[evictedCount++] = slots_[i];
                    bytes_ -= slots_[i].size;
                    slots_[i] = slots_[--count_];
                } else {
                    ++i;
                }
            }
            int best = -1;
            for (int i = 0; i < count_; ++i) {
                if (slots_[i].size >= size && (best < 0 || slots_[i].size < slots_[best].size))
                    best = i;
            }
            if (best >= 0) {
                memory = slots_[best].memory;
                *taken = slots_[best].size;
                bytes_ -= *taken;
                slots_[best] = slots_[--count_];
            }
        }
        for (int i = 0; i < evictedCount; ++i)
            munmap(evicted[i].memory, evicted[i].size);
        return memory;
    }

    size_t Bytes()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }

    // Keeps the block when there is room, making room by letting smaller
    // blocks go (a large document's big block is worth more to the next one
    // than the small blocks its pool gave back first); else unmaps it. Small
    // blocks keep their pages as they are; a large one's are handed back once
    // it has lain unused for the idle time.
    void Give(void* memory, size_t size)
    {
        Slot evicted[kCacheSlots];
        int evictedCount = 0;
        bool kept = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Only when the smaller blocks together make enough room.
            size_t room = kCacheBytes - bytes_;
            for (int i = 0; i < count_; ++i) {
                if (slots_[i].size < size)
                    room += slots_[i].size;
            }
            while (size <= room && (count_ == kCacheSlots || size > kCacheBytes - bytes_)) {
                int smallest = -1;
                for (int i = 0; i < count_; ++i) {
                    if (slots_[i].size < size && (smallest < 0 || slots_[i].size < slots_[smallest].size))
                        smallest = i;
                }
                if (smallest < 0)
                    break;
                evicted[evictedCount++] = slots_[smallest];
                bytes_ -= slots_[smallest].size;
                slots_[smallest] = slots_[--count_];
            }
            if (count_ < kCacheSlots && size <= kCacheBytes - bytes_) {
                slots_[count_++] = Slot{memory, size, Clock::now() + idleBeforeHandBack_, false};
                bytes_ += size;
                kept = true;
                if (size >= kLargeCachedBlock && StartHandingBack())
                    wake_.notify_one();
            }
        }
        for (int i = 0; i < evictedCount; ++i)
            munmap(evicted[i].memory, evicted[i].size);
        if (!kept)
            munmap(memory, size);
    }

    void SetIdleBeforeHandBack(Clock::duration idle)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idleBeforeHandBack_ = idle;
    }

    // Hands back the large blocks now, however short a time they have lain unused.
    void HandBackNow()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        HandBack(Clock::time_point::max());
    }

private:
    struct Slot {
        void* memory;
        size_t size;
        Clock::time_point handBackAt;
        bool handedBack;
    };

    bool Pending(const Slot& slot) const { return slot.size >= kLargeCachedBlock && !slot.handedBack; }

    // Hands back the pages of the large blocks due by then (those the kernel
    // has not taken back cost nothing on reuse, and those it took come back
    // cleared). Under the lock: no pool writes a block while it is handed back.
    void HandBack(Clock::time_point by)
    {
        for (int i = 0; i < count_; ++i) {
            if (Pending(slots_[i]) && slots_[i].handBackAt <= by) {
                madvise(slots_[i].memory, slots_[i].size, MADV_FREE);
                slots_[i].handedBack = true;
            }
        }
    }

    // The thread that hands blocks back when they are due, started with the
    // first large block; false when it cannot be started, and the blocks are
    // then handed back at once. Called under the lock.
    bool StartHandingBack()
    {
        if (!handerStarted_) {
            try {
                std::thread([this] { HandBackWhenDue(); }).detach();
                handerStarted_ = true;
            } catch (const std::system_error&) {
                HandBack(Clock::time_point::max());
                return false;
            }
        }
        return true;
    }

    void HandBackWhenDue()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            Clock::time_point next = Clock::time_point::max();
            for (int i = 0; i < count_; ++i) {
                if (Pending(slots_[i]))
                    next = std::min(next, slots_[i].handBackAt);
            }
            if (next == Clock::time_point::max())
                wake_.wait(lock);
            else if (Clock::now() < next)
                wake_.wait_until(lock, next);
            else
                HandBack(Clock::now());
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    Slot slots_[kCacheSlots] = {};
    int count_ = 0;
    size_t bytes_ = 0;
    Clock::duration idleBeforeHandBack_ = std::chrono::seconds(5);
    bool handerStarted_ = false;
};

// Makes the pages of a new block present in one call instead of one fault
// each; a kernel without the call leaves them to be faulted in. memory is on a
// page boundary.
void Populate(void* memory, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    madvise(memory, size, MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)size;
#endif
}

// A new mapping of size bytes (a multiple of kMapUnit), its pages not yet
// present; null when memory runs out. Small pages only: asking for huge pages
// made the first touch stall while the kernel gathered free memory for them,
// so that reading a 1 MB file took 10 ms instead of 2 in some runs, and their
// reuse from the cache was no quicker.
void* MapBlock(size_t size)
{
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

}  // namespace

struct XmlPool::Block {
    Block* next;
    size_t size;     // whole block, header included
    size_t present;  // the bytes from the start whose pages were made present
    bool mapped;
};

XmlPool::~XmlPool()
{
    Release();
}

void XmlPool::Release()
{
    Block* current = blocks_;
    while (blocks_) {
        Block* block = blocks_;
        blocks_ = block->next;
        if (block == current)
            block->present = size_t(presentTo_ - reinterpret_cast<char*>(block));
        if (block->mapped)
            BlockCache::Get().Give(block, block->size);
        else
            free(block);
    }
    next_ = end_ = blockEnd_ = presentTo_ = nullptr;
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
    // A request past the next block that is mapped anyway gets a block of its
    // own size: the wide text of a large file would waste up to half of a
    // doubled block, and a block past the cache's size is never kept.
    if (atLeast + header > nextBlockSize_ && atLeast + header >= kSmallestMapped)
        size = atLeast + header;
    Block* block = nullptr;
    bool mapped = size >= kSmallestMapped;
    // A block from the heap is all usable at once; a mapped one as its pages
    // are made present.
    size_t present = size;
    if (mapped) {
        size = RoundUp(size, kMapUnit);
        size_t cached = 0;
        void* memory = BlockCache::Get().Take(size, &cached);
        if (memory) {
            size = cached;
            // As its last pool left it; a header page the kernel took back
            // reads as nothing present, and the pages are made present again.
            present = std::min(size, static_cast<Block*>(memory)->present);
        } else {
            memory = MapBlock(size);
            if (!memory)
                return false;
            present = 0;
        }
        block = static_cast<Block*>(memory);
    } else {
        block = static_cast<Block*>(malloc(size));
        if (!block)
            return false;
    }
    if (blocks_)
        blocks_->present = size_t(presentTo_ - reinterpret_cast<char*>(blocks_));
    block->next = blocks_;
    block->size = size;
    block->mapped = mapped;
    blocks_ = block;
    next_ = reinterpret_cast<char*>(block) + header;
    blockEnd_ = reinterpret_cast<char*>(block) + size;
    presentTo_ = std::max(next_, reinterpret_cast<char*>(block) + present);
    end_ = presentTo_;
    // After a large block (a parse's reservation that proved short) the next
    // ones are a good part of it, not a long row of small ones.
    nextBlockSize_ = std::min(kLargestGrowth, std::max(nextBlockSize_ * 2, RoundUp(size / 4, kMapUnit)));
    return true;
}

size_t XmlPool::MakeRoom(size_t size)
{
    if (size > SIZE_MAX / 2)
        return 0;
    size = RoundUp(size ? size : 1, kAlign);
    return size <= size_t(blockEnd_ - next_) || AddBlock(size) ? size : 0;
}

bool XmlPool::Reserve(size_t size)
{
    return MakeRoom(size) != 0;
}

void* XmlPool::AllocateToFill(size_t size)
{
    size = MakeRoom(size);
    if (size == 0)
        return nullptr;
    void* memory = next_;
    next_ += size;
    // The next allocation makes its pages present from presentTo_ on.
    if (next_ > end_)
        end_ = next_;
    return memory;
}

void XmlPool::Present(void* begin, size_t size)
{
    auto* first = static_cast<char*>(begin);
    if (!blocks_ || first < reinterpret_cast<char*>(blocks_) || first >= blockEnd_)
        return;
    char* from = std::max(first, presentTo_);
    char* to = first + std::min(size, size_t(blockEnd_ - first));
    if (from >= to)
        return;
    char* start = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(from) & ~uintptr_t(kPage - 1));
    to = std::min(blockEnd_, reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(to), kPage)));
    Populate(start, size_t(to - start));
    presentTo_ = to;
    if (end_ < presentTo_)
        end_ = presentTo_;
}

void XmlPool::MakePresent(char* upTo)
{
    char* start = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(presentTo_) & ~uintptr_t(kPage - 1));
    size_t step = std::max(size_t(upTo - start), kPresentStep);
    char* to = std::min(blockEnd_, reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(start) + step, kPage)));
    Populate(start, size_t(to - start));
    presentTo_ = end_ = to;
}

size_t XmlPool::CachedBytes()
{
    return BlockCache::Get().Bytes();
}

void XmlPool::SetIdleBeforeHandBack(std::chrono::milliseconds idle)
{
    BlockCache::Get().SetIdleBeforeHandBack(idle);
}

void XmlPool::HandBackIdleBlocks()
{
    BlockCache::Get().HandBackNow();
}

void* XmlPool::AllocateInNewBlock(size_t size)
{
    size = MakeRoom(size);
    if (size == 0)
        return nullptr;
    if (size > size_t(end_ - next_))
        MakePresent(next_ + size);
    void* memory = next_;
    next_ += size;
    return memory;
}
