// The room's share of the site: the shared scripts and viewer in the version
// folder beside the room folders, the stub that points script calls at them,
// the room's host file, and the FTP login every FTP step rests on.
#include "room/NRoomDlg.h"

#include "meeting/MeetingHost.h"
#include "net/ShippedScripts.h"
#include "net/SiteFailure.h"
#include "net/SitePrompts.h"
#include "net/TransferProgress.h"
#include "net/UploadTraverser.h"
#include "room/NLoginDlg.h"
#include "room/RoomRules.h"
#include "room/RoomSiteRules.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/TextUtil.h"
#include "util/MessageBox.h"

#include <memory>
#include <wx/dir.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/wfstream.h>

namespace {

// Local sources of the deployment, relative to the program's data folder.
const char kScriptsFolder[] = "files/scripts";
// What the scripts folder holds for the developers, not for the site.
const char kScriptsNotes[] = "README.md";
// The scripts folder's files include its access rules (".htaccess").
constexpr int kScriptsTraverse = wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN;
const char kViewerMovie[] = "dravo.swf";
// The version folder's combined entry, whose check answers without the stub,
// and a plain file of the folder, which every server serves as it is.
const char kCombinedEntry[] = "nscript.php";
const char kPlainScriptFile[] = "nnotfound.txt";
// Seconds the viewer movie's upload may take, request and FTP reply alike.
constexpr int kMovieTimeout = 300;
// The web server's answer to a request without the right login.
constexpr long kHttpUnauthorized = 401;
constexpr long kHttpNotFound = 404;
constexpr long kHttpServerError = 500;

// Raises both program-wide time-outs for its lifetime and puts the earlier
// values back on every way out.
class RaisedTimeouts {
public:
    explicit RaisedTimeouts(int seconds)
        : total_(UrlTransfer::GetTotalTimeout()), ftpResponse_(UrlTransfer::GetFtpResponseTimeout())
    {
        UrlTransfer::SetTotalTimeout(seconds);
        UrlTransfer::SetFtpResponseTimeout(seconds);
    }
    ~RaisedTimeouts()
    {
        UrlTransfer::SetTotalTimeout(total_);
        UrlTransfer::SetFtpResponseTimeout(ftpResponse_);
    }
    RaisedTimeouts(const RaisedTimeouts&) = delete;
    RaisedTimeouts& operator=(const RaisedTimeouts&) = delete;

private:
    int total_;
    int ftpResponse_;
};

// A GET that looks for a file which may be missing: its 404 is logged as an
// answer, any other failure as an error.
bool ProbeGet(UrlTransfer& http, const wxString& url)
{
    ExpectedRefusal expected(http);
    return http.Get(url, false);
}

bool IsHttpErrorStatus(const UrlTransfer& transfer) { return transfer.GetLastCode() == CURLE_HTTP_RETURNED_ERROR; }

// The web server's answer to a script that failed while it ran (500 and up).
bool IsServerErrorStatus(const UrlTransfer& transfer)
{
    return IsHttpErrorStatus(transfer) && transfer.GetResponseCode() >= kHttpServerError;
}

wxString JoinedNames(const wxArrayString& names)
{
    wxString text;
    for (const wxString& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

// What a site's stub check found.
enum class NRoomDlg::ScriptsOnSite {
    Missing,  // no stub, or one for another version folder
    Broken,   // the stub fails while it runs: the version folder is missing or damaged
    Other,    // scripts that run, with files other than this build's
    Ours,
};

wxArrayString NRoomDlg::BrokenScripts(const wxString& versionUrl, const wxString& stubName)
{
    UrlTransfer& http = site.GetHttp();
    // The version folder's own entry answers the check without the stub.
    const wxString entry = DeployedScriptName(kCombinedEntry, PhpExt);
    if (ProbeGet(http, versionUrl + entry)) {
        wxArrayString broken = roomrules::DifferingScripts(site.GetReplyText(), PhpExt);
        // Every file is whole: the stub itself is what fails.
        if (broken.empty()) broken.Add(stubName);
        return broken;
    }
    // A folder's address says nothing under every server: one of its plain
    // files tells whether it is there.
    const bool entryMissing = http.GetResponseCode() == kHttpNotFound;
    if (entryMissing && !ProbeGet(http, versionUrl + kPlainScriptFile) && http.GetResponseCode() == kHttpNotFound)
        return wxArrayString();
    wxArrayString broken;
    broken.Add(entry);
    return broken;
}

bool NRoomDlg::ConnectFtp()
{
    UrlTransfer& ftp = site.GetFtp();
    ftp.passiveFtp = UsePasv;
    ftp.showDefaultProgress = true;
    ftp.progressDelay = 5;
    const wxString server = GetFtpServerURL();
    while (!site.FtpLogin(server, FTPLogin, FTPPassword, true)) {
        // The server answered and refused the login (530): the other
        // transfer mode would meet the same refusal.
        if (ftp.GetLastCode() == CURLE_LOGIN_DENIED) {
            ReportErrorText(wxString::Format(_("Couldn't log in to FTP server '%s': the server refused the user "
                                               "name or password."),
                                             server) +
                            "\n" + ftp.GetErrorText());
            return false;
        }
        const wxString text =
            wxString::Format("Couldn't connect to FTP server '%s'.", server) + "\n" + ftp.GetErrorText();
        const wxString question = text + "\n" + _("Do you want to reconnect in the opposite mode (active/passive)?");
        wxWindow* parent = IsShown() ? static_cast<wxWindow*>(this) : GetMeetingHost().GetParentWindow();
        if (ShowMessageBox(question, wxYES_NO | wxICON_QUESTION, parent) != wxYES) {
            ReportErrorText(text);
            return false;
        }
        UsePasv = !UsePasv;
        ftp.passiveFtp = UsePasv;
    }
    // Room paths are kept below the home folder, since the connection joins
    // every FTP path to it.
    FTPFolder = roomrules::FolderBelowHome(FTPFolder, site.GetFtpPath(wxString()));
    return true;
}

int NRoomDlg::CountScriptFiles()
{
    const wxString scripts = ShippedFile(kScriptsFolder);
    if (!wxDir::Exists(scripts)) return 0;
    wxDir dir(scripts);
    UploadTraverser counter;
    counter.SkipName(kScriptsNotes);
    const size_t files = dir.Traverse(counter, "*", kScriptsTraverse);
    // The counter counts the files it passes over: they are not sent.
    return files == size_t(-1) ? 0 : int(files) - counter.GetCount();
}

bool NRoomDlg::AskHttpLogin()
{
    bool remember = true;
    if (!AskSiteLogin(this, RoomURL.empty() ? GetSiteURL() : RoomURL, Login, Password, &remember))
        return false;
    site.GetHttp().SetLogin(Login, Password);
    RememberLogin = remember;
    if (RoomID > 0)
        SaveSettings();
    // The profile's login would be stale for its next room otherwise.
    GetMeetingHost().KeepSiteLogin(RoomURL.empty() ? GetSiteURL() : RoomURL, Login, Password, remember);
    return true;
}

bool NRoomDlg::WithSiteLogin(const std::function<bool()>& step)
{
    // Only the web server's own refusal asks: a "not authorized" from the
    // scripts is the room's id and code, which this login does not mend.
    while (!step()) {
        if (site.GetHttp().GetResponseCode() != kHttpUnauthorized || !AskHttpLogin())
            return false;
    }
    return true;
}

bool NRoomDlg::DeployScripts(bool force)
{
    if (ftpEnabled && !site.IsFtpLoggedIn() && !ConnectFtp()) return false;
    // The extension is written into the stub's PHP code.
    if (!PhpExt.empty() && !roomrules::IsValidPhpExt(PhpExt)) {
        ReportError(_("Couldn't use the PHP extension '%s'.\nIt must be 1 to 8 letters or digits."), PhpExt);
        return false;
    }
    const wxString siteUrl = GetSiteURL();
    const wxString roomFolder = roomrules::RoomFolderNameOf(RoomURL);
    wxString siteFtpFolder;
    if (ftpEnabled && !roomrules::SplitRoomFolder(FTPFolder, roomFolder, siteFtpFolder)) {
        // Any other folder would put the scripts somewhere the site does not look.
        ReportError(_("Couldn't find the site folder on the FTP server: the folder '%s' does not end with the room "
                      "folder '%s' of the address '%s'."),
                    FTPFolder, roomFolder, RoomURL);
        return false;
    }
    UrlTransfer& http = site.GetHttp();
    http.showDefaultProgress = true;
    http.progressDelay = 5;
    SitePhpExtension = PhpExt;
    const wxString extension = PhpExt.empty() ? wxString("php") : PhpExt;
    const wxString versionFolder = GetMeetingHost().GetVersionText() + "/";
    const wxString stubName = GetSiteScriptName() + "." + extension;

    const wxString stubUrl = JoinPath(siteUrl, stubName);
    const wxString versionUrl = JoinPath(siteUrl, versionFolder);
    ScriptsOnSite found = ScriptsOnSite::Missing;
    wxArrayString differing;
    // A forced deployment over FTP sends everything whatever the site holds:
    // the stub's check would only cost a script run on the server.
    const bool check = !(force && ftpEnabled);
    while (check) {
        if (ProbeGet(http, stubUrl)) {
            const wxString reply = site.GetReplyText();
            if (roomrules::IsStubCurrent(reply, versionFolder)) {
                differing = roomrules::DifferingScripts(reply, PhpExt);
                found = differing.empty() ? ScriptsOnSite::Ours : ScriptsOnSite::Other;
            }
            break;
        }
        const SiteFailureCause cause = ClassifySiteFailure(http);
        if (cause == SiteFailureCause::LoginRefused && AskHttpLogin())
            continue;
        // The stub runs, but what it requires from the version folder does not.
        if (IsServerErrorStatus(http)) {
            found = ScriptsOnSite::Broken;
            break;
        }
        // Only a missing stub means the scripts are not there; any other
        // failure says nothing about them.
        if (cause != SiteFailureCause::NotFound) {
            ReportErrorText(SiteFailureMessage(http, stubUrl, _("Couldn't check the meeting scripts on the server.")));
            return false;
        }
        break;
    }
    if (!ftpEnabled) {
        // Without FTP the host puts the scripts there by hand: the program
        // can only say what is wrong with them.
        switch (found) {
        case ScriptsOnSite::Missing:
            ReportError(_("The directory %s is missing on the server."), versionFolder);
            return false;
        case ScriptsOnSite::Broken:
            differing = BrokenScripts(versionUrl, stubName);
            if (differing.empty()) {
                ReportError(_("The directory %s is missing on the server."), versionFolder);
                return false;
            }
            ReportError(_("The meeting scripts in the directory %s on the server don't run. Missing or damaged: "
                          "%s.\nUpload this program's scripts to the site again."),
                        versionFolder, JoinedNames(differing));
            return false;
        case ScriptsOnSite::Other:
            // Scripts that run, if not as this program would have them: a
            // visitor could not mend them, and the room still works.
            Log("The meeting scripts on the site differ: %s", JoinedNames(differing));
            if (differing.size() == kShippedScriptCount)
                wxLogWarning(_("The meeting scripts in the directory %s on the server are from another build of "
                               "this version.\nUpload this program's scripts to the site again."),
                             versionFolder);
            else
                wxLogWarning(_("The meeting scripts in the directory %s on the server differ from this program's: "
                               "%s.\nUpload this program's scripts to the site again."),
                             versionFolder, JoinedNames(differing));
            break;
        case ScriptsOnSite::Ours:
            break;
        }
        CombinedScriptMode = true;
        return true;
    }
    if (found == ScriptsOnSite::Ours && !force) {
        CombinedScriptMode = true;
        return true;
    }
    if (found == ScriptsOnSite::Broken)
        Log("The meeting scripts on the site don't run (%s answered %ld): deploying them again", stubUrl,
            http.GetResponseCode());
    else if (found == ScriptsOnSite::Other)
        Log("The meeting scripts on the site differ (%s): deploying them again", JoinedNames(differing));

    const int total = CountScriptFiles() + 10;
    std::unique_ptr<SiteProgress> progress =
        GetSitePrompts().OpenProgress(_("Progress"), _("Creating/Updating meeting files..."), total);
    if (!ShowProgress(progress.get(), 0)) return false;

    // Each upload makes the folders its path lacks, the version folder among them.
    const wxString remoteVersionFolder = siteFtpFolder + versionFolder;

    const wxString scripts = ShippedFile(kScriptsFolder);
    UploadTraverser uploader(&site, scripts, remoteVersionFolder, PhpExt, defaultPage, true,
                             GetFilePermissions(), progress.get(), 1, false);
    uploader.SkipName(kScriptsNotes);
    size_t sent = size_t(-1);
    if (wxDir::Exists(scripts)) {
        wxDir dir(scripts);
        sent = dir.Traverse(uploader, "*", kScriptsTraverse);
    }
    if (uploader.IsCancelled()) return false;
    if (uploader.IsFailed() || sent == size_t(-1)) {
        ReportError(_("Couldn't upload '%s'"), kScriptsFolder);
        return false;
    }
    const int files = int(sent);

    if (!ShowProgress(progress.get(), files + 1)) return false;
    {
        RaisedTimeouts timeouts(kMovieTimeout);
        std::unique_ptr<wxFileInputStream> movie;
        {
            wxLogNull quiet;  // the missing file gets the message below, not the toolkit's
            movie = std::make_unique<wxFileInputStream>(ShippedFile(kViewerMovie));
        }
        if (!movie->IsOk()) {
            ReportError(_("Couldn't open file '%s'."), kViewerMovie);
            return false;
        }
        UrlTransfer& ftp = site.GetFtp();
        TransferProgress record(progress.get(), files + 2, total, ProgressNow(), 0);
        if (progress) ftp.SetProgressCallback(UrlTransfer::DefaultProgress, &record);
        const bool uploaded = site.FtpUploadFile(remoteVersionFolder + kViewerMovie, *movie, true);
        ftp.SetProgressCallback(nullptr, nullptr);
        if (!uploaded) {
            if (!ftp.WasCancelled()) ReportError(_("Couldn't upload '%s'"), kViewerMovie);
            return false;
        }
    }

    // The stub goes last: a deployment that broke off leaves no current stub,
    // so the next call deploys again.
    if (!ShowProgress(progress.get(), files + 2)) return false;
    const std::string stub = roomrules::ScriptStubText(PhpExt, versionFolder).utf8_string();
    if (!site.FtpUploadData(siteFtpFolder + stubName, stub.data(), stub.size(), true)) {
        if (!site.GetFtp().WasCancelled()) ReportError(_("Couldn't upload '%s'"), stubName);
        return false;
    }
    CombinedScriptMode = true;
    return true;
}

int NRoomDlg::IsSiteVersionCurrent()
{
    if (!siteVersion.IsSet()) {
        wxString reply;
        if (!GetSiteVersion(reply)) return -1;
    }
    return siteVersion == VersionNumber(GetMeetingHost().GetVersionText()) ? 1 : 0;
}

bool NRoomDlg::FtpHostFiles(const wxString& folder, wxArrayString& names)
{
    names.clear();
    wxArrayString entries;
    if (!site.FtpListDir(folder, entries, false)) return false;
    wxArrayString earlier;
    for (const wxString& entry : entries) {
        bool random = false;
        if (roomrules::IsHostFileNameOf(entry, GetHostID(), random)) (random ? names : earlier).Add(entry);
    }
    for (const wxString& entry : earlier) names.Add(entry);
    return true;
}

bool NRoomDlg::SendHostFile(const wxString& path)
{
    const wxString target = path.empty() ? GetHostFileName() : path;
    const wxString code = GetHostCode();
    bool sent = false;
    if (ftpEnabled) {
        if (!site.IsFtpLoggedIn() && !ConnectFtp()) return false;
        // The path names the login's file by its earlier name: the file goes
        // over the folder's random-named one of the login, or under a new
        // random name, and every other name of the login goes.
        const wxString folder = target.Contains("/") ? target.BeforeLast('/') + "/" : wxString();
        wxArrayString names;
        if (!FtpHostFiles(folder, names)) {
            Log("Couldn't list folder %s", folder);
            return false;
        }
        bool random = false;
        const wxString name = !names.empty() && roomrules::IsHostFileNameOf(names[0], GetHostID(), random) && random
                                  ? names[0]
                                  : roomrules::NewHostFileName(GetHostID());
        const std::string text = roomrules::HostFileText(code).utf8_string();
        sent = !name.empty() && site.FtpUploadData(folder + name, text.data(), text.size(), false);
        if (sent) {
            ExpectedRefusal gone(site.GetFtp());  // another request may have removed it
            for (const wxString& other : names)
                if (other != name) site.FtpRmFile(folder + other);
        }
    } else {
        sent = site.ScriptSendHost(target, code);
    }
    if (!sent) Log("Couldn't send file %s", target);
    return sent;
}
