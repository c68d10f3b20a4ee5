/*
 * Opens the invitation dialog without a modal loop, so a test can drive it step by step and read
 * its controls in between. OpenInviteDialog hands back a dialog that lives until CloseInviteDialog
 * destroys it, and the pointer is dead after that. Button presses are command events processed on
 * the spot, so their handlers have run by the time ClickButton returns. Pictures are cut from the
 * whole screen.
 */
#include "InviteFixture.h"

#include "support/WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace testsupport {

const char* const kLeadIn = "\r\nPlease click on the following link:\r\n";
const char* const kMeetingUrl = "http://example.com/rooms/sales/m7/dravo.php?user=USER&pass=";
const char* const kRoomUrl = "http://example.com/rooms/sales/";
const char* const kDetails = "Meeting Time: 12/14/26 10:00\r\nDuration: 01:00\r\nTelephone: +1 555 0100\r\n";

NInviteDlg* OpenInviteDialog(const MeetingTexts& meeting, SkypeLink* link)
{
    auto* dialog = new NInviteDlg(nullptr, 13790, "Invitation");
    dialog->SetMeetingTitle(wxString::FromUTF8(meeting.title.c_str()));
    dialog->SetLeadIn(kLeadIn);
    dialog->SetRoomUrl(kRoomUrl);
    dialog->SetMeetingUrl(kMeetingUrl);
    dialog->SetPassword(wxString::FromUTF8(meeting.password.c_str()));
    dialog->SetInvitationPageUrl(wxString::FromUTF8(meeting.pageUrl.c_str()));
    dialog->SetDetails(kDetails);
    dialog->SetMeetingId(4711);
    dialog->SetSkypeLink(link);
    dialog->Show();
    // The init event is what moves the texts into the controls, so the setters have to come before
    // it.
    dialog->InitDialog();
    PumpEvents();
    return dialog;
}

void CloseInviteDialog(NInviteDlg* dialog)
{
    // Destroy may put off deleting a shown top-level window until idle time; pumping the events
    // lets that happen before the next step.
    dialog->Destroy();
    PumpEvents();
}

void ClickButton(NInviteDlg* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    // A failed ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void PictureDialog(NInviteDlg* dialog, const std::string& name)
{
    const std::string folder = BinaryDir() + "/screenshots/invite";
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // Progress dialogs just closed and a first showing leave repaints pending:
    // the picture is only looked at, so a generous pause spoils nothing.
    dialog->Refresh();
    // With 20 ms per round this waits at least 75 rounds, 1.5 s, and gives up after 250, 5 s, if
    // the dialog does not come on screen.
    for (int round = 0; round < 250 && (round < 75 || !dialog->IsShownOnScreen()); ++round) {
        wxTheApp->Yield(true);
        PumpEvents();
        wxMilliSleep(20);
    }
    const wxRect rect = dialog->GetScreenRect();
    // A 400 by 300 dialog at 10, 20 gives "400x300+10+20". The crop is taken from the root window,
    // so the position must be in screen coordinates.
    const std::string area = std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
                             std::to_string(rect.x) + "+" + std::to_string(rect.y);
    std::string output;
    EXPECT_EQ(RunCommand({"import", "-window", "root", "-crop", area, "+repage", folder + "/" + name + ".png"},
                         &output),
              0)
        << output;
}

}  // namespace testsupport
