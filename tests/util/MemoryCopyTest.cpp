// The streaming copy against every alignment of target and source and every
// length around its 16-byte head and 64-byte rounds: the bytes arrive whole
// and in order, and nothing before or after the target is written.
#include "util/MemoryCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(MemoryCopy, EveryAlignmentAndLengthCopiesExactlyTheBytes)
{
    constexpr size_t kLongest = 499;
    // The extra 64 bytes leave room for the source offsets, which go up to 19.
    std::vector<char> source(kLongest + 64);
    // As 7 is odd, the values repeat only after 256 bytes, so bytes taken from a nearby wrong
    // place differ.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<char>(i * 7 + 3);
    for (size_t toOffset = 0; toOffset < 40; ++toOffset)
        for (size_t fromOffset = 0; fromOffset < 20; ++fromOffset)
            for (size_t length = 0; length <= kLongest; ++length) {
                // Filled anew for each copy. The furthest one ends at 39 + 499 = 538 of 627 bytes,
                // so at least 89 marked bytes are left behind it to check.
                std::vector<char> target(kLongest + 128, '#');
                CopyToColdPages(target.data() + toOffset, source.data() + fromOffset, length);
                const std::string got(target.data() + toOffset, length);
                const std::string want(source.data() + fromOffset, length);
                const bool before = std::string(target.data(), toOffset) == std::string(toOffset, '#');
                const size_t rest = target.size() - toOffset - length;
                const bool after = std::string(target.data() + toOffset + length, rest) == std::string(rest, '#');
                // One check for each of the 400000 combinations; FAIL ends the test at the first
                // bad one.
                if (got != want || !before || !after)
                    FAIL() << "target offset " << toOffset << ", source offset " << fromOffset << ", length "
                           << length << (got != want ? ": bytes differ" : ": written outside the target");
            }
}

TEST(MemoryCopy, ALargeBlockArrivesWhole)
{
    std::vector<char> source(3 * 1024 * 1024 + 37);
    // Mixing in the higher bits makes neighbouring 256-byte blocks differ, so swapped blocks are
    // noticed.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<char>((i >> 8) ^ i);
    std::vector<char> target(source.size() + 1, '#');
    // Starting one byte in leaves target[0] as a guard and gives the copy an odd target address.
    CopyToColdPages(target.data() + 1, source.data(), source.size());
    EXPECT_EQ(target[0], '#');
    EXPECT_TRUE(std::equal(source.begin(), source.end(), target.begin() + 1));
}

}  // namespace
