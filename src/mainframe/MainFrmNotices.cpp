// The main window's handlers of live-meeting notifications: attendees
// joining and leaving, chat lines, shared documents, pages and slides, poll
// questions and results, raised hands and viewer changes. Each handler owns
// the record its event carries and deletes it, whatever it does with it.
// Names, texts and file names from a notice are shown as text only.
#include "mainframe/MainFrm.h"

#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "features/NPollResultsDlg.h"
#include "features/NQuestionDlg.h"
#include "mainframe/MainFrmIds.h"
#include "mainframe/MainStatusBar.h"
#include "mainframe/MainToolBar.h"
#include "mainframe/MeetingNotice.h"
#include "mainframe/PendingDialogs.h"
#include "mainframe/PresentationChoice.h"
#include "mainframe/TextCtrl.h"
#include "meeting/AttendeeListFile.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/PresentationItem.h"
#include "platform/VersionInfo.h"
#include "room/NRoomDlg.h"
#include "util/Shell.h"
#include "util/TextUtil.h"

using namespace mainframe_ids;

namespace {

constexpr int kQuestionDialogId = 11400;
constexpr int kPollResultsDialogId = 11200;

// The record of a notification, owned from here on.
std::unique_ptr<MeetingNotice> TakeNotice(wxCommandEvent& event)
{
    // The cast relies on the sender having attached a MeetingNotice. OnAttendeesChanged and
    // OnAttendeeLeft receive other types and so must not use this function.
    std::unique_ptr<MeetingNotice> notice(static_cast<MeetingNotice*>(event.GetClientData()));
    // Clearing the pointer leaves the returned unique_ptr as the one owner, so the record cannot
    // be taken from the event and deleted a second time.
    event.SetClientData(nullptr);
    return notice;
}

// True when the sender's program is this one.
bool IsOwnAgent(const wxString& agent)
{
    const wxString own = BuiltInVersionInfo().InternalName;
    // The test for an empty name is needed because every string contains the empty one, and each
    // sender would then pass as this program.
    return !own.empty() && agent.Contains(own);
}

// The slide number of a slide file "<id>_<n>.<ext>": the digits between the
// last "_" and the following "."; 0 when there are none.
int SlideNumber(const wxString& file)
{
    const int underscore = file.Find('_', true);
    if (underscore == wxNOT_FOUND)
        return 0;
    wxString number = file.Mid(underscore + 1).BeforeFirst('.');
    long value = 0;
    // At most six characters are accepted, which keeps the value well within an int. "a_12.png"
    // gives 12 and "a_x.png" gives 0, which SelectSlide turns into row -1 and ignores.
    if (number.empty() || number.length() > 6 || !number.ToLong(&value))
        return 0;
    return static_cast<int>(value);
}

}  // namespace

void NMainFrm::ShowNoticeStatus(const wxString& text, const wxString& sound)
{
    statusBar->SetStatusText(text, 0);
    PlaySoundFile(sound);
}

wxString NMainFrm::RecipientName(const wxString& recipientId) const
{
    // An empty id addresses everyone. An id with no known name is shown itself, so the line still
    // tells who was meant.
    if (recipientId.empty())
        return _("everyone");
    const wxString name = GetAttendeeName(recipientId);
    return name.empty() ? recipientId : name;
}

void NMainFrm::AppendMessageLine(int32_t time, const wxString& senderName, bool fromMe, const wxString& header,
                                 const wxString& content)
{
    // The default style is saved before it is changed and put back before the text, so neither
    // this message nor a later one inherits the sender's colour.
    const wxTextAttr plain = messageView->GetDefaultStyle();
    messageView->SetDefaultStyle(wxTextAttr(*wxLIGHT_GREY));
    // The time stamp counts seconds since 1970, and wxDateTime formats it in the local time zone.
    messageView->AppendText(wxDateTime(static_cast<time_t>(time)).Format("[%H:%M:%S] "));
    messageView->SetDefaultStyle(wxTextAttr(fromMe ? *wxBLUE : wxColour(128, 0, 0)));
    messageView->AppendText(senderName + " ");
    messageView->SetDefaultStyle(plain);
    messageView->AppendText(header + "\n" + content + "\n");
}

void NMainFrm::ReadAttendees(NRoomDlg& room, AttendeeArray& attendees)
{
    wxBusyCursor busy;
    // currentMeeting is used without a check, so callers must first make sure a meeting is in
    // progress, as DownloadAttendeeList does. Folder and user id are encoded because they become
    // parts of a query.
    const wxString request = MakeScriptUrl(currentMeeting->GetFolder(), "ngetattendees", currentMeeting->HostKeyQuery()) +
                             "&evtdir=" + EncodeUrlText(currentMeeting->GetEventFolder()) +
                             "&from=" + EncodeUrlText(userID);
    // A list that cannot be read leaves the attendees read so far.
    AttendeeListFile list(request, &room.GetSite(), &attendees, "Dravo");
    list.Load();
}

void NMainFrm::DownloadAttendeeList()
{
    NRoomDlg* room = GetRoom(-1);
    if (!room || !IsMeetingInProgress())
        return;
    AttendeeArray attendees;
    ReadAttendees(*room, attendees);
    const long row = attendeesList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // The selection is carried over by user id, since the refilled list may hold the same attendee
    // in another row and another record.
    const Attendee* selected = reinterpret_cast<const Attendee*>(row >= 0 ? attendeesList->GetItemData(row) : 0);
    FillAttendeeList(attendees, selected ? selected->userId : wxString());
}

void NMainFrm::SelectSlide(int number)
{
    // Slides are numbered from 1 and rows from 0, so slide 3 is row 2. Numbers with no row, such
    // as 0, are ignored.
    const long row = number - 1;
    if (row < 0 || row >= slidesList->GetItemCount())
        return;
    // Without this return, a notice for the slide already selected would still move the focus to
    // the slides view.
    if (GetSelectedSlide() == row)
        return;
    SelectSlideRow(row);
    GetSlidesView()->SetFocus();
    if (infoPanel->IsShown())
        UpdateInformation(row, _("Presentations"));
}

void NMainFrm::OnMeetingStarted(wxCommandEvent& event)
{
    const std::unique_ptr<MeetingNotice> notice = TakeNotice(event);
    if (!notice || !IsMeetingInProgress())
        return;
    // Whoever else sent the start becomes the meeting's host; a start of one's own leaves the host
    // id as it is.
    if (notice->senderId != userID)
        currentMeeting->SetHostID(notice->senderId);
    // The start's own notes stay beside it.
    statusBar->SetStatusText(startNotes.empty() ? _("meeting started") : _("meeting started") + " - " + startNotes,
                             0);
    DownloadAttendeeList();
}

void NMainFrm::OnDocumentSent(wxCommandEvent& event)
{
    const std::unique_ptr<MeetingNotice> notice = TakeNotice(event);
    if (!notice || !IsMeetingInProgress())
        return;
    // Rounds to the nearest kilobyte but shows at least 1: 1536 bytes give 2048 / 1024 = 2, and
    // 100 bytes give 0, raised to 1. The sum is made in 64 bits so that a size near the 32-bit
    // limit cannot overflow.
    const int kilobytes = std::max(1, static_cast<int>((static_cast<int64_t>(notice->size) + 512) / 1024));
    ShowChatNotice(*notice,
                   wxString::Format(_("sends '%s' (%d KB) to %s:"), notice->fileName, kilobytes,
                                    RecipientName(notice->subjectId)),
                   currentMeeting->GetFolderURL() + "/" + notice->content);
}

void NMainFrm::OnAttendeeJoined(wxCommandEvent& event)
{
    const std::unique_ptr<MeetingNotice> notice = TakeNotice(event);
    if (!notice || !notice->attendee || !meetingRunning)
        return;
    std::unique_ptr<Attendee> attendee = std::move(notice->attendee);
    MarkHost(*attendee);
    // The name is copied now because the attendee pointer is empty once the record has been
    // released to the list.
    const wxString name = attendee->card.fullName;
    // Only a new attendee is added. One already listed keeps its row, and the record from the
    // notice is deleted on return.
    if (!FindAttendee(attendee->userId)) {
        const long count = attendeesList->GetItemCount();
        // A raised hand puts the newcomer in row 1, directly below the first row, or in row 0 if
        // the list is empty. Others go to the end.
        const long index = (attendee->flags & Attendee::FlagRaisedHand) ? std::min(1L, count) : count;
        InsertAttendeeRow(index, attendee.release());
        SetAttendeeCount();
    }
    if (notice->senderId != userID)
        ShowNoticeStatus(wxString::Format(_("%s just joined"), name), optionsDlg->GetAttendeeSound());
}

// A line of the message view and, for a notice of another attendee that is
// not quiet, the status text and the message sound.
void NMainFrm::ShowChatNotice(const MeetingNotice& notice, const wxString& header, const wxString& content)
{
    // One's own messages also come back as notices; they get their line in the view, but no status
    // text or sound.
    const bool fromMe = notice.senderId == userID;
    AppendMessageLine(notice.time, GetAttendeeName(notice.senderId), fromMe, header, content);
    if (!fromMe && !notice.quiet)
        ShowNoticeStatus(wxString::Format(_("%s sends a message"), GetAttendeeName(notice.senderId)),
                         optionsDlg->GetMessageSound());
}

void NMainFrm::OnMessageReceived(wxCommandEvent& event)
{
    const std::unique_ptr<MeetingNotice> notice = TakeNotice(event);
    if (notice)
        ShowChatNotice(*notice, wxString::Format(_("says to %s:"), RecipientName(notice->subjectId)),
                       notice->content);
}

void NMainFrm::OnUrlSent(wxCommandEvent& event)
{
    const std::unique_ptr<MeetingNotice> notice = TakeNotice(event);
    if (notice)
        ShowChatNotice(*notice, wxString::Format(_("sends a Web page to %s:"), RecipientName(notice->subjectId)),
                       notice->content);
}

void NMainFrm::SetScreenSharedByOther(bool shared)
{
    toolBar->EnableTool(ID_TOOL_SHARE_SCREEN, !shared);
    GetMenuBar()->Enable(ID_SHARE_SCREEN, !shared);
    // Both ways of sharing the screen are blocked while another attendee shares, and mode 3 marks
    // that state. Ending it sets the mode back to 0.
    sharingMode = shared ? 3 : 0;
}

void NMainFrm::ShowViewerForNotice()
{
    // Sends the menu's own command, so the viewer opens by the same handler as when the user picks
    // the item. ProcessWindowEvent returns only after that handler has run, so callers can set
    // sharingMode afterwards.
    wxCommandEvent show(wxEVT_MENU, ID_SHOW_VIEWER);
    show.SetEventObject(this);
    ProcessWindowEvent(show);
}

void NMainFrm::OnScreenShared(wxCommandEvent& event)
{
    // The returned pointer is not kept, so the record is deleted at the end of this statement.
    TakeNotice(event);
    if (!IsMeetingInProgress())
        return;
    ShowViewerForNotice();
    SetScreenSharedByOther(true);
}

void NMainFrm::OnScreenSharingEnded(wxCommandEvent& event)
{
    TakeNotice(event);
    // Done even when no meeting is in progress, so the sharing controls do not stay disabled after
    // a meeting.
    SetScreenSharedByOther(false);
}

void NMainFrm::OnAttendeesChanged(wxCommandEvent& event)
{
    std::unique_ptr<AttendeeArray> attendees(static_cast<AttendeeArray*>(event.GetClientData()));
    event.SetClientData(nullptr);
    if (!attendees)
        return;
    // attendeesChanged is set by the handlers that change a flag in the list themselves. The next
    // full list is then dropped once, so that it does not overwrite that change, and the list
    // after it is used again.
    if (attendeesChanged || !meetingRunning) {
        attendeesChanged = false;
        // The array holds plain pointers, so deleting it alone would leak the attendees of a list
        // that is not shown.
        for (Attendee* attendee : *attendees) delete attendee;
        return;
    }
    const long row = attendeesList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const Attendee* selected = reinterpret_cast<const Attendee*>(row >= 0 ? attendeesList->GetItemData(row) : 0);
    // The id is copied before FillAttendeeList rebuilds the rows, because selected points to a
    // record of the old list.
    const wxString selectedId = selected ? selected->userId : wxString();
    const wxString presenter = currentMeeting ? currentMeeting->GetPresenterID() : wxString();
    bool presenterListed = false;
    // The new list is searched before it is handed to FillAttendeeList, while its records are
    // still at hand here.
    for (const Attendee* attendee : *attendees) presenterListed = presenterListed || attendee->userId == presenter;
    FillAttendeeList(*attendees, selectedId);

    // The presenter left: presenting comes back to the host.
    if (currentMeeting && currentMeeting->IsHost(userID) && presenter != userID && !presenterListed) {
        long ownRow = -1;
        // Needs the host's own row, so it can only come after the refill.
        if (FindAttendee(userID, &ownRow))
            SetPresenterPermission(true, ownRow);
    }
}

void NMainFrm::OnSlideSent(wxCommandEvent& event)
{
    const std::unique_ptr<MeetingNotice> notice = TakeNotice(event);
    if (!notice)
        return;
    const bool fromMe = notice->senderId == userID;
    // A slide sent by this program under the user's own id is skipped, as it started here. One
    // sent under the same id by another program is still followed.
    if ((IsOwnAgent(notice->userAgent) && fromMe) || !meetingRunning)
        return;
    if (!fromMe) {
        ShowViewerForNotice();
        sharingMode = 1;
    }
    const wxString file = notice->content.AfterLast('/');
    // The row moves only if the file name contains the id of the selected presentation; an empty
    // id would match any file, so it is ruled out first.
    const PresentationItem* item = presentationChoice->GetSelectedPresentation();
    if (item && !item->id.empty() && file.Contains(item->id))
        SelectSlide(SlideNumber(file));
}

void NMainFrm::OnCloseViewer(wxCommandEvent&)
{
    KillViewer();
}

void NMainFrm::OnAttendeeLeft(wxCommandEvent& event)
{
    // This event carries a bare Attendee that only names who left. It is deleted here, separately
    // from the listed record, whose row is found by user id.
    const std::unique_ptr<Attendee> attendee(static_cast<Attendee*>(event.GetClientData()));
    event.SetClientData(nullptr);
    if (!attendee || !meetingRunning)
        return;
    long row = -1;
    if (FindAttendee(attendee->userId, &row)) {
        DeleteAttendeeRow(row);
        SetAttendeeCount();
    }
}

void NMainFrm::OnQuestionReceived(wxCommandEvent& event)
{
    const std::unique_ptr<MeetingNotice> notice = TakeNotice(event);
    if (!notice || !notice->question)
        return;
    // The running question is kept even when no meeting is running, and it outlives the notice
    // because OnPollResults needs it later. The previous one is deleted first.
    delete runningPollQuestion;
    runningPollQuestion = notice->question.release();
    if (!meetingRunning)
        return;
    if (pollResultsDlg && pollResultsDlg->IsShown())
        pollResultsDlg->EndModal(wxID_CANCEL);
    if (!questionDlg)
        questionDlg = new NQuestionDlg(this, kQuestionDialogId, _("Question"), wxDefaultPosition, wxSize(400, 300));
    else if (questionDlg->IsShown())
        questionDlg->EndModal(wxID_CANCEL);
    questionDlg->SetQuestion(*runningPollQuestion, GetAttendeeName(notice->senderId));
    // ShowModal runs its own event loop, so other notices are handled while the question is open.
    // That is why the pointer is tested again before its id is read. Any result other than OK
    // sends no answer.
    if (questionDlg->ShowModal() == wxID_OK && runningPollQuestion) {
        SendAnswerEvent answer(runningPollQuestion->id, questionDlg->GetChosenAnswer());
        answer.Send(wxString(), wxString(), wxString());
    }
}

void NMainFrm::OnQuestionEnded(wxCommandEvent& event)
{
    TakeNotice(event);
    if (questionDlg && questionDlg->IsShown())
        questionDlg->EndModal(wxID_CANCEL);
}

void NMainFrm::OnPollResults(wxCommandEvent& event)
{
    const std::unique_ptr<MeetingNotice> notice = TakeNotice(event);
    if (questionDlg && questionDlg->IsShown())
        questionDlg->EndModal(wxID_CANCEL);
    if (!pollResultsDlg)
        pollResultsDlg = new NPollResultsDlg(this, kPollResultsDialogId, _("Polling/Quiz Results"));
    else if (pollResultsDlg->IsShown())
        pollResultsDlg->EndModal(wxID_CANCEL);
    if (!notice || !runningPollQuestion || !IsMeetingInProgress())
        return;
    // A copy is changed, so the correct answer from the notice does not get into the running
    // question.
    PollQuestion question = *runningPollQuestion;
    if (notice->question)
        question.correct = notice->question->correct;
    pollResultsDlg->SetQuestion(question, false);
    pollResultsDlg->SetMeeting(currentMeeting);
    if (notice->tally) {
        PollCounts counts;
        counts.total = notice->tally->total;
        counts.counts = notice->tally->counts;
        pollResultsDlg->SetCounts(counts);
    }
    pollResultsDlg->Show();
}

void NMainFrm::OnAttendeeState(wxCommandEvent& event)
{
    const std::unique_ptr<MeetingNotice> notice = TakeNotice(event);
    if (!notice)
        return;
    SetAttendeeBit(notice->subjectId, Attendee::BitDrawing, notice->state);
    // Makes OnAttendeesChanged drop the next full list, so the flag just set here stays.
    attendeesChanged = true;
}

void NMainFrm::OnAttendeeStatus(wxCommandEvent& event)
{
    const std::unique_ptr<MeetingNotice> notice = TakeNotice(event);
    if (!notice || !IsMeetingInProgress())
        return;
    SetAttendeeBit(notice->subjectId, Attendee::BitPresenter, notice->state);
    attendeesChanged = true;
    // The presenter's controls are switched on or off at the next update.
    RequestUpdate(notice->state ? UPDATE_PRESENTER_ON : UPDATE_PRESENTER_OFF);
}

int NMainFrm::SetAttendeeBit(const wxString& userId, int bit, bool value)
{
    int changed = 0;
    for (long row = 0; row < attendeesList->GetItemCount(); ++row) {
        auto* attendee = reinterpret_cast<Attendee*>(attendeesList->GetItemData(row));
        if (attendee && attendee->userId == userId) {
            // The record in the list is changed in place, so the icon must be refreshed to show
            // it. The loop goes on after a match, and the result counts the rows changed; 0 means
            // the user is not listed.
            attendee->SetFlag(bit, value);
            RefreshAttendeeIcon(row);
            ++changed;
        }
    }
    return changed;
}

void NMainFrm::OnViewerShown(wxCommandEvent&)
{
    if (IsMeetingInProgress())
        ShowViewerForNotice();
    // Set after the viewer command has been handled, so mode 2 is what remains.
    sharingMode = 2;
}

void NMainFrm::OnHandRaised(wxCommandEvent& event)
{
    const std::unique_ptr<MeetingNotice> notice = TakeNotice(event);
    if (!notice)
        return;
    SetAttendeeBit(notice->senderId, Attendee::BitRaisedHand, notice->state);
    attendeesChanged = true;
    // Only raising a hand moves the row and plays the sound; when it is lowered, the flag and icon
    // change and the row stays where it is.
    if (notice->state) {
        long row = -1;
        if (Attendee* attendee = FindAttendee(notice->senderId, &row)) {
            // To the top: the row is made again at index 0 for the same record.
            attendeesList->SetItemPtrData(row, 0);
            // The row's data were cleared first, so nothing that runs on the deletion can reach
            // the record through the row. The record lives on and passes to the new row.
            attendeesList->DeleteItem(row);
            InsertAttendeeRow(0, attendee);
        }
        ShowNoticeStatus(wxString::Format(_("%s raises a hand"), GetAttendeeName(notice->senderId)),
                         optionsDlg->GetRaiseHandSound());
    }
    attendeesList->Refresh();
}

void NMainFrm::OnSharingModeCleared(wxCommandEvent&)
{
    sharingMode = 0;
}
