// The options dialog's page handlers: the Audio Conference radio buttons and
// service list, the Network page's proxy and connection test, and the Meeting
// Web Site page and service buttons, which site profiles fill in.
#include "options/OptionsDlg.h"

#include "net/InitFile.h"
#include "net/UrlTransfer.h"
#include "options/NetworkSettings.h"
#include "options/OptionRules.h"
#include "util/WindowThreadBusy.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

void NOptionsDlg::ShowNumbers(const wxString& phone, const wxString& hostCode, const wxString& attendeeCode)
{
    phoneNumberText->ChangeValue(phone);
    hostCodeText->ChangeValue(hostCode);
    attendeeCodeText->ChangeValue(attendeeCode);
}

void NOptionsDlg::KeepShownNumbers(wxString& phone, wxString& hostCode, wxString& attendeeCode) const
{
    phone = phoneNumberText->GetValue();
    hostCode = hostCodeText->GetValue();
    attendeeCode = attendeeCodeText->GetValue();
}

void NOptionsDlg::SetNumbersEditable(bool editable)
{
    for (wxTextCtrl* field : {phoneNumberText, hostCodeText, attendeeCodeText})
        field->SetEditable(editable);
}

void NOptionsDlg::ShowServiceRows(bool show)
{
    audioGroup->Show(serviceRows, show, true);
    audioGroup->Layout();
}

// The fields showed the own numbers: they are kept before the service's are shown.
void NOptionsDlg::OnAudioServiceClick(wxCommandEvent& event)
{
    audioStatus->SetLabel(wxString());
    audioServiceChoice->Enable();
    KeepShownNumbers(PhoneNumber, HostCode, AttendeeCode);
    ShowNumbers(DefPhoneNumber, DefHostCode, DefAttendeeCode);
    OnAudioServiceSelected(event);
}

void NOptionsDlg::OnOtherAudioConfClick(wxCommandEvent&)
{
    audioStatus->SetLabel(wxString());
    KeepShownNumbers(DefPhoneNumber, DefHostCode, DefAttendeeCode);
    ShowNumbers(PhoneNumber, HostCode, AttendeeCode);
    ShowServiceRows(false);
    SetNumbersEditable(true);
    audioServiceChoice->Disable();
    audioServiceRadio->SetValue(false);
}

void NOptionsDlg::OnAudioServiceSelected(wxCommandEvent&)
{
    const int selection = audioServiceChoice->GetSelection();
    if (selection != wxNOT_FOUND) {
        const auto* vendor = static_cast<const AudioVendor*>(audioServiceChoice->GetClientData(selection));
        if (vendor && IsServiceVendor(vendor->name)) {
            ShowServiceRows(true);
            SetNumbersEditable(false);
        }
    }
    otherAudioRadio->SetValue(false);
}

void NOptionsDlg::OnProxyServer(wxCommandEvent&)
{
    RunNetworkSettingsDialog();
}

void NOptionsDlg::OnConnect(wxCommandEvent&)
{
    connectResult->SetLabel(wxString());
    const wxString url = testUrlText->GetValue();
    if (url.empty()) {
        connectResult->SetLabel(_("Missing URL"));
        return;
    }
    connectResult->SetLabel(_("Connecting..."));
    LetWindowsPaint();

    // Ctrl held down: this one request is traced in the connection log.
    const bool trace = wxGetKeyState(WXK_CONTROL);
    if (trace)
        UrlTransfer::SetConnectionLog(true);
    UrlTransfer transfer;
    const bool connected = transfer.Get(url, false);
    if (trace)
        UrlTransfer::SetConnectionLog(false);
    connectResult->SetLabel(connected ? _("OK") : wxGetTranslation(transfer.GetErrorText()));
}
