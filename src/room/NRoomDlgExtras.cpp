// The room dialog's handlers that reach beyond its controls: the media
// pickers (uploaded at once), Verify Login, Copy from My Profile, the viewer
// backgrounds, the embeddable login form and the room address's link.
#include "meeting/MeetingHost.h"
#include "options/NProfileDlg.h"
#include "room/BackgroundFile.h"
#include "room/NBackgroundDlg.h"
#include "room/NRoomDlg.h"
#include "room/RoomDialogs.h"
#include "room/RoomDlgIds.h"
#include "net/SiteFailure.h"
#include "room/RoomSiteRules.h"
#include "util/FileDialogs.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/Shell.h"
#include "util/TextUtil.h"
#include "util/MessageBox.h"
#include "util/ResultText.h"

#include <cstdlib>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/wfstream.h>

using namespace roomdlg;

namespace {

// The "|" between the two parts is wxFileDialog's own separator, so JPEG and GIF become two
// choices in the dialog's type list, with JPEG first and therefore preselected.
wxString PictureFilter()
{
    return JpegFilter() + "|" + FileTypeFilter(_("GIF files (*.gif)"), {"gif"});
}

wxString MusicFilter()
{
    return FileTypeFilter(_("MP3 files (*.mp3)"), {"mp3"});
}

// prefix, a random number and the local file's extension as written.
wxString RandomMediaName(const char* prefix, const wxString& path)
{
    // The modulo keeps the number between 0 and 32767 whatever RAND_MAX the platform has. With
    // prefix "mymusic", number 512 and a local file ending in ".mp3", the site name is
    // "mymusic512.mp3".
    return roomrules::MediaSiteName(wxString::Format("%s%d", prefix, std::rand() % 32768), path);
}

}  // namespace

// Returns true only once the chosen path stands in the field, where the callers read it back. On
// cancel, or when no path comes back, the field keeps its earlier text.
bool NRoomDlg::PickFile(wxTextCtrl* field, const wxString& defaultExtension, const wxString& filter)
{
    const wxString current = field->GetValue();
    // After an upload the field holds a web address, not a local file. Only a path that still
    // exists is offered as the starting file; otherwise the dialog opens without one.
    const wxString start = !current.empty() && wxFileExists(current) ? current : wxString();
    wxFileDialog files(nullptr, _("Select File"), wxString(), start, filter,
                       wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    (void)defaultExtension;  // the open dialog only shows existing files
    if (files.ShowModal() != wxID_OK) return false;
    const wxString path = ChosenFile(files);
    if (path.empty()) return false;
    field->SetValue(path);
    return true;
}

namespace {

// Selects the way to the site: Logo goes through the room's ConvertLogo, Plain through UploadFile.
enum class MediaUpload { Plain, Logo };

// The common steps of the four pickers once the file was chosen.
void FinishMediaPick(NRoomDlg& room, wxTextCtrl* field, const char* prefix, MediaUpload upload)
{
    const wxString path = field->GetValue();
    const wxString name = RandomMediaName(prefix, path);
    const bool sent = upload == MediaUpload::Logo ? room.ConvertLogo(path, name) : room.UploadFile(path, name);
    // A failed upload leaves the local path in the field, so the next pick starts from the same
    // file.
    if (!sent) {
        ReportError(_("Couldn't upload file %s"), path);
        return;
    }
    // From here the field holds the file's address below the room instead of the local path, so
    // anything that needs the local file must run before this.
    field->SetValue(room.GetRoomURL() + "/" + name);
}

}  // namespace

void NRoomDlg::OnSelectBannerClick(wxCommandEvent&)
{
    if (!PickFile(bannerField, ".jpg", PictureFilter())) return;
    const wxString path = bannerField->GetValue();
    wxImage image;
    // The picture is decoded before anything is sent, so a file that wxImage can't read never
    // reaches the site.
    if (!wxFileExists(path) || !image.LoadFile(path)) {
        ReportError(_("Couldn't read file %s"), path);
        return;
    }
    // The size comes from the local file and has to be taken now: FinishMediaPick replaces the
    // path in the field with an address.
    headerwidth = image.GetWidth();
    headerheight = image.GetHeight();
    FinishMediaPick(*this, bannerField, "myheader", MediaUpload::Plain);
}

void NRoomDlg::OnSelectPictureClick(wxCommandEvent&)
{
    if (PickFile(pictureField, ".jpg", PictureFilter()))
        FinishMediaPick(*this, pictureField, "mypicture", MediaUpload::Plain);
}

void NRoomDlg::OnSelectMusicClick(wxCommandEvent&)
{
    if (PickFile(musicField, ".mp3", MusicFilter())) FinishMediaPick(*this, musicField, "mymusic", MediaUpload::Plain);
}

void NRoomDlg::OnSelectLogoClick(wxCommandEvent&)
{
    if (PickFile(logoField, ".jpg", PictureFilter())) FinishMediaPick(*this, logoField, "mylogo", MediaUpload::Logo);
}

// Tests the login as typed in the fields, over FTP or through the site's scripts depending on
// ftpEnabled, and shows either "OK" or the failure with its cause.
void NRoomDlg::OnVerifyLoginClick(wxCommandEvent&)
{
    const wxString server = ftpServerField->GetValue();
    const wxString login = ftpLoginField->GetValue();
    const wxString password = ftpPasswordField->GetValue();
    // Without a server name there is nothing to reach by FTP, so the check takes the script
    // branch. ftpEnabled is the room's own member and stays false after this handler.
    if (server.empty()) ftpEnabled = false;
    wxString result = "OK";
    if (ftpEnabled) {
        UrlTransfer& ftp = site.GetFtp();
        ftp.passiveFtp = passiveBox->GetValue();
        ftp.SetLogin(login, password);
        wxString home;
        // The server tells the home folder only to a logged-in user, so the question doubles as
        // the login test. The folder itself isn't used.
        if (!ftp.FtpGetHomeDir("ftp://" + server, home))
            result = _("Couldn't log in.") + "\n" + DescribeSiteFailure(ftp, "ftp://" + server);
    } else {
        // The login being typed is what the button verifies.
        site.SetSiteUrl(AddTrailingSlash(roomAddressField->GetValue()));
        site.SetScriptLogin(login, password);
        if (!site.ScriptCheckLogin())
            result = _("Couldn't log in.") + "\n" + DescribeSiteFailure(site.GetHttp(), site.GetSiteUrl(),
                                                                       site.GetReplyText());
    }
    ShowResultText(verifyResultLabel, result);
}

void NRoomDlg::OnCopyProfileClick(wxCommandEvent&)
{
    const NProfileDlg* profile = GetMeetingHost().GetProfile();
    if (!profile) return;
    // An empty profile value blanks its field too: the copy replaces what was typed and doesn't
    // merge with it.
    const std::pair<wxTextCtrl*, wxString> fields[] = {
        {hostNameField, profile->GetName()},   {hostTitleField, profile->GetTitle()},
        {hostCompanyField, profile->GetCompany()}, {hostEmailField, profile->GetEmail()},
        {hostPhoneField, profile->GetPhone()}, {voipIdField, profile->GetIPPhoneID()},
    };
    for (const auto& [field, value] : fields) {
        field->Clear();
        field->SetValue(value);
    }
    // These two are a combo box and a check box, so they don't fit the table of text controls
    // above.
    voipServiceBox->SetValue(profile->GetIPPhoneName());
    hostPictureBox->SetValue(profile->HasPicture());
}

void NRoomDlg::OnCreateBackgroundClick(wxCommandEvent&)
{
    NBackgroundDlg dialog(this, ID_BACKGROUND_DIALOG, _("Background"), wxDefaultPosition, wxSize(400, 300));
    if (dialog.ShowModal() != wxID_OK) return;
    // Made in the user's own folder: the shipped one may be read-only.
    const wxString folder = GetUserBackgroundFolder();
    const int first = std::rand() % 32768;
    const int second = std::rand() % 32768;
    // One number ties the three files together: 123 and 4567 give "1234567_on.jpg",
    // "1234567_off.jpg" and "1234567.xml".
    const wxString number = wxString::Format("%d%d", first, second);
    if (!dialog.startFile.empty()) wxCopyFile(dialog.startFile, folder + number + "_on.jpg", true);
    if (!dialog.waitFile.empty()) wxCopyFile(dialog.waitFile, folder + number + "_off.jpg", true);
    auto* background = new BackgroundFile(folder, number + ".xml");
    background->name = dialog.name;
    // The description holds bare file names, without the folder; deletion puts background->folder
    // in front of them again.
    background->startFile = number + "_on.jpg";
    background->waitFile = number + "_off.jpg";
    background->Save();
    AddViewerBackground(background);
    backgroundChoice->Append(dialog.name);
    backgroundChoice->SetSelection(backgroundChoice->GetCount() - 1);
    // SetSelection sends no event of its own, so one is posted by hand to make the dialog react as
    // if the user had chosen the entry. It is queued and handled after this function returns.
    wxCommandEvent selected(wxEVT_CHOICE, ID_BACKGROUND);
    selected.SetInt(backgroundChoice->GetSelection());
    wxPostEvent(this, selected);
}

void NRoomDlg::OnEditBackgroundClick(wxCommandEvent&)
{
    const int position = backgroundChoice->GetSelection();
    BackgroundFile* background = SelectedBackground();
    if (!background) return;
    const wxString answer = wxGetTextFromUser(_("Enter a new name:"), _("Input"), background->DisplayName(), this);
    // wxGetTextFromUser returns an empty string on Cancel, so cancelling and clearing the name
    // both leave the background as it was.
    if (answer.empty() || answer == background->DisplayName()) return;
    background->name = answer;
    background->Save();
    // Only the displayed name changes, in the description and in the list; the files keep their
    // numbered names.
    backgroundChoice->SetString(position, answer);
}

void NRoomDlg::OnDeleteBackgroundClick(wxCommandEvent&)
{
    const BackgroundFile* background = SelectedBackground();
    if (!background) return;
    const int answer = ShowMessageBox(wxString::Format(_("Do you want to delete '%s'?"), background->DisplayName()),
                                      wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this);
    if (answer != wxYES) return;
    // Each background's files are in its own folder; the description's
    // picture names were checked as plain names when it loaded.
    const wxString folder = background->folder;
    // An empty name is skipped, since folder + name would then be the folder itself.
    for (const wxString& name : {background->fileName, background->startFile, background->waitFile})
        if (!name.empty()) wxRemoveFile(folder + name);
    // The reload must follow the removal, so that the list is rebuilt without the deleted
    // description. The background pointer isn't used after this point.
    ReloadViewerBackgrounds();
    FillBackgroundChoice();
    backgroundChoice->SetSelection(0);
    wxCommandEvent selected(wxEVT_CHOICE, ID_BACKGROUND);
    selected.SetInt(0);
    wxPostEvent(this, selected);
}

// Fills the shipped login page with translated labels and this room's login script address, saves
// the result in the user's folder and opens it.
void NRoomDlg::OnShowHtmlClick(wxCommandEvent&)
{
    const wxString source = "res/embed_login.html";
    wxString text;
    bool missing = false;
    if (!ReadShippedText(source, text, &missing)) {
        ReportError(missing ? _("Couldn't open file '%s'.") : _("Couldn't read file '%s'."), source);
        return;
    }
    text.Replace("<!--MEETING_ID_TEXT-->", _("Meeting ID"));
    text.Replace("<!--ENTER_TEXT-->", _("Enter"));
    text.Replace("<!--MEETING_LOGIN_SCRIPT-->", JoinPath(RoomURL, GetScriptFileName("nlogin")));
    // The user's data folder: the program's own folders may be read-only.
    const wxString target = GetUserDataFolder() + "embed_login.html";
    bool written = false;
    wxString cause;
    {
        // The toolkit's own lines would make more boxes; the failure is said
        // once below, with its cause.
        wxLogNull quiet;
        if (wxFileExists(target)) wxRemoveFile(target);
        wxFFileOutputStream output(target, "wb");
        // Close counts as part of the write, because buffered data may fail only when it is
        // flushed. The chain stops at the first failing step.
        written = output.IsOk() && WriteTextFile(output, text, wxConvUTF8) && output.Close();
        // Read right after the failure, before another system call can replace the last error.
        if (!written) cause = wxSysErrorMsgStr();
    }
    if (!written) {
        ReportErrorText(wxString::Format(_("Couldn't write to file '%s'."), target) + "\n" + cause);
        return;
    }
    OpenUrlOrFile(target, false, false);
}

// A text control also reports mouse movement and button release over a link. Only the left
// button's press yields the address; everything else gives an empty string, which the caller
// ignores.
wxString GetUrlFromEvent(const wxTextUrlEvent& event, const wxTextCtrl* field)
{
    if (!event.GetMouseEvent().LeftDown()) return wxString();
    return field->GetRange(event.GetURLStart(), event.GetURLEnd());
}

void NRoomDlg::OnRoomUrlClick(wxTextUrlEvent& event)
{
    const wxString url = GetUrlFromEvent(event, roomAddressField);
    if (url.empty()) return;
    OpenUrlOrFile(url, true, false);
    roomNameField->SetFocus();
}
