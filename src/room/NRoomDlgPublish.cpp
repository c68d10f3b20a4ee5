// Publishing the room's folder on the site: the folder with its host file,
// permissions and default files, the room's own files (room document, contact
// card, style sheet, meeting list, room page) and the host's full refresh.
#include "room/NRoomDlg.h"

#include "meeting/MeetingHost.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SitePrompts.h"
#include "net/UploadTraverser.h"
#include "platform/SecureRandom.h"
#include "room/RoomSiteFiles.h"
#include "room/RoomSiteRules.h"
#include "room/RoomTemplates.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/ReportBox.h"
#include "util/TextUtil.h"

#include <memory>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

namespace {

// The room's default files, relative to the program's data folder.
const char kRoomFilesFolder[] = "files/room";
// Used twice: as the path of the shipped template to read, and, cut down to its last part, as the
// remote name, so the filled sheet arrives as template.css.
const char kStyleSheet[] = "res/template.css";
// The room's view page among its default files; published filled in.
const char kViewPage[] = "files/room/dravo.html";
// Sites whose scripts are older than this kept nlogin and ngetversion of their own in each room.
const char kSharedLoginVersion[] = "2.0.31.0";

// Two numbers of the secure source in the digit form the site has always seen.
wxString NewCredential() { return wxString::FromUTF8(MakeDigitCredential()); }

// A null display counts as "go on", so callers need no test of their own. UpdateRoom treats a
// false answer as the order to stop.
bool ShowStep(SiteProgress* display, int value, const wxString& message = wxString())
{
    return !display || display->Update(value, message);
}

// Puts the connection back at the room folder however the refresh ends, so
// that later uploads never land beside the rooms.
class RoomFolderGuard {
public:
    explicit RoomFolderGuard(NRoomDlg& room) : room_(room) {}
    ~RoomFolderGuard() { room_.PointAtRoomFolder(); }
    // A copy would reset the connection a second time, at the end of its own life and not at the
    // end of the refresh.
    RoomFolderGuard(const RoomFolderGuard&) = delete;
    RoomFolderGuard& operator=(const RoomFolderGuard&) = delete;

private:
    // Kept by reference, so the dialog has to outlive the guard. In UpdateRoom it is the object
    // whose method is running.
    NRoomDlg& room_;
};

}  // namespace

// From here on script paths count from the site folder, so a room's files need the room folder's
// name in front, as CreateRoomFolder builds it. The settings stay in the shared site object until
// the other PointAt method changes them.
void NRoomDlg::PointAtSiteFolder()
{
    site.SetSiteUrl(GetSiteURL());
    site.SetScriptFolder(wxString());
    site.SetScriptLogin(GetHostID(), GetHostCode());
}

// From here on script paths count from the room itself, so callers pass bare names such as
// "nmeetingroom.xml" or "./". CheckFolderPermissions and the script uploads of UpdateRoomFiles
// depend on this state. FTP paths are not affected, as they start from FTPFolder.
void NRoomDlg::PointAtRoomFolder()
{
    site.SetSiteUrl(AddTrailingSlash(RoomURL));
    site.SetScriptFolder(wxString());
    site.SetScriptLogin(GetHostID(), GetHostCode());
}

// Gives the range of the progress display in CreateRoomFolder. With 40 files found the result is
// 46; with the folder missing or the walk failing it is 6, so the range is never zero.
int NRoomDlg::CountRoomFiles()
{
    int files = 0;
    if (wxDir::Exists(ShippedFile(kRoomFilesFolder))) {
        wxDir dir(ShippedFile(kRoomFilesFolder));
        UploadTraverser counter;
        const size_t found = dir.Traverse(counter, "*", wxDIR_FILES | wxDIR_DIRS);
        // Traverse returns size_t(-1) on an error. That value is kept out of the sum, where it
        // would count as -1 instead of as no files.
        if (found != size_t(-1)) files = int(found);
    }
    return files + 6;
}

// The order is fixed: host credentials, the folder with its host file, the nnewroom script, then
// the copy of the default files. Over FTP a refused host file or permission is reported and the
// work goes on; through the scripts, a folder or host file that fails ends it. The connection is
// left at the site folder, so the caller has to point it at the room again.
bool NRoomDlg::CreateRoomFolder(bool create)
{
    // Both values are replaced even if just one is missing, so an id is never paired with a code
    // made at another time. They are saved before the host file is sent, so a failure further down
    // does not lose credentials the site may already hold.
    if (GetHostID().empty() || GetHostCode().empty()) {
        HostID = NewCredential();
        HostCode = NewCredential();
        SaveSettings();
    }
    // The scripts know the room by this name below the site folder, while the FTP calls use the
    // whole FTPFolder path.
    const wxString roomFolder = roomrules::RoomFolderNameOf(RoomURL);
    const wxString message = create ? wxString::Format(_("Creating meeting room folder '%s'..."),
                                                       FTPFolder.AfterLast('/'))
                                    : wxString::Format(_("Updating '%s'..."), roomname);
    std::unique_ptr<SiteProgress> progress = GetSitePrompts().OpenProgress(_("Progress"), message, CountRoomFiles());
    // Has to follow the credentials step above, because it hands the host's id and code to the
    // connection.
    PointAtSiteFolder();

    wxString remoteFolder;
    if (ftpEnabled) {
        if (!site.IsFtpLoggedIn() && !ConnectFtp()) return false;
        remoteFolder = FTPFolder + "/";
        if (create) {
            ExpectedRefusal existing(site.GetFtp());  // an existing folder refuses; that is fine
            site.FtpMakeDir(remoteFolder);
        }
        ReportedStep([&] { return SendHostFile(JoinPath(FTPFolder, GetHostFileName())); },
                     wxString::Format(_("Couldn't upload file to FTP server '%s'"), FTPServer));
        // ScriptIsWritable answers in two parts: its return value says whether the question got
        // through, and this flag holds the finding. Permissions are therefore changed only after a
        // definite "not writable".
        bool writable = true;
        if (!site.ScriptIsWritable(roomFolder, writable)) {
            UrlTransfer& http = site.GetHttp();
            ReportError(_("Couldn't connect to '%s'.\nError code=%d\nError Message=%s"), site.GetSiteUrl(),
                        http.GetResponseCode(), http.GetErrorText());
        } else if (!writable && !site.FtpChmod(remoteFolder, "777")) {
            ReportError(_("Couldn't change folder permission with FTP.\nError=%s"), site.GetFtp().GetErrorText());
        }
        if (!siteVersion.IsSet()) {
            // The room's own version script answers for the scripts the room was
            // made with; a room made with newer scripts has none.
            PointAtRoomFolder();
            wxString reply;
            ExpectedRefusal missing(site.GetHttp());
            // Called for its side effect: it sets siteVersion, which the comparison below reads.
            // The reply text is not needed.
            GetSiteVersion(reply);
            // The nnewroom address further down is built from site.GetSiteUrl(), so the site
            // folder has to be back in place by then.
            PointAtSiteFolder();
        }
        if (siteVersion < VersionNumber(kSharedLoginVersion)) {
            ExpectedRefusal gone(site.GetFtp());  // either may be gone already
            site.FtpRmFile(JoinPath(FTPFolder, GetScriptFileName("nlogin")));
            site.FtpRmFile(JoinPath(FTPFolder, GetScriptFileName("ngetversion")));
        }
    } else {
        // Relative to the site folder, where the FTP branch has a full server path. Both forms end
        // in a slash, so a file name can be appended directly.
        remoteFolder = roomFolder + "/";
        if (create && !site.ScriptMakeDir(remoteFolder, defaultPage, GetFilePermissions(), true)) {
            ReportError(_("Couldn't create directory '%s'."), remoteFolder);
            return false;
        }
        // A cancel also ends the work with false, but without a box, since the user asked for it.
        if (!SendHostFile(remoteFolder + GetHostFileName())) {
            if (!site.GetHttp().WasCancelled())
                ReportErrorText(site.FailureMessage(
                    site.GetSiteUrl(), wxString::Format(_("Couldn't upload '%s'."), remoteFolder + GetHostFileName())));
            return false;
        }
    }

    // Values are encoded one by one, because an "&" or a space inside a folder name would
    // otherwise break the query apart.
    wxString query = wxString::Format("version=%s&dir=%s&ext=%s", EncodeUrlText(GetMeetingHost().GetVersionText()),
                                      EncodeUrlText(roomFolder), EncodeUrlText(PhpExt));
    const wxString permission = GetFilePermissions();
    // With no permission set, the parameter is left out altogether instead of being sent empty.
    // The same goes for the index page below.
    if (!permission.empty()) query += "&mode=" + EncodeUrlText(permission);
    if (!defaultPage.empty()) query += "&index=" + EncodeUrlText(defaultPage);
    const wxString url = MakeScriptUrl(site.GetSiteUrl(), "nnewroom", query) + site.GetAuthQuery();
    UrlTransfer& http = site.GetHttp();
    if (!http.Get(url, true)) {
        ReportError(_("Couldn't create room files on server."));
        return false;
    }
    const wxString reply = site.GetReplyText();
    // Two kinds of failure are told apart: a request that does not get through ends the method
    // above, while a reply other than OK is shown with its text and the default files are still
    // sent.
    if (reply != "OK") ReportError(_("Couldn't create room files on server.\n%s"), reply);

    const wxString roomFiles = ShippedFile(kRoomFilesFolder);
    // Tested before wxDir opens the folder, as wxDir would log an error of its own for a missing
    // one.
    if (!wxDir::Exists(roomFiles)) {
        ReportError(_("Couldn't upload '%s'"), kRoomFilesFolder);
        return false;
    }
    // The uploader gets only a plain pointer to the display. The unique_ptr above keeps owning it
    // and has to live until the walk is over.
    UploadTraverser uploader(&site, roomFiles, remoteFolder, wxString(), defaultPage, ftpEnabled, permission,
                             progress.get(), 0, true);
    wxDir dir(roomFiles);
    // The file that failed is named under the folder, in one box; a cancel says nothing.
    const bool sent = ReportedStep(
        [&] {
            // A failure shows either in the uploader's own flag or as size_t(-1) from Traverse. A
            // cancel counts as success inside this step, which keeps ReportedStep from showing a
            // message.
            const size_t count = dir.Traverse(uploader, "*", wxDIR_FILES | wxDIR_DIRS);
            return uploader.IsCancelled() || (!uploader.IsFailed() && count != size_t(-1));
        },
        wxString::Format(_("Couldn't upload '%s'"), kRoomFilesFolder));
    // Here the cancel becomes false after all, so that UpdateRoom does not go on to send the
    // room's other files.
    return sent && !uploader.IsCancelled();
}

// The script tells which folders it can write to, and FTP changes those it cannot. This needs the
// connection pointed at the room folder. Without FTP, or for a visitor, nothing is checked and the
// answer is true. The first folder that fails ends the check.
bool NRoomDlg::CheckFolderPermissions()
{
    if (!ftpEnabled) return true;
    if (!site.IsFtpLoggedIn() && !ConnectFtp()) return false;
    if (!LoginAsHost) return true;
    const wxString base = FTPFolder + "/";
    // Each row names one folder twice, relative to the room for the script and in full for FTP.
    // With FTPFolder "/www/a" the second row is "nlogs" and "/www/a/nlogs".
    const wxString folders[][2] = {
        {"./", base}, {"nlogs", base + "nlogs"}, {"nslides", base + "nslides"}, {"nmeetings", base + "nmeetings"}};
    for (const auto& folder : folders) {
        bool writable = true;
        if (!site.ScriptIsWritable(folder[0], writable)) {
            UrlTransfer& http = site.GetHttp();
            ReportError(_("Couldn't connect to '%s'.\nError code=%d\nError Message=%s"), site.GetSiteUrl(),
                        http.GetResponseCode(), http.GetErrorText());
            return false;
        }
        if (!writable && !site.FtpChmod(folder[1], "777")) {
            ReportError(_("Couldn't change folder permission with FTP.\nError=%s"), site.GetFtp().GetErrorText());
            return false;
        }
    }
    return true;
}

// Reads the dialog's host fields and not the profile, so a change in the profile reaches the card
// only once those fields are set again, as CopyProfile does.
wxString NRoomDlg::GetVCard() const
{
    ContactCard card;
    card.fullName = hostname;
    card.company = hostcompany;
    card.title = hosttitle;
    card.phone = hostphone;
    card.voipService = hostiphone;
    card.voipId = hostiphoneid;
    card.email = hostemail;
    return MakeVCard(card);
}

// Over FTP the name is joined to FTPFolder. Through the script it stays bare, so the connection
// must already point at the room folder. The callers word the error message.
bool NRoomDlg::UploadRoomText(const wxString& name, const wxString& text)
{
    // The buffer needs a name because both uploads read through its pointer. Its length counts
    // bytes: "é" is one character in the text but two bytes here, so text.length() would cut the
    // file short.
    const wxScopedCharBuffer bytes = text.utf8_str();
    if (ftpEnabled) return site.FtpUploadData(JoinPath(FTPFolder, name), bytes.data(), bytes.length(), true);
    return site.ScriptUploadData(name, bytes.data(), bytes.length(), GetFilePermissions(), true);
}

// False means that the upload itself failed. An unreadable template, which is reported, and a
// banner without a size both return true, so UpdateRoomFiles carries on with the remaining files.
bool NRoomDlg::UploadStyleSheet()
{
    // Empty for a room without a banner. The size test below then does not hold the sheet back,
    // and colours and font are published even with a width and height of 0.
    const wxString bannerUrl = hasbanner ? GetBannerURL() : wxString();
    MeasureLocalBanner();
    MeasureSiteBanner();
    wxString sheet;
    if (!ReadShippedText(kStyleSheet, sheet)) {
        ReportError(_("Couldn't open file '%s'."), kStyleSheet);
        return true;
    }
    // A banner of unknown size would be cut to nothing: the old sheet stays.
    if ((headerwidth == 0 || headerheight == 0) && !bannerUrl.empty()) return true;
    StyleSheetValues values;
    values.backgroundColour = bgcolor;
    values.fontName = font;
    values.fontColour = fontcolor;
    values.headerUrl = bannerUrl;
    values.headerWidth = headerwidth;
    values.headerHeight = headerheight;
    const wxString name = wxFileName(kStyleSheet).GetFullName();
    if (UploadRoomText(name, FillStyleSheet(sheet, values))) return true;
    ReportError(_("Couldn't upload '%s'"), name);
    return false;
}

// Bit 0x01 stands for the room document, contact card and view page, 0x10 for the style sheet,
// 0x02 for the meeting list, and 0x04 or 0x08 for saving each meeting. The room page follows from
// 0x01 or 0x02. UpdateRoom passes 0x11, which sends everything but the list and the meetings. The
// connection must point at the room folder.
bool NRoomDlg::UpdateRoomFiles(int flags)
{
    if (ftpEnabled && !site.IsFtpLoggedIn() && !ConnectFtp()) return false;
    const auto sitePath = [this](const wxString& name) { return ftpEnabled ? JoinPath(FTPFolder, name) : name; };

    if (flags & 0x01) {
        // The time comes from the server, so this also shows that its PHP scripts run before
        // anything is uploaded here. It is stored before the document is saved, and the room page
        // prints it later.
        long time = 0;
        if (!GetServerTime(time)) {
            ReportError(_("Couldn't run PHP scripts"));
            return false;
        }
        updatetime = int(time);
        MeetingRoomFile document(sitePath("nmeetingroom.xml"), &site, ftpEnabled, this);
        if (!document.Save()) {
            ReportError(_("Couldn't upload '%s'"), "nmeetingroom.xml");
            return false;
        }
        const wxString card = GetMeetingHost().GetUserID() + ".vcf";
        if (!UploadRoomText(card, GetVCard())) {
            ReportError(_("Couldn't upload '%s'"), card);
            return false;
        }
        // The folder copy sent the view page as shipped; it goes up again in
        // the program's language.
        wxString view;
        const wxString viewName = wxFileName(kViewPage).GetFullName();
        // If the shipped page cannot be read, this step is passed over and the copy already on the
        // site stays.
        if (ReadShippedText(kViewPage, view) && !UploadRoomText(viewName, FillViewPage(view))) {
            ReportError(_("Couldn't upload '%s'"), viewName);
            return false;
        }
    }
    if ((flags & 0x10) && !UploadStyleSheet()) return false;
    if (flags & 0x02) {
        MeetingListFile list(sitePath("nmeetinglist.xml"), &site, ftpEnabled, this);
        if (!list.Save()) {
            ReportError(_("Couldn't upload '%s'"), "nmeetinglist.xml");
            return false;
        }
    }
    // The room page shows the room's own details as well as its published meetings, so a change to
    // either rebuilds it.
    if (flags & (0x01 | 0x02)) {
        wxString page;
        if (!FillRoomPage(GetRoomTemplate(), haspict ? GetPictureURL() : wxString(), page)) {
            ReportError(_("Couldn't create room file."));
            return false;
        }
        // The same text goes up under both names, so visitors see the same page whichever one the
        // web server takes as its index.
        for (const char* name : {"index.html", "index.htm"}) {
            if (UploadRoomText(name, page)) continue;
            if (ftpEnabled)
                ReportError(_("Couldn't upload file '%s' with FTP."), sitePath(name));
            else
                ReportError(_("Couldn't upload '%s'"), name);
            return false;
        }
    }
    bool result = true;
    if (flags & (0x04 | 0x08)) {
        std::unique_ptr<SiteProgress> progress =
            GetSitePrompts().OpenProgress(_("Progress"), wxString(), int(meetings.size()));
        for (size_t i = 0; i < meetings.size(); ++i) {
            ShowStep(progress.get(), int(i));
            // The first meeting that fails ends the loop. Those before it stay saved, and the ones
            // after it are not tried.
            if (!meetings[i]->Save()) {
                result = false;
                break;
            }
        }
    }
    return result;
}

// Works in up to three stages: 0x20 for the scripts, 0x01 for the room folder and its files, 0x04
// for the meetings. The first failure ends the refresh, and what earlier stages sent stays on the
// site. Visitors are turned away before the connection is touched.
bool NRoomDlg::UpdateRoom(int flags)
{
    if (!LoginAsHost) return false;
    // Set up before the connection is moved, so each return below, the early ones included, leaves
    // it at the room folder.
    RoomFolderGuard backToRoom(*this);
    PointAtSiteFolder();
    if (flags & 0x20) {
        CombinedScriptMode = true;
        if (!ReportedStep([this] { return DeployScripts(true); },
                          _("Couldn't create/update files in the meeting directory.")))
            return false;
    }
    if (flags & 0x01) {
        CombinedScriptMode = true;
        // These report their own failures (and nothing for a cancel).
        if (!CreateRoomFolder(false)) return false;
        // CreateRoomFolder leaves the connection at the site folder, but the permission check and
        // the uploads that follow use names relative to the room.
        PointAtRoomFolder();
        CheckFolderPermissions();
        if (!UpdateRoomFiles(0x11) || !UploadMedia()) return false;
    }
    if (flags & 0x04) {
        CombinedScriptMode = true;
        PointAtRoomFolder();
        // Each meeting takes two steps. With 3 meetings the range is 6, and the second one (i = 1)
        // shows 2 before its folder is made and 3 before it is saved.
        const int count = int(meetings.size());
        std::unique_ptr<SiteProgress> progress =
            GetSitePrompts().OpenProgress(_("Progress"), wxString(' ', 60), 2 * count);
        for (int i = 0; i < count; ++i) {
            NMeetingInfoDlg& meeting = *meetings[i];
            const wxString message = wxString::Format(_("Updating '%s'..."), meeting.GetMeetingTitle());
            // Each request reports its own failure, with the cause.
            if (!ShowStep(progress.get(), 2 * i, message) || !meeting.CreateOnSite()) return false;
            // A display that answers false ends the refresh just as a failed save does. Meetings
            // already handled stay updated.
            if (!ShowStep(progress.get(), 2 * i + 1) || !meeting.Save()) return false;
        }
    }
    return true;
}
