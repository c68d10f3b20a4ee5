// Stored bodies of the whiteboard, drawing, view, stream and media events.
#include "meeting/MeetingEventDrawing.h"

#include "meeting/MeetingEventXml.h"
#include "xml/XmlAttribute.h"

#include <algorithm>
#include <cwchar>

using namespace eventxml;

// ---- drawing style ----

void DrawingStyle::Write(XmlNode& element) const
{
    // A set bit, not the value, decides what is written, so a real 0 stays distinct from a value
    // that was not given. For example, flags 0xC (HasWidth and HasColor) writes "width" and
    // "color" and leaves out "alpha" and "fillColor".
    if (flags & HasAlpha) PutNumber(element, L"alpha", alpha);
    if (flags & HasFillColor) PutUnsigned(element, L"fillColor", fillColor);
    if (flags & HasWidth) PutNumber(element, L"width", width);
    if (flags & HasColor) PutUnsigned(element, L"color", color);
}

// Bits are added here and not cleared, so flags mirrors the element only when it starts at 0. A
// missing attribute leaves both its field and its bit as they were, and Write then leaves that
// attribute out again.
void DrawingStyle::Read(const XmlNode& element)
{
    if (ReadNumber(element, L"alpha", alpha)) flags |= HasAlpha;
    if (ReadUnsigned(element, L"fillColor", fillColor)) flags |= HasFillColor;
    if (ReadNumber(element, L"width", width)) flags |= HasWidth;
    if (ReadUnsigned(element, L"color", color)) flags |= HasColor;
}

// ---- whiteboard ----

void WhiteboardIndexEvent::ReadBody(const XmlNode& event) { ReadNumber(event.FindElement(L"whiteboard"), L"index", index); }

// When ReadBody finds no "index" attribute, index keeps its default of -1, and the event goes back
// into the list without a "whiteboard" element.
void WhiteboardIndexEvent::WriteStoredBody(XmlNode& event) const
{
    if (index < 0) return;
    XmlNode board = AppendElement(event, L"whiteboard");
    PutNumber(board, L"index", index);
}

// ---- shapes ----

void DrawShapeEvent::ReadBody(const XmlNode& event)
{
    const XmlNode lines = event.FindElement(L"lines");
    if (lines.IsEmpty()) return;
    style.Read(lines);
    for (XmlChildIterator it = lines.ChildrenBegin(); it != lines.ChildrenEnd(); ++it) {
        // Children that are not elements, such as text between the points, are passed over before
        // their name is looked at.
        if (it->GetType() != XmlTypeElement) continue;
        const wxString name = it->GetName();
        if (name != "m" && name != "l") continue;
        // GetNumber gives 0 for a missing coordinate where ReadNumber would leave it out. Each
        // point therefore adds one entry to both vectors, and xs[i] and ys[i] stay a pair.
        xs.push_back(GetNumber(*it, L"x"));
        ys.push_back(GetNumber(*it, L"y"));
    }
}

void DrawShapeEvent::WriteStoredBody(XmlNode& event) const
{
    // The vectors are public and can differ in length, so the shorter one bounds the loop and
    // neither is indexed past its end. With three xs and two ys, two points are written: an "m"
    // and an "l".
    const size_t count = std::min(xs.size(), ys.size());
    if (count == 0) return;
    XmlNode lines = AppendElement(event, L"lines");
    style.Write(lines);
    for (size_t i = 0; i < count; ++i) {
        XmlNode point = AppendElement(lines, i == 0 ? L"m" : L"l");
        PutNumber(point, L"x", xs[i]);
        PutNumber(point, L"y", ys[i]);
    }
}

// Without a "circle" element the event keeps its defaults. With one, a missing coordinate becomes
// 0, while a missing style value leaves its bit clear.
void DrawCircleEvent::ReadBody(const XmlNode& event)
{
    const XmlNode circle = event.FindElement(L"circle");
    if (circle.IsEmpty()) return;
    style.Read(circle);
    x0 = GetNumber(circle, L"x0");
    y0 = GetNumber(circle, L"y0");
    x1 = GetNumber(circle, L"x1");
    y1 = GetNumber(circle, L"y1");
}

void DrawCircleEvent::WriteStoredBody(XmlNode& event) const
{
    XmlNode circle = AppendElement(event, L"circle");
    style.Write(circle);
    PutNumber(circle, L"x0", x0);
    PutNumber(circle, L"y0", y0);
    PutNumber(circle, L"x1", x1);
    PutNumber(circle, L"y1", y1);
}

void DrawTextEvent::ReadBody(const XmlNode& event)
{
    const XmlNode element = event.FindElement(L"drawText");
    // ReadText undoes the escaping that PutText applied, so markup characters in the text survive
    // being stored and read.
    ReadText(element, L"text", text);
    ReadUnsigned(element, L"color", color);
    ReadNumber(element, L"x", x);
    ReadNumber(element, L"y", y);
}

void DrawTextEvent::WriteStoredBody(XmlNode& event) const
{
    XmlNode element = AppendElement(event, L"drawText");
    PutText(element, L"text", text);
    // Unlike the color in DrawingStyle, this one has no presence bit: it is written even when 0.
    PutUnsigned(element, L"color", color);
    PutNumber(element, L"x", x);
    PutNumber(element, L"y", y);
}

// ---- selections ----

void MoveSelectionEvent::ReadBody(const XmlNode& event)
{
    const XmlNode element = event.FindElement(L"moveSelection");
    ReadNumber(element, L"selectionX", selectionX);
    ReadNumber(element, L"selectionY", selectionY);
    ReadNumber(element, L"moveToX", moveToX);
    ReadNumber(element, L"moveToY", moveToY);
}

// Nothing marks a coordinate as absent, so all four are written, zeros included. On reading, a
// missing attribute leaves its field unchanged.
void MoveSelectionEvent::WriteStoredBody(XmlNode& event) const
{
    XmlNode element = AppendElement(event, L"moveSelection");
    PutNumber(element, L"selectionX", selectionX);
    PutNumber(element, L"selectionY", selectionY);
    PutNumber(element, L"moveToX", moveToX);
    PutNumber(element, L"moveToY", moveToY);
}

void DeleteSelectionEvent::ReadBody(const XmlNode& event)
{
    const XmlNode element = event.FindElement(L"deleteSelection");
    ReadNumber(element, L"selectionX", selectionX);
    ReadNumber(element, L"selectionY", selectionY);
}

// Written without a condition, as in MoveSelectionEvent: a selection at 0, 0 is a real position.
void DeleteSelectionEvent::WriteStoredBody(XmlNode& event) const
{
    XmlNode element = AppendElement(event, L"deleteSelection");
    PutNumber(element, L"selectionX", selectionX);
    PutNumber(element, L"selectionY", selectionY);
}

// ---- view ----

void SetViewEvent::WriteBody(XmlNode& node) const
{
    XmlNode view = AppendElement(node, L"setView");
    view.AppendAttribute(L"scale", L"").SetDouble(scale);
    // Each offset is tested on its own, so a view may carry "ox" without "oy". Because 2147483647
    // is the marker, it cannot be stored as a real offset, while 0 and negative offsets can.
    if (offsetX != kOffsetNotSet) PutNumber(view, L"ox", offsetX);
    if (offsetY != kOffsetNotSet) PutNumber(view, L"oy", offsetY);
}

void SetViewEvent::ReadBody(const XmlNode& event)
{
    const XmlNode view = event.FindElement(L"setView");
    // The scale is a fraction such as 1.5, which the 32-bit integer helpers cannot return, so it
    // is parsed here. A missing attribute keeps the present scale (1.0 by default), but an
    // attribute without a value sets 0.0.
    if (XmlAttributeRecord* record = view.FindAttribute(L"scale")) {
        const wchar_t* value = XmlValueOf(record);
        scale = value ? wcstod(value, nullptr) : 0.0;
    }
    ReadNumber(view, L"ox", offsetX);
    ReadNumber(view, L"oy", offsetY);
}

// ---- streams ----

void StartStreamEvent::ReadBody(const XmlNode& event)
{
    const XmlNode stream = event.FindElement(L"startStream");
    ReadText(stream, L"streamName", streamName);
    ReadText(stream, L"streamUrl", streamUrl);
    ReadText(stream, L"streamTitle", streamTitle);
    ReadNumber(stream, L"channel", channel);
    ReadNumber(stream, L"width", width);
    ReadNumber(stream, L"height", height);
    ReadNumber(stream, L"maxWindows", maxWindows);
}

// Attributes are looked up by name on reading, so their order here need not match ReadBody. Empty
// texts and zeros are written too.
void StartStreamEvent::WriteStoredBody(XmlNode& event) const
{
    XmlNode stream = AppendElement(event, L"startStream");
    PutNumber(stream, L"channel", channel);
    PutText(stream, L"streamName", streamName);
    PutText(stream, L"streamUrl", streamUrl);
    PutText(stream, L"streamTitle", streamTitle);
    PutNumber(stream, L"width", width);
    PutNumber(stream, L"height", height);
    PutNumber(stream, L"maxWindows", maxWindows);
}

void EndStreamEvent::ReadBody(const XmlNode& event) { ReadNumber(event.FindElement(L"endStream"), L"channel", channel); }

void EndStreamEvent::WriteStoredBody(XmlNode& event) const
{
    XmlNode stream = AppendElement(event, L"endStream");
    PutNumber(stream, L"channel", channel);
}

// ---- media ----

void PlayMediaEvent::ReadBody(const XmlNode& event)
{
    const XmlNode media = event.FindElement(L"media");
    ReadText(media, L"url", url);
    ReadNumber(media, L"time", mediaTime);
}

// The element is appended even when neither value goes into it. PauseMedia and SetMedia use the
// same element name, so the event's type, not its body, tells the three apart.
void PlayMediaEvent::WriteStoredBody(XmlNode& event) const
{
    XmlNode media = AppendElement(event, L"media");
    if (!url.empty()) PutText(media, L"url", url);
    // Time 0 is a real position and is written; the default of -1 stands for no time and is left
    // out.
    if (mediaTime >= 0) PutNumber(media, L"time", mediaTime);
}

void PauseMediaEvent::ReadBody(const XmlNode& event) { ReadNumber(event.FindElement(L"media"), L"time", mediaTime); }

void PauseMediaEvent::WriteStoredBody(XmlNode& event) const
{
    XmlNode media = AppendElement(event, L"media");
    if (mediaTime >= 0) PutNumber(media, L"time", mediaTime);
}

void SetMediaEvent::ReadBody(const XmlNode& event)
{
    const XmlNode media = event.FindElement(L"media");
    // Each bit records that its attribute was present, so WriteStoredBody can put back the same
    // set of attributes.
    if (ReadBool(media, L"autoSize", autoSize)) mediaFlags |= HasAutoSize;
    if (ReadNumber(media, L"x", x)) mediaFlags |= HasX;
    if (ReadNumber(media, L"y", y)) mediaFlags |= HasY;
}

void SetMediaEvent::WriteStoredBody(XmlNode& event) const
{
    XmlNode media = AppendElement(event, L"media");
    if (mediaFlags & HasAutoSize) PutBool(media, L"autoSize", autoSize);
    // The bit alone decides here. The default of -1 is not a marker as it is for mediaTime, so an
    // x of -1 with HasX set is written.
    if (mediaFlags & HasX) PutNumber(media, L"x", x);
    if (mediaFlags & HasY) PutNumber(media, L"y", y);
}
