// The live-meeting commands of the real window against a test site: the
// poll exchange through the real event and poll scripts with attendees
// answering, the chat message, and the addresses clicked in the window's
// texts handed to a recording xdg-open.
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MainFrmSiteFixture.h"
#include "features/NPollDlg.h"
#include "features/NPollResultsDlg.h"
#include "features/PollTestSupport.h"
#include "meeting/Attendee.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/UrlTransfer.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFixture.h"
#include "support/ErrorCapture.h"
#include "xml/XmlDocument.h"
#include "util/MessageBox.h"

namespace {

namespace fs = std::filesystem;
using mainframetest::DialogAnswers;
using roomtest::Narrow;
using roomtest::Wide;

// The published room carries this ID, and EnterRoom is called with it to reach the same room.
const int kRoomId = 0x4d;
const char kMeeting[] = "room1/nmeetings/mt3e8";
// One string is host in the host script, sender in the event context and the window's user ID,
// which is what makes this user the host after StartMeeting.
const char kHost[] = "42";

class MainFrmLinksTest : public mainframetest::MainFrmSiteTest {
protected:
    void SetUp() override
    {
        MainFrmSiteTest::SetUp();
        PublishRoom("room1", kRoomId, "Links Room");
    }
    void TearDown() override
    {
        // StartMeeting hands the event context the address of this fixture's transfer, so the
        // context is emptied before the fixture and that member go away.
        SetEventContext(nullptr, "", "", "");
        MainFrmSiteTest::TearDown();
    }

    // Enters the room and runs a meeting there whose events go to "evt";
    // this user is its host.
    void StartMeeting()
    {
        // The room is entered first because the steps below need the window that the last two
        // calls configure.
        EnterRoom(kRoomId);
        ASSERT_TRUE(site.WriteStub(kMeeting));
        ASSERT_TRUE(testsupport::WriteBytes(site.Path(std::string(kMeeting) + "/nmhost.php"),
                                            testsupport::MeetingHostScript(kHost)));
        // The folder name and key given here must match those set on the meeting object below. The
        // context says where and how events are posted, the meeting object what the window takes
        // as its live meeting.
        SetEventContext(&events, kHost,
                        Wide(site.Url(std::string(kMeeting) + "/" + site.StubName() + "?s=npostevent")), "evt",
                        testsupport::kTestMeetingKey);
        meeting.SetFolderURL(Wide(site.Url(kMeeting)));
        meeting.SetHostKey(testsupport::kTestMeetingKey);
        meeting.SetEventFolder("evt");
        meeting.SetHostDisplayName("Hostess");
        frame->SetUserID(kHost);
        // The empty string is the presenter, so the user's rights come from being host alone until
        // a test sets another state.
        frame->SetLiveMeetingState(true, &meeting, kHost, wxString(), 0);
    }

    // The stored events of the meeting: "type" or "type to=recipient".
    std::string Events() const
    {
        // The raw XML text is returned, and a missing file gives an empty string, which the tests
        // compare against to show that nothing was sent.
        const std::string path = site.Path(std::string(kMeeting) + "/evt/nevents.xml");
        return testsupport::FileExists(path) ? testsupport::ReadBytes(path) : std::string();
    }
    // Turns the stored list into typed events in the order they stand in the file. Each object is
    // created from its type attribute and then fills itself from its own node, so tests can cast
    // an entry and read its fields.
    std::vector<std::unique_ptr<MeetingEvent>> StoredEvents() const
    {
        std::vector<std::unique_ptr<MeetingEvent>> stored;
        const std::string text = Events();
        XmlDocument document;
        // Two cases end here: no text is a normal empty list, while text that does not parse also
        // fails the expectation below.
        if (text.empty() || !XmlParseDocumentUtf8(text.data(), text.size(), document)) {
            EXPECT_TRUE(text.empty()) << text;
            return stored;
        }
        const XmlNode list = document.GetRoot().FindElement(L"eventlist");
        for (unsigned i = 0; i < list.GetChildCount(); ++i) {
            const XmlNode node = list.GetChild(i);
            XmlAttributeRecord* type = node.FindAttribute(L"type");
            if (!type)
                continue;
            stored.push_back(CreateMeetingEvent(XmlAttribute(type).GetValue()));
            // The new entry is checked after being stored, and a null one is taken out again, so
            // callers can dereference every element they receive.
            if (!stored.back()) {
                ADD_FAILURE() << "unknown type";
                stored.pop_back();
                continue;
            }
            stored.back()->ReadXml(node);
        }
        return stored;
    }
    // Goes through StoredEvents rather than searching the text, so an unknown type fails the test
    // here too.
    std::vector<std::string> EventTypes() const
    {
        std::vector<std::string> types;
        for (const auto& event : StoredEvents())
            types.push_back(wxString(event->GetType()).utf8_string());
        return types;
    }

    // What the host does in the poll editor before Poll: the question and
    // its answers entered, the correct one marked, the question stored.
    static void Ask(NPollDlg& editor, const char* text, std::vector<const char*> choices, int correct)
    {
        // ChangeValue raises no text event, whereas SetValue on the answers below does, so the
        // editor can react to them before the Poll button is checked.
        editor.questionText->ChangeValue(text);
        // Rows beyond the given choices are blanked, so nothing entered for an earlier question
        // stays behind: three choices fill rows 0 to 2 and empty the rest.
        for (size_t i = 0; i < editor.rows.size(); ++i)
            editor.rows[i].answer->SetValue(i < choices.size() ? choices[i] : "");
        // The correct answer is a row index counted from zero, so 2 marks the third answer.
        polltest::Select(editor.rows[correct].radio);
        EXPECT_TRUE(editor.pollButton->IsEnabled());
        EXPECT_TRUE(editor.ApplyQuestion());
    }

    // The dialogs raised by the command are answered while Send runs, so a DialogAnswers must
    // already be in place, and the outcome can be checked as soon as this returns.
    void Poll()
    {
        wxCommandEvent poll(wxEVT_MENU, 10075);
        Send(poll);
    }

    UrlTransfer events;
    // It has no parent window and belongs to the fixture; the window is only lent its address.
    NMeetingInfoDlg meeting{nullptr};
};

}  // namespace

TEST_F(MainFrmLinksTest, ThePollButtonIsOnOnlyForTheHostOrPresenterOfARunningMeeting)
{
    struct Case {
        bool running;
        const char* host;
        const char* presenter;
        bool enabled;
    };
    // The user is "42" throughout. The first row shows that holding both roles is not enough
    // without a running meeting, the second that a running meeting is not enough without a role.
    const Case cases[] = {
        {false, kHost, kHost, false},
        {true, "7", "8", false},
        {true, kHost, "", true},
        {true, "7", kHost, true},
    };
    StartMeeting();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + "/" + c.presenter);
        frame->SetLiveMeetingState(c.running, &meeting, c.host, c.presenter, 0);
        int shown = 0;
        // Starting from the opposite of the expected value makes a row fail if the editor never
        // opens.
        bool enabled = !c.enabled;
        DialogAnswers answers([&](wxDialog* dialog) {
            auto* editor = dynamic_cast<NPollDlg*>(dialog);
            EXPECT_NE(editor, nullptr) << Narrow(dialog->GetTitle());
            ++shown;
            if (editor)
                enabled = editor->pollButton->IsEnabled();
            // Cancelling every editor keeps the rows independent and lets the last check demand an
            // empty event list.
            return static_cast<int>(wxID_CANCEL);
        });
        Poll();
        EXPECT_EQ(1, shown);
        EXPECT_EQ(c.enabled, enabled);
    }
    EXPECT_EQ("", Events()) << "nothing sent";
}

TEST_F(MainFrmLinksTest, AQuestionIsAnsweredByTwoAttendeesAndItsResultsAreSentOnlyOnYes)
{
    StartMeeting();
    for (const int answer : {wxID_YES, wxID_NO}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        // Both rounds share one meeting, so the events of the Yes round must go before the No
        // round compares the whole list.
        fs::remove_all(site.Path(std::string(kMeeting) + "/evt"));
        std::vector<std::string> asked;
        std::string responded;
        std::array<int, 5> bars{};
        int32_t questionId = 0;
        // Kept from the first dialog because the results dialog needs the question's ID, which is
        // read from the editor while the window still has it open behind the results.
        NPollDlg* pollEditor = nullptr;
        DialogAnswers answers([&](wxDialog* dialog) {
            if (auto* editor = dynamic_cast<NPollDlg*>(dialog)) {
                pollEditor = editor;
                Ask(*editor, "Lunch today?", {"Pizza", "Soup", "Salad"}, 2);
                return static_cast<int>(wxID_OK);
            }
            if (auto* results = dynamic_cast<NPollResultsDlg*>(dialog)) {
                EXPECT_EQ("Polling/Quiz Results", Narrow(results->GetTitle()));
                // Two attendees answer through the event script; shown, the
                // window asks the poll script for the counts.
                EXPECT_EQ((std::vector<std::string>{"SendQuestion"}), EventTypes());
                questionId = pollEditor->GetSelectedQuestion()->id;
                // Answers are row indexes: 101 votes for row 0 (Pizza) and 102 for row 2 (Salad),
                // the correct one.
                EXPECT_TRUE(SendAnswerEvent(questionId, 0).Send("", "101", ""));
                EXPECT_TRUE(SendAnswerEvent(questionId, 2).Send("", "102", ""));
                results->Show();
                // The counts arrive from the site some time after the dialog is shown, so the bars
                // are read only once the line reports both voters.
                EXPECT_TRUE(polltest::WaitFor([&] { return results->respondedLine->GetLabel() == "2"; }));
                responded = Narrow(results->respondedLine->GetLabel());
                for (int i = 0; i < 5; ++i)
                    bars[i] = results->bars[i]->GetValue();
                results->Hide();
                return static_cast<int>(wxID_OK);
            }
            // Whatever is neither editor nor results is noted as "caption: message", or "?" if it
            // is no message box, so an extra question would break the comparison of asked below.
            auto* box = dynamic_cast<wxMessageDialog*>(dialog);
            asked.push_back(box ? Narrow(box->GetCaption()) + ": " + Narrow(box->GetMessage()) : "?");
            return answer;
        });
        testsupport::MessageCapture messages;
        Poll();

        EXPECT_EQ("2", responded);
        // The bars hold percentages: one vote of two is 50 for rows 0 and 2, and the other three
        // stay at 0.
        EXPECT_EQ((std::array<int, 5>{50, 0, 50, 0, 0}), bars);
        EXPECT_EQ((std::vector<std::string>{Narrow(MessageBoxTitle()) +
                                            ": Do you want to show the polling/quiz results to the attendees?"}),
                  asked);
        // EndQuestion is expected for both answers. SendResults follows it only after Yes, and
        // being last it can be taken from the back of the list below.
        std::vector<std::string> expected = {"SendQuestion", "SendAnswer", "SendAnswer", "EndQuestion"};
        if (answer == wxID_YES)
            expected.push_back("SendResults");
        EXPECT_EQ(expected, EventTypes());
        // The pointers cast below point into this vector, so it has to stay alive while they are
        // used.
        const auto stored = StoredEvents();
        const auto* question = stored.empty() ? nullptr : dynamic_cast<const SendQuestionEvent*>(stored[0].get());
        ASSERT_TRUE(question && question->question);
        EXPECT_EQ(questionId, question->question->id);
        EXPECT_EQ("Lunch today?", Narrow(question->question->text));
        EXPECT_EQ(2, question->question->correct);
        if (answer == wxID_YES) {
            const auto* results = dynamic_cast<const SendResultsEvent*>(stored.back().get());
            ASSERT_NE(results, nullptr);
            EXPECT_EQ(questionId, results->questionId);
            EXPECT_EQ(2, results->total);
            // The event carries the votes themselves, one each for rows 0 and 2, not the
            // percentages shown in the bars.
            EXPECT_EQ((std::array<int32_t, 5>{1, 0, 1, 0, 0}), results->counts);
            EXPECT_EQ(2, results->correct);
        }
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    }
}

TEST_F(MainFrmLinksTest, AQuestionThatCannotBeSentIsReportedAndNoResultsAreAwaited)
{
    StartMeeting();
    // The meeting's event script is gone.
    fs::remove(site.Path(std::string(kMeeting) + "/" + site.StubName()));
    std::vector<std::string> dialogs;
    DialogAnswers answers([&](wxDialog* dialog) {
        dialogs.push_back(Narrow(dialog->GetTitle()));
        if (auto* editor = dynamic_cast<NPollDlg*>(dialog)) {
            Ask(*editor, "Coffee?", {"Yes", "No"}, 0);
            return static_cast<int>(wxID_OK);
        }
        // Only a dialog after the editor would get this answer, and its title would then show up
        // in the list compared below.
        return static_cast<int>(wxID_CANCEL);
    });
    testsupport::MessageCapture messages;
    Poll();
    EXPECT_EQ((std::vector<std::string>{"Polling/Quiz"}), dialogs);
    ASSERT_EQ(1u, messages.texts.size());
    // Finding the text at position 0 with rfind limited to 0 means "starts with"; whatever follows
    // the sentence is left open.
    EXPECT_EQ(0u, messages.texts[0].rfind("Couldn't send the question to the attendees.", 0)) << messages.texts[0];
    EXPECT_EQ("", Events());
}

TEST_F(MainFrmLinksTest, AChatMessageGoesAsOneLineToTheChosenRecipient)
{
    StartMeeting();
    auto* entry = dynamic_cast<wxTextCtrl*>(frame->FindWindow(10068));
    auto* sendButton = frame->FindWindow(10038);
    auto* recipients = dynamic_cast<wxChoice*>(frame->FindWindow(10070));
    ASSERT_TRUE(entry && sendButton && recipients);
    // The list keeps the address of this local object as Bob's client data, which is why the list
    // is cleared at the end of the test.
    Attendee bob;
    bob.userId = "101";
    recipients->Append("Everyone");
    recipients->Append("Bob", &bob);

    // Typing switches the Send button; a text ending in a line break goes at once.
    entry->SetValue("");
    EXPECT_FALSE(sendButton->IsEnabled());
    entry->SetValue("Hello");
    EXPECT_TRUE(sendButton->IsEnabled());
    // The recipient has to be chosen before the text is set, because the line break at its end
    // sends the message from within SetValue.
    recipients->SetSelection(1);
    entry->SetValue("Hello\nall of\r\nyou\n");
    EXPECT_EQ("", Narrow(entry->GetValue()));
    // The button sends what was typed, to everybody when that is chosen.
    recipients->SetSelection(0);
    // ChangeValue raises no text event, so this message can leave only through the button.
    entry->ChangeValue("Second\nline");
    wxCommandEvent click(wxEVT_BUTTON, 10038);
    Send(click);
    EXPECT_EQ("", Narrow(entry->GetValue()));
    entry->ChangeValue("");
    Send(click);  // nothing to send

    const auto stored = StoredEvents();
    // Exactly two events show that the last click, made with an empty entry, stored nothing.
    ASSERT_EQ(2u, stored.size());
    const auto* first = dynamic_cast<const SendMessageEvent*>(stored[0].get());
    const auto* second = dynamic_cast<const SendMessageEvent*>(stored[1].get());
    ASSERT_TRUE(first && second);
    // Line breaks are dropped with nothing put in their place: "Hello", "all of" and "you" join to
    // "Helloall ofyou", with only the typed space left.
    EXPECT_EQ("Helloall ofyou", Narrow(first->text));
    EXPECT_EQ(kHost, Narrow(first->senderId));
    EXPECT_EQ("Hostess", Narrow(first->senderName));
    EXPECT_EQ("Secondline", Narrow(second->text));
    // The recipient travels beside the event: only the first names Bob.
    const std::string text = Events();
    // The second search starts one character after the first hit, so it finds nothing only if the
    // attribute occurs once.
    const size_t firstTo = text.find("to=\"101\"");
    EXPECT_NE(std::string::npos, firstTo) << text;
    EXPECT_EQ(std::string::npos, text.find("to=\"101\"", firstTo + 1)) << text;
    // Removes the entry that refers to bob before that local object is destroyed.
    recipients->Clear();
}

namespace {

// Addresses clicked in the window's texts reach a recording xdg-open first
// on PATH: each call leaves one record file.
class MainFrmAddressTest : public MainFrmLinksTest {
protected:
    void SetUp() override
    {
        MainFrmLinksTest::SetUp();
        fs::create_directories(records_);
        const std::string fake = temp.File("bin/xdg-open");
        fs::create_directories(temp.File("bin"));
        // The address is written to a .part file and then renamed to .rec, so a reader looking for
        // .rec files does not meet a half-written one. The shell's process ID in the name keeps
        // simultaneous calls apart.
        ASSERT_TRUE(testsupport::WriteBytes(fake, "#!/bin/sh\nprintf '%s' \"$1\" > '" + records_ +
                                                      "/'$$.part && mv '" + records_ + "/'$$.part '" +
                                                      records_ + "/'$$.rec\n"));
        chmod(fake.c_str(), 0755);
        // The old path stays behind the new folder because the script itself still needs programs
        // such as mv.
        env_.Set("PATH", temp.File("bin") + ":" + getenv("PATH"));
    }

    // Clicks the whole address in the text control id with the button.
    void Click(int id, const std::string& address, wxEventType button = wxEVT_LEFT_DOWN)
    {
        auto* text = dynamic_cast<wxTextCtrl*>(frame->FindWindow(id));
        ASSERT_NE(text, nullptr) << id;
        text->ChangeValue(Wide(address));
        // The event carries only a range of positions, not the address, so the control's text is
        // set first and the range spans all of it.
        wxTextUrlEvent url(id, wxMouseEvent(button), 0, text->GetLastPosition());
        Send(url);
    }

    // What was opened since the last call, once count addresses and a marker
    // opened last through the meeting-address text have arrived (xdg-open
    // runs on its own, so the records may come in any order).
    std::set<std::string> Opened(size_t count)
    {
        // A new number for each call keeps a marker from being confused with that of an earlier
        // call.
        static int marker = 0;
        const std::string mark = "http://marker.example/" + std::to_string(++marker);
        Click(10058, mark);
        std::set<std::string> opened;
        testsupport::WaitForReport(
            [&] {
                // The set is rebuilt on each look at the folder, so it holds just the records
                // present at that moment.
                opened.clear();
                for (const auto& entry : fs::directory_iterator(records_))
                    if (entry.path().extension() == ".rec")
                        opened.insert(testsupport::ReadBytes(entry.path().string()));
                // With one address expected this waits for two different records, with none for
                // the marker alone. The marker gives the wait an end even when nothing else should
                // open.
                return opened.count(mark) > 0 && opened.size() >= count + 1;
            },
            testsupport::PumpOnce);
        EXPECT_EQ(1u, opened.erase(mark)) << "the marker was not opened";
        // Records are deleted once read, so the next call does not report them again.
        for (const auto& entry : fs::directory_iterator(records_))
            if (entry.path().extension() == ".rec")
                fs::remove(entry.path());
        return opened;
    }

    std::string records_ = temp.File("opened");
};

}  // namespace

TEST_F(MainFrmAddressTest, OnlyWebAndMailAddressesClickedWithTheLeftButtonAreOpened)
{
    struct Case {
        int id;
        std::string address;
        wxEventType button;
        std::string opened;  // empty: nothing
    };
    EnterRoom(kRoomId);
    const NRoomDlg* room = frame->GetRoom(-1);
    // With an empty default page the bare room address and the one ending in a slash would expect
    // the same result, and the two rows would no longer tell the cases apart.
    ASSERT_FALSE(room->GetDefaultPage().empty());
    const std::string roomUrl = Narrow(room->GetRoomURL());
    // The scheme decides, in capitals too, and only for the left button. In the room's panel the
    // exact room address gets "/" and the default page added, while the same address already
    // ending in "/" is opened unchanged.
    const Case cases[] = {
        {10123, "http://pages.example/a?b=1", wxEVT_LEFT_DOWN, "http://pages.example/a?b=1"},
        {10123, "https://pages.example/", wxEVT_LEFT_DOWN, "https://pages.example/"},
        {10123, "mailto:host@example.org", wxEVT_LEFT_DOWN, "mailto:host@example.org"},
        {10123, "HTTPS://UPPER.example/", wxEVT_LEFT_DOWN, "HTTPS://UPPER.example/"},
        {10123, "file:///etc/passwd", wxEVT_LEFT_DOWN, ""},
        {10123, "callto:someone", wxEVT_LEFT_DOWN, ""},
        {10123, "about://blank", wxEVT_LEFT_DOWN, ""},
        {10123, "http://pages.example/right", wxEVT_RIGHT_DOWN, ""},
        {10123, roomUrl, wxEVT_LEFT_DOWN, roomUrl + "/" + Narrow(room->GetDefaultPage())},
        {10123, roomUrl + "/", wxEVT_LEFT_DOWN, roomUrl + "/"},
        {10058, "https://live.example/m", wxEVT_LEFT_DOWN, "https://live.example/m"},
        {10058, "file:///tmp/x.html", wxEVT_LEFT_DOWN, ""},
        {10014, "http://meeting.example/", wxEVT_LEFT_DOWN, "http://meeting.example/"},
        {10014, "callto:bob", wxEVT_LEFT_DOWN, ""},
        {10032, "mailto:bob@example.org", wxEVT_LEFT_DOWN, "mailto:bob@example.org"},
        {10032, "file:///home", wxEVT_LEFT_DOWN, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.address);
        Click(c.id, c.address, c.button);
        const std::set<std::string> expected =
            c.opened.empty() ? std::set<std::string>{} : std::set<std::string>{c.opened};
        // The expected size is 0 or 1 and tells Opened how many records to await besides its
        // marker.
        EXPECT_EQ(expected, Opened(expected.size()));
    }
}

TEST_F(MainFrmAddressTest, WithoutASelectedRoomTheInformationPanelOpensNothing)
{
    // The window is built without entering a room, so even a plain web address in 10123 must stay
    // unopened. The marker still goes through 10058, which shows that the opener itself works.
    Build();
    Click(10123, "http://pages.example/");
    EXPECT_TRUE(Opened(0).empty());
}
