// The main window's own event types. The sharing frame and the audio
// recorder's capture thread post some of them to it; the others are reserved
// for meeting notifications that no part of the program sends today. They sit
// below the main window so that the windows posting them need not link it.
#pragma once

#include <wx/event.h>

wxDECLARE_EVENT(EVT_MEETING_STARTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_RESERVED_1, wxCommandEvent);
wxDECLARE_EVENT(EVT_DOCUMENT_SENT, wxCommandEvent);
wxDECLARE_EVENT(EVT_ATTENDEE_JOINED, wxCommandEvent);
wxDECLARE_EVENT(EVT_MESSAGE_RECEIVED, wxCommandEvent);
wxDECLARE_EVENT(EVT_SCREEN_SHARED, wxCommandEvent);
wxDECLARE_EVENT(EVT_SCREEN_SHARING_ENDED, wxCommandEvent);
wxDECLARE_EVENT(EVT_ATTENDEES_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(EVT_URL_SENT, wxCommandEvent);
wxDECLARE_EVENT(EVT_SLIDE_SENT, wxCommandEvent);
wxDECLARE_EVENT(EVT_CLOSE_VIEWER, wxCommandEvent);
wxDECLARE_EVENT(EVT_ATTENDEE_LEFT, wxCommandEvent);
wxDECLARE_EVENT(EVT_QUESTION_RECEIVED, wxCommandEvent);
wxDECLARE_EVENT(EVT_QUESTION_ENDED, wxCommandEvent);
wxDECLARE_EVENT(EVT_POLL_RESULTS, wxCommandEvent);
// Posted by the sharing frame when "Select User..." is chosen.
wxDECLARE_EVENT(EVT_REMOTE_CONTROL_REQUEST, wxCommandEvent);
wxDECLARE_EVENT(EVT_ATTENDEE_STATE, wxCommandEvent);
wxDECLARE_EVENT(EVT_ATTENDEE_STATUS, wxCommandEvent);
wxDECLARE_EVENT(EVT_VIEWER_SHOWN, wxCommandEvent);
wxDECLARE_EVENT(EVT_RESERVED_2, wxCommandEvent);
wxDECLARE_EVENT(EVT_HAND_RAISED, wxCommandEvent);
// Posted by the sharing frame when capturing starts, pauses and ends.
wxDECLARE_EVENT(EVT_SHARING_STARTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_SHARING_PAUSED, wxCommandEvent);
wxDECLARE_EVENT(EVT_SHARING_CLOSED, wxCommandEvent);
wxDECLARE_EVENT(EVT_SHARING_MODE_CLEARED, wxCommandEvent);
wxDECLARE_EVENT(EVT_VIEW_MODE_CLEARED, wxCommandEvent);
// Posted to the status bar by the meeting audio's capture thread: the input
// level (0..32767) in the client data, negative after a failed upload.
wxDECLARE_EVENT(EVT_AUDIO_LEVEL, wxCommandEvent);
