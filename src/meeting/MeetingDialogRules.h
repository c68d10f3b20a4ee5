// The rules of the meeting properties dialog that need no window: reading
// "%H:%M" texts, the login mode against the Login page's choice and password
// switch, which event labels the host may switch, and the copy of an event
// that lets Cancel give back the event list as it was.
#pragma once

#include "meeting/MeetingEvent.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>
#include <wx/string.h>

// Hours 0-23 and minutes 0-59 of a text "H:MM" or "HH:MM"; false for
// anything else (the outputs are then unchanged).
bool ReadHourMinute(const wxString& text, int& hours, int& minutes);

// The title a new meeting, recording or imported copy named after base
// gets: base while taken says no meeting has it, else base and the first
// number from 1 that none has ("Weekly 1", "Weekly 2"...); the last number
// tried (998) when every one is taken.
wxString FreeMeetingTitle(const wxString& base, const std::function<bool(const wxString&)>& taken);

// The Login page's login choice (0 user name, 1 registration, 2 playback
// without login) and password switch for a login mode, and back.
struct LoginControls {
    int choice = 0;
    bool password = false;
};
LoginControls LoginControlsForMode(int loginMode);
int LoginModeForControls(int choice, bool password);

using MeetingEventList = std::vector<std::unique_ptr<MeetingEvent>>;

// Whether the label of the event at position may be switched on or off: not
// for an event inside a screen-sharing span (after a "StartScreenSharing"
// that no "EndScreenSharing" has closed yet); the first event, a
// "PauseScreenSharing" or "EndScreenSharing" and a position outside the list
// always may.
bool IsLabelSwitchable(const MeetingEventList& events, size_t position);

// A separate event equal to the given one: header, display label and body.
std::unique_ptr<MeetingEvent> CopyMeetingEvent(const MeetingEvent& event);
MeetingEventList CopyMeetingEvents(const MeetingEventList& events);
