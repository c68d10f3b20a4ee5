// One attendee of a running meeting as the site's attendee script lists it,
// with the flags that pick the attendee's icon in the main window's lists.
#pragma once

#include "meeting/AttendeeInfo.h"

#include <cstdint>
#include <wx/string.h>

class Attendee {
public:
    // Flag bits.
    enum : uint32_t {
        FlagDrawing = 0x01,    // may draw
        FlagDravoAgent = 0x02, // runs this program
        FlagPresenter = 0x04,  // presents now
        FlagHost = 0x08,       // the host (set by the main window only)
        FlagRaisedHand = 0x10, // has raised a hand
    };
    enum Bit { BitDrawing = 0, BitDravoAgent = 1, BitPresenter = 2, BitHost = 3, BitRaisedHand = 4 };

    Attendee() = default;
    virtual ~Attendee() = default;

    // Sets or clears one bit (0 to 31); the others stay.
    void SetFlag(int bit, bool value);
    // The icon of the attendee lists, 0 to 8.
    int GetImageIndex() const;

    wxString userId;
    wxString ipAddress;
    AttendeeInfo card;
    int64_t startTime = 0;  // seconds since 1970
    uint32_t flags = 0;
};
