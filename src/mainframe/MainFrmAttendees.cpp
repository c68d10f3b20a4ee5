// The attendee list of a live meeting and the host's rights commands:
// presenting, drawing, lowering a raised hand and calling an attendee.
// Each row owns its attendee record.
#include "mainframe/MainFrm.h"

#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "mainframe/ListSort.h"
#include "mainframe/MainFrmIds.h"
#include "mainframe/MainToolBar.h"
#include "mainframe/MeetingNotice.h"
#include "meeting/Attendee.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/NMeetingInfoDlg.h"
#include "util/Log.h"
#include "util/ReentryGuard.h"
#include "util/Shell.h"

using namespace mainframe_ids;

namespace {

// A user id as this program and the viewer make them: decimal digits.
bool HasUserIdForm(const wxString& id)
{
    // An empty id is refused here because the loop below would let it through. A length of 32
    // passes, 33 does not.
    if (id.empty() || id.length() > 32)
        return false;
    // The range is plain ASCII, so digits of other scripts fail too.
    for (wxUniChar c : id)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An id of the telephone service: letters, digits and "._,-" only, so that it
// cannot carry more than the one address it names.
bool IsPlainCallId(const wxString& id)
{
    if (id.empty())
        return false;
    for (wxUniChar c : id) {
        // "ab.c-1" passes; "ab?c" stops at the question mark. Spaces, colons and slashes are
        // refused in the same way.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == ',' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

// Reads the record pointer kept as the row's item data. A row outside the list gives null, so
// callers can pass on the -1 of an empty selection or a failed search unchecked and need only test
// the result.
Attendee* RowAttendee(const wxListCtrl* list, long row)
{
    if (row < 0 || row >= list->GetItemCount())
        return nullptr;
    return reinterpret_cast<Attendee*>(list->GetItemData(row));
}

}  // namespace

// Needs both the flag and the meeting object, so a caller that got true may dereference
// currentMeeting.
bool NMainFrm::IsMeetingInProgress() const
{
    return meetingRunning && currentMeeting;
}

// Searches from the top and returns the first match, which still belongs to its row. When nothing
// matches, *row is left as it was, so callers set it to -1 beforehand.
Attendee* NMainFrm::FindAttendee(const wxString& userId, long* row) const
{
    for (long i = 0; i < attendeesList->GetItemCount(); ++i) {
        Attendee* attendee = RowAttendee(attendeesList, i);
        if (attendee && attendee->userId == userId) {
            if (row)
                *row = i;
            return attendee;
        }
    }
    return nullptr;
}

wxString NMainFrm::GetAttendeeName(const wxString& userId) const
{
    const Attendee* attendee = FindAttendee(userId);
    return attendee ? attendee->card.fullName : wxString();
}

// Frees the records but leaves the rows standing. Their data is set to 0 so that a later
// RowAttendee call gets null instead of a freed record, and a second call here deletes nothing
// twice.
void NMainFrm::ClearAttendeeList()
{
    for (long i = 0; i < attendeesList->GetItemCount(); ++i) {
        delete RowAttendee(attendeesList, i);
        attendeesList->SetItemPtrData(i, 0);
    }
}

// The record goes first, since its pointer can only be reached while the row exists. Rows below
// move up by one, so row numbers a caller has noted for them are stale afterwards.
void NMainFrm::DeleteAttendeeRow(long row)
{
    delete RowAttendee(attendeesList, row);
    attendeesList->DeleteItem(row);
}

void NMainFrm::SetAttendeeCount()
{
    attendeeStatusText->SetLabel(wxString::Format("%d", attendeesList->GetItemCount()));
}

// Changing a flag does not redraw anything: whoever calls SetFlag on a listed attendee calls this
// next to bring the icon in line.
void NMainFrm::RefreshAttendeeIcon(long row)
{
    if (const Attendee* attendee = RowAttendee(attendeesList, row))
        attendeesList->SetItemImage(row, attendee->GetImageIndex());
}

// The host bits are the window's own: the meeting's host gets presenter and
// host, every other attendee keeps its presenter bit and is no host.
void NMainFrm::MarkHost(Attendee& attendee) const
{
    const bool host = currentMeeting && currentMeeting->IsHost(attendee.userId);
    if (host)
        attendee.SetFlag(Attendee::BitPresenter, true);
    // Set in both cases, so an attendee who is not the host loses a host bit that came with the
    // record. Without a meeting nobody counts as host.
    attendee.SetFlag(Attendee::BitHost, host);
}

// Stores the pointer in the new row, which owns the record from then on. The icon and the status
// text are worked out here from the flags, so MarkHost has to run before.
long NMainFrm::InsertAttendeeRow(long index, Attendee* attendee)
{
    // The columns are made with the first row and kept; later calls find a count of 3 and skip
    // this.
    if (attendeesList->GetColumnCount() == 0) {
        attendeesList->InsertColumn(0, _("Name"), wxLIST_FORMAT_LEFT, 150);
        attendeesList->InsertColumn(1, _("Time"), wxLIST_FORMAT_LEFT, 80);
        attendeesList->InsertColumn(2, _("Status"), wxLIST_FORMAT_LEFT, 80);
    }
    const long row = attendeesList->InsertItem(index, attendee->card.fullName, attendee->GetImageIndex());
    // Uses the row InsertItem returned, which is where the item really landed, rather than the
    // index asked for.
    attendeesList->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(attendee));
    attendeesList->SetItem(row, 1, wxDateTime(static_cast<time_t>(attendee->startTime)).FormatTime());
    if (attendee->flags & Attendee::FlagHost)
        attendeesList->SetItem(row, 2, _("host"));
    return row;
}

// Orders two records for SortAttendees; the arguments are item data, that is, attendee pointers. A
// missing record or a column without an entry in attendeeSort compares as equal.
int NMainFrm::CompareAttendees(wxIntPtr first, wxIntPtr second, int column) const
{
    const auto* a = reinterpret_cast<const Attendee*>(first);
    const auto* b = reinterpret_cast<const Attendee*>(second);
    if (!a || !b || column < 0 || column >= static_cast<int>(attendeeSort.size()))
        return 0;
    int result = 0;
    if (column == 0) {
        result = a->card.fullName.compare(b->card.fullName);
    } else if (column == 1) {
        // Compared rather than subtracted, so that a large difference between two times cannot be
        // cut down to a wrong sign.
        result = a->startTime < b->startTime ? -1 : (a->startTime > b->startTime ? 1 : 0);
    } else {
        // Host is tested first because MarkHost gives the host the presenter bit as well: with
        // both bits the rank is 0, with presenter alone 1, otherwise 2.
        auto rank = [](const Attendee* attendee) {
            return (attendee->flags & Attendee::FlagHost) ? 0 : (attendee->flags & Attendee::FlagPresenter) ? 1 : 2;
        };
        result = rank(a) - rank(b);
    }
    // Brought down to -1, 0 or 1 before the direction is applied. A host against a plain attendee
    // gives 0 - 2 = -2, which becomes -1; a direction of -1 then turns it into 1. A direction of 0
    // counts as 1.
    result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return result * (attendeeSort[column] ? attendeeSort[column] : 1);
}

// A header click passes its column and asks for a toggle; a refill passes -1 and no toggle. The
// comparison goes through a lambda because it reads this window's attendeeSort.
void NMainFrm::SortAttendees(int column, bool toggle)
{
    SortListByColumn(attendeeSort, *attendeesList, column, -1, -1,
                     [this](wxIntPtr a, wxIntPtr b, int c) { return CompareAttendees(a, b, c); }, toggle);
}

void NMainFrm::FillAttendeeList(AttendeeArray& attendees, const wxString& selectedId)
{
    // The rows take the attendees over, whatever happens below.
    AttendeeArray taken;
    // The caller's array is empty after the swap, so no pointer is left there to be deleted a
    // second time.
    taken.swap(attendees);

    // Each way out below needs its own Thaw, or the list stays frozen.
    attendeesList->Freeze();
    // Frees the old records before their rows disappear. selectedId is a reference and is read
    // further down, so it must not refer to a string inside a record of this list.
    ClearAttendeeList();
    attendeesList->DeleteAllItems();
    if (!meetingRunning) {
        // No row will take these records, so they are deleted here.
        for (Attendee* attendee : taken) delete attendee;
        attendeesList->Thaw();
        return;
    }

    recipientChoice->Clear();
    recipientChoice->Append(_("Everyone"));
    // With a recipient set, the loop below selects the matching entry instead.
    if (messageRecipient.empty())
        recipientChoice->SetSelection(0);
    attendeeStatusText->SetLabel(wxString::Format("%d", static_cast<int>(taken.size())));

    long selectedRow = -1;
    for (size_t i = 0; i < taken.size(); ++i) {
        Attendee* attendee = taken[i];
        // Must come before the insertion, which reads the flags for the icon and the "host" text.
        MarkHost(*attendee);
        if (attendee->userId != userID) {
            // The entry carries the same pointer as the row; the row remains the owner.
            const int entry = recipientChoice->Append(attendee->card.fullName, attendee);
            if (!messageRecipient.empty() && attendee->userId == messageRecipient)
                recipientChoice->SetSelection(entry);
        }
        // A raised hand goes to the top, the others to the end. If only the third of A, B and C
        // has a hand up, the rows become C, A, B; of two raised hands the later one stands first.
        // The sort below may still change this order.
        const long index = (attendee->flags & Attendee::FlagRaisedHand) ? 0 : static_cast<long>(i);
        const long row = InsertAttendeeRow(std::min(index, static_cast<long>(attendeesList->GetItemCount())), attendee);
        if (!selectedId.empty() && attendee->userId == selectedId)
            selectedRow = row;
    }
    SortAttendees(-1, false);
    // The row noted in the loop may be out of date: a raised hand inserted later at 0 pushes it
    // down by one, and sorting can move it anywhere. It is therefore looked up again by id.
    if (!selectedId.empty())
        FindAttendee(selectedId, &selectedRow);
    if (selectedRow >= 0)
        attendeesList->SetItemState(selectedRow, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    attendeesList->Thaw();
    // With nothing selected the row is still -1, which gives null and an empty name.
    const Attendee* selected = RowAttendee(attendeesList, selectedRow);
    userNameText->SetLabelText(selected ? selected->card.fullName : wxString());
}

// Makes an attendee the presenter or takes the role back to this user; a negative row means the
// selected one. If A presents and B is granted, A is denied first, loses the session file and the
// presenter bit, then both presenter ids become B and B is told. A failed denial returns before
// any id or flag changes. A failed allow message also returns false, but the new state stays.
bool NMainFrm::SetPresenterPermission(bool grant, long row)
{
    if (!IsMeetingInProgress() || !GetRoom(-1))
        return false;
    if (row < 0)
        row = attendeesList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    Attendee* attendee = RowAttendee(attendeesList, row);
    if (!attendee)
        return false;
    const wxString message = _("Error encountered in setting presenter permission.");
    // Kept from before the change: the test further down compares it with the new presenter id to
    // see whether the role has moved.
    const wxString current = currentMeeting->GetPresenterID();
    bool sent = true;
    if (grant) {
        if (current != userID) {
            DenyPresentingEvent deny;
            if (!deny.Send(current, wxString(), wxString())) {
                ReportError(message);
                return false;
            }
            RemoveSessionFile(current);
            long presenterRow = -1;
            if (Attendee* previous = FindAttendee(current, &presenterRow)) {
                previous->SetFlag(Attendee::BitPresenter, false);
                RefreshAttendeeIcon(presenterRow);
            }
        }
        currentMeeting->SetPresenterID(attendee->userId);
        presenterID = attendee->userId;
        if (attendee->userId != userID) {
            AllowPresentingEvent allow;
            // Only remembered here, so that the flag, the icon and the screen sharing are still
            // brought up to date before the error is reported.
            sent = allow.Send(attendee->userId, wxString(), wxString());
        }
    } else if (attendee->userId != userID) {
        DenyPresentingEvent deny;
        if (!deny.Send(attendee->userId, wxString(), wxString())) {
            ReportError(message);
            return false;
        }
        RemoveSessionFile(attendee->userId);
        // The role falls back to this user, in the meeting and in the window's own copy alike.
        currentMeeting->SetPresenterID(userID);
        presenterID = userID;
    }

    // Someone else's screen was being shown: it ends with the presenting.
    if (currentMeeting->GetPresenterID() != current && sharingMode == 3 && !IsHostSharingShown()) {
        // The share command is offered again and the mode reset before the end of the sharing is
        // announced.
        toolBar->EnableTool(ID_TOOL_SHARE_SCREEN, true);
        GetMenuBar()->Enable(ID_SHARE_SCREEN, true);
        sharingMode = 0;
        EndScreenSharingEvent end;
        end.Send(wxString(), wxString(), wxString());
    }
    attendee->SetFlag(Attendee::BitPresenter, grant);
    RefreshAttendeeIcon(row);
    attendeesChanged = true;
    if (!sent)
        ReportError(message);
    return sent;
}

// The id names a file on the site: only ids of the user-id form do.
void NMainFrm::RemoveSessionFile(const wxString& userId)
{
    if (HasUserIdForm(userId))
        currentMeeting->DeleteSessionFile(userId);
    else
        Log("Session file of user '%s' not deleted: not a user id.", userId);
}

// Works on the selected row. With no selection the row is -1, the attendee is null and nothing is
// sent.
void NMainFrm::SetDrawingPermission(bool allow)
{
    const long row = attendeesList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    Attendee* attendee = RowAttendee(attendeesList, row);
    if (!attendee || !IsMeetingInProgress())
        return;
    attendee->SetFlag(Attendee::BitDrawing, allow);
    if (allow) {
        AllowDrawingEvent event;
        event.Send(attendee->userId, wxString(), wxString());
    } else {
        DenyDrawingEvent event;
        event.Send(attendee->userId, wxString(), wxString());
    }
    RefreshAttendeeIcon(row);
    attendeesChanged = true;
}

void NMainFrm::OnAttendeeColumnClick(wxListEvent& event)
{
    SortAttendees(event.GetColumn(), true);
}

void NMainFrm::OnAttendeeSelected(wxListEvent& event)
{
    // While another guarded handler holds the window, the selection change is not followed up.
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const long row = event.GetIndex();
    if (infoPanel->IsShown())
        UpdateInformation(row, _("Attendees"));
    const Attendee* attendee = RowAttendee(attendeesList, row);
    userNameText->SetLabelText(attendee ? attendee->card.fullName : wxString());
    // The name's width has changed, so the header is laid out again.
    headerPanel->Layout();
}

void NMainFrm::OnAttendeeDeselected(wxListEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    // Row -1 stands for no attendee.
    if (infoPanel->IsShown())
        UpdateInformation(-1, _("Attendees"));
    userNameText->SetLabel(wxString());
    headerPanel->Layout();
}

void NMainFrm::ShowAttendeeInformation()
{
    if (infoPanel->IsShown())
        return;
    ShowInformation(true);
    // Checking a menu item from code sends no command event, so this only sets the tick and does
    // not show the panel a second time.
    GetMenuBar()->Check(ID_SHOW_INFORMATION, true);
}

void NMainFrm::OnAttendeeActivated(wxListEvent&) { ShowAttendeeInformation(); }
void NMainFrm::OnAttendeeActivated(wxCommandEvent&) { ShowAttendeeInformation(); }

void NMainFrm::OnAttendeeRightClick(wxListEvent& event)
{
    const long row = event.GetIndex();
    const Attendee* attendee = RowAttendee(attendeesList, row);
    if (!IsMeetingInProgress() || !attendee)
        return;
    // Built on the first right click and reused, so the ticks and enabled states below are set
    // anew each time.
    if (!attendeePopupMenu) {
        attendeePopupMenu = std::make_unique<wxMenu>();
        attendeePopupMenu->AppendCheckItem(ID_ATTENDEE_DRAWING, _("Allow Drawing"));
        attendeePopupMenu->AppendCheckItem(ID_ATTENDEE_PRESENTER, _("Promote to Presenter"));
        attendeePopupMenu->Append(ID_ATTENDEE_UNRAISE_HAND, _("Unraise Hand"));
    }
    const bool isHost = currentMeeting->IsHost(attendee->userId);
    const bool presenter = (attendee->flags & Attendee::FlagPresenter) != 0;
    const bool isMe = attendee->userId == userID;
    // Drawing rights may be changed by the presenter or the host, while promoting further down is
    // left to the host alone.
    const bool iPresent = presenterID == userID || currentMeeting->IsHost(userID);
    // Host and presenter show the tick even without the drawing bit, and the item is greyed for
    // them. A plain attendee's tick follows the bit.
    attendeePopupMenu->Check(ID_ATTENDEE_DRAWING, (attendee->flags & Attendee::FlagDrawing) || isHost || presenter);
    attendeePopupMenu->Enable(ID_ATTENDEE_DRAWING, iPresent && !isMe && !isHost && !presenter);
    attendeePopupMenu->Check(ID_ATTENDEE_PRESENTER, isHost || presenter);
    attendeePopupMenu->Enable(ID_ATTENDEE_PRESENTER, currentMeeting->IsHost(userID) && !isMe);
    attendeePopupMenu->Enable(ID_ATTENDEE_UNRAISE_HAND, (attendee->flags & Attendee::FlagRaisedHand) != 0);
    // The event's point is relative to the list, so the list pops the menu up, not the frame.
    attendeesList->PopupMenu(attendeePopupMenu.get(), event.GetPoint());
}

// The menu has already turned the tick over when the command arrives.
void NMainFrm::OnPromoteToPresenter(wxCommandEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    // -1 makes it act on the selected row.
    SetPresenterPermission(event.IsChecked(), -1);
}

void NMainFrm::OnAllowDrawing(wxCommandEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    SetDrawingPermission(event.IsChecked());
}

void NMainFrm::OnUnraiseHand(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const long row = attendeesList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    Attendee* attendee = RowAttendee(attendeesList, row);
    if (!attendee)
        return;
    attendee->SetFlag(Attendee::BitRaisedHand, false);
    UnraiseHandEvent unraise;
    // The attendee's id is the second argument here; the presenting and drawing events pass it as
    // the first.
    unraise.Send(wxString(), attendee->userId, wxString());
    RefreshAttendeeIcon(row);
}

void NMainFrm::OnSkypeCall(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const Attendee* attendee =
        RowAttendee(attendeesList, attendeesList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    if (!attendee)
        return;
    // The id is appended to a link that is handed to the system, so it is checked before that:
    // "room.12" opens "skype:room.12", while an empty id or "a?b" is only logged.
    if (!IsPlainCallId(attendee->card.voipId)) {
        Log("Not calling '%s': not a plain telephone id.", attendee->card.voipId);
        return;
    }
    OpenUrlOrFile("skype:" + attendee->card.voipId, meetingRunning, false);
}
