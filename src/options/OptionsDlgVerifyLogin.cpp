// "Verify Login" of the Meeting Web Site page, and the site-profile wizard's
// check before Finish (SiteLoginCheck.h): with a site connection of its
// own, the test logs in (by FTP, or by asking the site's combined script),
// writes a small file into a fresh folder of the site, reads it back over
// HTTP and removes what it made.
#include "options/OptionsDlg.h"
#include "options/SiteLoginCheck.h"

#include "net/FtpProfile.h"
#include "net/SiteConnection.h"
#include "net/SiteFailure.h"
#include "net/SitePrompts.h"
#include "net/TransferProgress.h"
#include "options/OptionsHost.h"
#include "options/ProfileRules.h"
#include "util/Log.h"
#include "util/ReentryGuard.h"
#include "util/TextUtil.h"
#include "util/ResultText.h"
#include "util/WindowThreadBusy.h"

#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <memory>

namespace {

const int kSteps = 6;
// Fresh folder names tried before the test gives up on finding one.
const int kFolderAttempts = 5;
// A site profile is checked: a refused login is the profile's, not a room's.
constexpr SiteFailurePlace kPlace = SiteFailurePlace::SiteProfile;

// One run of the login test: the working values and what it has done so far.
class LoginTest {
public:
    LoginTest(wxWindow* parent, FtpProfile& profile, bool takeFolderPath)
        : parent_(parent),
          profile_(profile),
          takeFolderPath_(takeFolderPath),
          viaFtp_(profile.IsFtp()),
          folderUrl_(AddTrailingSlash(profile.folderUrl)),
          folderPath_(profile.folderPath)
    {
    }

    // Runs the steps; the error message, empty when none was set.
    void Run()
    {
        display_ = GetSitePrompts().OpenProgress(_("Progress"), wxString(), kSteps);
        site_.SetSiteUrl(folderUrl_);
        if (!profile_.siteUser.empty())
            site_.GetHttp().SetLogin(profile_.siteUser, profile_.sitePassword);
        SitePhpExtension = profile_.phpExtension;
        if (Connect() && Create())
            Fetch();
        Remove();
        display_.reset();
    }

    const wxString& Error() const { return error_; }
    // True when the site asked for a login and the profile took the answer.
    bool LoginChanged() const { return loginChanged_; }
    bool Cancelled() const { return cancelled_; }

private:
    bool Update(int step, const wxString& message)
    {
        if (!display_ || display_->Update(step, message))
            return true;
        cancelled_ = true;
        return false;
    }

    void Fail(const wxString& message)
    {
        error_ = message;
        AppendLog(message);
    }

    // The transfer reports to the display at this step; Cancel there stops it.
    void Follow(UrlTransfer& transfer, int step)
    {
        progress_ = std::make_unique<TransferProgress>(display_.get(), step, kSteps, ProgressNow(), 0);
        transfer.SetProgressCallback(UrlTransfer::DefaultProgress, progress_.get());
    }

    // After a request the web server refused for want of its login: asks for
    // it, and the profile keeps it. False when there is nothing to ask or the
    // user cancelled.
    bool AskLogin(const UrlTransfer& http)
    {
        if (http.WasCancelled() || http.GetResponseCode() != 401)
            return false;
        // The stored user name is offered again.
        wxString user = profile_.siteUser;
        wxString password;
        bool remember = true;
        if (!GetOptionsHost().AskSiteLogin(parent_, folderUrl_, user, password, remember))
            return false;
        site_.GetHttp().SetLogin(user, password);
        profile_.siteUser = user;
        profile_.sitePassword = password;
        profile_.rememberSiteLogin = remember;
        loginChanged_ = true;
        return true;
    }

    void NoteCancel(const UrlTransfer& transfer)
    {
        if (transfer.WasCancelled())
            cancelled_ = true;
    }

    bool Connect()
    {
        if (viaFtp_) {
            UrlTransfer& ftp = site_.GetFtp();
            Follow(ftp, 0);
            ftp.passiveFtp = profile_.passive;
            const wxString address = "ftp://" + profile_.server;
            const wxString connecting = wxString::Format(_("Connecting to %s"), address);
            if (!Update(0, connecting))
                return false;
            if (!site_.FtpLogin(address, profile_.user, profile_.password, true)) {
                NoteCancel(ftp);
                error_ = wxString::Format(_("FTP: couldn't log in.\n%s"), DescribeSiteFailure(ftp, address));
                AppendLog(connecting);
                return false;
            }
            const wxString home = site_.GetFtpPath(wxString());
            if (home != "/") {
                folderPath_ = RemoveHomeFolder(folderPath_, home);
                if (takeFolderPath_)
                    profile_.folderPath = folderPath_;
            }
            CombinedScriptMode = false;
        } else {
            UrlTransfer& http = site_.GetHttp();
            const wxString script = JoinPath(folderUrl_, GetSiteScriptName()) + "." + profile_.phpExtension;
            if (!Update(0, wxString::Format(_("Connecting to %s"), script)))
                return false;
            Follow(http, 0);
            while (!http.Get(script, false)) {
                NoteCancel(http);
                if (AskLogin(http))
                    continue;
                Fail(wxString::Format(_("HTTP: couldn't find:\n%s\n%s"), script, DescribeSiteFailure(http, script)));
                return false;
            }
            const wxString reply = site_.GetReplyText();
            if (!reply.StartsWith("OK") || !reply.Contains(SiteScriptVersion)) {
                Fail(wxString::Format(_("PHP: invalid response form\n%s\n%s"), script, reply));
                return false;
            }
            CombinedScriptMode = true;
        }
        site_.SetScriptFolder(wxString());
        return true;
    }

    // True when an entry of that name already stands in the site's folder.
    bool FolderExists(const wxString& name)
    {
        if (viaFtp_)
            return site_.GetFtp().FtpExists(site_.GetFtpUrl(folderPath_), name, false);
        int32_t size = 0;
        return site_.ScriptGetSize(name, size);
    }

    // A folder name nobody uses yet: the test removes the folder afterwards,
    // so it must never be one that holds someone's files.
    bool PickFolder()
    {
        for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
            folder_ = MakeTestFolderName();
            if (!FolderExists(folder_)) {
                file_ = folder_ + "/check.txt";
                return true;
            }
        }
        return false;
    }

    bool Create()
    {
        const char data[33] = "Meeting site login test file...";
        if (viaFtp_) {
            UrlTransfer& ftp = site_.GetFtp();
            if (!Update(1, wxString::Format(_("Creating test file on %s"), profile_.server)))
                return false;
            if (!PickFolder()) {
                Fail(_("FTP: couldn't create test file.\nNo free test folder name."));
                return false;
            }
            Follow(ftp, 1);
            if (!site_.FtpUploadData(JoinPath(folderPath_, file_), data, 32, false)) {
                NoteCancel(ftp);
                Fail(wxString::Format(_("FTP: couldn't create test file.\n%s"), ftp.GetErrorText()));
                return false;
            }
            folderMade_ = fileMade_ = true;
        } else {
            UrlTransfer& http = site_.GetHttp();
            if (!Update(1, wxString::Format(_("Creating test file on %s"), folderUrl_)))
                return false;
            site_.SetScriptLogin(profile_.user, profile_.password);
            if (!PickFolder()) {
                Fail(_("PHP: couldn't create test file.\nNo free test folder name."));
                return false;
            }
            const wxString permission = SitePermission(profile_.permission);
            for (;;) {
                folderMade_ = site_.ScriptMakeDir(folder_, wxString(), permission, false);
                fileMade_ = folderMade_ && site_.ScriptUploadData(file_, data, 32, permission, false);
                if (fileMade_ || folderMade_ || !AskLogin(http))
                    break;
            }
            if (!fileMade_) {
                NoteCancel(http);
                // The cause leads: a refused code is what the host must mend.
                Fail(DescribeSiteFailure(http, folderUrl_, site_.GetReplyText(), kPlace) + "\n" +
                     _("PHP: couldn't create test file."));
                return false;
            }
        }
        return true;
    }

    void Fetch()
    {
        UrlTransfer& http = site_.GetHttp();
        if (!Update(2, wxString::Format(_("Getting test file on %s"), folderUrl_)))
            return;
        for (;;) {
            Follow(http, 2);
            wxString content;
            if (site_.ReadSiteFile(file_, content, false)) {
                step_ = 3;
                return;
            }
            NoteCancel(http);
            if (!AskLogin(http))
                break;
        }
        Fail(wxString::Format(_("HTTP: couldn't find:\n%s\n%s"), file_, DescribeSiteFailure(http, JoinPath(folderUrl_, file_))));
    }

    // Removes the test file and its folder, and nothing else. Runs after a
    // Cancel too, without a display that could stop it.
    void Remove()
    {
        if (!folderMade_)
            return;
        const wxString message =
            wxString::Format(_("Removing test file on %s"), viaFtp_ ? profile_.server : folderUrl_);
        bool going = Update(step_, message);
        for (++step_; !going && step_ <= kSteps; ++step_)
            going = Update(step_, message);
        if (viaFtp_) {
            UrlTransfer& ftp = site_.GetFtp();
            bool removed = site_.FtpRmFile(JoinPath(folderPath_, file_));
            // A slow server may need a moment after a deletion.
            PauseWithWindowsPainted(1000);
            if (removed)
                removed = site_.FtpRmDir(JoinPath(folderPath_, folder_));
            if (!removed && error_.empty())
                Fail(wxString::Format(_("FTP: couldn't delete test file.\n%s"), ftp.GetResponseHeaders()));
        } else {
            UrlTransfer& http = site_.GetHttp();
            bool removed = !fileMade_ || site_.RmFile(file_, false);
            if (removed)
                removed = site_.RmDir(folder_, false);
            if (!removed) {
                const wxString why = http.GetErrorText().empty() ? site_.GetReplyText() : http.GetErrorText();
                Fail(wxString::Format(_("PHP: couldn't delete test file.\n%s"), why));
            }
        }
    }

    wxWindow* parent_;
    FtpProfile& profile_;
    const bool takeFolderPath_;  // a folder path below the FTP home folder is written back
    const bool viaFtp_;
    const wxString folderUrl_;
    wxString folderPath_;  // from the FTP home folder once logged in
    wxString folder_;      // R
    wxString file_;        // T
    SiteConnection site_;
    std::unique_ptr<SiteProgress> display_;
    std::unique_ptr<TransferProgress> progress_;
    wxString error_;
    bool cancelled_ = false;
    bool folderMade_ = false;
    bool fileMade_ = false;
    bool loginChanged_ = false;
    int step_ = 2;  // where the removal goes on when the fetch did not finish
};

}  // namespace

SiteLoginCheck CheckSiteLogin(wxWindow* parent, FtpProfile& profile, bool takeFolderPath)
{
    LoginTest test(parent, profile, takeFolderPath);
    test.Run();
    return {test.Error(), test.Cancelled(), test.LoginChanged()};
}

void NOptionsDlg::OnVerifyLoginClick(wxCommandEvent&)
{
    ReentryGuard guard(OptionsBusy);
    if (guard.Acquired())
        VerifyLogin();
}

bool NOptionsDlg::VerifyLogin()
{
    FtpProfile* profile = GetCurrentProfile();
    if (!profile || profile->IsIncomplete()) {
        ShowResultText(webSiteStatus, _("Missing information."));
        return false;
    }
    SiteBusyCursor busy;
    ShowResultText(webSiteStatus, wxString());
    const SiteLoginCheck test =
        CheckSiteLogin(this, *profile, ownSiteRadio->GetValue() && GetSelectedProfile() == profile);
    // A login entered during the test is stored now (or its stored copy
    // removed when it is not to be remembered), whatever the dialog does later.
    if (test.loginChanged)
        SaveSettings();
    if (!test.error.empty()) {
        ShowResultText(webSiteStatus, test.error);
        return false;
    }
    if (test.cancelled) {
        ShowResultText(webSiteStatus, _("The test was cancelled."));
        return false;
    }
    ShowResultText(webSiteStatus, _("OK"));
    return true;
}
