// The stored form of meeting events: every type the factory knows is read from
// an "event" element and written back, defaults and flags included, and texts
// that would break the list come back whole from a file xmllint accepts.
#include "EventTestText.h"
#include "meeting/MeetingEvent.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/MeetingEventDrawing.h"
#include "net/XmlFile.h"
#include "support/TestSupport.h"
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace testsupport;
using eventtest::XmllintAccepts;

namespace {

// The 43 names the factory knows, in its order.
const char* const kStoredTypes[] = {
    "StartMeeting", "EndMeeting", "StartScreenSharing", "PauseScreenSharing", "EndScreenSharing", "SendMessage",
    "SendDocument", "SendSlide", "SendURL", "StartAudio", "AddAttendee", "RemoveAttendee", "SendQuestion",
    "SendAnswer", "EndQuestion", "SendResults", "RequestDrawing", "AllowDrawing", "DenyDrawing", "AllowPresenting",
    "DenyPresenting", "StartWhiteboard", "AddWhiteboard", "DeleteWhiteboard", "EndWhiteboard", "AddLabel",
    "ClearDrawing", "DrawShape", "DrawCircle", "MoveSelection", "DeleteSelection", "EndPresentation", "DrawText",
    "SetView", "RaiseHand", "UnraiseHand", "DrawLines", "StartStream", "EndStream", "PlayMedia", "PauseMedia",
    "StopMedia", "SetMedia"};

// Converts to UTF-8 bytes, so expectations compare plain std::string values and the parser and
// xmllint can be given the same bytes.
std::string Narrow(const wxString& text) { return text.utf8_string(); }

// The first "event" element of the text, read into an event of its type.
std::unique_ptr<MeetingEvent> ReadEvent(const std::string& text)
{
    // Lists written before texts were escaped may hold a bare "&": the tree is
    // read as far as the parser builds it, whatever its verdict.
    XmlDocument document;
    // The result is dropped on purpose. A test that needs a well-formed input has to call the
    // parser itself and assert on it.
    XmlParseDocumentUtf8(text.data(), text.size(), document);
    const XmlNode element = document.GetRoot().FindElement(L"event");
    XmlAttributeRecord* type = element.FindAttribute(L"type");
    // A missing type attribute becomes an empty name, which the factory answers with null just as
    // it does for an unknown type. Callers therefore check the pointer before using it.
    auto event = CreateMeetingEvent(type ? XmlAttribute(type).GetValue() : wxString());
    // Reading happens on top of a freshly constructed event, so whatever the element leaves out
    // keeps the constructor's default. A type's showLabel default and the drawn id both survive
    // this way.
    if (event) event->ReadXml(element);
    return event;
}

// Stored texts in these tests are produced here, so expected strings must match its layout
// exactly: tab indentation for the body, a fixed attribute order and a newline at the end.
std::string Stored(const MeetingEvent& event) { return eventtest::EventText(event, true); }

TEST(MeetingEventFactory, KnowsTheStoredTypesWithTheirKeyAndLabelDefaults)
{
    // Types whose default-constructed event is a key event. SendDocument is absent because its
    // answer depends on a flag of the event, which is checked separately after the loops.
    const std::vector<std::string> keyTypes = {"StartMeeting",    "EndMeeting",       "StartScreenSharing",
                                               "EndScreenSharing", "SendSlide",        "StartWhiteboard",
                                               "AddWhiteboard",    "DeleteWhiteboard", "EndWhiteboard",
                                               "EndPresentation"};
    // Types that start with showLabel true. The ten key types are all here too, joined by six that
    // are not key by default: PauseScreenSharing, SendDocument, SendURL, SendQuestion, SendResults
    // and AddLabel.
    const std::vector<std::string> labelTypes = {
        "StartMeeting",  "EndMeeting",      "StartScreenSharing", "PauseScreenSharing", "EndScreenSharing",
        "SendDocument",  "SendSlide",       "SendURL",            "SendQuestion",       "SendResults",
        "StartWhiteboard", "AddWhiteboard", "DeleteWhiteboard",   "EndWhiteboard",      "AddLabel",
        "EndPresentation"};
    // Gives the expected boolean for a name. Comparing it for equality tests both directions: a
    // type missing from a list must answer false, so a new type has to be placed deliberately.
    auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (const char* name : kStoredTypes) {
        SCOPED_TRACE(name);
        auto event = CreateMeetingEvent(name);
        // Stops the test here on null, since the lines below dereference the event.
        ASSERT_TRUE(event);
        EXPECT_EQ(name, Narrow(event->GetType()));
        EXPECT_EQ(has(keyTypes, name), event->IsKey());
        EXPECT_EQ(has(labelTypes, name), event->showLabel);
        // No header attribute has been read yet, so no presence flag is set, even for types whose
        // showLabel is already true. That is why such a default is not written out as an
        // attribute.
        EXPECT_EQ(0u, event->presentFlags);
        EXPECT_EQ(0, event->time);
        // The constructor draws the id, so its value differs between events and only the range can
        // be tested: 0 to 65534, both ends included.
        EXPECT_GE(event->eventId, 0);
        EXPECT_LE(event->eventId, 65534);
    }
    // Names must match whole and exactly. These probe a different case, a trailing space, the
    // empty name that ReadEvent passes for a missing type, and a prefix shared by several real
    // names.
    for (const char* unknown : {"startmeeting", "GrantControl", "", "StartMeeting ", "Send"})
        EXPECT_FALSE(CreateMeetingEvent(unknown)) << unknown;
    // A document opens in place only when its flag says so.
    SendDocumentEvent document("a.pdf", "http://h/a.pdf", 10, true);
    EXPECT_TRUE(document.IsKey());
    EXPECT_FALSE(SendDocumentEvent().IsKey());
}

// Stored text in, stored text out: input read through the factory and written
// back must give expected (the input itself when expected is empty).
struct RoundTrip {
    // Shown through SCOPED_TRACE, so a failing row can be found by its description.
    const char* what;
    // When expected is empty this must already be spelled as the writer would spell it, including
    // attribute order, tabs and the final newline. Otherwise the row fails although the values
    // were read correctly.
    std::string input;
    // Needed when reading normalizes something: attributes in another order, "Yes" becoming
    // "true", or missing numbers being written as 0. An output that is really empty cannot be
    // expressed here.
    std::string expected;
};

TEST(MeetingEventStoredForm, EveryTypeReadsAndWritesItsStoredBody)
{
    // Ends inside the open type attribute, so each row continues with the type name and its
    // closing quote. For example, h + "StartMeeting\" id=\"7\"/>\n" gives <event time="1000"
    // type="StartMeeting" id="7"/> and a newline.
    const std::string h = R"(<event time="1000" type=")";
    // Presence and value are separate: PlayMedia with time="0" keeps the attribute, while one
    // without time stays without it. Numbers are read up to the first character that does not fit,
    // so "1060abc" becomes 1060. In the "lines" row the unknown q element is skipped and the bare
    // l becomes the point 0,0, leaving three points of the four children. A time of 4102444800
    // exceeds the signed 32-bit maximum of 2147483647, so the field must be wider than that.
    const RoundTrip cases[] = {
        // Header.
        {"no optional header", h + "StartMeeting\" id=\"7\"/>\n", ""},
        {"every header value",
         h + "AddLabel\" id=\"7\" useragent=\"\" from=\"u1\" fromname=\"\" showLabel=\"true\" label=\"A &amp; &quot;B&quot;\"/>\n",
         ""},
        {"header in another order",
         R"(<event label="L" id="9" showLabel="Yes" from="u" type="EndMeeting" time="5"/>)",
         "<event time=\"5\" type=\"EndMeeting\" id=\"9\" from=\"u\" showLabel=\"true\" label=\"L\"/>\n"},
        {"empty showLabel", h + "EndQuestion\" id=\"7\" showLabel=\"\"/>\n",
         h + "EndQuestion\" id=\"7\" showLabel=\"false\"/>\n"},
        {"showLabel no", h + "EndQuestion\" id=\"7\" showLabel=\"no\"/>\n",
         h + "EndQuestion\" id=\"7\" showLabel=\"false\"/>\n"},
        {"showLabel 0", h + "EndQuestion\" id=\"7\" showLabel=\"0\"/>\n",
         h + "EndQuestion\" id=\"7\" showLabel=\"false\"/>\n"},
        {"time with letters", R"(<event time="1060abc" type="RaiseHand" id="3"/>)",
         "<event time=\"1060\" type=\"RaiseHand\" id=\"3\"/>\n"},
        {"missing time", R"(<event type="RaiseHand" id="3"/>)", "<event time=\"0\" type=\"RaiseHand\" id=\"3\"/>\n"},
        {"time after 2038", "<event time=\"4102444800\" type=\"RaiseHand\" id=\"3\"/>\n", ""},
        // Content, attendee and poll bodies.
        {"message", h + "SendMessage\" id=\"1\">\n\t<message>a &lt; b &amp; c</message>\n</event>\n", ""},
        {"empty message", h + "SendMessage\" id=\"1\">\n\t<message/>\n</event>\n", ""},
        {"document",
         h + "SendDocument\" id=\"1\">\n\t<documentinfo filename=\"a_b.pdf\" filesize=\"1234\" "
             "fileurl=\"http://h/x?a=1&amp;b=2\" inplace=\"true\"/>\n</event>\n",
         ""},
        {"slide with title",
         h + "SendSlide\" id=\"1\">\n\t<slide slideurl=\"http://h/s1.jpg\" presentationid=\"5f3\" count=\"12\" "
             "title=\"Q&amp;A\"/>\n</event>\n",
         ""},
        {"slide without title",
         h + "SendSlide\" id=\"1\">\n\t<slide slideurl=\"u\" presentationid=\"p\" count=\"2\"/>\n</event>\n",
         h + "SendSlide\" id=\"1\">\n\t<slide slideurl=\"u\" presentationid=\"p\" count=\"2\" title=\"\"/>\n</event>\n"},
        {"url", h + "SendURL\" id=\"1\">\n\t<url inplace=\"false\">http://h/?a=1&amp;b=2</url>\n</event>\n", ""},
        {"audio", h + "StartAudio\" id=\"1\">\n\t<audioinfo webcast=\"true\"/>\n</event>\n", ""},
        {"empty webcast", h + "StartAudio\" id=\"1\">\n\t<audioinfo webcast=\"\"/>\n</event>\n",
         h + "StartAudio\" id=\"1\">\n\t<audioinfo webcast=\"false\"/>\n</event>\n"},
        {"attendee",
         h + "AddAttendee\" id=\"1\">\n\t<attendeeinfo email=\"a@b.c\" fullname=\"Ann O&apos;Neil\" title=\"T\" "
             "company=\"C &amp; D\" phone=\"1\" ipphone=\"S\" ipphoneID=\"9\"/>\n</event>\n",
         ""},
        {"attendee without card", h + "AddAttendee\" id=\"1\"/>\n", ""},
        {"question",
         h + "SendQuestion\" id=\"1\">\n\t<question id=\"4\" text=\"Why &lt;x&gt;?\" correct=\"1\">\n\t\t<choice "
             "text=\"a\"/>\n\t\t<choice text=\"b\"/>\n\t\t<choice text=\"c\"/>\n\t</question>\n</event>\n",
         ""},
        {"question without body", h + "SendQuestion\" id=\"1\"/>\n", ""},
        {"answer", h + "SendAnswer\" id=\"1\">\n\t<answer questionid=\"3\" choice=\"2\"/>\n</event>\n", ""},
        {"results",
         h + "SendResults\" id=\"1\">\n\t<results questionid=\"3\" total=\"15\" choice0=\"1\" choice1=\"2\" "
             "choice2=\"3\" choice3=\"4\" choice4=\"5\" correct=\"2\"/>\n</event>\n",
         ""},
        // Whiteboard, drawing, view, stream and media bodies.
        {"whiteboard 0", h + "StartWhiteboard\" id=\"1\">\n\t<whiteboard index=\"0\"/>\n</event>\n", ""},
        {"whiteboard without body", h + "StartWhiteboard\" id=\"1\"/>\n", ""},
        {"deleted whiteboard", h + "DeleteWhiteboard\" id=\"1\">\n\t<whiteboard index=\"2\"/>\n</event>\n", ""},
        {"lines",
         h + "DrawShape\" id=\"1\">\n\t<lines alpha=\"50\" fillColor=\"4294967295\" width=\"3\" color=\"255\">\n"
             "\t\t<m x=\"10\" y=\"20\"/>\n\t\t<l x=\"30\" y=\"40\"/>\n\t\t<q x=\"1\" y=\"1\"/>\n\t\t<l/>\n\t</lines>\n"
             "</event>\n",
         h + "DrawShape\" id=\"1\">\n\t<lines alpha=\"50\" fillColor=\"4294967295\" width=\"3\" color=\"255\">\n"
             "\t\t<m x=\"10\" y=\"20\"/>\n\t\t<l x=\"30\" y=\"40\"/>\n\t\t<l x=\"0\" y=\"0\"/>\n\t</lines>\n"
             "</event>\n"},
        {"lines without points", h + "DrawShape\" id=\"1\">\n\t<lines width=\"3\"/>\n</event>\n",
         h + "DrawShape\" id=\"1\"/>\n"},
        {"circle", h + "DrawCircle\" id=\"1\">\n\t<circle color=\"16711680\" x0=\"1\" y0=\"2\"/>\n</event>\n",
         h + "DrawCircle\" id=\"1\">\n\t<circle color=\"16711680\" x0=\"1\" y0=\"2\" x1=\"0\" y1=\"0\"/>\n</event>\n"},
        {"text",
         h + "DrawText\" id=\"1\">\n\t<drawText text=\"x &amp; &quot;y&quot;\" color=\"4294967295\" x=\"-5\" "
             "y=\"7\"/>\n</event>\n",
         ""},
        {"moved selection",
         h + "MoveSelection\" id=\"1\">\n\t<moveSelection selectionX=\"1\" selectionY=\"2\" moveToX=\"3\" "
             "moveToY=\"4\"/>\n</event>\n",
         ""},
        {"deleted selection",
         h + "DeleteSelection\" id=\"1\">\n\t<deleteSelection selectionX=\"-1\" selectionY=\"9\"/>\n</event>\n", ""},
        {"view without offsets", h + "SetView\" id=\"1\">\n\t<setView scale=\"1.5\"/>\n</event>\n",
         h + "SetView\" id=\"1\">\n\t<setView scale=\"1.500000\"/>\n</event>\n"},
        {"view with offsets", h + "SetView\" id=\"1\">\n\t<setView scale=\"0.250000\" ox=\"100\" oy=\"-20\"/>\n</event>\n",
         ""},
        {"stream",
         h + "StartStream\" id=\"1\">\n\t<startStream channel=\"2\" streamName=\"cam &amp; mic\" "
             "streamUrl=\"rtmp://h/a?b=1&amp;c=2\" streamTitle=\"&lt;Main&gt;\" width=\"320\" height=\"240\" "
             "maxWindows=\"4\"/>\n</event>\n",
         ""},
        {"stream without values", h + "StartStream\" id=\"1\">\n\t<startStream/>\n</event>\n",
         h + "StartStream\" id=\"1\">\n\t<startStream channel=\"0\" streamName=\"\" streamUrl=\"\" streamTitle=\"\" "
             "width=\"0\" height=\"0\" maxWindows=\"0\"/>\n</event>\n"},
        {"stream end", h + "EndStream\" id=\"1\">\n\t<endStream channel=\"3\"/>\n</event>\n", ""},
        {"stream end without body", h + "EndStream\" id=\"1\"/>\n",
         h + "EndStream\" id=\"1\">\n\t<endStream channel=\"0\"/>\n</event>\n"},
        {"play with url only", h + "PlayMedia\" id=\"1\">\n\t<media url=\"http://h/a.mp4\"/>\n</event>\n", ""},
        {"play with time", h + "PlayMedia\" id=\"1\">\n\t<media url=\"m\" time=\"0\"/>\n</event>\n", ""},
        {"pause", h + "PauseMedia\" id=\"1\">\n\t<media time=\"5\"/>\n</event>\n", ""},
        {"pause without time", h + "PauseMedia\" id=\"1\">\n\t<media url=\"ignored\"/>\n</event>\n",
         h + "PauseMedia\" id=\"1\">\n\t<media/>\n</event>\n"},
        {"set media x only", h + "SetMedia\" id=\"1\" showLabel=\"true\">\n\t<media x=\"5\"/>\n</event>\n", ""},
        {"set media all", h + "SetMedia\" id=\"1\">\n\t<media autoSize=\"true\" x=\"0\" y=\"-1\"/>\n</event>\n", ""},
    };
    // The outputs are collected under one root element, so a single xmllint run at the end covers
    // them together.
    std::string list = "<eventlist>\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto event = ReadEvent(c.input);
        ASSERT_TRUE(event);
        const std::string out = Stored(*event);
        // An empty expected selects the input itself, which makes the row a check that nothing
        // changed.
        EXPECT_EQ(c.expected.empty() ? c.input : c.expected, out);
        list += out;
    }
    // A type whose stored form has no body keeps exactly time, type and id.
    for (const char* name : kStoredTypes) {
        // The smallest useful input for each type: a header with no body, so the body has to come
        // from the constructor's defaults.
        const std::string text = "<event time=\"3\" type=\"" + std::string(name) + "\" id=\"4\"/>\n";
        auto event = ReadEvent(text);
        ASSERT_TRUE(event) << name;
        const std::string out = Stored(*event);
        // True when the only newline is the last character, meaning the event was written on one
        // line without child elements. EndStream, for instance, writes an endStream child with
        // channel 0 and so has an earlier newline; it skips the comparison but still goes to
        // xmllint. An empty output also enters the branch, because npos equals 0 - 1 in size_t,
        // and then fails against the text.
        if (out.find('\n') == out.size() - 1) {
            EXPECT_EQ(text, out) << name;
        }
        list += out;
    }
    list += "</eventlist>\n";
    std::string lint;
    // Streams both the xmllint message and the whole list, since the message alone would point
    // into text that is not kept anywhere.
    EXPECT_TRUE(XmllintAccepts(list, &lint)) << lint << list;
}

TEST(MeetingEventStoredForm, ReadingFillsTheFieldsAndFlags)
{
    // Leaves out id, fromname and showLabel, to show what reading does with attributes that are
    // not there.
    auto label = ReadEvent(R"(<event time="12" type="AddLabel" useragent="ua" from="a&amp;b" label="x &lt; y"/>)");
    ASSERT_TRUE(label);
    EXPECT_EQ(12, label->time);
    // Compares the whole mask, so besides the three expected bits it also requires that the
    // missing attributes set none.
    EXPECT_EQ(EventHasUserAgent | EventHasSenderId | EventHasLabel, label->presentFlags);
    // Fields hold decoded text: the stored a&amp;b is a&b in memory, and escaping is applied again
    // only on writing.
    EXPECT_EQ("a&b", Narrow(label->senderId));
    EXPECT_EQ("x < y", Narrow(label->label));
    EXPECT_TRUE(label->showLabel);  // the type's default, no attribute read

    // A missing id keeps the one drawn by the constructor.
    auto fresh = CreateMeetingEvent("RaiseHand");
    // Taken before reading. ReadEvent would return only after ReadXml had run, so this case builds
    // and reads the event by hand to see the id on both sides.
    const int32_t drawn = fresh->eventId;
    XmlDocument document;
    const std::string text = R"(<event time="1" type="RaiseHand"/>)";
    ASSERT_TRUE(XmlParseDocumentUtf8(text.data(), text.size(), document));
    fresh->ReadXml(document.GetRoot().FindElement(L"event"));
    EXPECT_EQ(drawn, fresh->eventId);

    // Old lists wrote texts raw: values without entities read unchanged.
    auto old = ReadEvent("<event time=\"1\" type=\"SendMessage\" id=\"1\"><message>fish &amp chips</message></event>");
    ASSERT_TRUE(old);
    // Without its semicolon "&amp" is not an entity reference, so the characters stay as they are
    // instead of turning into "&". The cast holds because the type attribute made the factory
    // create this class.
    EXPECT_EQ("fish &amp chips", Narrow(static_cast<SendMessageEvent&>(*old).text));

    auto question = ReadEvent(R"(<event type="SendQuestion"><question id="4" text="Q &apos;1&apos;" correct="2">)"
                              R"(<choice text="a &amp; b"/><other text="no"/><choice text="c"/></question></event>)");
    ASSERT_TRUE(question);
    // The question is optional and stays unset when the event has no question element, so the
    // dereference relies on the body in the input above.
    const PollQuestion& q = *static_cast<SendQuestionEvent&>(*question).question;
    EXPECT_EQ(4, q.id);
    EXPECT_EQ("Q '1'", Narrow(q.text));
    EXPECT_EQ(2, q.correct);
    // The "other" element between the two choices is passed over by name, so it neither adds an
    // entry nor ends the list.
    ASSERT_EQ(2u, q.choices.size());
    EXPECT_EQ("a & b", Narrow(q.choices[0]));

    auto lines = ReadEvent(R"(<event type="DrawShape"><lines><m x="1" y="2"/><l x="3"/></lines></event>)");
    const auto& shape = static_cast<DrawShapeEvent&>(*lines);
    // Points are kept as two parallel vectors: entry i of xs and ys form one point. The l element
    // has no y, so 0 is stored to keep both the same length, giving 1,2 and 3,0. The extra
    // parentheses stop the macro from splitting the braces at the comma.
    EXPECT_EQ((std::vector<int32_t>{1, 3}), shape.xs);
    EXPECT_EQ((std::vector<int32_t>{2, 0}), shape.ys);
    // The lines element carries no style attributes, so nothing is marked as present in the style.
    EXPECT_EQ(0u, shape.style.flags);

    auto view = ReadEvent(R"(<event type="SetView"><setView scale="1.5"/></event>)");
    const auto& setView = static_cast<SetViewEvent&>(*view);
    EXPECT_DOUBLE_EQ(1.5, setView.scale);
    // A sentinel stands for an offset that was not given, as 0 is a legitimate offset. An event in
    // this state is written without ox and oy.
    EXPECT_EQ(SetViewEvent::kOffsetNotSet, setView.offsetX);
    EXPECT_EQ(SetViewEvent::kOffsetNotSet, setView.offsetY);
}

// Texts that would break the list when written raw, in every text an event
// carries: the whole list stays well-formed and reads back equal.
TEST(MeetingEventStoredForm, EveryTextIsEscapedAndComesBackWhole)
{
    // Combines the five characters XML reserves with other punctuation, a two-byte and a four-byte
    // UTF-8 character. FromUTF8 makes the decoding of these bytes independent of the locale.
    const wxString nasty = wxString::FromUTF8("a&b \"c\" 'd' <e> f=g#h%i é \xF0\x9F\x98\x80");
    // Sets the body texts of the types that have them. The casts are unchecked, so each name must
    // belong to the class its function casts to. Types without an entry are tested through their
    // header texts alone.
    const std::vector<std::pair<const char*, std::function<void(MeetingEvent&)>>> fillers = {
        {"SendMessage", [&](MeetingEvent& e) { static_cast<SendMessageEvent&>(e).text = nasty; }},
        {"SendDocument",
         [&](MeetingEvent& e) {
             auto& d = static_cast<SendDocumentEvent&>(e);
             d.fileName = nasty;
             d.fileUrl = "http://h/a?b=1&c=\"2\"";
         }},
        {"SendSlide",
         [&](MeetingEvent& e) {
             auto& s = static_cast<SendSlideEvent&>(e);
             s.slideUrl = "http://h/s?a&b";
             s.presentationId = nasty;
             s.title = nasty;
         }},
        {"SendURL", [&](MeetingEvent& e) { static_cast<SendURLEvent&>(e).url = "http://h/?a=<1>&b='2'"; }},
        {"AddAttendee",
         [&](MeetingEvent& e) {
             // One value for each of the seven attributes of the attendeeinfo element.
             AttendeeInfo card{nasty, nasty, nasty, nasty, nasty, nasty, nasty};
             static_cast<AddAttendeeEvent&>(e).card = card;
         }},
        {"SendQuestion",
         [&](MeetingEvent& e) {
             PollQuestion q;
             q.text = nasty;
             q.choices.Add(nasty);
             q.choices.Add("plain");
             // Assigning the question is what gives the event a body; left unset, it would be
             // stored as a bare header and the texts would go untested.
             static_cast<SendQuestionEvent&>(e).question = q;
         }},
        {"DrawText", [&](MeetingEvent& e) { static_cast<DrawTextEvent&>(e).text = nasty; }},
        {"StartStream",
         [&](MeetingEvent& e) {
             auto& s = static_cast<StartStreamEvent&>(e);
             s.streamName = s.streamTitle = nasty;
             s.streamUrl = "rtmp://h/?a&b";
         }},
        {"PlayMedia", [&](MeetingEvent& e) { static_cast<PlayMediaEvent&>(e).url = "http://h/m?a&b"; }},
    };
    XmlDocument document;
    XmlNode root = document.GetRoot();
    XmlNode list = root.AppendChild(XmlTypeElement);
    list.SetName(L"eventlist");
    std::vector<std::string> written;
    for (const char* name : kStoredTypes) {
        auto event = CreateMeetingEvent(name);
        // The flags, not the values, decide which header attributes are written: an empty
        // useragent that was read is written back, while an unread showLabel is left out even when
        // true. Setting them all brings the four texts below into the output.
        event->presentFlags = EventHasAll;
        event->userAgent = event->senderId = event->senderName = event->label = nasty;
        event->time = 1797249670;
        // Names in kStoredTypes and in fillers are distinct, so at most one function runs per
        // event.
        for (const auto& f : fillers)
            if (std::string(f.first) == name) f.second(*event);
        // The text is kept because the event is gone after this pass. Entries follow the order of
        // kStoredTypes, as do the children appended to the list, so one index serves both later.
        written.push_back(Stored(*event));
        event->WriteXml(list);
    }
    wxString text;
    XmlToString(root, text);
    // xmllint and the parser below get these same bytes, so both judge the identical document.
    const std::string bytes = Narrow(text);
    std::string lint;
    ASSERT_TRUE(XmllintAccepts(bytes, &lint)) << lint;

    XmlDocument parsed;
    // Unlike in ReadEvent the verdict counts here: properly escaped output must parse without any
    // leniency.
    ASSERT_TRUE(XmlParseDocumentUtf8(bytes.data(), bytes.size(), parsed));
    const XmlNode readList = parsed.GetRoot().FindElement(L"eventlist");
    // The loop pairs child i with type i, so a lost event or an extra node must stop the test
    // before the indexes drift apart.
    ASSERT_EQ(std::size(kStoredTypes), readList.GetChildCount());
    for (unsigned i = 0; i < readList.GetChildCount(); ++i) {
        SCOPED_TRACE(kStoredTypes[i]);
        // The type is taken from the position in the list; the element then supplies the header
        // and the body.
        auto event = CreateMeetingEvent(kStoredTypes[i]);
        event->ReadXml(readList.GetChild(i));
        // Comparing stored texts covers the body of any type without naming its fields. It also
        // requires the id to be read, as the new event starts with a freshly drawn one.
        EXPECT_EQ(written[i], Stored(*event));
        // The comparison above would still pass if writing dropped a text both times. Checking the
        // fields directly shows that the text really made the trip.
        EXPECT_EQ(nasty, event->label);
        EXPECT_EQ(nasty, event->senderName);
    }
}

}  // namespace
