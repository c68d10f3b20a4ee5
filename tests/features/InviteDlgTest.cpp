// The invitation page: the e-mail handed to the mail program, the clipboard
// text, the web invitation page and the verbal details.
#include "InviteFixture.h"
#include "support/WxTestEnvironment.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

using namespace testsupport;

namespace {

// Defined for the call in its initialiser, which registers the environment before the tests run.
const bool kEnvironment = RegisterWxEnvironment(true);

// A recording xdg-open first on PATH: every opened target lands in a file.
class OpenRecorder {
public:
    OpenRecorder()
    {
        // A NUL byte ends each recorded target, so a target may itself contain line breaks. The
        // script appends, which keeps earlier targets. The record's path stands in single quotes
        // and so must not contain one.
        const std::string script = "#!/bin/sh\nprintf '%s\\0' \"$@\" >> '" + bin_.File("record") + "'\n";
        WriteBytes(bin_.File("xdg-open"), script);
        // Without the execute permission the search along PATH would pass over the script.
        chmod(bin_.File("xdg-open").c_str(), 0755);
        const char* path = getenv("PATH");
        // The old PATH stays behind the new folder because python3 still has to be found while a
        // recorder is alive.
        env_.Set("PATH", bin_.Path() + ":" + (path ? path : ""));
    }
    // The targets opened so far.
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> targets;
        std::string all = ReadBytes(bin_.File("record"));
        // Takes just the targets whose closing NUL has arrived: "a\0b\0c" gives a and b, and c has
        // to wait for a later call. With no record yet the list is empty, provided ReadBytes
        // returns nothing for it.
        for (size_t at = 0, end; (end = all.find('\0', at)) != std::string::npos; at = end + 1)
            targets.push_back(all.substr(at, end - at));
        return targets;
    }
    // Waits until count targets were opened.
    bool WaitFor(size_t count) const
    {
        return WaitForReport([&] { return Opened().size() >= count; }, PumpOnce);
    }

private:
    TempDir bin_;
    EnvGuard env_;
};

// Lower case digits, as Python's hex() prints them, so both sides can be compared as text. The
// loop variable is unsigned so that c >> 4 stays within 0 to 15 for bytes above 0x7f: 0xc3 gives
// "c3".
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The query of a mailto: address as Python's urllib.parse reads it: one
// "key hex-of-value" line per value, keys sorted.
std::string ParsedMailto(const std::string& address)
{
    // strict_parsing turns a malformed query into an exception and thus a failing exit code, and
    // keep_blank_values lets an empty subject appear. The values are printed in hex because a line
    // break inside one would upset the line format.
    const char* program =
        "import sys, urllib.parse\n"
        "address = sys.argv[1]\n"
        "assert address.startswith('mailto:?'), address\n"
        "query = urllib.parse.parse_qs(address[len('mailto:?'):], keep_blank_values=True, strict_parsing=True)\n"
        "for key in sorted(query):\n"
        "    for value in query[key]:\n"
        "        print(key, value.encode('utf-8').hex())\n";
    std::string output;
    EXPECT_EQ(RunCommand({"python3", "-c", program, address}, &output), 0) << output;
    return output;
}

// Sends awkward titles and passwords through the mailto: address and has an independent parser
// take it apart. Left unescaped, "&bcc=x@y" would come out as a key of its own beside body and
// subject.
TEST(InvitationPage, EmailCarriesTitleAndBodyWhole)
{
    const struct {
        const char* name;
        const char* value;  // title and password alike
    } cases[] = {
        {"two words", "Weekly review"},
        {"a query of its own", "&bcc=x@y"},
        {"outside the local code page", "Z\xc3\xbcrich \xe2\x82\xac"},
        {"a line break", "first line\r\nsecond line"},
        {"none", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case starts with an empty record, so the first target belongs to
        // this case's click.
        OpenRecorder recorder;
        MeetingTexts meeting;
        meeting.title = c.value;
        meeting.password = c.value;
        NInviteDlg* dialog = OpenInviteDialog(meeting, nullptr);
        ClickButton(dialog, NInviteDlg::ID_OPEN_EMAIL);
        ASSERT_TRUE(recorder.WaitFor(1));
        const std::string address = recorder.Opened()[0];
        // Nothing the address carries needs more than printable ASCII.
        for (unsigned char ch : address)
            EXPECT_TRUE(ch > 0x20 && ch < 0x7f) << address;
        std::string body = std::string("\r\n") + kLeadIn + kMeetingUrl;
        // An empty password drops the whole line, label included.
        if (*c.value)
            body += std::string("\r\nPassword: ") + c.value;
        body += std::string("\r\n\r\n") + kDetails;
        // The body comes first because the keys are sorted. An empty title still yields a line,
        // "subject " with nothing after the space.
        EXPECT_EQ(ParsedMailto(address), "body " + Hex(body) + "\nsubject " + Hex(c.value) + "\n");
        CloseInviteDialog(dialog);
    }
}

// The dialog's own text and what another program reads from the clipboard must both match. The
// password has a line to itself, while pass= in the link stays empty; without a password that line
// goes and the blank line before the details stays.
TEST(InvitationPage, ClipboardHoldsTheInvitationText)
{
    const struct {
        const char* password;
        const char* text;
    } cases[] = {
        {"s3cret", "Weekly review\r\n\r\nPlease click on the following link:\r\n"
                   "http://example.com/rooms/sales/m7/dravo.php?user=USER&pass=\r\nPassword: s3cret\r\n\r\n"
                   "Meeting Time: 12/14/26 10:00\r\nDuration: 01:00\r\nTelephone: +1 555 0100\r\n"},
        {"", "Weekly review\r\n\r\nPlease click on the following link:\r\n"
             "http://example.com/rooms/sales/m7/dravo.php?user=USER&pass=\r\n\r\n"
             "Meeting Time: 12/14/26 10:00\r\nDuration: 01:00\r\nTelephone: +1 555 0100\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        MeetingTexts meeting;
        meeting.password = c.password;
        NInviteDlg* dialog = OpenInviteDialog(meeting, nullptr);
        EXPECT_EQ(dialog->GetInvitationText().utf8_string(), c.text);
        ClickButton(dialog, NInviteDlg::ID_COPY);
        // This program owns the selection: it must keep serving it while xclip reads.
        ChildProcess xclip;
        ASSERT_TRUE(xclip.Start({"xclip", "-o", "-selection", "clipboard"}));
        // Waiting without handling events would deadlock: xclip waits for the text that this
        // program has to deliver.
        EXPECT_TRUE(PumpUntil([&] { return !xclip.Running(); }));
        EXPECT_EQ(xclip.Output(), c.text);
        CloseInviteDialog(dialog);
    }
}

// Opens the page twice, once with the fixture's full meeting data and once without password and
// page address, to see which controls are shown and enabled.
TEST(InvitationPage, OpenPageAndVerbalDetails)
{
    {
        OpenRecorder recorder;
        NInviteDlg* dialog = OpenInviteDialog(MeetingTexts(), nullptr);
        EXPECT_EQ(dialog->GetTitle(), "Weekly review");
        EXPECT_TRUE(dialog->FindWindow(NInviteDlg::ID_OPEN_PAGE)->IsEnabled());
        EXPECT_EQ(static_cast<wxTextCtrl*>(dialog->FindWindow(NInviteDlg::ID_ROOM_URL))->GetValue(), kRoomUrl);
        EXPECT_EQ(static_cast<wxTextCtrl*>(dialog->FindWindow(NInviteDlg::ID_MEETING_ID))->GetValue(), "4711");
        EXPECT_EQ(static_cast<wxTextCtrl*>(dialog->FindWindow(NInviteDlg::ID_PASSWORD))->GetValue(), "s3cret");
        EXPECT_TRUE(dialog->FindWindow(NInviteDlg::ID_PASSWORD)->IsShown());
        PictureDialog(dialog, "invitation");
        ClickButton(dialog, NInviteDlg::ID_OPEN_PAGE);
        // The click starts xdg-open as a separate process, so its record may arrive later.
        ASSERT_TRUE(recorder.WaitFor(1));
        // Compares the whole list: a second target, or a changed address, fails as well.
        EXPECT_EQ(recorder.Opened(), std::vector<std::string>{MeetingTexts().pageUrl});
        CloseInviteDialog(dialog);
    }
    {
        // No password: no password row; no invitation page: no Open Page.
        MeetingTexts meeting;
        meeting.password = "";
        meeting.pageUrl = "";
        NInviteDlg* dialog = OpenInviteDialog(meeting, nullptr);
        // The password field is hidden rather than missing, so FindWindow still finds it and the
        // pointer can be used.
        EXPECT_FALSE(dialog->FindWindow(NInviteDlg::ID_PASSWORD)->IsShown());
        EXPECT_FALSE(dialog->FindWindow(NInviteDlg::ID_OPEN_PAGE)->IsEnabled());
        PictureDialog(dialog, "invitation-no-password");
        CloseInviteDialog(dialog);
    }
}

TEST(InvitationPage, RemovingTheSkypePageLeavesOne)
{
    NInviteDlg* dialog = OpenInviteDialog(MeetingTexts(), nullptr);
    auto* notebook = static_cast<wxNotebook*>(dialog->FindWindow(NInviteDlg::ID_NOTEBOOK));
    ASSERT_EQ(notebook->GetPageCount(), 2u);
    dialog->RemoveSkypePage();
    // The second call finds the page already gone and must leave the other one alone: the count
    // goes from 2 to 1 and stays there.
    dialog->RemoveSkypePage();
    EXPECT_EQ(notebook->GetPageCount(), 1u);
    // Filling the controls must still succeed when those of the removed page are no longer there.
    EXPECT_TRUE(dialog->TransferDataToWindow());
    CloseInviteDialog(dialog);
}

}  // namespace
