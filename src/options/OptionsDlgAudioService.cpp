// The Audio Conference page's service buttons: Request, Verify and Delete ask
// the audio-conference provider's web service for a conference number with
// its codes, check the shown ones or delete them.
#include "options/OptionsDlg.h"

#include "net/InitFile.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "options/OptionsHost.h"
#include "options/ProfileRules.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/TextUtil.h"

#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

namespace {

// "&reseller=<vendor id>" with a product initialisation file, else nothing.
wxString ResellerQuery()
{
    const InitFile* init = GetOptionsHost().GetInitFile();
    return init ? "&reseller=" + EncodeUrlText(init->vendorId) : wxString();
}

// "&phone=..&modcode=..&attcode=..", every value escaped: a code is the
// user's text and must not add keys of its own.
wxString NumbersQuery(const wxString& phone, const wxString& hostCode, const wxString& attendeeCode)
{
    return "&phone=" + EncodeUrlText(phone) + "&modcode=" + EncodeUrlText(hostCode) +
           "&attcode=" + EncodeUrlText(attendeeCode);
}

// Only Yes lets the caller go on; No is the default button, so Enter pressed by habit deletes
// nothing.
bool ConfirmDeletion(wxWindow* parent)
{
    return ShowMessageBox(_("The current phone number and codes will be deleted.\nDo you want to proceed?"),
                          wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, parent) == wxYES;
}

}  // namespace

// Fills all three strings even when it returns false; true means that none is empty. The phone is
// tested after StripDashes, the codes as typed.
bool NOptionsDlg::ReadServiceNumbers(wxString& phone, wxString& hostCode, wxString& attendeeCode) const
{
    phone = StripDashes(phoneNumberText->GetValue());
    hostCode = hostCodeText->GetValue();
    attendeeCode = attendeeCodeText->GetValue();
    return !phone.empty() && !hostCode.empty() && !attendeeCode.empty();
}

// Sets reply whether or not the request worked, so callers can show it as the status. True needs
// both a successful transfer and a text that starts with RESPONSE.
bool NOptionsDlg::AudioServiceRequest(wxString& reply, const wxString& query)
{
    wxBusyCursor busy;
    UrlTransfer transfer;
    const bool ok = transfer.Get(AudioServiceUrl + "?" + query, false);
    size_t length = 0;
    // The pointer comes from the local transfer, so the bytes become text before it goes out of
    // scope. Null gives an empty reply.
    const char* data = transfer.GetResponseData(length);
    reply = data ? TextFromUtf8(data, length) : wxString();
    return ok && reply.StartsWith("RESPONSE");
}

void NOptionsDlg::OnRequestNumberClick(wxCommandEvent&)
{
    // The three button handlers share OptionsBusy, so a click that arrives while one of them still
    // waits in its message box returns at once.
    ReentryGuard guard(OptionsBusy);
    if (!guard.Acquired())
        return;
    wxString phone, hostCode, attendeeCode;
    const bool allFilled = ReadServiceNumbers(phone, hostCode, attendeeCode);
    wxString query = "request=1&respond=1" + ResellerQuery();
    // Only a complete set of old numbers is named in the request, and only then is there a
    // question. With one field empty, a new number is asked for without mentioning the others.
    if (allFilled) {
        if (!ConfirmDeletion(this))
            return;
        query += NumbersQuery(phone, hostCode, attendeeCode);
    }
    audioStatus->SetLabel(_("Processing..."));
    wxString reply;
    if (AudioServiceRequest(reply, query)) {
        const wxArrayString tokens = wxStringTokenize(reply, "\n ", wxTOKEN_STRTOK);
        // "RESPONSE OK 5551234 11 22" gives five tokens: the phone is tokens[2], the codes are
        // tokens[3] and tokens[4]. The size is tested first because a shorter reply has no such
        // elements. wxTOKEN_STRTOK drops empty tokens, so a space before a newline shifts nothing.
        if (tokens.size() >= 5 && tokens[0] == "RESPONSE" && tokens[1] == "OK") {
            DefPhoneNumber = FormatPhoneNumber(tokens[2]);
            DefHostCode = tokens[3];
            DefAttendeeCode = tokens[4];
            ShowNumbers(DefPhoneNumber, DefHostCode, DefAttendeeCode);
            SaveSettings();
        }
    }
    audioStatus->SetLabel(reply);
}

void NOptionsDlg::OnVerifyNumberClick(wxCommandEvent&)
{
    ReentryGuard guard(OptionsBusy);
    if (!guard.Acquired())
        return;
    wxString phone, hostCode, attendeeCode;
    if (!ReadServiceNumbers(phone, hostCode, attendeeCode)) {
        audioStatus->SetLabel(wxString());
        return;
    }
    audioStatus->SetLabel(_("Processing..."));
    wxString reply;
    // The result is not needed: verifying changes no member, and the reply is shown either way.
    AudioServiceRequest(reply, "verify=1&respond=1" + NumbersQuery(phone, hostCode, attendeeCode) + ResellerQuery());
    audioStatus->SetLabel(reply);
}

void NOptionsDlg::OnDeleteNumberClick(wxCommandEvent&)
{
    ReentryGuard guard(OptionsBusy);
    if (!guard.Acquired())
        return;
    wxString phone, hostCode, attendeeCode;
    if (!ReadServiceNumbers(phone, hostCode, attendeeCode)) {
        audioStatus->SetLabel(wxString());
        return;
    }
    if (!ConfirmDeletion(this))
        return;
    audioStatus->SetLabel(_("Processing..."));
    wxString reply;
    if (AudioServiceRequest(reply, "delete=1&respond=1" + NumbersQuery(phone, hostCode, attendeeCode) +
                                       ResellerQuery())) {
        // Only the service's numbers go; the user's own, in PhoneNumber, HostCode and
        // AttendeeCode, stay.
        DefPhoneNumber.clear();
        DefHostCode.clear();
        DefAttendeeCode.clear();
        ShowNumbers(DefPhoneNumber, DefHostCode, DefAttendeeCode);
        SaveSettings();
    }
    audioStatus->SetLabel(reply);
}
