// The options dialog's construction, data transfer, dialog buttons and getters.
#include "options/OptionsDlg.h"

#include "net/FtpProfile.h"
#include "net/InitFile.h"
#include "options/OptionRules.h"
#include "options/OptionsHost.h"
#include "platform/NotebookTabs.h"
#include "util/Log.h"
#include "util/MessageBox.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxString AudioServiceUrl;
bool OptionsBusy = false;

namespace {

// Fallback files of the three alerts; PickAlertSound returns them unless silence or a user file
// applies.
const char kDefaultAttendeeSound[] = "res/attend_meeting.wav";
const char kDefaultMessageSound[] = "res/receive_message.wav";
const char kDefaultRaiseHandSound[] = "res/raise_hand.wav";

}  // namespace

wxIMPLEMENT_CLASS(NOptionsDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NOptionsDlg, wxDialog)
    EVT_CLOSE(NOptionsDlg::OnClose)
    EVT_BUTTON(NOptionsDlg::ID_OK, NOptionsDlg::OnOkClick)
    EVT_BUTTON(NOptionsDlg::ID_CANCEL, NOptionsDlg::OnCancelClick)
    EVT_BUTTON(NOptionsDlg::ID_HELP, NOptionsDlg::OnHelpClick)
    EVT_RADIOBUTTON(NOptionsDlg::ID_HOSTING_RADIO, NOptionsDlg::OnHostingServiceClick)
    EVT_RADIOBUTTON(NOptionsDlg::ID_OWN_SITE_RADIO, NOptionsDlg::OnOwnSiteClick)
    EVT_CHOICE(NOptionsDlg::ID_HOSTING_SERVICE, NOptionsDlg::OnProfileSelected)
    EVT_CHOICE(NOptionsDlg::ID_SITE_PROFILE, NOptionsDlg::OnProfileSelected)
    EVT_BUTTON(NOptionsDlg::ID_ADD_PROFILE, NOptionsDlg::OnAddProfileClick)
    EVT_BUTTON(NOptionsDlg::ID_EDIT_PROFILE, NOptionsDlg::OnEditProfileClick)
    EVT_BUTTON(NOptionsDlg::ID_IMPORT_PROFILE, NOptionsDlg::OnImportProfileClick)
    EVT_BUTTON(NOptionsDlg::ID_EXPORT_PROFILE, NOptionsDlg::OnExportProfileClick)
    EVT_BUTTON(NOptionsDlg::ID_DELETE_PROFILE, NOptionsDlg::OnDeleteProfileClick)
    EVT_BUTTON(NOptionsDlg::ID_VERIFY_LOGIN, NOptionsDlg::OnVerifyLoginClick)
    EVT_RADIOBUTTON(NOptionsDlg::ID_AUDIO_SERVICE_RADIO, NOptionsDlg::OnAudioServiceClick)
    EVT_CHOICE(NOptionsDlg::ID_AUDIO_SERVICE, NOptionsDlg::OnAudioServiceSelected)
    EVT_RADIOBUTTON(NOptionsDlg::ID_OTHER_AUDIO_RADIO, NOptionsDlg::OnOtherAudioConfClick)
    EVT_BUTTON(NOptionsDlg::ID_REQUEST_NUMBER, NOptionsDlg::OnRequestNumberClick)
    EVT_BUTTON(NOptionsDlg::ID_VERIFY_NUMBER, NOptionsDlg::OnVerifyNumberClick)
    EVT_BUTTON(NOptionsDlg::ID_DELETE_NUMBER, NOptionsDlg::OnDeleteNumberClick)
    EVT_CHOICE(NOptionsDlg::ID_ATTENDEE_SOUND, NOptionsDlg::OnSoundSelected)
    EVT_CHOICE(NOptionsDlg::ID_MESSAGE_SOUND, NOptionsDlg::OnSoundSelected)
    EVT_CHOICE(NOptionsDlg::ID_RAISE_HAND_SOUND, NOptionsDlg::OnSoundSelected)
    EVT_BUTTON(NOptionsDlg::ID_PROXY_SERVER, NOptionsDlg::OnProxyServer)
    EVT_BUTTON(NOptionsDlg::ID_CONNECT, NOptionsDlg::OnConnect)
wxEND_EVENT_TABLE()

NOptionsDlg::NOptionsDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    // The order of these steps matters. The controls must exist before LoadSettings fills the
    // choices; ApplyInitFile then overrides what was loaded; FillSoundChoices needs the loaded
    // file names; and ClampStoredIndices measures the stored indices against the filled choices.
    Create(parent, id, caption, pos, size, style);
    const InitFile* init = GetOptionsHost().GetInitFile();
    // With no relay listed and none of the user's own allowed, the page would offer nothing to
    // choose. RemovePage only detaches the page, so its control pointers stay valid for the code
    // that follows.
    if (init && init->relayServers.empty() && !init->relayAllowOwn)
        notebook->RemovePage(kRemoteControlPageIndex);
    LoadSettings();
    ApplyInitFile();
    FillSoundChoices();
    ClampStoredIndices();
    // Sized for the pages that stayed.
    ShowAllTabs(notebook);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
}

NOptionsDlg::~NOptionsDlg()
{
    // Both lists hold their profiles as untyped client data, which the toolkit does not free, so
    // the dialog deletes them here. Clearing the list afterwards leaves no entry pointing at a
    // deleted profile.
    for (wxChoice* list : {siteProfileChoice, hostingChoice}) {
        if (!list)
            continue;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            delete static_cast<FtpProfile*>(list->GetClientData(i));
        list->Clear();
    }
}

void NOptionsDlg::Init()
{
    // Resets indices and flags only; the texts are left alone. The flags form pairs of opposites,
    // such as ChooseService with ChooseProfile or DefRelay with OtherRelay, and code that sets one
    // has to set its partner too.
    AttendeeSoundIndex = MessageSoundIndex = RaiseHandSoundIndex = 0;
    CurrentProfile = CurrentService = 0;
    ChooseService = DefAudioConf = DefRelay = VideoHost = true;
    ChooseProfile = OtherAudioConf = OtherRelay = VideoServer = false;
    AudioServiceIndex = DefRelayChoice = VideoHostChoice = VideoConfType = EnableVideoChoice = 0;
}

bool NOptionsDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    Init();
    // Validation and transfers reach the controls on the notebook pages;
    // command events stop at the dialog.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY | wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    // A first sizing with all pages in place; the constructor sets the size hints again once the
    // unwanted pages are gone.
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre();
    return true;
}

// The deployment's own settings override the stored ones at every start.
void NOptionsDlg::ApplyInitFile()
{
    const InitFile* init = GetOptionsHost().GetInitFile();
    // Without the file both features are off. The constructor's early page removal requires the
    // file, so here both pages are still in the notebook.
    if (!init) {
        RemoteControlEnabled = false;
        VideoEnabled = false;
        notebook->RemovePage(kRemoteControlPageIndex);
        notebook->RemovePage(kVideoPageIndex);
        return;
    }
    // Tells whether the constructor has already removed the page: six pages give 6 > 5, five give
    // 5 > 5, which is false. It has to be read before the video page goes, since that lowers the
    // count too.
    const bool remotePageThere = notebook->GetPageCount() > kRemoteControlPageIndex;
    // Disabling the radio button alone would leave a stored choice of an own server in force, so
    // the flags are switched as well. The relay below is treated the same way.
    if (!init->videoAllowOwn) {
        VideoServer = false;
        VideoHost = true;
        videoServerRadio->Disable();
    }
    if (!init->relayAllowOwn) {
        OtherRelay = false;
        DefRelay = true;
        otherRelayRadio->Disable();
    }
    // The deployment's numbers take the place of the host's own set, so GetPhoneNumber and
    // GetAttendeeCode return them once DefAudioConf is false. TransferDataToWindow keeps their
    // fields read-only.
    if (!init->acNumber.empty()) {
        audioServiceRadio->Disable();
        OtherAudioConf = true;
        DefAudioConf = false;
        PhoneNumber = init->acNumber;
        HostCode = init->acModeratorCode;
        AttendeeCode = init->acAttendeeCode;
    }
    RemoteControlEnabled = init->relayEnabled;
    if (!RemoteControlEnabled && remotePageThere)
        notebook->RemovePage(kRemoteControlPageIndex);
    VideoEnabled = init->videoEnabled;
    if (!VideoEnabled)
        notebook->RemovePage(kVideoPageIndex);
}

void NOptionsDlg::FillSoundChoices()
{
    const wxString defaultSound = _("Default sound");
    const wxString silence = _("Silence");
    // The order of appending must match SoundEntry: 0 default, 1 silence, 2 the user's file. The
    // third entry exists only when there is a user file.
    auto fill = [&](wxChoice* choice, const wxString& userFile, bool userEntry) {
        choice->Clear();
        choice->Append(defaultSound);
        choice->Append(silence);
        if (userEntry)
            choice->Append(UserSoundLabel(userFile));
    };
    // Older versions kept the entry's text for the message and hand sounds.
    auto isUserFile = [&](const wxString& file) {
        return !file.empty() && file != defaultSound && file != silence;
    };
    fill(attendeeSoundChoice, AttendeeSound, !AttendeeSound.empty());
    fill(messageSoundChoice, MessageSound, isUserFile(MessageSound));
    fill(raiseHandSoundChoice, RaiseHandSound, isUserFile(RaiseHandSound));
}

void NOptionsDlg::ClampStoredIndices()
{
    // A stored 2 without a user file meets a list of two entries and becomes 0, the default sound.
    AttendeeSoundIndex = IndexOrFirst(AttendeeSoundIndex, attendeeSoundChoice->GetCount());
    MessageSoundIndex = IndexOrFirst(MessageSoundIndex, messageSoundChoice->GetCount());
    RaiseHandSoundIndex = IndexOrFirst(RaiseHandSoundIndex, raiseHandSoundChoice->GetCount());
    EnableVideoChoice = IndexOrFirst(EnableVideoChoice, startVideoBox->GetCount());
}

bool NOptionsDlg::TransferDataToWindow()
{
    // The members are public and may have changed since the constructor, so they are brought into
    // range again before the base class moves data into the controls.
    ClampStoredIndices();
    if (!wxDialog::TransferDataToWindow())
        return false;
    // One set of three text fields serves both the service's numbers and the host's own; the flags
    // decide which set is shown and whether it can be edited.
    if (DefAudioConf) {
        audioServiceChoice->Enable();
        ShowNumbers(DefPhoneNumber, DefHostCode, DefAttendeeCode);
        ShowServiceRows(true);
        SetNumbersEditable(false);
    }
    if (OtherAudioConf) {
        audioServiceChoice->Disable();
        ShowNumbers(PhoneNumber, HostCode, AttendeeCode);
        ShowServiceRows(false);
        const InitFile* init = GetOptionsHost().GetInitFile();
        SetNumbersEditable(!init || init->acNumber.empty());
    }
    audioStatus->SetLabel(wxString());
    // A made-up event lets the click handlers bring the page into the state that a real click on
    // the chosen radio button would give.
    wxCommandEvent click(wxEVT_RADIOBUTTON);
    if (ChooseService)
        OnHostingServiceClick(click);
    if (ChooseProfile)
        OnOwnSiteClick(click);
    // Cleared after the handlers have run, so the page opens with an empty status.
    webSiteStatus->SetLabel(wxString());
    return true;
}

bool NOptionsDlg::TransferDataFromWindow()
{
    if (!wxDialog::TransferDataFromWindow())
        return false;
    // The fields hold just one of the two number sets, so only that set is overwritten and the
    // other keeps its values. The flag is read after the base transfer, not before.
    if (DefAudioConf)
        KeepShownNumbers(DefPhoneNumber, DefHostCode, DefAttendeeCode);
    else
        KeepShownNumbers(PhoneNumber, HostCode, AttendeeCode);
    return true;
}

void NOptionsDlg::OnClose(wxCloseEvent& event)
{
    CloseConnectionLog();
    // Without Skip the toolkit's own close handling would not run and the dialog would stay open.
    event.Skip();
}

void NOptionsDlg::OnOkClick(wxCommandEvent&)
{
    CloseConnectionLog();
    // A failed validation or transfer leaves the dialog open.
    if (!Validate() || !TransferDataFromWindow())
        return;
    // An own site that cannot work is named before the dialog closes; the
    // user may still close it as it is and come back.
    const FtpProfile* profile = ChooseProfile ? GetCurrentProfile() : nullptr;
    // No profile means no question. The dialog is still shown here, so GetCurrentProfile reads the
    // controls. Any answer but Yes keeps the dialog open, and No is the default button.
    if (profile && profile->IsIncomplete() &&
        ShowCaptionedMessageBox(wxString::Format(_("The site profile '%s' is missing:\n%s\n\nClose the options anyway?"),
                                                 profile->name, profile->MissingFields()),
                                _("Message"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) != wxYES)
        return;
    // Ends a modal showing with this code, or hides a modeless dialog. Nothing is written to the
    // settings store here; the members hold the new options.
    EndDialog(wxID_OK);
}

void NOptionsDlg::OnCancelClick(wxCommandEvent&)
{
    CloseConnectionLog();
    // The members are not read back from the controls, so they keep the values from before the
    // showing unless a handler changed them.
    EndDialog(wxID_CANCEL);
}

void NOptionsDlg::OnHelpClick(wxCommandEvent&)
{
    GetOptionsHost().OpenHelp("Options");
}

// Nothing to copy: the sound getters read the selection straight from the choice.
void NOptionsDlg::OnSoundSelected(wxCommandEvent&)
{
}

wxString NOptionsDlg::SoundFor(const wxChoice* choice, int storedIndex, const wxString& userFile,
                               const wxString& defaultFile) const
{
    return PickAlertSound(choice->GetSelection(), storedIndex, userFile, defaultFile);
}

wxString NOptionsDlg::GetAttendeeSound() const
{
    return SoundFor(attendeeSoundChoice, AttendeeSoundIndex, AttendeeSound, kDefaultAttendeeSound);
}

wxString NOptionsDlg::GetMessageSound() const
{
    return SoundFor(messageSoundChoice, MessageSoundIndex, MessageSound, kDefaultMessageSound);
}

wxString NOptionsDlg::GetRaiseHandSound() const
{
    return SoundFor(raiseHandSoundChoice, RaiseHandSoundIndex, RaiseHandSound, kDefaultRaiseHandSound);
}

wxString NOptionsDlg::GetPhoneNumber() const
{
    return DefAudioConf ? DefPhoneNumber : PhoneNumber;
}

wxString NOptionsDlg::GetAttendeeCode() const
{
    return DefAudioConf ? DefAttendeeCode : AttendeeCode;
}

// Picks one text of the relay in use through a pointer to member, so the three relay getters share
// the same rules.
wxString NOptionsDlg::RelayValue(RelayServerField field, const wxString& own) const
{
    if (!RemoteControlEnabled)
        return wxString();
    // A choice outside the list, such as 3 with two entries, falls through to the last line, which
    // gives the own value only if OtherRelay is set.
    if (DefRelay && DefRelayChoice >= 0 && unsigned(DefRelayChoice) < relayChoice->GetCount()) {
        // The leading :: is needed because the member RelayServer hides the struct of the same
        // name inside this class.
        const auto* relay = static_cast<const ::RelayServer*>(relayChoice->GetClientData(DefRelayChoice));
        return relay ? relay->*field : wxString();
    }
    return OtherRelay ? own : wxString();
}

wxString NOptionsDlg::GetRelayServer() const
{
    return RelayValue(&::RelayServer::serverUrl, RelayServer);
}

wxString NOptionsDlg::GetRelayClient() const
{
    return RelayValue(&::RelayServer::clientUrl, RelayClient);
}

wxString NOptionsDlg::GetRelayPwd() const
{
    return RelayValue(&::RelayServer::password, RelayPwd);
}

wxString NOptionsDlg::GetVideoServerUrl() const
{
    if (!VideoEnabled)
        return wxString();
    // Unlike in RelayValue, a choice outside the list falls back to the own address even while
    // VideoHost is set.
    if (VideoHost && VideoHostChoice >= 0 && unsigned(VideoHostChoice) < videoServerChoice->GetCount()) {
        const auto* server = static_cast<const ::VideoServer*>(videoServerChoice->GetClientData(VideoHostChoice));
        return server ? server->url : wxString();
    }
    return VideoServerUrl;
}

const ::VideoServer* NOptionsDlg::GetVideoServer() const
{
    if (!VideoEnabled || VideoHostChoice < 0 || unsigned(VideoHostChoice) >= videoServerChoice->GetCount())
        return nullptr;
    return static_cast<const ::VideoServer*>(videoServerChoice->GetClientData(VideoHostChoice));
}

FtpProfile* NOptionsDlg::GetCurrentProfile() const
{
    // Nothing selected arrives as -1 and gives no profile, as does an index past the end.
    auto entry = [](const wxChoice* list, int index) -> FtpProfile* {
        if (index < 0 || unsigned(index) >= list->GetCount())
            return nullptr;
        return static_cast<FtpProfile*>(list->GetClientData(index));
    };
    // While the dialog is shown, the radio buttons and selections count, because the members may
    // lag behind them until the next transfer. Hidden, it goes by the members.
    if (IsShown()) {
        if (hostingRadio->GetValue())
            return entry(hostingChoice, hostingChoice->GetSelection());
        if (ownSiteRadio->GetValue())
            return entry(siteProfileChoice, siteProfileChoice->GetSelection());
        return nullptr;
    }
    // The hosting service is tried first, and an empty list lets the own site have its turn. An
    // index past the end of a filled list returns none without looking further.
    if (ChooseService && CurrentService >= 0 && !hostingChoice->IsEmpty())
        return entry(hostingChoice, CurrentService);
    if (ChooseProfile && CurrentProfile >= 0 && !siteProfileChoice->IsEmpty())
        return entry(siteProfileChoice, CurrentProfile);
    return nullptr;
}
