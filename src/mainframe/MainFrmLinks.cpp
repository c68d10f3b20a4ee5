// The poll exchange of a running meeting, the addresses clicked in the
// window's read-only texts, and the chat of the (hidden) Messages page.
#include "mainframe/MainFrm.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "features/NPollResultsDlg.h"
#include "mainframe/MainFrmIds.h"
#include "mainframe/PendingDialogs.h"
#include "mainframe/TextCtrl.h"
#include "meeting/Attendee.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/PollQuestion.h"
#include "room/NRoomDlg.h"  // GetUrlFromEvent
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/Shell.h"
#include "util/TextUtil.h"

using namespace mainframe_ids;

namespace {

constexpr int kPollResultsId = 11200;

// The texts around these addresses come from the site and from attendees:
// only web pages and mail addresses are handed to the system.
bool IsOpenableAddress(const wxString& address)
{
    const wxString lower = address.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://") || lower.StartsWith("mailto:");
}

}  // namespace

// Stores the five values as given: nothing is checked and no control is refreshed. The handlers
// below read them together, so running and meeting have to agree.
void NMainFrm::SetLiveMeetingState(bool running, NMeetingInfoDlg* meeting, const wxString& host,
                                   const wxString& presenter, int mode)
{
    meetingRunning = running;
    currentMeeting = meeting;
    hostID = host;
    presenterID = presenter;
    sharingMode = mode;
}

// Runs one poll from start to end under the guard: pick a question, send it, show the results
// until their window closes, send the end event, then offer the counts to the attendees.
void NMainFrm::OnMainmenuPollClick(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const bool isPresenter = IsPresenter();
    const bool mayPoll = meetingRunning && (isPresenter || hostID == userID);
    pollDlg->EnablePoll(mayPoll);
    // The dialog opens even for someone who may not poll. For them OK counts like Cancel, so
    // nothing is sent.
    if (pollDlg->ShowModal() != wxID_OK || !mayPoll) {
        Raise();
        return;
    }
    NRoomDlg* room = GetRoom(-1);
    if (!room)
        return;
    if (!pollDlg->GetSelectedQuestion()) {
        ReportError("OnMainmenuPollClick: null pointer");
        return;
    }
    PollQuestion question;
    // The steps below work on this copy: the results window and the final event use the same
    // question whatever the dialog holds later.
    pollDlg->CopySelectedQuestion(question);
    SendQuestionEvent ask(question);
    if (!ask.Send(wxEmptyString, wxEmptyString, wxEmptyString)) {
        // No attendee has the question: the results would wait for nothing.
        ReportError(_("Couldn't send the question to the attendees.\n%s"), ask.GetLastReply());
        Raise();
        return;
    }

    NPollResultsDlg results(this, kPollResultsId, _("Polling/Quiz Results"));
    results.SetQuestion(question, true);
    results.SetSiteConnection(&room->GetSite());
    results.SetMeeting(currentMeeting);
    results.ShowModal();

    // Goes out once the results window has closed and before the host is asked anything, so the
    // question does not stay open while the message box waits.
    EndQuestionEvent end;
    end.Send(wxEmptyString, wxEmptyString, wxEmptyString);
    if (ShowMessageBox(_("Do you want to show the polling/quiz results to the attendees?"),
                       wxYES_NO | wxICON_QUESTION, this) == wxYES) {
        // The two limits are separate constants, so the loop stops at the smaller one. With 5
        // choices and 4 answers, counts[4] would keep its 0.
        int32_t counts[SendResultsEvent::kChoices] = {};
        for (int i = 0; i < SendResultsEvent::kChoices && i < NPollResultsDlg::kAnswers; ++i)
            counts[i] = results.GetCounts()[i];
        SendResultsEvent shown(question.id, results.GetRespondedCount(), counts, question.correct);
        shown.Send(wxEmptyString, wxEmptyString, wxEmptyString);
    }
    Raise();
}

// Shared path of the four click handlers below. Focus moves only when the end is reached: a busy
// frame, an empty address or a missing room returns earlier and leaves it alone, while a refused
// address still moves it.
void NMainFrm::OpenClickedAddress(wxTextUrlEvent& event, wxTextCtrl* text, bool newWindow, bool roomPage,
                                  wxWindow* focus)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    wxString address = GetUrlFromEvent(event, text);
    if (address.empty())
        return;
    if (roomPage) {
        NRoomDlg* room = GetRoom(-1);
        if (!room)
            return;
        // Only an exact match with the room's own address gets the default page added; a longer
        // address below the room is opened as it stands.
        if (address == room->GetRoomURL())
            address = JoinPath(address, room->GetDefaultPage());
    }
    if (IsOpenableAddress(address))
        OpenUrlOrFile(address, newWindow, false);
    else
        Log("Not opened: '%s' is no web or mail address.", address);
    if (focus)
        focus->SetFocus();
}

void NMainFrm::OnInfoUrlClicked(wxTextUrlEvent& event)
{
    // The one caller that passes roomPage as true. As with the meeting and message texts, a new
    // window is asked for only while a meeting runs.
    OpenClickedAddress(event, infoText, meetingRunning, true, infoButton);
}

void NMainFrm::OnLiveUrlClicked(wxTextUrlEvent& event)
{
    OpenClickedAddress(event, liveUrlText, true, false, nullptr);
}

void NMainFrm::OnMeetingUrlClicked(wxTextUrlEvent& event)
{
    OpenClickedAddress(event, meetingUrlText, meetingRunning, false, attendeesList);
}

void NMainFrm::OnMessageUrlClicked(wxTextUrlEvent& event)
{
    OpenClickedAddress(event, messageView, meetingRunning, false, messageEntry);
}

// Gives an empty string both when nothing is selected and when the selected entry carries no
// attendee. SendChatMessage passes the result on without telling the two apart.
wxString NMainFrm::GetMessageRecipient() const
{
    const int selection = recipientChoice->GetSelection();
    if (selection == wxNOT_FOUND)
        return wxString();
    const auto* attendee = static_cast<const Attendee*>(recipientChoice->GetClientData(selection));
    return attendee ? attendee->userId : wxString();
}

// Takes no guard itself: both callers must hold MainFrameBusy before they call it.
void NMainFrm::SendChatMessage()
{
    if (!currentMeeting)
        return;
    wxString text;
    // Lines are joined with nothing between them, so "ab" above "cd" is sent as "abcd".
    for (int line = 0; line < messageEntry->GetNumberOfLines(); ++line)
        text += messageEntry->GetLineText(line);
    if (text.empty())
        return;
    text.Replace("\r", wxEmptyString);
    text.Replace("\n", wxEmptyString);
    SendMessageEvent message(text);
    message.Send(GetMessageRecipient(), userID, currentMeeting->GetHostDisplayName());
    messageEntry->Clear();
}

void NMainFrm::OnSendMessage(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    SendChatMessage();
}

// Keeps the Send button in step with the entry and treats a line break at the end of the text as
// the command to send.
void NMainFrm::OnMessageTextChanged(wxCommandEvent&)
{
    wxWindow* sendButton = FindWindow(ID_SEND_BUTTON);
    const wxString text = messageEntry->GetValue();
    if (text.empty()) {
        if (sendButton && sendButton->IsEnabled())
            sendButton->Disable();
    } else if (text.EndsWith("\n")) {
        // Only sending needs the guard. If another command holds it, the text stays in the entry
        // with its line break, and the next change that still ends in one tries again.
        ReentryGuard guard(MainFrameBusy);
        if (guard.Acquired())
            SendChatMessage();
    } else if (sendButton && !sendButton->IsEnabled()) {
        sendButton->Enable();
    }
}
