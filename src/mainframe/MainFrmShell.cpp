// Commands that leave meetings and rooms alone: the options, profile and
// audio devices dialogs, the program logs and the maker's FAQ and feedback
// pages.
#include "mainframe/MainFrm.h"

#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "mainframe/MainFrmIds.h"
#include "mainframe/PendingDialogs.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/FtpProfile.h"
#include "net/InitFile.h"
#include "net/WebLinks.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/Shell.h"
#include "util/TextUtil.h"

using namespace mainframe_ids;

namespace {

// The agent name the maker's pages are asked with.
const char kAgentName[] = "dravop";

}  // namespace

bool NMainFrm::EnsureProfile()
{
    const wxString before = profileDlg->GetName();
    if (profileDlg->ShowModal() != wxID_OK)
        return false;
    if (profileDlg->GetName() != before) {
        // A running meeting knows the user by the id as host and presenter,
        // in its session file and in what it saves on the site: the new id
        // comes once the meeting has ended.
        if (meetingRunning)
            userIDDue = true;
        else
            SetUserID(NewUserID());
        SaveSettings();
        userNameText->SetLabelText(profileDlg->GetName());
        headerPanel->Layout();
    }
    return true;
}

void NMainFrm::ApplyDueUserID()
{
    if (!userIDDue || meetingRunning)
        return;
    userIDDue = false;
    SetUserID(NewUserID());
    SaveSettings();
}

void NMainFrm::OnOptions(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const FtpProfile* before = optionsDlg->GetCurrentProfile();
    if (optionsDlg->ShowModal() == wxID_OK) {
        optionsDlg->SaveSettings();
        const FtpProfile* after = optionsDlg->GetCurrentProfile();
        if (after && !after->IsIncomplete() && after != before) {
            const DeploymentSwitches* config = GetMainFrameHost().GetDeployment();
            const bool oneRoomKept = roomCombo->GetCount() > 0 && config && config->singleRoom;
            if (!oneRoomKept && ShowMessageBox(_("Do you want to create a new meeting room?"),
                                               wxYES_NO | wxICON_QUESTION, this) == wxYES) {
                wxCommandEvent newRoom(wxEVT_MENU, ID_NEW_ROOM);
                GetEventHandler()->AddPendingEvent(newRoom);
            }
        }
    }
    Raise();
}

void NMainFrm::OnProfile(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    EnsureProfile();
    Raise();
}

void NMainFrm::OnAudioDevices(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    if (audioDevicesDlg->ShowModal() == wxID_OK) {
        audioDevicesDlg->SaveSettings();
        // The hint tells how to switch the webcast on: a meeting that has it
        // on already needs none.
        const NMeetingInfoDlg* meeting = GetRoom(-1) ? GetSelectedMeeting() : nullptr;
        if (audioDevicesDlg->InputCount > 0 && !(meeting && meeting->webcast))
            ShowMessageBox(_("To enable live audio webcast for a meeting,\ndouble-click the meeting and set its 'Voice' option."),
                           wxOK | wxICON_INFORMATION, this);
    }
    Raise();
}

void NMainFrm::ShowServiceAvailability()
{
    wxMenuBar* menuBar = GetMenuBar();
    if (!menuBar || !webLinks)
        return;
    const InitFile* init = GetMainFrameHost().GetInitFile();
    const struct {
        int id;
        wxString address;
        const char* help;
    } services[] = {
        {ID_HELP_CONTENTS, webLinks->GetHelpUrl(wxString()), wxTRANSLATE("Opens the manual.")},
        {ID_FAQ, init ? init->faqUrl : wxString(), wxTRANSLATE("Opens the answers to frequent questions.")},
        {ID_CHECK_UPDATES, webLinks->GetUpdateUrl(wxString()),
         wxTRANSLATE("Opens the page that tells whether a newer version is available.")},
        {ID_REPORT_PROBLEM, webLinks->GetReportProblemUrl(wxString(), wxString(), wxString()),
         wxTRANSLATE("Opens the page for problem reports.")},
        {ID_SEND_FEEDBACK, init ? init->feedbackUrl : wxString(), wxTRANSLATE("Opens the page for feedback.")},
    };
    for (const auto& service : services) {
        wxMenuItem* item = menuBar->FindItem(service.id);
        if (!item)
            continue;
        const bool available = !service.address.empty();
        item->Enable(available);
        item->SetHelp(available ? wxGetTranslation(service.help)
                                : _("Not available in this installation: no address is configured for this "
                                    "service (init.xml)."));
    }
}

void NMainFrm::OnFaq(wxCommandEvent&)
{
    const MainFrameHost& host = GetMainFrameHost();
    const InitFile* init = host.GetInitFile();
    if (!init || init->faqUrl.empty()) {
        OpenWebLink(wxString());
        return;
    }
    if (IsLocalPage(init->faqUrl))
        OpenWebLink(init->faqUrl);
    else
        OpenWebLink(init->faqUrl + wxString::Format("?agent=%s&locale=%s", kAgentName, host.GetLocaleName()));
}

// The profile's values go into the address each escaped as one query value,
// so that "&" or "#" in a company name can neither add keys nor cut the address.
void NMainFrm::OnSendFeedback(wxCommandEvent&)
{
    const InitFile* init = GetMainFrameHost().GetInitFile();
    if (!init || init->feedbackUrl.empty()) {
        OpenWebLink(wxString());
        return;
    }
    wxString address = init->feedbackUrl;
    if (profileDlg && !IsLocalPage(address)) {
        address += "?name=" + EncodeUrlText(profileDlg->GetName());
        const struct {
            const char* key;
            wxString value;
        } optional[] = {
            {"title", profileDlg->GetTitle()},
            {"company", profileDlg->GetCompany()},
            {"email", profileDlg->GetEmail()},
        };
        for (const auto& field : optional) {
            if (!field.value.empty())
                address += wxString::Format("&%s=", field.key) + EncodeUrlText(field.value);
        }
    }
    OpenWebLink(address);
}

void NMainFrm::ShowProgramLog(const wxString& fileName)
{
    const wxString path = GetTempFolder() + fileName;
    // The system's opener, never a text editor by itself: an editor for the
    // terminal would run without one.
    if (wxFileName::FileExists(path)) {
        const int opened = ShellOpen(path, wxString());
        if (opened != kShellOpenDone && opened != kShellFailureReported)
            ReportError(_("Couldn't open '%s'."), path);
    } else
        ShowMessageBox(_("Program log is not available."), wxOK | wxICON_INFORMATION, this);
}

void NMainFrm::OnCurrentLog(wxCommandEvent&)
{
    ShowProgramLog("dravo.log");
}

void NMainFrm::OnPreviousLog(wxCommandEvent&)
{
    ShowProgramLog("dravo_prev.log");
}
