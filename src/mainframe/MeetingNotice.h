// What the main window's meeting notifications carry: one heap record per
// notification, given to the handler as the event's client data. The
// handler owns it and everything it holds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "meeting/Attendee.h"
#include "meeting/PollQuestion.h"

// The answers counted for a poll question.
struct PollTally {
    int32_t total = 0;
    std::array<int32_t, 5> counts{};
};

struct MeetingNotice {
    wxString userAgent;  // the sender's program name
    wxString senderId;   // user id of the attendee the notice comes from
    wxString subjectId;  // the recipient (empty: everyone), or the attendee concerned
    wxString text4;
    wxString content;    // chat text, address of a page or document, slide file address
    wxString fileName;   // name of a shared document
    int32_t time = 0;    // seconds since 1970
    int32_t size = 0;    // document size in bytes
    bool state = false;  // on or off for presenter, drawing and raised hand
    bool quiet = false;  // no status text and no sound for a message
    // The object of a joined or leaving attendee, a question or poll results.
    std::unique_ptr<Attendee> attendee;
    std::unique_ptr<PollQuestion> question;
    std::unique_ptr<PollTally> tally;
};

// The attendees of an attendee-list notification; the handler deletes the
// array and the attendees it still holds.
using AttendeeArray = std::vector<Attendee*>;
