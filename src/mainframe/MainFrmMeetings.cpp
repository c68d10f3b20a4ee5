// The Meetings page: the rows of the entered room's meetings and recordings,
// the accessors the window finds a meeting or row by, selection, sorting,
// the context menu, and the information panel's texts.
#include "mainframe/MainFrm.h"

#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "mainframe/ListSort.h"
#include "mainframe/MainFrmIds.h"
#include "mainframe/MainToolBar.h"
#include "mainframe/PresentationChoice.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/PresentationItem.h"
#include "meeting/Registration.h"
#include "room/NRoomDlg.h"
#include "util/ListColumns.h"
#include "util/Log.h"

using namespace mainframe_ids;

namespace {

// Header pictures of the sorted column in the meeting pictures.
constexpr int kAscendingPicture = 14;
// MeetingPicture yields 0 to 7, so a further picture bit worth 8 would run into these two header
// numbers.
constexpr int kDescendingPicture = 15;

// Sort directions of the three columns, for the whole run.
ListSortState meetingSortState = {0, 0, 0};
// The room whose meetings CompareMeetings looks up; set just before a sort.
const NRoomDlg* comparisonRoom = nullptr;

// The sort direction is folded into the result: Order(3, 5, 1) is -1, while Order(3, 5, -1) is 1
// and so reverses the pair. Equal values give 0 in both directions.
int Order(long long first, long long second, int direction)
{
    if (first < second)
        return -direction;
    return first > second ? direction : 0;
}

// Compares the meetings of two rows (item data: meeting ids) for the column.
int CompareMeetings(wxIntPtr data1, wxIntPtr data2, int column)
{
    if (!comparisonRoom)
        return 0;
    const NMeetingInfoDlg* m1 = nullptr;
    const NMeetingInfoDlg* m2 = nullptr;
    // The rows hold ids, not pointers, so each comparison searches the room's meetings and stops
    // once both are found.
    for (const NMeetingInfoDlg* meeting : comparisonRoom->meetings) {
        if (meeting->id == data1)
            m1 = meeting;
        if (meeting->id == data2)
            m2 = meeting;
        if (m1 && m2)
            break;
    }
    if (!m1 || !m2) {
        ReportError("CompareMeetings: null pointer");
        return -1;
    }
    const ListSortState& d = meetingSortState;
    switch (column) {
    case 0:
        return CompareListedMeetings(*m1, *m2) * d[0];
    case 1:
        // Unscheduled meetings form a group of their own: with direction 1 they come before the
        // scheduled ones, with -1 after them. Starts are compared only between two scheduled
        // meetings; two unscheduled ones count as equal.
        if (m1->scheduled != m2->scheduled)
            return m1->scheduled ? d[1] : -d[1];
        return m1->scheduled ? Order(m1->start, m2->start, d[1]) : 0;
    case 2:
        // The numeric status is compared, not the translated column text, so the order is the same
        // in every language.
        return Order(m1->status, m2->status, d[2]);
    default:
        return 0;
    }
}

int MeetingPicture(const NMeetingInfoDlg& meeting)
{
    // Each property adds its own power of two, so every combination has its own picture: a
    // recorded, published meeting without a webcast gives 1 + 2 + 0 = 3. The pictures must be
    // stored in this order.
    return (meeting.status == MeetingRecorded ? 1 : 0) + (meeting.publish ? 2 : 0) + (meeting.webcast ? 4 : 0);
}

wxString StatusColumnText(int status)
{
    if (status == MeetingStarted)
        return _("in progress");
    return status == MeetingRecorded ? _("recorded") : wxString();
}

}  // namespace

// Accessors.

NMeetingInfoDlg* NMainFrm::FindMeeting(int id, int* position) const
{
    const NRoomDlg* room = GetRoom(-1);
    // GetMeetingIdOfRow returns 0 for "no row", so 0 must find nothing here; GetSelectedMeeting
    // relies on that. When nothing is found, position keeps its old value.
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

int NMainFrm::GetMeetingIdOfRow(long row) const
{
    // Row -1 stands for the selected row. GetNextItem also returns -1 when nothing is selected,
    // and the range check below turns that into id 0.
    if (row == -1)
        row = meetingsList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0 || row >= meetingsList->GetItemCount())
        return 0;
    return static_cast<int>(meetingsList->GetItemData(row));
}

// The row is searched by its stored id because a column sort moves the rows but not the entries of
// room->meetings, so index and row can differ. An id that is not listed gives -1.
long NMainFrm::FindMeetingRow(int id) const
{
    for (long row = 0; row < meetingsList->GetItemCount(); ++row) {
        if (static_cast<int>(meetingsList->GetItemData(row)) == id)
            return row;
    }
    return -1;
}

long NMainFrm::GetMeetingRow(const NMeetingInfoDlg* meeting) const
{
    return meeting ? FindMeetingRow(meeting->id) : -1;
}

NMeetingInfoDlg* NMainFrm::GetSelectedMeeting(int* position, long row) const
{
    // Goes from row to id to meeting, so it also holds for a sorted list. position receives the
    // index in room->meetings, not the row.
    return FindMeeting(GetMeetingIdOfRow(row), position);
}

NMeetingInfoDlg* NMainFrm::FindMeetingByName(const wxString& title) const
{
    const NRoomDlg* room = GetRoom(-1);
    if (!room)
        return nullptr;
    // Searched from the back: of several meetings with the same title, the one last in the room's
    // list is returned.
    for (auto it = room->meetings.rbegin(); it != room->meetings.rend(); ++it) {
        if ((*it)->GetMeetingTitle() == title)
            return *it;
    }
    return nullptr;
}

void NMainFrm::SetCurrentMeeting(NMeetingInfoDlg* meeting, bool running)
{
    // Both members are set together because UpdateInformation reads currentMeeting whenever
    // meetingRunning is set.
    currentMeeting = meeting;
    meetingRunning = running;
}

// The list.

void NMainFrm::FillMeetingsList()
{
    const NRoomDlg* room = GetRoom(-1);
    // The id is kept rather than the row number, since after the refill the same row may show
    // another meeting. It has to be read before the rows are deleted.
    const int selectedId = room ? GetMeetingIdOfRow(-1) : 0;
    // An open title editor belongs to a row about to go: it ends first, as
    // leaving it would (its title is taken while the meeting is still the
    // selected one), or it would stay over whatever row comes there.
    if (meetingsList->GetEditControl())
        meetingsList->EndEditLabel(false);
    meetingsList->DeleteAllItems();
    // A room whose last entry failed shows no meetings until it is entered.
    if (!room || room->openPending)
        return;
    for (size_t i = 0; i < room->meetings.size(); ++i) {
        const NMeetingInfoDlg& meeting = *room->meetings[i];
        const long row = meetingsList->InsertItem(static_cast<long>(i), meeting.GetMeetingTitle(),
                                                  MeetingPicture(meeting));
        // The id must be stored before the row is selected below: selecting raises the event that
        // leads to MeetingRowSelected, which reads the id from the row.
        meetingsList->SetItemData(row, meeting.id);
        if (meeting.scheduled) {
            const wxDateTime start = meeting.GetStartDateTime();
            // A scheduled meeting without a valid start keeps an empty column, as an invalid
            // wxDateTime must not be formatted.
            if (start.IsValid())
                meetingsList->SetItem(row, 1, start.Format("%x %H:%M"));
        }
        meetingsList->SetItem(row, 2, StatusColumnText(meeting.status));
        // If the meeting selected before is no longer in the room, no id matches and the refill
        // selects nothing.
        if (selectedId != 0 && selectedId == meeting.id)
            meetingsList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    FitListColumns(meetingsList, 0);
}

void NMainFrm::OnMeetingSelected(wxListEvent& event)
{
    MeetingRowSelected(event.GetIndex());
}

void NMainFrm::OnMeetingDeselected(wxListEvent&)
{
    MeetingRowDeselected();
}

void NMainFrm::MeetingRowSelected(long row)
{
    if (infoPanel->IsShown())
        UpdateInformation(row, _("Meetings"));
    const NRoomDlg* room = GetRoom(-1);
    const NMeetingInfoDlg* meeting = FindMeeting(GetMeetingIdOfRow(row));
    if (!meeting || !room)
        return;
    const bool host = room->LoginAsHost;
    // These entries are only switched on here; MeetingRowDeselected is what switches them off
    // again.
    if (host) {
        EnableItems({ID_SEND_INVITATION, ID_MEETING_PROPERTIES}, true);
        EnableTools({ID_TOOL_INVITE}, true);
    }
    wxMenuBar* menuBar = GetMenuBar();
    if (meeting->status == MeetingRecorded) {
        EnableItems({ID_EXPORT_RECORDING}, host);
        // One command both starts meetings and plays recordings, so its label follows the selected
        // row. SetLabel replaces the whole text, so the tab and F5 must be given again or the
        // shortcut would be lost.
        menuBar->SetLabel(ID_START_MEETING, _("Play Recording") + " \tF5");
    } else {
        menuBar->SetLabel(ID_START_MEETING, _("Start Meeting") + " \tF5");
        EnableItems({ID_EXPORT_RECORDING}, false);
    }
    // Both the menu item and the tool need a host and no running meeting, so they are set in
    // either direction, not just switched on.
    EnableItems({ID_START_MEETING}, host && !meetingRunning);
    EnableTools({ID_TOOL_START}, host && !meetingRunning);
    if (host)
        EnableItems({ID_DELETE}, true);
    registrationMeetingsStale = true;
}

void NMainFrm::MeetingRowDeselected()
{
    // Row -1 makes UpdateInformation look for a row that is still selected; with none, it
    // describes the room.
    if (infoPanel->IsShown())
        UpdateInformation(-1, _("Meetings"));
    EnableItems({ID_SEND_INVITATION, ID_MEETING_PROPERTIES, ID_EXPORT_RECORDING, ID_START_MEETING, ID_DELETE},
                false);
    EnableTools({ID_TOOL_INVITE, ID_TOOL_START}, false);
    registrationMeetingsStale = true;
}

void NMainFrm::OnMeetingsColumnClick(wxListEvent& event)
{
    // Fetched again for each click, because CompareMeetings would otherwise search the room of an
    // earlier sort.
    comparisonRoom = GetRoom(-1);
    if (!comparisonRoom)
        return;
    SortListByColumn(meetingSortState, *meetingsList, event.GetColumn(), kAscendingPicture, kDescendingPicture,
                     CompareMeetings, true);
}

void NMainFrm::OnMeetingsListRightClick(wxListEvent& event)
{
    const NRoomDlg* room = GetRoom(-1);
    if (!room)
        return;
    // The menu is built at the first right click and then reused, so label and states set for one
    // meeting last until they are set again.
    if (!meetingPopupMenu) {
        meetingPopupMenu = std::make_unique<wxMenu>();
        meetingPopupMenu->Append(ID_MEETING_VIEW_PAGE, _("View Web Page"));
        meetingPopupMenu->Append(ID_MEETING_INVITE, _("Send Invitation..."));
        meetingPopupMenu->AppendSeparator();
        meetingPopupMenu->Append(ID_MEETING_START, _("Start Meeting"));
        meetingPopupMenu->AppendSeparator();
        meetingPopupMenu->Append(ID_MEETING_EDIT, _("Edit..."));
        meetingPopupMenu->Append(ID_MEETING_DELETE, _("Delete"));
        meetingPopupMenu->AppendSeparator();
        meetingPopupMenu->Append(ID_MEETING_EXPORT, _("Export Recording..."));
    }
    wxMenu& menu = *meetingPopupMenu;
    const bool host = room->LoginAsHost;
    if (event.GetIndex() >= 0) {
        const NMeetingInfoDlg* meeting = FindMeeting(GetMeetingIdOfRow(event.GetIndex()));
        if (!meeting)
            return;
        const bool recording = meeting->status == MeetingRecorded;
        menu.SetLabel(ID_MEETING_START, recording ? _("Play Recording") : _("Start Meeting"));
        menu.Enable(ID_MEETING_EXPORT, recording && host);
        menu.Enable(ID_MEETING_START, host && !meetingRunning);
    }
    // These three depend on the room and the running state alone, so they are also set for a click
    // that hits no row.
    menu.Enable(ID_MEETING_EDIT, host);
    menu.Enable(ID_MEETING_INVITE, host);
    menu.Enable(ID_MEETING_DELETE, host && !meetingRunning);
    meetingsList->PopupMenu(&menu, event.GetPoint());
}

// The information panel.

wxString NMainFrm::GetInformationText() const
{
    return infoText->GetValue();
}

wxString NMainFrm::DescribeMeeting(const NMeetingInfoDlg& meeting) const
{
    wxString contents;
    if (meeting.status == MeetingRecorded) {
        contents << _("Contents:") << "\n";
        for (const auto& event : meeting.events) {
            // Events without a shown label are left out. Each of the others gives one line, its
            // seconds written as a time: 3725 becomes 01:02:05.
            if (!event->showLabel)
                continue;
            const wxTimeSpan offset = wxTimeSpan::Seconds(event->time);
            contents << wxString::Format("%s  %s\n", offset.Format("%H:%M:%S"), event->label);
        }
    }
    wxString text = wxString::Format("%s: %s\n%s: %s\n%s: %d\n%s: %s\n%s: %s\n", _("Meeting"),
                                     meeting.GetMeetingTitle(), _("URL"), meeting.GetAttendeeUrl(), _("Meeting ID"),
                                     meeting.id, _("Status"), meeting.GetStatusText(), _("Audio"),
                                     meeting.GetVoiceText());
    const NRoomDlg* room = GetRoom(-1);
    // The password line appears only for a host, and only when the meeting needs one.
    if (room && room->LoginAsHost && meeting.NeedsPassword())
        text << wxString::Format("%s: %s\n", _("Password"), meeting.GetPassword());
    if (meeting.scheduled)
        text << wxString::Format("%s: %s %s\n%s: %s\n", _("Time"), meeting.GetStartDateText(),
                                 meeting.GetStartTimeText(), _("Duration"), meeting.GetDurationText());
    if (meeting.telephoneOn)
        text << wxString::Format("%s: %s\n%s: %s\n", _("Telephone"), meeting.GetPhone(), _("Telephone Access Code"),
                                 meeting.GetAccessCode());
    if (meeting.voipOn)
        text << wxString::Format("%s: %s\n", meeting.GetVoIPService(), meeting.GetVoIPUserID());
    // The contents were collected first but come last, below the description; they are empty
    // unless the meeting is recorded.
    text << meeting.GetDescription() << "\n" << contents;
    return text;
}

void NMainFrm::UpdateInformation(long item, const wxString& pageName)
{
    // Cleared first, so each return below that sets no text leaves the panel empty instead of
    // showing the previous item.
    infoText->Clear();
    wxString page = pageName;
    if (page.empty()) {
        // Pages are told apart by their translated titles, so a pageName passed in must be
        // translated like the notebook's tabs. An empty name means the page now open.
        const int selection = notebook->GetSelection();
        page = selection >= 0 ? notebook->GetPageText(selection) : wxString();
    }
    // The other pages' items come with their own lists.
    if (page == _("Attendees")) {
        Pending("UpdateInformation(Attendees)", Guard::None);
        return;
    }
    if (page == _("Registrations")) {
        if (item >= 0 && item < registrationsList->GetItemCount()) {
            // Here the item data are pointers to registrations, unlike the ids in the meetings
            // list. The report row counts from 1, so list row 0 is passed as 1.
            const auto* registration = reinterpret_cast<const Registration*>(registrationsList->GetItemData(item));
            if (registration)
                infoText->SetValue(registration->WriteReportRow(2, static_cast<int>(item) + 1));
        }
        return;
    }
    if (page == _("Presentations")) {
        // A given item goes before the selected slide. The check below covers both, including a
        // negative row, before titles is indexed.
        const long slide = item >= 0 ? item : GetSelectedSlide();
        const PresentationItem* presentation = presentationChoice->GetSelectedPresentation();
        if (presentation && slide >= 0 && slide < presentation->GetSlideCount())
            infoText->SetValue(presentation->titles[slide]);
        return;
    }
    const NMeetingInfoDlg* meeting = nullptr;
    if (page == _("Meetings")) {
        meeting = GetSelectedMeeting(nullptr, item);
        const NRoomDlg* room = GetRoom(-1);
        // With no meeting selected, the Meetings page describes the room instead.
        if (!meeting && room) {
            infoText->SetValue(wxString::Format("%s %s\n%s: %s\n%s: %s\n%s\n", _("Meeting Room"),
                                                room->GetRoomName(), _("URL"), room->RoomURL, _("Room Host"),
                                                room->GetHostName(), room->GetDescription()));
            return;
        }
    } else if (meetingRunning) {
        // On other pages the running meeting is described, and item plays no part.
        meeting = currentMeeting.get();
    }
    if (meeting)
        infoText->SetValue(DescribeMeeting(*meeting));
}
