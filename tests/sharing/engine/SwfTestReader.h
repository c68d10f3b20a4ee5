// A minimal reader of the movies the writer makes, for checking them in tests:
// the header fields, the tags in order, and the bitmaps' inflated data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SWFTranscoder;

struct SwfTestTag {
    int code = 0;
    std::string body;
    bool longForm = false;
};

struct SwfTestMovie {
    std::string bytes;
    uint32_t fileLength = 0;
    uint16_t frameCount = 0;
    std::vector<SwfTestTag> tags;  // up to the End tag, without the lone 0x07 byte
    bool endsWithMarkAndEnd = false;  // 0x07 and the End tag close the file

    std::vector<const SwfTestTag*> Tags(int code) const;
    int ShowFrames() const { return static_cast<int>(Tags(1).size()); }
};

// The bytes of a movie's header, found from the bit count of its frame RECT;
// 0 when the bytes are too short to say.
size_t SwfHeaderSize(const std::string& bytes);

// Parses a movie; fails the current test on a malformed one.
SwfTestMovie ParseSwf(const std::string& bytes);

// One capture cycle on the transcoder: BeginMovie, the updates, FinishMovie;
// returns the bytes of the finished movie.
std::string RunCycle(SWFTranscoder& transcoder, const std::function<void(SWFTranscoder&)>& updates);

// The inflated data of a zlib stream (trailing bytes after the stream ignored).
std::string Inflate(const std::string& compressed);

// Little-endian readers over a string of bytes.
uint32_t U16At(const std::string& bytes, size_t offset);
uint32_t U32At(const std::string& bytes, size_t offset);

std::string ToHexText(const std::string& bytes);
std::string FromHexText(const std::string& hex);  // spaces ignored

// Makes the next character id equal to next.
void AdvanceCharacterIdTo(uint16_t next);
