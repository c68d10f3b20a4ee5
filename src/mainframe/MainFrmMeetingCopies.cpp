// Copies of recordings taken away and brought back, invitations, and the
// selected meeting's page.
#include "mainframe/MainFrm.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "features/InviteDlg.h"
#include "features/SkypeLink.h"
#include "mainframe/MainFrmIds.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/InitFile.h"
#include "room/NRoomDlg.h"
#include "util/ReentryGuard.h"
#include "util/TextUtil.h"

using namespace mainframe_ids;

namespace {

// The longest title part of a suggested export file name, in characters.
constexpr size_t kExportNameLength = 30;
// The invitation dialog's window id.
constexpr int kInvitationDialogId = 13790;

}  // namespace

// Cuts first and replaces afterwards, one character for one, so the result never exceeds
// kExportNameLength. "Q3 / Plan" becomes "Q3___Plan", and a title of 45 characters keeps its first
// 30. Slashes have to go because the file dialog could read them as folder separators.
wxString NMainFrm::SuggestExportName(const wxString& title)
{
    // Characters, not bytes: a cut never splits a letter.
    wxString name = title.length() > kExportNameLength ? title.Left(kExportNameLength) : title;
    for (wxString::iterator it = name.begin(); it != name.end(); ++it) {
        if (*it == ' ' || *it == '/' || *it == '\\')
            *it = '_';
    }
    return name;
}

void NMainFrm::OnExportRecording(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    // Without a room the selection is not looked up at all, so one null check covers both cases.
    NMeetingInfoDlg* meeting = GetRoom(-1) ? GetSelectedMeeting() : nullptr;
    if (!meeting)
        return;
    wxFileDialog dialog(this, _("Save As"), wxString(), SuggestExportName(meeting->GetMeetingTitle()),
                        _("HTML file (*.html)|*.html|MP3 file (*.mp3)|*.mp3"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString path = dialog.GetPath();
    // The chosen type's extension when the name has neither.
    const wxString extension = wxFileName(path).GetExt().Lower();
    // A known extension typed by the user wins over the chosen filter. Otherwise the filter
    // decides, index 1 being MP3, and the extension is added to the whole name: "Talk.v2" has the
    // extension "v2" and becomes "Talk.v2.html" under the HTML filter.
    if (extension != "html" && extension != "htm" && extension != "mp3")
        path += dialog.GetFilterIndex() == 1 ? ".mp3" : ".html";
    meeting->ExportRecording(path);
}

void NMainFrm::OnImportRecording(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    NRoomDlg* room = GetRoom(-1);
    // The menu offers the command only in a room entered as host, where recording is allowed.
    const DeploymentSwitches* config = GetMainFrameHost().GetDeployment();
    // Checked here again, whatever the menu shows. A missing deployment configuration does not
    // forbid recording; only one with canRecord off does.
    if (!room || !room->LoginAsHost || !room->entered || (config && !config->canRecord))
        return;
    wxFileDialog dialog(this, _("Choose a file to import"), wxString(), wxString(), _("HTML file (*.html)|*.html"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The unique_ptr owns the new dialog until the import has succeeded, so a failed import
    // destroys it and leaves the room's list untouched.
    auto meeting = std::make_unique<NMeetingInfoDlg>(this, wxID_ANY, _("Meeting Properties"));
    meeting->room = room;
    if (!meeting->Import(dialog.GetPath()))
        return;
    // From here the room's list holds the raw pointer, and DeleteMeeting deletes the object when
    // it takes it off that list. The push comes before FillMeetingsList so that the refill can
    // include the new meeting.
    room->meetings.push_back(meeting.release());
    FillMeetingsList();
    // With an empty list this is -1, and no row is selected.
    const long last = meetingsList->GetItemCount() - 1;
    if (last >= 0)
        meetingsList->SetItemState(last, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Builds the text line by line, each ended by "\r\n". Time, telephone and internet phone lines
// appear only when the meeting uses them; the line on what is needed to enter is always present.
wxString NMainFrm::InvitationDetails(const NMeetingInfoDlg& meeting)
{
    wxString details;
    if (meeting.scheduled) {
        details << "Meeting Time: " << meeting.GetStartDateText() << " " << meeting.GetStartTimeText() << " ("
                << meeting.GetStartZoneText() << ")\r\n";
        details << "Duration: " << meeting.GetDurationText() << "\r\n";
    }
    // What the attendee must have ready at the door.
    const bool password = meeting.NeedsPassword();
    // Two login modes include registration, while the password is judged by NeedsPassword alone.
    // The combined case must be tested first, or a meeting that needs both would mention only the
    // registration.
    const bool registration =
        meeting.loginMode == LoginRegistration || meeting.loginMode == LoginRegistrationAndPassword;
    if (registration && password)
        details << _("Registration and the meeting password are needed to enter.") << "\r\n";
    else if (registration)
        details << _("Registration on the meeting's page is needed to enter.") << "\r\n";
    else if (password)
        details << _("The meeting password is needed to enter.") << "\r\n";
    else
        details << _("No password or registration is needed to enter.") << "\r\n";
    if (meeting.telephoneOn) {
        details << "Telephone: " << meeting.GetPhone() << "\r\n";
        details << "Telephone Access Code: " << meeting.GetAccessCode() << "\r\n";
    }
    if (meeting.voipOn)
        details << "Internet Phone: " << meeting.GetVoIPService() << " " << meeting.GetVoIPUserID() << "\r\n";
    return details;
}

void NMainFrm::OnSendInvitation(wxCommandEvent&)
{
    const NRoomDlg* room = GetRoom(-1);
    if (!room)
        return;
    const NMeetingInfoDlg* meeting = nullptr;
    // During a meeting the invitation is for the running one, unless the notebook shows its first
    // page: there, as when no meeting runs, the selected row counts.
    if (meetingRunning && notebook->GetSelection() != 0)
        meeting = currentMeeting.get();
    else
        meeting = GetSelectedMeeting();
    if (!meeting)
        return;

    NInviteDlg dialog(this, kInvitationDialogId, _("Invitation"), wxDefaultPosition, wxSize(400, 300),
                      wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    const InitFile* init = GetMainFrameHost().GetInitFile();
    // The page is removed only when the settings are present and rule it out; without settings it
    // stays.
    if (init && !init->canVoip)
        dialog.RemoveSkypePage();
    dialog.SetMeetingTitle(meeting->GetMeetingTitle());
    const wxString sentence = _("Please click on the following link:");
    // A translation that NeedsUnicode reports is left out, and two line breaks alone lead in to
    // the link.
    dialog.SetLeadIn(NeedsUnicode(sentence) ? wxString("\r\n\r\n") : "\r\n" + sentence + "\r\n");
    dialog.SetRoomUrl(room->RoomURL);
    dialog.SetMeetingUrl(meeting->GetAttendeeUrl());
    dialog.SetPassword(meeting->GetPassword());
    dialog.SetInvitationPageUrl(GetJoinURL(room, meeting));
    dialog.SetMeetingId(meeting->id);
    dialog.SetDetails(InvitationDetails(*meeting));
    dialog.SetSkypeLink(skypeLink);
    dialog.ShowModal();
    // Runs however the dialog was closed, but only after ShowModal has returned, since the dialog
    // was given the same link object.
    if (skypeLink && skypeLink->IsSkypeConnected())
        skypeLink->Quit();
}

void NMainFrm::OnViewWebPage(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (guard.Acquired())
        OpenMeetingPage(true);
}
