// The types are allocated in this order from the toolkit's shared counter;
// keeping them in one unit is what fixes the order.
#include "util/ProgramEvents.h"

// Each definition calls wxNewEventType() during static initialization, so the values are known
// only at run time: they cannot be case labels, and another unit's static initializer may still
// read zero here.
wxDEFINE_EVENT(EVT_MEETING_STARTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_RESERVED_1, wxCommandEvent);
wxDEFINE_EVENT(EVT_DOCUMENT_SENT, wxCommandEvent);
wxDEFINE_EVENT(EVT_ATTENDEE_JOINED, wxCommandEvent);
wxDEFINE_EVENT(EVT_MESSAGE_RECEIVED, wxCommandEvent);
wxDEFINE_EVENT(EVT_SCREEN_SHARED, wxCommandEvent);
wxDEFINE_EVENT(EVT_SCREEN_SHARING_ENDED, wxCommandEvent);
wxDEFINE_EVENT(EVT_ATTENDEES_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_URL_SENT, wxCommandEvent);
wxDEFINE_EVENT(EVT_SLIDE_SENT, wxCommandEvent);
wxDEFINE_EVENT(EVT_CLOSE_VIEWER, wxCommandEvent);
wxDEFINE_EVENT(EVT_ATTENDEE_LEFT, wxCommandEvent);
wxDEFINE_EVENT(EVT_QUESTION_RECEIVED, wxCommandEvent);
wxDEFINE_EVENT(EVT_QUESTION_ENDED, wxCommandEvent);
wxDEFINE_EVENT(EVT_POLL_RESULTS, wxCommandEvent);
wxDEFINE_EVENT(EVT_REMOTE_CONTROL_REQUEST, wxCommandEvent);
wxDEFINE_EVENT(EVT_ATTENDEE_STATE, wxCommandEvent);
wxDEFINE_EVENT(EVT_ATTENDEE_STATUS, wxCommandEvent);
wxDEFINE_EVENT(EVT_VIEWER_SHOWN, wxCommandEvent);
// Holds its place in the sequence: if the first type gets n, this one gets n + 19, and removing
// the line would lower each type after it by one.
wxDEFINE_EVENT(EVT_RESERVED_2, wxCommandEvent);
wxDEFINE_EVENT(EVT_HAND_RAISED, wxCommandEvent);
wxDEFINE_EVENT(EVT_SHARING_STARTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_SHARING_PAUSED, wxCommandEvent);
wxDEFINE_EVENT(EVT_SHARING_CLOSED, wxCommandEvent);
wxDEFINE_EVENT(EVT_SHARING_MODE_CLEARED, wxCommandEvent);
wxDEFINE_EVENT(EVT_VIEW_MODE_CLEARED, wxCommandEvent);
// A type added after this one leaves the values above unchanged.
wxDEFINE_EVENT(EVT_AUDIO_LEVEL, wxCommandEvent);
