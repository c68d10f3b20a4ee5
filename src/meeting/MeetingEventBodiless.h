// Event types without a body: each adds only its type name, whether it is a
// key event and whether its label shows when a list is made from the site.
#pragma once

#include "meeting/MeetingEvent.h"

// class <name>Event : MeetingEvent, with the type name "<name>".
#define QV_BODILESS_EVENT(name, key, labelShown)                          \
    class name##Event : public MeetingEvent {                              \
    public:                                                                \
        name##Event() { showLabel = labelShown; }                          \
        const wchar_t* GetType() const override { return L"" #name; }      \
        bool IsKey() const override { return key; }                        \
    };

QV_BODILESS_EVENT(StartMeeting, true, true)
QV_BODILESS_EVENT(EndMeeting, true, true)
QV_BODILESS_EVENT(StartScreenSharing, true, true)
QV_BODILESS_EVENT(PauseScreenSharing, false, true)
QV_BODILESS_EVENT(EndScreenSharing, true, true)
QV_BODILESS_EVENT(RemoveAttendee, false, false)
QV_BODILESS_EVENT(EndQuestion, false, false)
QV_BODILESS_EVENT(RequestDrawing, false, false)
QV_BODILESS_EVENT(AllowDrawing, false, false)
QV_BODILESS_EVENT(DenyDrawing, false, false)
QV_BODILESS_EVENT(AllowPresenting, false, false)
QV_BODILESS_EVENT(DenyPresenting, false, false)
QV_BODILESS_EVENT(AddWhiteboard, true, true)
QV_BODILESS_EVENT(EndWhiteboard, true, true)
QV_BODILESS_EVENT(AddLabel, false, true)
QV_BODILESS_EVENT(ClearDrawing, false, false)
QV_BODILESS_EVENT(EndPresentation, true, true)
QV_BODILESS_EVENT(RaiseHand, false, false)
QV_BODILESS_EVENT(UnraiseHand, false, false)
QV_BODILESS_EVENT(DrawLines, false, false)
QV_BODILESS_EVENT(StopMedia, false, false)

#undef QV_BODILESS_EVENT
