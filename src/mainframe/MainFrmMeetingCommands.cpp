// The Meetings page's commands: New Meeting, properties, renaming in the
// list, deletion (and the Delete command of every page).
#include "mainframe/MainFrm.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "mainframe/MainFrmIds.h"
#include "meeting/MeetingDialogRules.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SitePrompts.h"
#include "room/NRoomDlg.h"
#include "util/Log.h"
#include "util/ReportBox.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"

using namespace mainframe_ids;

namespace {

// UpdateRoomFiles: the meeting list and the room page.
constexpr int kRoomPageFiles = 2;

}  // namespace

NMeetingInfoDlg* NMainFrm::CreateMeeting(const wxString& title, const NMeetingInfoDlg* source, int kind,
                                         bool webcast, SiteProgress* display)
{
    NRoomDlg* room = GetRoom(-1);
    if (!room)
        return nullptr;
    const wxString name =
        title.empty() ? FreeMeetingTitle(_("My Meeting"), [this](const wxString& t) { return FindMeetingByName(t); })
                      : title;
    auto meeting = std::make_unique<NMeetingInfoDlg>(this, wxID_ANY, _("Meeting Properties"));
    meeting->room = room;
    // A room without a free id makes no meeting: nothing is asked of the site.
    if (meeting->AssignNewId() <= 0) {
        ReportError(_("Couldn't create meeting."));
        return nullptr;
    }
    meeting->SetFolderFromId();

    // Under an operation's display the operation shows the steps.
    std::unique_ptr<SiteProgress> progress;
    if (!display)
        progress = GetSitePrompts().OpenProgress(_("Progress"), wxString::Format(_("Creating '%s'..."), name), 2);
    ShowProgress(progress.get(), 0);
    if (kind == 2)
        meeting->status = MeetingRecorded;
    // The site's requests report their own failures, with the cause.
    if (!meeting->CreateOnSite())
        return nullptr;
    if (source) {
        meeting->CopyFrom(*source);
        if (meeting->NeedsPassword())
            meeting->SetPassword(wxString());
    }
    meeting->SetMeetingTitle(name);
    if (kind == 2) {
        meeting->status = MeetingRecorded;
        meeting->scheduled = true;
        meeting->duration = static_cast<int64_t>(meetingEndTime - meetingStartTime) * 1000;
        meeting->start = static_cast<int64_t>(meetingStartTime) * 1000;
    }
    meeting->webcast = webcast;
    // A copy of a password meeting keeps the password, which alone leads to
    // its random event folder; the copy opens with it as its source did.
    meeting->loginMode = source && source->NeedsPassword() ? LoginNameAndPassword : LoginNameOnly;
    meeting->publish = false;
    meeting->voipOn = false;
    meeting->telephoneOn = false;
    ShowProgress(progress.get(), 1);
    if (!meeting->Save())
        return nullptr;
    progress.reset();
    room->meetings.push_back(meeting.get());
    Log("Created meeting dir='%s'", meeting->GetFolder());
    return meeting.release();
}

void NMainFrm::OnNewMeeting(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    NMeetingInfoDlg* meeting = CreateMeeting(wxString(), nullptr, 0, false);
    if (!meeting)
        return;
    FillMeetingsList();
    const long row = FindMeetingRow(meeting->id);
    if (row < 0)
        return;
    meetingsList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    MeetingRowSelected(row);
}

// Properties.

void NMainFrm::ShowMeetingProperties()
{
    NRoomDlg* room = GetRoom(-1);
    if (!room || !room->LoginAsHost)
        return;
    if (meetingsList->GetSelectedItemCount() > 0) {
        NMeetingInfoDlg* meeting = GetSelectedMeeting();
        if (!meeting)
            return;
        // A running meeting can be looked at but not changed.
        meeting->EnableOK(!(meetingRunning && meeting == currentMeeting));
        const bool hadPassword = meeting->NeedsPassword();
        const wxString oldPassword = meeting->GetPassword();
        const bool wasPublished = meeting->publish;
        if (meeting->ShowModal() == wxID_OK) {
            if (hadPassword && !meeting->NeedsPassword())
                meeting->RemovePassword(oldPassword);
            else if (meeting->NeedsPassword() && (meeting->GetPassword() != oldPassword || !hadPassword))
                meeting->SetPassword(oldPassword);
            meeting->Save();
            // A meeting taken off the list leaves the room page as well.
            if (meeting->publish || wasPublished)
                room->UpdateRoomFiles(kRoomPageFiles);
            RequestUpdate(UPDATE_MEETINGS);
        }
    }
    Raise();
}

// A double click or Enter on a row edits it like the context menu's "Edit...".
void NMainFrm::OnMeetingActivated(wxListEvent&)
{
    wxCommandEvent edit(wxEVT_MENU, ID_MEETING_EDIT);
    OnEditMeeting(edit);
}

void NMainFrm::OnEditMeeting(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const NRoomDlg* room = GetRoom(-1);
    if (room && room->LoginAsHost)
        ShowMeetingProperties();
}

void NMainFrm::OnMeetingProperties(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (guard.Acquired())
        ShowMeetingProperties();
}

// Renaming in the list.

void NMainFrm::OnMeetingLabelEditBegin(wxListEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const NRoomDlg* room = GetRoom(-1);
    const NMeetingInfoDlg* meeting = GetSelectedMeeting();
    if (!room || !room->LoginAsHost || (meetingRunning && meeting && meeting == currentMeeting))
        event.Veto();
}

void NMainFrm::OnMeetingLabelEditEnd(wxListEvent& event)
{
    // While another command runs the title is not saved, so the row keeps
    // the old one rather than show a title the meeting does not have.
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired()) {
        event.Veto();
        return;
    }
    // Escape ends the edit without a new title.
    if (event.IsEditCancelled())
        return;
    NRoomDlg* room = GetRoom(-1);
    NMeetingInfoDlg* meeting = GetSelectedMeeting();
    if (!room || !meeting)
        return;
    const wxString title = event.GetLabel();
    if (meetingRunning && meeting == currentMeeting) {
        event.Veto();
        return;
    }
    if (!room->LoginAsHost || title == meeting->GetMeetingTitle())
        return;
    // A blank title would leave a row and a room page entry nobody can find.
    if (title.Strip(wxString::both).empty()) {
        event.Veto();
        return;
    }
    meeting->SetMeetingTitle(title);
    meeting->Save();
    if (meeting->publish)
        room->UpdateRoomFiles(kRoomPageFiles);
}

// Deletion.

void NMainFrm::OnMeetingsListKeyDown(wxListEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    if (event.GetKeyCode() == WXK_DELETE && meetingsList->GetSelectedItemCount() > 0)
        DeleteMeeting();
    else
        event.Skip();
}

void NMainFrm::OnDelete(wxCommandEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const int selection = notebook->GetSelection();
    const wxString page = selection >= 0 ? notebook->GetPageText(selection) : wxString();
    if (page == _("Meetings")) {
        if (meetingsList->GetSelectedItemCount() == 0)
            DeleteRoomWebsite();
        else
            DeleteMeeting();
    } else if (page == _("Presentations")) {
        OnDeletePresentation(event);
    } else if (page == _("Registrations")) {
        DeleteSelectedRegistrations();
    } else if (page == _("Reports")) {
        DeleteSelectedLogs();
    }
}

void NMainFrm::DeleteMeeting()
{
    const long row = meetingsList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    int position = -1;
    NMeetingInfoDlg* meeting = GetSelectedMeeting(&position, row);
    if (!meeting)
        return;
    if (meetingRunning && meeting == currentMeeting) {
        ShowMessageBox(_("You cannot delete the meeting when it is in progress."), wxOK | wxICON_INFORMATION,
                       this);
        return;
    }
    NRoomDlg* room = GetRoom(-1);
    if (!room || !room->LoginAsHost)
        return;
    wxString question = wxString::Format(_("Are you sure you want to delete '%s'?"), meeting->GetMeetingTitle());
    // What goes with the meeting that cannot be made again.
    if (meeting->status == MeetingRecorded)
        question += "\n" + _("Its recording will be deleted with it.");
    if (HasRegistrations(*room, *meeting))
        question += "\n" + _("The registrations it holds will be deleted with it.");
    if (ShowMessageBox(question, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES)
        return;
    const bool published = meeting->publish;
    const wxString folder = meeting->GetFolder();
    // The site's refusal goes in the same box.
    ReportGather reports;
    if (!meeting->DeleteFromSite(nullptr, 0)) {
        // Cancel is the user's own choice: nothing to report.
        if (!meeting->WasDeleteCancelled())
            reports.Fail(wxString::Format(_("Couldn't delete meeting directory '%s'."), folder));
        return;
    }
    Log("Deleted meeting dir='%s'", folder);
    room->meetings.erase(room->meetings.begin() + position);
    delete meeting;
    meetingsList->DeleteItem(row);
    const long count = meetingsList->GetItemCount();
    if (count > 0)
        meetingsList->SetItemState(row < count ? row : count - 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The room's files report their own failures.
    if (published)
        room->UpdateRoomFiles(kRoomPageFiles);
}
