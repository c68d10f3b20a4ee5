// The tags of an SWF movie: the base every tag derives from, the character ids,
// and the two small tags that carry no character (placement and frame end).
#pragma once

#include "sharing/engine/SwfStream.h"

#include <cstdint>

// The next character id of the process: 1 first, rising across all movies and
// transcoders, 0 again after 65,535. Any thread.
uint16_t NextCharacterId();

class SwfTag {
public:
    SwfTag() = default;
    virtual ~SwfTag() = default;
    SwfTag(const SwfTag&) = delete;
    SwfTag& operator=(const SwfTag&) = delete;

    // Appends the whole tag (header and body) to the movie's stream.
    virtual void Write(SwfStream& stream) = 0;
    virtual bool IsShowFrame() const { return false; }
};

// A tag that defines a character which placements refer to by its id.
class SwfCharacterTag : public SwfTag {
public:
    explicit SwfCharacterTag(uint16_t id) : id_(id) {}
    virtual uint16_t GetId() const { return id_; }

private:
    uint16_t id_;
};

// Tag codes the writer uses.
enum SwfTagCode {
    kSwfTagEnd = 0,
    kSwfTagShowFrame = 1,
    kSwfTagDefineShape = 2,
    kSwfTagDefineBitsLossless = 20,
    kSwfTagDefineBitsJpeg2 = 21,
    kSwfTagPlaceObject2 = 26,
};

// ShowFrame: ends a frame of the movie.
class SwfShowFrame : public SwfTag {
public:
    void Write(SwfStream& stream) override;
    bool IsShowFrame() const override { return true; }
};

// PlaceObject2 with a character and a depth only (no matrix, colour transform,
// ratio, name or clip depth).
class SwfPlaceObject : public SwfTag {
public:
    SwfPlaceObject(uint16_t depth, uint16_t characterId, bool hasCharacter = true, bool move = false)
        : hasCharacter_(hasCharacter), move_(move), depth_(depth), characterId_(characterId) {}
    void Write(SwfStream& stream) override;

private:
    bool hasCharacter_;
    bool move_;
    uint16_t depth_;
    uint16_t characterId_;
};
