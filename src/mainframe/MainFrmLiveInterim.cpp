// Interim bodies of operations that other areas of the main window own (the
// meetings list, screen sharing, meeting audio, the profile check and the
// message recipient), enough for a live meeting to run until those areas
// are connected. Each is replaced by its owner's version.
#include "mainframe/MainFrm.h"

#include <wx/listctrl.h>

#include "meeting/NMeetingInfoDlg.h"
#include "options/NProfileDlg.h"
#include "room/NRoomDlg.h"
#include "util/Log.h"

NMeetingInfoDlg* NMainFrm::FindMeeting(int id, int* position) const
{
    NRoomDlg* room = GetRoom(-1);
    if (id <= 0 || !room)
        return nullptr;
    for (size_t i = 0; i < room->meetings.size(); ++i) {
        if (room->meetings[i]->id == id) {
            if (position)
                *position = static_cast<int>(i);
            return room->meetings[i];
        }
    }
    return nullptr;
}

int NMainFrm::FindMeetingRow(int id) const
{
    for (int row = 0; row < meetingsList->GetItemCount(); ++row)
        if (static_cast<int>(meetingsList->GetItemData(row)) == id)
            return row;
    return -1;
}

NMeetingInfoDlg* NMainFrm::GetSelectedMeeting(int* position, int row) const
{
    if (row == -1)
        row = static_cast<int>(meetingsList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    if (row < 0 || row >= meetingsList->GetItemCount())
        return nullptr;
    return FindMeeting(static_cast<int>(meetingsList->GetItemData(row)), position);
}

NMeetingInfoDlg* NMainFrm::FindMeetingByName(const wxString& title) const
{
    NRoomDlg* room = GetRoom(-1);
    if (!room)
        return nullptr;
    for (auto it = room->meetings.rbegin(); it != room->meetings.rend(); ++it)
        if ((*it)->GetMeetingTitle() == title)
            return *it;
    return nullptr;
}

NMeetingInfoDlg* NMainFrm::CreateMeeting(const wxString& title, NMeetingInfoDlg* source, int kind, bool webcast)
{
    NRoomDlg* room = GetRoom(-1);
    if (!room)
        return nullptr;
    auto meeting = new NMeetingInfoDlg(this, wxID_ANY, _("Meeting Properties"));
    meeting->room = room;
    meeting->AssignNewId();
    meeting->SetFolderFromId();
    if (kind == 2)
        meeting->status = MeetingRecorded;
    if (!meeting->CreateOnSite()) {
        ReportError("Couldn't create meeting.");
        meeting->Destroy();
        return nullptr;
    }
    if (source) {
        meeting->CopyFrom(*source);
        if (meeting->NeedsPassword())
            meeting->SetPassword(wxString());
    }
    meeting->SetMeetingTitle(title);
    if (kind == 2) {
        meeting->status = MeetingRecorded;
        meeting->scheduled = true;
        meeting->duration = (meetingEndTime - meetingStartTime) * 1000;
        meeting->start = meetingStartTime * 1000;
    }
    meeting->webcast = webcast;
    meeting->loginMode = LoginNameOnly;
    meeting->publish = false;
    meeting->voipOn = false;
    meeting->telephoneOn = false;
    if (!meeting->Save()) {
        ReportError("Couldn't create meeting.");
        meeting->Destroy();
        return nullptr;
    }
    room->meetings.push_back(meeting);
    Log("Created meeting dir='%s'", meeting->GetFolder());
    return meeting;
}

void NMainFrm::ShareScreen(bool) {}
void NMainFrm::StartAudioRecording() {}
void NMainFrm::StopAudioRecording() {}

bool NMainFrm::EnsureProfile()
{
    return profileDlg && !profileDlg->GetFullName().empty();
}

wxString NMainFrm::GetMessageRecipient() const { return wxString(); }
