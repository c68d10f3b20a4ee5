// Reads every "event" element of arbitrary bytes as its own stored type and as
// every other type the factory knows, as an event list reader would meet them.
// What one read of a well-formed document gives must write, parse and read
// back to the same stored text.
#include "meeting/MeetingEvent.h"
#include "net/XmlFile.h"
#include "xml/XmlDocument.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const wchar_t* const kTypes[] = {
    L"StartMeeting", L"EndMeeting", L"StartScreenSharing", L"PauseScreenSharing", L"EndScreenSharing",
    L"SendMessage", L"SendDocument", L"SendSlide", L"SendURL", L"StartAudio", L"AddAttendee", L"RemoveAttendee",
    L"SendQuestion", L"SendAnswer", L"EndQuestion", L"SendResults", L"RequestDrawing", L"AllowDrawing",
    L"DenyDrawing", L"AllowPresenting", L"DenyPresenting", L"StartWhiteboard", L"AddWhiteboard",
    L"DeleteWhiteboard", L"EndWhiteboard", L"AddLabel", L"ClearDrawing", L"DrawShape", L"DrawCircle",
    L"MoveSelection", L"DeleteSelection", L"EndPresentation", L"DrawText", L"SetView", L"RaiseHand",
    L"UnraiseHand", L"DrawLines", L"StartStream", L"EndStream", L"PlayMedia", L"PauseMedia", L"StopMedia",
    L"SetMedia"};

std::string StoredText(const MeetingEvent& event)
{
    XmlDocument document;
    XmlNode root = document.GetRoot();
    event.WriteXml(root);
    wxString text;
    XmlToString(root, text);
    return std::string(text.utf8_str());
}

void Collect(const XmlNode& node, std::vector<XmlNode>& events, int depth)
{
    if (depth > XmlMaxDepth) return;
    for (XmlChildIterator it = node.ChildrenBegin(), end = node.ChildrenEnd(); it < end; ++it) {
        const XmlNode child = *it;
        if (child.GetType() != XmlTypeElement) continue;
        if (child.GetName() == "event") events.push_back(child);
        Collect(child, events, depth + 1);
    }
}

// With wellFormed, the stored text must also survive a second parse and read
// unchanged (a broken document may leave values the writer never makes).
void ReadAs(const wchar_t* type, const XmlNode& element, bool wellFormed)
{
    auto event = CreateMeetingEvent(type);
    if (!event) abort();
    event->ReadXml(element);
    const std::string once = StoredText(*event);
    (void)event->GetLastReply();
    if (!wellFormed) return;

    XmlDocument again;
    if (!XmlParseDocumentUtf8(once.data(), once.size(), again)) {
        fprintf(stderr, "written text does not parse:\n%s\n", once.c_str());
        abort();
    }
    auto second = CreateMeetingEvent(type);
    second->ReadXml(again.GetRoot().FindElement(L"event"));
    const std::string twice = StoredText(*second);
    if (twice != once) {
        fprintf(stderr, "read back differs:\n%s\n%s\n", once.c_str(), twice.c_str());
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    XmlDocument document;
    const bool wellFormed = XmlParseDocumentUtf8(reinterpret_cast<const char*>(data), size, document);
    std::vector<XmlNode> events;
    Collect(document.GetRoot(), events, 0);
    for (const XmlNode& element : events) {
        if (const XmlAttributeRecord* type = element.FindAttribute(L"type")) {
            if (auto own = CreateMeetingEvent(wxString(XmlValueOf(type)))) {
                own->ReadXml(element);
                (void)StoredText(*own);
            }
        }
        for (const wchar_t* type : kTypes) ReadAs(type, element, wellFormed);
    }
    return 0;
}
