// The invitation dialog as its caller builds it, shown without a modal loop,
// and the helpers the dialog tests share.
#pragma once

#include "features/InviteDlg.h"
#include "MessageBoxAnswer.h"
#include "support/TestSupport.h"

#include <string>

class SkypeLink;

namespace testsupport {

// The caller's texts of one meeting.
struct MeetingTexts {
    std::string title = "Weekly review";
    std::string password = "s3cret";
    std::string pageUrl = "http://example.com/rooms/sales/ninvite.php";
};

extern const char* const kLeadIn;
extern const char* const kMeetingUrl;
extern const char* const kRoomUrl;
extern const char* const kDetails;

// Builds the dialog as the main window does, shows it and transfers its data.
NInviteDlg* OpenInviteDialog(const MeetingTexts& meeting, SkypeLink* link);
// Destroys it and runs what that leaves pending.
void CloseInviteDialog(NInviteDlg* dialog);
// Presses a button of the dialog as a click would.
void ClickButton(NInviteDlg* dialog, int id);

// Saves the X server's picture of the dialog under build/screenshots/invite.
void PictureDialog(NInviteDlg* dialog, const std::string& name);

}  // namespace testsupport
