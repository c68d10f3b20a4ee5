// Event types whose bodies concern the whiteboard, drawings on the shared
// surface, the attendees' view, video streams and media playback. Only
// "SetView" is posted with a body; the others are read from a stored event
// list and written back to it, so their bodies live in the stored form only.
#pragma once

#include "meeting/MeetingEvent.h"

#include <vector>

// The style of a drawn shape; each value is carried only when its bit is set.
struct DrawingStyle {
    enum : uint32_t { HasAlpha = 0x1, HasFillColor = 0x2, HasWidth = 0x4, HasColor = 0x8 };
    uint32_t flags = 0;
    int32_t alpha = 0;
    int32_t width = 0;
    uint32_t fillColor = 0;
    uint32_t color = 0;

    void Write(XmlNode& element) const;
    void Read(const XmlNode& element);
};

// "StartWhiteboard" and "DeleteWhiteboard": stored body "whiteboard" with the
// board's index, written only for an index of 0 or more.
class WhiteboardIndexEvent : public MeetingEvent {
public:
    WhiteboardIndexEvent() { showLabel = true; }
    bool IsKey() const override { return true; }

    int32_t index = -1;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};

class StartWhiteboardEvent : public WhiteboardIndexEvent {
public:
    const wchar_t* GetType() const override { return L"StartWhiteboard"; }
};

class DeleteWhiteboardEvent : public WhiteboardIndexEvent {
public:
    const wchar_t* GetType() const override { return L"DeleteWhiteboard"; }
};

// A free-hand shape: stored body "lines", one "m" child for the first point and
// one "l" child for every later one. Without points nothing is stored.
class DrawShapeEvent : public MeetingEvent {
public:
    const wchar_t* GetType() const override { return L"DrawShape"; }

    DrawingStyle style;
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};

class DrawCircleEvent : public MeetingEvent {
public:
    const wchar_t* GetType() const override { return L"DrawCircle"; }

    DrawingStyle style;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};

class DrawTextEvent : public MeetingEvent {
public:
    const wchar_t* GetType() const override { return L"DrawText"; }

    wxString text;
    int32_t x = 0, y = 0;
    uint32_t color = 0;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};

class MoveSelectionEvent : public MeetingEvent {
public:
    const wchar_t* GetType() const override { return L"MoveSelection"; }

    int32_t selectionX = 0, selectionY = 0, moveToX = 0, moveToY = 0;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};

class DeleteSelectionEvent : public MeetingEvent {
public:
    const wchar_t* GetType() const override { return L"DeleteSelection"; }

    int32_t selectionX = 0, selectionY = 0;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};

// The attendees' view: body "setView", posted and stored alike. An offset of
// kOffsetNotSet is left out.
class SetViewEvent : public MeetingEvent {
public:
    static constexpr int32_t kOffsetNotSet = 2147483647;

    SetViewEvent() = default;
    explicit SetViewEvent(double scale) : scale(scale) {}
    const wchar_t* GetType() const override { return L"SetView"; }
    void WriteBody(XmlNode& node) const override;

    double scale = 1.0;
    int32_t offsetX = kOffsetNotSet;
    int32_t offsetY = kOffsetNotSet;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override { WriteBody(event); }
};

class StartStreamEvent : public MeetingEvent {
public:
    const wchar_t* GetType() const override { return L"StartStream"; }

    int32_t channel = 0, width = 0, height = 0, maxWindows = 0;
    wxString streamName;
    wxString streamTitle;
    wxString streamUrl;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};

class EndStreamEvent : public MeetingEvent {
public:
    const wchar_t* GetType() const override { return L"EndStream"; }

    int32_t channel = 0;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};

// "PlayMedia": stored body "media" with the URL when there is one and the time
// when it is 0 or more.
class PlayMediaEvent : public MeetingEvent {
public:
    const wchar_t* GetType() const override { return L"PlayMedia"; }

    wxString url;
    int32_t mediaTime = -1;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};

class PauseMediaEvent : public MeetingEvent {
public:
    const wchar_t* GetType() const override { return L"PauseMedia"; }

    int32_t mediaTime = -1;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};

// "SetMedia": stored body "media" with each value whose bit is set.
class SetMediaEvent : public MeetingEvent {
public:
    enum : uint32_t { HasAutoSize = 0x1, HasX = 0x2, HasY = 0x4 };

    const wchar_t* GetType() const override { return L"SetMedia"; }

    uint32_t mediaFlags = 0;
    bool autoSize = false;
    int32_t x = -1, y = -1;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};
