// Bodies of the content, attendee and poll events.
#include "meeting/MeetingEventContent.h"

#include "meeting/MeetingEventXml.h"
#include "util/TextUtil.h"

using namespace eventxml;

// ---- SendMessage ----

void SendMessageEvent::WriteBody(XmlNode& node) const
{
    // The element is appended even for an empty text; just its character data is left out.
    XmlNode message = AppendElement(node, L"message");
    if (!text.empty()) PutCharacterData(message, text);
}

void SendMessageEvent::ReadBody(const XmlNode& event)
{
    const XmlNode message = event.FindElement(L"message");
    // A missing or childless element leaves text as it was, which in a new event is empty.
    if (!message.IsEmpty() && message.GetChildCount() > 0) FirstChildText(message, text);
}

// ---- SendDocument ----

SendDocumentEvent::SendDocumentEvent() { showLabel = true; }

// The parameters hide the members of the same names, so MakeFileName gets the argument, not the
// member being initialised.
SendDocumentEvent::SendDocumentEvent(const wxString& fileName, const wxString& fileUrl, int32_t fileSize,
                                     bool inPlace)
    : fileUrl(fileUrl), fileName(MakeFileName(fileName)), fileSize(fileSize), inPlace(inPlace)
{
    showLabel = true;
}

// Both the post and the stored form come from here, and ReadBody looks for the same names, so a
// renamed attribute must change in both methods.
void SendDocumentEvent::WriteBody(XmlNode& node) const
{
    XmlNode info = AppendElement(node, L"documentinfo");
    PutText(info, L"filename", fileName);
    PutNumber(info, L"filesize", fileSize);
    PutText(info, L"fileurl", fileUrl);
    PutBool(info, L"inplace", inPlace);
}

void SendDocumentEvent::ReadBody(const XmlNode& event)
{
    const XmlNode info = event.FindElement(L"documentinfo");
    GetText(info, L"filename", fileName);
    GetText(info, L"fileurl", fileUrl);
    fileSize = GetNumber(info, L"filesize");
    // This flag also decides IsKey, so a document read back as in place is a key event again.
    ReadBool(info, L"inplace", inPlace);
}

// ---- SendSlide ----

SendSlideEvent::SendSlideEvent() { showLabel = true; }

// A null title and an empty one differ: null leaves hasTitle false and the posted body without the
// attribute, while an empty string still posts an empty title.
SendSlideEvent::SendSlideEvent(const wxString& slideUrl, int32_t slideCount, const wxString& presentationId,
                               const wxString* title)
    : slideUrl(slideUrl), title(title ? *title : wxString()), presentationId(presentationId),
      slideCount(slideCount), hasTitle(title != nullptr)
{
    showLabel = true;
}

void SendSlideEvent::WriteBody(XmlNode& node) const
{
    XmlNode slide = AppendElement(node, L"slide");
    PutText(slide, L"slideurl", slideUrl);
    PutText(slide, L"presentationid", presentationId);
    PutNumber(slide, L"count", slideCount);
    if (hasTitle) PutText(slide, L"title", title);
}

void SendSlideEvent::ReadBody(const XmlNode& event)
{
    const XmlNode slide = event.FindElement(L"slide");
    GetText(slide, L"slideurl", slideUrl);
    GetText(slide, L"presentationid", presentationId);
    slideCount = GetNumber(slide, L"count");
    // hasTitle is set here but not cleared, so a slide read with a title also names it when
    // posted.
    if (ReadText(slide, L"title", title)) hasTitle = true;
}

// hasTitle is not consulted here, so the stored form does not tell a slide without a title from
// one whose title is empty.
void SendSlideEvent::WriteStoredBody(XmlNode& event) const
{
    // The stored form always names the title, an empty one included.
    XmlNode slide = AppendElement(event, L"slide");
    PutText(slide, L"slideurl", slideUrl);
    PutText(slide, L"presentationid", presentationId);
    PutNumber(slide, L"count", slideCount);
    PutText(slide, L"title", title);
}

// ---- SendURL ----

SendURLEvent::SendURLEvent() { showLabel = true; }

void SendURLEvent::WriteBody(XmlNode& node) const
{
    XmlNode element = AppendElement(node, L"url");
    // The flag is an attribute of the element, while the address is its character data, written
    // when there is one.
    PutBool(element, L"inplace", inPlace);
    if (!url.empty()) PutCharacterData(element, url);
}

void SendURLEvent::ReadBody(const XmlNode& event)
{
    const XmlNode element = event.FindElement(L"url");
    ReadBool(element, L"inplace", inPlace);
    // The element is checked before its children are counted; without a child, url keeps its
    // value.
    if (!element.IsEmpty() && element.GetChildCount() > 0) FirstChildText(element, url);
}

// ---- StartAudio ----

void StartAudioEvent::WriteBody(XmlNode& node) const
{
    XmlNode info = AppendElement(node, L"audioinfo");
    PutBool(info, L"webcast", webcast);
}

void StartAudioEvent::ReadBody(const XmlNode& event) { webcast = GetBool(event.FindElement(L"audioinfo"), L"webcast"); }

// ---- AddAttendee ----

namespace {

// The card's attributes in writing order.
struct CardField {
    const wchar_t* attribute;
    // A pointer to member, applied to a card as (*card).*f.field, lets one loop serve all the
    // fields.
    wxString AttendeeInfo::*field;
};
// Writing and reading both go through this table, so a new row extends both at once. The XML names
// need not match the fields: "ipphone" holds voipService and "ipphoneID" holds voipId.
const CardField kCardFields[] = {
    {L"email", &AttendeeInfo::email},         {L"fullname", &AttendeeInfo::fullName},
    {L"title", &AttendeeInfo::title},         {L"company", &AttendeeInfo::company},
    {L"phone", &AttendeeInfo::phone},         {L"ipphone", &AttendeeInfo::voipService},
    {L"ipphoneID", &AttendeeInfo::voipId},
};

}  // namespace

void AddAttendeeEvent::WriteBody(XmlNode& node) const
{
    XmlNode info = AppendElement(node, L"attendeeinfo");
    // A post without a card still carries the bare "attendeeinfo" element, because the element is
    // appended before this test.
    if (!card) return;
    for (const CardField& f : kCardFields) PutText(info, f.attribute, (*card).*f.field);
}

void AddAttendeeEvent::ReadBody(const XmlNode& event)
{
    const XmlNode info = event.FindElement(L"attendeeinfo");
    // Leaving card unset here keeps "no card" distinct from a card of empty fields, and
    // WriteStoredBody relies on that difference.
    if (info.IsEmpty()) return;
    if (!card) card.emplace();
    for (const CardField& f : kCardFields) GetText(info, f.attribute, (*card).*f.field);
}

void AddAttendeeEvent::WriteStoredBody(XmlNode& event) const
{
    // WriteBody alone would append an "attendeeinfo" element even without a card, so the test has
    // to come before the call.
    if (card) WriteBody(event);
}

// ---- GrantControl ----

void GrantControlEvent::WriteBody(XmlNode& node) const
{
    XmlNode info = AppendElement(node, L"serverinfo");
    PutText(info, L"url", viewerUrl);
}

// ---- SendQuestion ----

SendQuestionEvent::SendQuestionEvent() { showLabel = true; }

SendQuestionEvent::SendQuestionEvent(const PollQuestion& question) : question(question) { showLabel = true; }

void SendQuestionEvent::WriteBody(XmlNode& node) const
{
    // The test precedes the element, so an event without a question appends nothing in either
    // form; that is why the stored body can simply call this method.
    if (!question) return;
    XmlNode element = AppendElement(node, L"question");
    PutNumber(element, L"id", question->id);
    PutText(element, L"text", question->text);
    PutNumber(element, L"correct", question->correct);
    // One child per choice, in list order; ReadBody walks the children in the same order, so each
    // choice keeps its position.
    for (const wxString& choice : question->choices) {
        XmlNode child = AppendElement(element, L"choice");
        PutText(child, L"text", choice);
    }
}

void SendQuestionEvent::ReadBody(const XmlNode& event)
{
    const XmlNode element = event.FindElement(L"question");
    if (element.IsEmpty()) return;
    // An existing question is kept and its fields are overwritten, whereas the choices below are
    // added to those it already holds. CopyMeetingEvent reads into a newly created event.
    if (!question) question.emplace();
    question->id = GetNumber(element, L"id");
    GetText(element, L"text", question->text);
    question->correct = GetNumber(element, L"correct");
    for (XmlChildIterator it = element.ChildrenBegin(); it != element.ChildrenEnd(); ++it) {
        // Children of other kinds or names, such as text between the elements, are skipped.
        if (it->GetType() == XmlTypeElement && it->GetName() == "choice")
            question->choices.Add(GetText(*it, L"text"));
    }
}

// ---- SendAnswer ----

void SendAnswerEvent::WriteBody(XmlNode& node) const
{
    XmlNode answer = AppendElement(node, L"answer");
    PutNumber(answer, L"questionid", questionId);
    PutNumber(answer, L"choice", choice);
}

void SendAnswerEvent::ReadBody(const XmlNode& event)
{
    // The element goes to GetNumber without a test of its own, and both members are assigned
    // whatever was found.
    const XmlNode answer = event.FindElement(L"answer");
    questionId = GetNumber(answer, L"questionid");
    choice = GetNumber(answer, L"choice");
}

// ---- SendResults ----

namespace {

// The array takes its size from kChoices. Raising that constant without adding names here would
// leave null pointers at the end, which the loops in WriteBody and ReadBody would pass on.
const wchar_t* const kChoiceNames[SendResultsEvent::kChoices] = {L"choice0", L"choice1", L"choice2", L"choice3",
                                                                 L"choice4"};

}  // namespace

SendResultsEvent::SendResultsEvent() { showLabel = true; }

// Taking the array by reference fixes its length, so a caller's array of any size but kChoices
// does not compile.
SendResultsEvent::SendResultsEvent(int32_t questionId, int32_t total, const int32_t (&counts)[kChoices],
                                   int32_t correct)
    : questionId(questionId), total(total), correct(correct)
{
    showLabel = true;
    // The parameter hides the member, hence this->; a built-in array cannot initialise a
    // std::array directly, so the values are copied one by one.
    for (int i = 0; i < kChoices; ++i) this->counts[i] = counts[i];
}

void SendResultsEvent::WriteBody(XmlNode& node) const
{
    XmlNode results = AppendElement(node, L"results");
    PutNumber(results, L"questionid", questionId);
    PutNumber(results, L"total", total);
    // Every count is written, zeros included: counts of 3, 1, 0, 0, 0 still give "choice0" to
    // "choice4".
    for (int i = 0; i < kChoices; ++i) PutNumber(results, kChoiceNames[i], counts[i]);
    PutNumber(results, L"correct", correct);
}

void SendResultsEvent::ReadBody(const XmlNode& event)
{
    const XmlNode results = event.FindElement(L"results");
    questionId = GetNumber(results, L"questionid");
    total = GetNumber(results, L"total");
    for (int i = 0; i < kChoices; ++i) counts[i] = GetNumber(results, kChoiceNames[i]);
    correct = GetNumber(results, L"correct");
}
