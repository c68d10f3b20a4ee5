// What the host shows in a running meeting: the sharing mode (nothing, a
// presentation, the whiteboard, the screen), pictures, files, screenshots,
// and the host's viewer parameters.
#include "mainframe/MainFrm.h"

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "mainframe/MainFrmIds.h"
#include "mainframe/MainToolBar.h"
#include "meeting/Attendee.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/MeetingEventDrawing.h"
#include "meeting/NMeetingInfoDlg.h"
#include "options/NProfileDlg.h"
#include "platform/ScreenCapture.h"
#include "platform/SecureRandom.h"
#include "room/NRoomDlg.h"
#include "sharing/SharedFrm.h"
#include "util/DesktopWindows.h"
#include "util/FileDialogs.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/ReportBox.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/Shell.h"
#include "util/WindowThreadBusy.h"

using namespace mainframe_ids;

namespace {

// Posts one event to everybody; the result is the send's.
bool SendToAll(MeetingEvent&& event)
{
    // The three empty arguments name no recipient and no sender; compare SendFile, which passes a
    // recipient, the user id and the display name.
    return event.Send(wxString(), wxString(), wxString());
}

// The sharing frame ends on the notice the control update queued to it and
// queues its own "closed" to the main window: both are handled before the
// next mode starts, and nothing else that waits.
void RunSharingEndNotices(NMainFrm& frame)
{
    // The sharing frame goes first because handling its notice is what queues "closed" for the
    // main window. In the opposite order that "closed" would still be waiting when the next mode
    // starts.
    if (NSharedFrm* sharing = frame.GetHostShareFrame()) RunQueuedEvents(*sharing->GetEventHandler());
    RunQueuedEvents(*frame.GetEventHandler());
    LetWindowsPaint();
}

// Keeps the extension and drops the folders, so "/home/a/cat.jpg" becomes "cat.jpg".
wxString NameOf(const wxString& path)
{
    return wxFileName(path).GetFullName();
}

}  // namespace

// An empty presenterID means nobody presents. Without that test, a user whose own id is still
// empty would count as the presenter.
bool NMainFrm::IsPresenter() const
{
    return !presenterID.empty() && presenterID == GetUserID();
}

// Modes are 0 for nothing, 1 for a presentation, 2 for the whiteboard and 3 for the screen. The
// old mode is wound down first and sharingMode is stored last, so whatever runs in between still
// reads the old mode. The second argument is ignored.
void NMainFrm::SetSharingMode(int mode, bool)
{
    // A copy, because stopScreen handles queued events on the way; the branches below keep
    // deciding by the mode that was current on entry.
    const int current = sharingMode;
    auto stopScreen = [this]() {
        ShareScreen(false);
        UpdateControls();
        RunSharingEndNotices(*this);
    };
    switch (mode) {
    case 0:
        // Mode 0 on top of mode 0 sends nothing, so StartMeeting can call it as a plain reset.
        // Leaving the screen needs no stopScreen here, as no other mode follows whose start would
        // have to wait for the notices.
        if (current == 1)
            SendToAll(EndPresentationEvent());
        else if (current == 2)
            SendToAll(EndWhiteboardEvent());
        else if (current == 3)
            ShareScreen(false);
        break;
    case 1:
        // Asking for a presentation while one runs does nothing; the viewer is not raised again.
        if (current == 0 || current == 2) {
            ShowMeetingViewer();
        } else if (current == 3) {
            stopScreen();
            ShowMeetingViewer();
        }
        break;
    case 2:
        if (current == 3)
            stopScreen();
        if (current != 2)
            ShowMeetingViewer();
        // Sent even when the whiteboard is already the mode, so each use of a whiteboard tool
        // announces it again.
        SendToAll(StartWhiteboardEvent());
        break;
    case 3:
        // What the attendees see stays until the screen can be shared.
        if (!PrepareHostShareFrame()) {
            // Returns before sharingMode is stored and before any end event is sent: from mode 1,
            // a failed preparation leaves mode 1 in place and the presentation running.
            RequestUpdate(UPDATE_SHARING_OFF);
            UpdateControls();
            return;
        }
        if (current == 1)
            SendToAll(EndPresentationEvent());
        else if (current == 2)
            SendToAll(EndWhiteboardEvent());
        ShareScreen(true);
        break;
    default:
        break;
    }
    sharingMode = mode;
}

// Makes the same transitions as case 1 of SetSharingMode and must stay in step with it.
// SharePicture calls it just before it sends the slide.
void NMainFrm::EnterPresentationMode()
{
    if (sharingMode == 0 || sharingMode == 2) {
        ShowMeetingViewer();
    } else if (sharingMode == 3) {
        ShareScreen(false);
        UpdateControls();
        RunSharingEndNotices(*this);
        ShowMeetingViewer();
    }
    sharingMode = 1;
}

void NMainFrm::OnShareScreen(wxCommandEvent& event)
{
    // MainFrameBusy is shared with the other handlers here and with the start of a meeting.
    // Dialogs and queued events can deliver a second command while the first still runs; that one
    // is dropped.
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    // Only switching on is refused; switching off passes through to mode 0.
    if (event.IsChecked() && ScreenCaptureBlocked()) {
        // Said before anything starts: the attendees would get black or
        // partial pictures.
        const wxString why = _("Your desktop session uses Wayland, where this program cannot capture the screen.\n"
                               "Log in to an X11 session (\"GNOME on Xorg\" or similar) to share your screen;\n"
                               "the whiteboard, pictures and presentations work in either.");
        // A click has already ticked the menu item by the time the handler runs, so the tick is
        // taken back.
        GetMenuBar()->Check(ID_SHARE_SCREEN, false);
        UpdateControls();
        ShowCaptionedMessageBox(why, _("Message"), wxOK | wxICON_WARNING, this);
        AnswerCommand(false, why);
        return;
    }
    SetSharingMode(event.IsChecked() ? 3 : 0, true);
    AnswerCommand(true, wxString());
}

void NMainFrm::OnShareWhiteboard(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    SetSharingMode(2, true);
    AnswerCommand(true, wxString());
}

void NMainFrm::OnWhiteboardTool(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    SetSharingMode(2, true);
}

void NMainFrm::OnSharePicture(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    SharePicture();
}

// Shows a picture shared earlier, or uploads a new one, then switches to the presentation and
// sends the slide. False covers a cancelled dialog as well as a failure.
bool NMainFrm::SharePicture()
{
    NRoomDlg* room = GetRoom(-1);
    if (!currentMeeting || !meetingRunning || !room)
        return false;
    wxString path;
    wxString address;
    long long size = 0;
    int chosen = 0;
    // The list is offered only once something has been shared. Its entry 0 is "Browse...", and
    // chosen stays 0 when there is no list, so both cases lead to the file dialog.
    if (!sharedPicturePaths.empty()) {
        wxArrayString entries;
        entries.push_back(_("Browse..."));
        for (const wxString& shared : sharedPicturePaths)
            entries.push_back(NameOf(shared));
        wxSingleChoiceDialog chooser(this, _("Please select a file:"), _("Share Picture"), entries);
        chooser.SetSize(200, 150);
        chooser.Centre();
        if (chooser.ShowModal() != wxID_OK)
            return false;
        chosen = chooser.GetSelection();
    }
    if (chosen > 0) {
        // Entry 0 shifts the list by one: choosing entry 2 takes index 1 in both arrays.
        path = sharedPicturePaths[chosen - 1];
        address = sharedPictureUrls[chosen - 1];
    } else {
        wxString filter = JpegFilter();
        // Flash files are offered only while Ctrl is held as the dialog is about to open.
        if (wxGetKeyState(WXK_CONTROL))
            filter += "|" + FileTypeFilter(_("FlashPlayer files (*.swf)"), {"swf"});
        path = wxFileSelector(_("Select File"), wxString(), wxString(), ".jpg", filter,
                              wxFD_OPEN | wxFD_FILE_MUST_EXIST, this);
        if (path.empty())
            return false;
        wxBusyCursor busy;
        // Numbers continue from the count of pictures shared in this meeting: after two, the next
        // JPEG is the prefix plus "_3.jpg". A failed upload adds nothing to the list, so its
        // number is used again.
        const wxString name = wxString::Format("%s_%d.%s", pictureIdPrefix,
                                               static_cast<int>(sharedPicturePaths.size()) + 1,
                                               wxFileName(path).GetExt());
        // The upload's cause and its own line make one box.
        ReportGather reports;
        if (!currentMeeting->UploadDocument(path, name, address, size, room->GetUploadLimit())) {
            reports.Fail(wxString::Format(_("Couldn't upload '%s'"), path));
            return false;
        }
        // The two arrays are parallel and must grow together, since one index reads both.
        sharedPicturePaths.push_back(path);
        sharedPictureUrls.push_back(address);
    }
    // Comes after the choice and the upload, so cancelling or failing leaves what the attendees
    // see untouched.
    EnterPresentationMode();
    // size is still 0 for a picture picked from the list; its document event went out when it was
    // first uploaded, and only the slide is sent again.
    if (size != 0 && !path.empty()) {
        SendDocumentEvent document(NameOf(path), address, static_cast<int32_t>(size), false);
        if (!document.Send(wxString(), GetUserID(), currentMeeting->GetHostDisplayName()))
            return false;
    }
    if (address.empty())
        return true;
    const wxString title = _("Picture");
    SendSlideEvent slide(address, static_cast<int32_t>(sharedPicturePaths.size()), pictureIdPrefix, &title);
    return slide.Send(wxString(), wxString(), wxString());
}

void NMainFrm::OnSendFile(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const wxString path = wxFileSelector(_("Choose a file"), wxString(), wxString(), wxString(), "*.*",
                                         wxFD_OPEN, this);
    if (!path.empty())
        SendFile(path);
}

// Uploads the file and announces it to the current message recipient, not necessarily to everybody
// as SharePicture does. SendScreenshot uses it too.
bool NMainFrm::SendFile(const wxString& path)
{
    if (!currentMeeting || !meetingRunning)
        return false;
    wxBusyCursor busy;
    // Lower case makes the comparison ignore case: "report.PHP" gives "php" and is refused.
    const wxString extension = wxFileName(path).GetExt().Lower();
    for (const char* blocked : {"dll", "bat", "php", "exe", "asp", "jsp"}) {
        if (extension == blocked) {
            ShowMessageBox(_("You are not allowed to upload this type of files."),
                           wxOK | wxICON_INFORMATION, this);
            return false;
        }
    }
    NRoomDlg* room = GetRoom(-1);
    wxString address;
    long long size = 0;
    // The test of room comes first, so that GetUploadLimit is not called on a null pointer.
    if (!room || !currentMeeting->UploadDocument(path, wxString(), address, size, room->GetUploadLimit()))
        return false;
    SendDocumentEvent document(NameOf(path), address, static_cast<int32_t>(size), false);
    return document.Send(GetMessageRecipient(), GetUserID(), currentMeeting->GetHostDisplayName());
}

void NMainFrm::OnSendScreenshot(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    SendScreenshot();
}

// Picks an area, captures it to a temporary BMP with the main window hidden, converts that to JPEG
// and passes it to SendFile. Both temporary files are removed at the end.
void NMainFrm::SendScreenshot()
{
    wxRect area;
    DesktopWindow viewer = 0;
    // While the host shares, the attendees get what the frame shows them.
    if (IsHostSharingShown()) {
        hostShareFrame->GetShareRect(area);
    } else if (currentMeeting && meetingRunning) {
        viewer = FindViewerWindow();
        // A viewer in the background leaves the area empty, so the whole display is captured, yet
        // the viewer is still brought to the front before the snapshot.
        if (viewer && IsForegroundWindow(viewer))
            area = GetWindowRectangle(viewer);
    }
    // Also catches an empty rectangle from the sharing frame or the viewer window.
    if (area.width <= 0 || area.height <= 0) {
        int width = 0;
        int height = 0;
        wxDisplaySize(&width, &height);
        area = wxRect(0, 0, width, height);
    }
    const wxString bmp = wxString::Format("%s%u.bmp", GetTempFolder(), SecureRandomBelow(1000000000u));
    // Hidden so that the main window does not cover the picture; the windows beneath need a chance
    // to repaint before the capture.
    Hide();
    LetWindowsPaint();
    if (viewer)
        ActivateWindow(viewer);
    PlaySoundFile("res/camera_click.wav");
    // The result is kept rather than acted on at once, so the main window comes back whether or
    // not the capture worked.
    const bool taken = TakeDesktopSnapshot(bmp, area.x, area.y, area.width, area.height);
    Show();
    Raise();
    if (taken) {
        wxImage image;
        if (!wxFileName::FileExists(bmp) || !image.LoadFile(bmp, wxBITMAP_TYPE_BMP)) {
            ReportError(_("Couldn't read file '%s'."), bmp);
        } else {
            const wxString jpg =
                wxString::Format("%sscreenshot%u.jpg", GetTempFolder(), SecureRandomBelow(1000000000u));
            if (image.SaveFile(jpg, wxBITMAP_TYPE_JPEG))
                SendFile(jpg);
            else
                ReportError(_("Couldn't write to file '%s'."), jpg);
            if (wxFileName::FileExists(jpg))
                wxRemoveFile(jpg);
        }
    }
    // Outside the test of taken, so a file left by a failed capture goes as well.
    if (wxFileName::FileExists(bmp))
        wxRemoveFile(bmp);
}

// Writes the viewer's parameters to the site under varsFile. StartMeeting clears that name and
// ShowMeetingViewer chooses it, so until a viewer is first shown this returns false without
// uploading.
bool NMainFrm::UploadViewerParams()
{
    if (!currentMeeting || varsFile.empty())
        return false;
    const wxString userId = GetUserID();
    const bool presents = IsPresenter() || currentMeeting->IsHost(userId);
    // The host and the presenter always draw; anyone else as the attendee
    // list allows.
    int drawing = presents ? 1 : 0;
    if (!presents) {
        const Attendee* me = FindAttendee(userId);
        // Someone missing from the attendee list may not draw.
        drawing = me && (me->flags & Attendee::FlagDrawing) ? 1 : 0;
    }
    const wxString text = currentMeeting->GetHostViewerParams(profileDlg ? profileDlg->GetFullName() : wxString(),
                                                              userId, presents ? 1 : 0, drawing);
    // Both text and this buffer must outlive the upload, which reads raw bytes from them. The
    // length counts bytes, not characters: "é" counts as 2.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    ReportGather reports;
    if (!currentMeeting->UploadFile(utf8.data(), utf8.length(), varsFile, wxString())) {
        reports.Fail(wxString::Format(_("Couldn't upload '%s'"), varsFile));
        return false;
    }
    return true;
}
