// The invitation dialog's messenger page: the friend list, the recipients and
// the chat messages sent through the program's messenger link.
#include "features/InviteDlg.h"

#include "features/SkypeContacts.h"
#include "features/SkypeLink.h"
#include "features/SkypeReplies.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/OperationProgress.h"

#include <vector>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/textdlg.h>

namespace {

// Starts at -1 to include row 0 and walks forward, so the rows come back in ascending order.
// OnRemoveContacts depends on that order.
std::vector<long> SelectedRows(wxListCtrl* list)
{
    std::vector<long> rows;
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

}  // namespace

void NInviteDlg::OnPageChanged(wxBookCtrlEvent& event)
{
    const int page = event.GetSelection();
    // The page is recognised by its translated title, the same text CreateControls gives it, so
    // the two strings must stay alike.
    if (page < 0 || !notebook_->GetPageText(page).Contains(_("Skype")))
        return;
    // Loads the contacts by itself only on the first visit. The click is posted rather than
    // handled here, so the page change finishes before the waiting and the progress dialog begin.
    if (GetSkypeContacts().empty() && !AreSkypeContactsRefreshed()) {
        wxCommandEvent click(wxEVT_BUTTON, ID_REFRESH);
        click.SetEventObject(refresh_);
        wxPostEvent(this, click);
    }
}

void NInviteDlg::OnRefreshContacts(wxCommandEvent&)
{
    // Marked before connecting, so a failed attempt is not repeated at each page change; the
    // Refresh button still tries again.
    MarkSkypeContactsRefreshed();
    // Leaves before the old contacts are cleared, so without a connection the present list stays
    // usable.
    if (!link_ || !link_->Connect())
        return;
    ClearSkypeContacts();
    FetchContacts();
    // Rebuilds the rows even after an aborted fetch, because the old rows still point to the
    // contacts just cleared.
    TransferDataToWindow();
}

// Asks for the friend names first, then sends two queries per friend, one at a time: each reply is
// read before the next command replaces it. Stopping early keeps the contacts added so far.
void NInviteDlg::FetchContacts()
{
    wxArrayString friends;
    link_->SearchFriends();
    link_->WaitForReply();
    const wxString reply = link_->GetReply();
    if (ReplyStartsWith(reply, "USERS")) {
        friends = FriendNamesFromReply(reply);
    } else if (ReplyStartsWith(reply, "ERROR")) {
        ReportErrorText(reply);
        return;
    }

    // Two steps per friend plus one: 3 friends give a range of 7, and an empty list still gives 1
    // rather than 0.
    OperationProgressDialog progress(_("Progress"), _("Connecting to Skype..."), int(2 * friends.size() + 1),
                                     wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
    int step = 0;
    for (const wxString& name : friends) {
        link_->GetUser(name, "FULLNAME");
        if (!link_->WaitForReplyWithProgress(&progress, &step))
            return;
        const wxString fullNameReply = link_->GetReply();
        // An error reply ends the whole fetch, while any other unexpected reply skips just this
        // friend.
        if (!ReplyStartsWith(fullNameReply, "USER")) {
            if (ReplyStartsWith(fullNameReply, "ERROR")) {
                ReportErrorText(fullNameReply);
                return;
            }
            continue;
        }
        link_->GetUser(name, "ONLINESTATUS");
        if (!link_->WaitForReplyWithProgress(&progress, &step))
            return;
        // Created only after both waits succeeded, so an abort between the two queries leaves no
        // half-filled contact in the list.
        auto contact = std::make_unique<SkypeContact>();
        contact->statusText = StatusTextFromReply(link_->GetReply());
        contact->status = SkypeStatusCode(contact->statusText);
        contact->skypeName = name;
        contact->fullName = FullNameFromReply(fullNameReply, name);
        AddSkypeContact(std::move(contact));
    }
}

void NInviteDlg::OnContactSelected(wxListEvent&)
{
    add_->Enable();
}

void NInviteDlg::OnContactDeselected(wxListEvent&)
{
    add_->Disable();
}

void NInviteDlg::OnRecipientSelected(wxListEvent&)
{
    remove_->Enable();
}

void NInviteDlg::OnRecipientDeselected(wxListEvent&)
{
    remove_->Disable();
}

// Appends to the list and to recipientNames_ together: row i shows the label, and entry i holds
// the name the message goes to. Both must change in step.
void NInviteDlg::AddRecipient(const wxString& label, int image, const wxString& name)
{
    recipients_->InsertItem(recipients_->GetItemCount(), label, image);
    recipientNames_.push_back(name);
}

void NInviteDlg::OnAddContacts(wxCommandEvent&)
{
    for (long row : SelectedRows(contacts_)) {
        // The item data is the contact pointer stored by TransferDataToWindow, valid while that
        // contact is still in the shared list.
        const auto* contact = reinterpret_cast<const SkypeContact*>(contacts_->GetItemData(row));
        if (contact)
            AddRecipient(contacts_->GetItemText(row), contact->status, contact->skypeName);
    }
    if (recipients_->GetItemCount() > 0)
        send_->Enable();
}

void NInviteDlg::OnRemoveContacts(wxCommandEvent&)
{
    const std::vector<long> rows = SelectedRows(recipients_);
    // Removes from the bottom up because each deletion shifts the later rows. With rows 1 and 3
    // selected, 3 goes first and 1 still means the same recipient.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        recipients_->DeleteItem(*row);
        recipientNames_.RemoveAt(size_t(*row));
    }
    if (recipients_->GetItemCount() == 0)
        send_->Disable();
}

void NInviteDlg::OnAddOtherContact(wxCommandEvent&)
{
    const wxString name = wxGetTextFromUser(_("Enter Skype name of the person you want to invite:"), _("Input"),
                                            wxString(), this, wxDefaultCoord, wxDefaultCoord, true);
    if (name.empty())
        return;
    // The name stands in a command, where a blank or a line break would
    // change what the client is asked to do.
    if (!IsValidSkypeName(name)) {
        ReportError(_("Couldn't add '%s': a Skype name has no blanks or control characters."), name);
        return;
    }
    // There is no known status for a typed name, so -1 gives the row no image, and the name serves
    // as its own label.
    AddRecipient(name, -1, name);
    send_->Enable();
}

void NInviteDlg::OnSendToContacts(wxCommandEvent&)
{
    if (recipientNames_.empty() || !link_ || !link_->Connect())
        return;
    const wxString text = GetInvitationText();
    wxString sent, failed;
    for (size_t i = 0; i < recipientNames_.size(); ++i) {
        const wxString label = recipients_->GetItemText(long(i));
        const bool queued = link_->SendChatMessage(recipientNames_[i], text);
        // Waits only when the message was queued; otherwise there would be no reply to wait for.
        const bool answered = queued && link_->WaitForReply();
        if (IsChatMessageSent(link_->GetReply()))
            sent += "\n " + label;
        else
            failed += "\n " + label;
        // A missing answer to a queued message ends the sending, and the remaining recipients are
        // not tried.
        if (queued && !answered)
            break;
    }
    // Any failure takes precedence: the success message appears only when no recipient is in the
    // failed list.
    if (!failed.empty())
        ShowMessageBox(wxString::Format(_("Couldn't send invitation to Skype users: %s"), failed),
                       wxOK | wxICON_INFORMATION, this);
    else if (!sent.empty())
        ShowMessageBox(wxString::Format(_("Invitation is sent to Skype users: %s"), sent),
                       wxOK | wxICON_INFORMATION, this);
}
