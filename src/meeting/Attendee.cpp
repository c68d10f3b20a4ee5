/*
 * Keeps an attendee's states as bits of one word and derives the list icon from them.
 */
#include "meeting/Attendee.h"

void Attendee::SetFlag(int bit, bool value)
{
    // Shifting a 32-bit value by such an amount is undefined.
    if (bit < 0 || bit > 31) return;
    const uint32_t mask = uint32_t(1) << bit;
    flags = (flags & ~mask) | (value ? mask : 0);
}

int Attendee::GetImageIndex() const
{
    const bool hand = flags & FlagRaisedHand;
    const bool presenter = flags & FlagPresenter;
    const bool drawing = flags & FlagDrawing;
    // A raised hand outranks presenting, which outranks the rest. In the last case drawing adds 1
    // and the agent flag 2, so both give 3.
    if (hand && presenter) return 8;
    if (hand) return drawing ? 7 : 6;
    if (presenter) return (flags & FlagHost) ? 5 : 4;
    return (drawing ? 1 : 0) + ((flags & FlagDravoAgent) ? 2 : 0);
}
