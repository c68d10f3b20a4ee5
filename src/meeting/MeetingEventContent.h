// Event types whose bodies carry shared content, attendee cards and polls:
// chat lines, documents, slides, web addresses, audio, attendees, remote
// control, questions, answers and results. Sending constructors copy what
// they are given; the factory constructors start with the defaults below.
#pragma once

#include "meeting/AttendeeInfo.h"
#include "meeting/MeetingEvent.h"
#include "meeting/PollQuestion.h"

#include <array>
#include <optional>

// A chat line: body "message" with the text as character data.
class SendMessageEvent : public MeetingEvent {
public:
    SendMessageEvent() = default;
    explicit SendMessageEvent(const wxString& text) : text(text) {}
    const wchar_t* GetType() const override { return L"SendMessage"; }
    void WriteBody(XmlNode& node) const override;

    wxString text;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override { WriteBody(event); }
};

// A file handed out in the meeting: body "documentinfo". A document that opens
// inside the attendees' viewer is a key event.
class SendDocumentEvent : public MeetingEvent {
public:
    SendDocumentEvent();
    // The name is kept in file-name form (MakeFileName).
    SendDocumentEvent(const wxString& fileName, const wxString& fileUrl, int32_t fileSize, bool inPlace);
    const wchar_t* GetType() const override { return L"SendDocument"; }
    bool IsKey() const override { return inPlace; }
    void WriteBody(XmlNode& node) const override;

    wxString fileUrl;
    wxString fileName;
    int32_t fileSize = 0;
    bool inPlace = false;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override { WriteBody(event); }
};

// A slide or picture is shown: body "slide". The sent body names a title only
// when one is given; the stored body always does.
class SendSlideEvent : public MeetingEvent {
public:
    SendSlideEvent();
    // title may be null: the slide has none.
    SendSlideEvent(const wxString& slideUrl, int32_t slideCount, const wxString& presentationId,
                   const wxString* title);
    const wchar_t* GetType() const override { return L"SendSlide"; }
    bool IsKey() const override { return true; }
    void WriteBody(XmlNode& node) const override;

    wxString slideUrl;
    wxString title;
    wxString presentationId;
    int32_t slideCount = 0;
    bool hasTitle = false;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};

// A web address handed to the attendees (read and stored only): body "url".
class SendURLEvent : public MeetingEvent {
public:
    SendURLEvent();
    const wchar_t* GetType() const override { return L"SendURL"; }
    void WriteBody(XmlNode& node) const override;

    wxString url;
    bool inPlace = false;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override { WriteBody(event); }
};

// The meeting's audio starts: body "audioinfo".
class StartAudioEvent : public MeetingEvent {
public:
    StartAudioEvent() = default;
    explicit StartAudioEvent(bool webcast) : webcast(webcast) {}
    const wchar_t* GetType() const override { return L"StartAudio"; }
    void WriteBody(XmlNode& node) const override;

    bool webcast = false;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override { WriteBody(event); }
};

// An attendee joins: body "attendeeinfo" with the card. A stored event without
// a card is stored again without body.
class AddAttendeeEvent : public MeetingEvent {
public:
    AddAttendeeEvent() = default;
    explicit AddAttendeeEvent(const AttendeeInfo& card) : card(card) {}
    const wchar_t* GetType() const override { return L"AddAttendee"; }
    void WriteBody(XmlNode& node) const override;

    std::optional<AttendeeInfo> card;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override;
};

// Remote control is granted: body "serverinfo", posted only, never stored or read.
class GrantControlEvent : public MeetingEvent {
public:
    GrantControlEvent() = default;
    explicit GrantControlEvent(const wxString& viewerUrl) : viewerUrl(viewerUrl) {}
    const wchar_t* GetType() const override { return L"GrantControl"; }
    void WriteBody(XmlNode& node) const override;

    wxString viewerUrl;
};

// A poll question is asked: body "question" with one "choice" child per answer.
// A stored event without a question is stored again without body.
class SendQuestionEvent : public MeetingEvent {
public:
    SendQuestionEvent();
    explicit SendQuestionEvent(const PollQuestion& question);
    const wchar_t* GetType() const override { return L"SendQuestion"; }
    void WriteBody(XmlNode& node) const override;

    std::optional<PollQuestion> question;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override { WriteBody(event); }
};

// An attendee's answer: body "answer".
class SendAnswerEvent : public MeetingEvent {
public:
    SendAnswerEvent() = default;
    SendAnswerEvent(int32_t questionId, int32_t choice) : questionId(questionId), choice(choice) {}
    const wchar_t* GetType() const override { return L"SendAnswer"; }
    void WriteBody(XmlNode& node) const override;

    int32_t questionId = 0;
    int32_t choice = 0;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override { WriteBody(event); }
};

// Poll results shown to the attendees: body "results".
class SendResultsEvent : public MeetingEvent {
public:
    static constexpr int kChoices = 5;

    SendResultsEvent();
    SendResultsEvent(int32_t questionId, int32_t total, const int32_t (&counts)[kChoices], int32_t correct);
    const wchar_t* GetType() const override { return L"SendResults"; }
    void WriteBody(XmlNode& node) const override;

    int32_t questionId = 0;
    int32_t total = 0;
    std::array<int32_t, kChoices> counts{};
    int32_t correct = 0;

protected:
    void ReadBody(const XmlNode& event) override;
    void WriteStoredBody(XmlNode& event) const override { WriteBody(event); }
};
