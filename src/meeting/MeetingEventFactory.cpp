// The factory that turns a stored type name back into an event object.
#include "meeting/MeetingEvent.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/MeetingEventDrawing.h"

#include <cwchar>

namespace {

// Gives each event type a function of the same signature, so that the table can hold plain
// function pointers. T must derive from MeetingEvent and be constructible without arguments, which
// is why SetViewEvent keeps a default constructor beside the one taking a scale.
template <typename T>
std::unique_ptr<MeetingEvent> Make()
{
    return std::make_unique<T>();
}

// Pairs a type name with the function that makes its event. Both lookups below walk the same
// table, so a type added there is known to both, and one left out yields null from both.
struct FactoryEntry {
    const wchar_t* type;
    std::unique_ptr<MeetingEvent> (*make)();
};

// The types a stored list may hold. "GrantControl" is posted only and never stored.
const FactoryEntry kFactory[] = {
    {L"StartMeeting", Make<StartMeetingEvent>},
    {L"EndMeeting", Make<EndMeetingEvent>},
    {L"StartScreenSharing", Make<StartScreenSharingEvent>},
    {L"PauseScreenSharing", Make<PauseScreenSharingEvent>},
    {L"EndScreenSharing", Make<EndScreenSharingEvent>},
    {L"SendMessage", Make<SendMessageEvent>},
    {L"SendDocument", Make<SendDocumentEvent>},
    {L"SendSlide", Make<SendSlideEvent>},
    {L"SendURL", Make<SendURLEvent>},
    {L"StartAudio", Make<StartAudioEvent>},
    {L"AddAttendee", Make<AddAttendeeEvent>},
    {L"RemoveAttendee", Make<RemoveAttendeeEvent>},
    {L"SendQuestion", Make<SendQuestionEvent>},
    {L"SendAnswer", Make<SendAnswerEvent>},
    {L"EndQuestion", Make<EndQuestionEvent>},
    {L"SendResults", Make<SendResultsEvent>},
    {L"RequestDrawing", Make<RequestDrawingEvent>},
    {L"AllowDrawing", Make<AllowDrawingEvent>},
    {L"DenyDrawing", Make<DenyDrawingEvent>},
    {L"AllowPresenting", Make<AllowPresentingEvent>},
    {L"DenyPresenting", Make<DenyPresentingEvent>},
    {L"StartWhiteboard", Make<StartWhiteboardEvent>},
    {L"AddWhiteboard", Make<AddWhiteboardEvent>},
    {L"DeleteWhiteboard", Make<DeleteWhiteboardEvent>},
    {L"EndWhiteboard", Make<EndWhiteboardEvent>},
    {L"AddLabel", Make<AddLabelEvent>},
    {L"ClearDrawing", Make<ClearDrawingEvent>},
    {L"DrawShape", Make<DrawShapeEvent>},
    {L"DrawCircle", Make<DrawCircleEvent>},
    {L"MoveSelection", Make<MoveSelectionEvent>},
    {L"DeleteSelection", Make<DeleteSelectionEvent>},
    {L"EndPresentation", Make<EndPresentationEvent>},
    {L"DrawText", Make<DrawTextEvent>},
    {L"SetView", Make<SetViewEvent>},
    {L"RaiseHand", Make<RaiseHandEvent>},
    {L"UnraiseHand", Make<UnraiseHandEvent>},
    {L"DrawLines", Make<DrawLinesEvent>},
    {L"StartStream", Make<StartStreamEvent>},
    {L"EndStream", Make<EndStreamEvent>},
    {L"PlayMedia", Make<PlayMediaEvent>},
    {L"PauseMedia", Make<PauseMediaEvent>},
    {L"StopMedia", Make<StopMediaEvent>},
    {L"SetMedia", Make<SetMediaEvent>},
};

}  // namespace

// Compares the whole name, case included, with the entries in table order and makes an object only
// for the match. An unknown name, "GrantControl" among them, gives null, so the caller must test
// the result.
std::unique_ptr<MeetingEvent> CreateMeetingEvent(const wxString& type)
{
    for (const FactoryEntry& entry : kFactory) {
        if (type == entry.type) return entry.make();
    }
    return nullptr;
}

// Looks only at the "type" attribute. The event comes back with its default values, and its body
// still has to be read from the element.
std::unique_ptr<MeetingEvent> CreateMeetingEvent(const XmlNode& element)
{
    // No type name holds a character that is escaped: the stored text is
    // the name itself.
    const XmlAttributeRecord* type = element.FindAttribute(L"type");
    // An element without a type gives the same null as one with an unknown type, so callers cannot
    // tell the two apart by the result.
    if (!type) return nullptr;
    for (const FactoryEntry& entry : kFactory) {
        // The value is compared in the form in which it is stored, UTF-8 or wide, so no string is
        // built for each element of a long list.
        if (XmlTextEquals(entry.type, type->value, type->valueForm)) return entry.make();
    }
    return nullptr;
}
