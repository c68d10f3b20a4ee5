#include "sharing/engine/SwfTag.h"

#include <atomic>

namespace {
// Host and joined sessions may capture on two threads at once.
std::atomic<uint16_t> lastCharacterId{0};
}  // namespace

uint16_t NextCharacterId()
{
    return static_cast<uint16_t>(lastCharacterId.fetch_add(1) + 1);
}

void SwfShowFrame::Write(SwfStream& stream)
{
    stream.AppendTag(kSwfTagShowFrame, 0);
}

void SwfPlaceObject::Write(SwfStream& stream)
{
    SwfStream body;
    // Flags from the top bit down: clip actions, clip depth, name, ratio,
    // colour transform, matrix, character, move.
    body.WriteU8((hasCharacter_ ? 0x02 : 0) | (move_ ? 0x01 : 0));
    body.WriteU16(depth_);
    if (hasCharacter_)
        body.WriteU16(characterId_);
    stream.AppendTag(kSwfTagPlaceObject2, body.TotalLength(), &body);
}
