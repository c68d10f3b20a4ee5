// The meeting's operations on the site: creating its folder, registering its
// host, uploads, the session file and deleting its folders.
#include "meeting/MeetingHost.h"
#include "meeting/MeetingRoom.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/SessionFile.h"
#include "net/SiteConnection.h"
#include "net/SitePrompts.h"
#include "platform/SecureRandom.h"
#include "util/WindowThreadBusy.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace {

// The live folders of an event folder, removed in this order.
const char* const kLiveFolders[] = {"nevents", "nmedia", "nframes", "nattendees", "nslides", "npolls", "ndocuments"};

}  // namespace

wxString NMeetingInfoDlg::GetAttendeeUrl() const
{
    if (!room) return wxString();
    return wxString::Format("%s/%s?id=%d", room->GetRoomURL(), room->GetScriptFileName("nlogin"), id);
}

bool NMeetingInfoDlg::CreateOnSite()
{
    if (id == 0 || !room) return false;
    SiteBusyCursor busy;
    SiteConnection& site = room->GetSite();
    // Values are sent percent-encoded: the site's server refuses raw bytes.
    wxString query = wxString::Format("version=%s&dir=%s&ext=%s", EncodeUrlText(ProgramVersionText()),
                                      EncodeUrlText(folder_, UrlEncoding::Path), EncodeUrlText(room->GetPhpExt()));
    const wxString permission = room->GetFilePermissions();
    if (!permission.empty()) query += "&mode=" + EncodeUrlText(permission);
    const wxString index = room->GetDefaultPage();
    if (!index.empty()) query += "&index=" + EncodeUrlText(index);
    // The transfer layer sends the room's code in the body.
    const wxString url = MakeScriptUrl(site.GetSiteUrl(), "nnewmeeting", query) + site.GetAuthQuery();
    UrlTransfer& http = site.GetHttp();
    const bool sent = room->WithSiteLogin([&] { return http.PostFields(url, std::string(), true); });
    if (sent && site.GetReplyText().StartsWith("OK")) return true;
    if (http.WasCancelled()) return false;
    const wxString reply = sent ? site.GetReplyText() : wxString();
    if (sent) Log("%s returns an invalid response:\n%s", UrlTransfer::AddressForLog(url), reply);
    ReportErrorText(SiteFailureMessage(http, site.GetSiteUrl(), _("Couldn't create the meeting's folder on the site."),
                                       reply));
    return false;
}

bool NMeetingInfoDlg::SetHost(const wxString& hostId)
{
    if (!room) return false;
    // The sharing key moves screen movies into this event folder only.
    const wxString eventFolder = GetEventFolder();
    if (eventFolder.empty()) return false;
    SiteConnection& site = room->GetSite();
    const wxString key = wxString::FromUTF8(MakeKeyCode());
    const wxString shareKey = wxString::FromUTF8(MakeKeyCode());
    wxString query = wxString::Format("dir=%s&hostId=%s", EncodeUrlText(AddTrailingSlash(folder_), UrlEncoding::Path),
                                      EncodeUrlText(hostId));
    query += "&evtdir=" + EncodeUrlText(eventFolder);
    const wxString ext = room->GetPhpExt();
    if (!ext.empty()) query += "&ext=" + EncodeUrlText(ext);
    const wxString permission = room->GetFilePermissions();
    if (!permission.empty()) query += "&mode=" + EncodeUrlText(permission);
    if (loginMode == LoginRegistration) query += "&registration=1";
    // The transfer layer sends the keys and the room's code in the body.
    query += "&keyCode=" + EncodeUrlText(key) + "&shareKey=" + EncodeUrlText(shareKey) + site.GetAuthQuery();
    UrlTransfer& http = site.GetHttp();
    if (!http.PostFields(MakeScriptUrl(site.GetSiteUrl(), "nsethost", query), std::string(), true)) {
        if (!http.WasCancelled()) ReportError(_("Couldn't set meeting data."));
        return false;
    }
    const wxString reply = site.GetReplyText();
    if (reply != "OK") {
        ReportError(_("Couldn't set meeting data.\n%s"), reply);
        return false;
    }
    hostKey_ = key;
    shareKey_ = shareKey;
    return true;
}

wxString NMeetingInfoDlg::HostKeyQuery() const
{
    return hostKey_.empty() ? wxString() : "key=" + EncodeUrlText(hostKey_);
}

bool NMeetingInfoDlg::DeleteHostScript()
{
    // The name is literal: the host script is always a .php file.
    return room && room->GetSite().RmFile(JoinPath(folder_, "nmhost.php"), false);
}

bool NMeetingInfoDlg::DeleteSiteFolders(SiteProgress* display, int firstStep)
{
    return RemoveEventFolders(display, firstStep, true);
}

bool NMeetingInfoDlg::RemoveEventFolders(SiteProgress* display, int firstStep, bool settle)
{
    if (!room) return false;
    const wxString eventFolder = GetEventFolder();
    if (eventFolder.empty()) return false;
    SiteConnection& site = room->GetSite();
    const wxString base = folder_ + "/" + eventFolder + "/";
    int step = firstStep;
    for (const char* name : kLiveFolders) {
        if (!ShowProgress(display, step++)) return false;
        if (!site.RmDir(base + name, false)) return false;
    }
    // Gives the site's scripts of a meeting that just ended a moment to finish.
    if (settle) PauseWithWindowsPainted(1000);
    if (!ShowProgress(display, step)) return false;
    return site.RmDir(folder_ + "/" + eventFolder, false);
}

bool NMeetingInfoDlg::UploadFile(const void* data, size_t size, const wxString& fileName,
                                 const wxString& subfolder) const
{
    if (!room) return false;
    wxString path = AddTrailingSlash(folder_);
    if (!subfolder.empty()) path += AddTrailingSlash(subfolder);
    path += fileName;
    return room->GetSite().ScriptUploadData(path, data, size, room->GetFilePermissions(), true);
}

bool NMeetingInfoDlg::UploadDocument(const wxString& localPath, const wxString& remoteName, wxString& remotePath,
                                     long long& fileSize, long long sizeLimit)
{
    SiteBusyCursor busy;
    if (!room) return false;
    const wxFileName local(localPath);
    const wxULongLong bytes = local.GetSize();
    if (bytes == wxInvalidSize) {
        ReportError(_("Couldn't upload '%s'."), localPath);
        return false;
    }
    const long long size = (long long)bytes.GetValue();
    if (sizeLimit != 0 && size >= sizeLimit) {
        ReportError(_("Couldn't upload '%s'\nFile size %d KB exceeds the maximum upload size %d KB."), localPath,
                    int(size / 1024), int(sizeLimit / 1024));
        return false;
    }
    // The text after the last "." (an empty extension when there is none).
    const wxString name = local.GetFullName();
    const wxString extension = name.Contains(".") ? name.AfterLast('.') : wxString();
    const wxString remote =
        !remoteName.empty() ? remoteName : wxString::Format("%d.%s", SecureRandomSmall(), extension);
    const wxString eventFolder = GetEventFolder();
    if (eventFolder.empty()) return false;
    remotePath = wxString::Format("%s/%s/%s", eventFolder, "ndocuments", remote);

    const wxString shown = wxString::Format("%s (%d KB)", name, int(size / 1000));
    std::unique_ptr<SiteProgress> display =
        GetSitePrompts().OpenProgress(_("Progress"), wxString::Format(_("Uploading '%s'..."), shown), 100);
    TransferProgress record(display.get(), -1, 100, 0, 0);
    SiteConnection& site = room->GetSite();
    site.GetHttp().SetProgressCallback(UrlTransfer::DefaultProgress, &record);
    const bool uploaded =
        site.ScriptUploadFile(localPath, AddTrailingSlash(folder_) + remotePath, room->GetFilePermissions(), true);
    if (!uploaded && !site.GetHttp().WasCancelled())
        ReportError(_("Couldn't upload '%s'.\nError code=%d\nError Message=%s"), localPath,
                    site.GetHttp().GetLastCode(), site.GetHttp().GetErrorText());
    display.reset();
    fileSize = size;
    return uploaded;
}

bool NMeetingInfoDlg::DeleteFromSite(SiteProgress* gauge, int firstStep)
{
    SiteBusyCursor busy;
    deleteCancelled_ = false;
    if (!room) return false;
    // Nothing goes before the site has named the event folder (reported when it does not).
    if (GetEventFolder().empty()) return false;
    if (addToCalendar) RemoveFromCalendar(GetStartDateTime(), title_, true);

    std::unique_ptr<SiteProgress> own;
    SiteProgress* display = gauge;
    int offset = firstStep;
    if (!gauge) {
        own = GetSitePrompts().OpenProgress(_("Progress"), wxString::Format(_("Deleting '%s'..."), title_), 12);
        display = own.get();
        offset = 0;
    }
    // A Cancel stops the deletion: what is gone stays gone, and the caller
    // learns that the meeting was not deleted.
    const auto cancelled = [this]() {
        deleteCancelled_ = true;
        return false;
    };
    if (!ShowProgress(display, offset)) return cancelled();
    // No meeting runs in a folder being deleted: nothing to wait for.
    if (!RemoveEventFolders(gauge ? nullptr : display, gauge ? 0 : 1, false)) {
        if (!gauge && display && !display->Update(8)) return cancelled();
        return false;
    }
    SiteConnection& site = room->GetSite();
    if (!ShowProgress(display, offset + 10) || !ShowProgress(display, offset + 11)) return cancelled();
    if (!site.RmDir(JoinPath(folder_, "nregistrations"), false)) return false;
    if (!ShowProgress(display, offset + 12)) return cancelled();
    return site.RmDir(folder_, false);
}

bool NMeetingInfoDlg::WriteSessionFile(const wxString& userId, bool recording)
{
    if (!room) return false;
    const wxString eventFolder = GetEventFolder();
    if (eventFolder.empty()) return false;
    SessionFile file(JoinPath(folder_, userId + "." + "xml"), &room->GetSite());
    file.version = "2.0.28.0";
    file.meetingTitle = title_;
    file.meetingId = wxString::Format("%d", id);
    file.meetingDir = JoinPath(room->GetRoomURL(), folder_);
    // The file lies open in the meeting folder: a password meeting's event
    // folder stays out of it, and the presenter asks the site for it with
    // the sharing key.
    file.sessionDir = eventFolder == "evt" ? eventFolder : wxString();
    file.frameDir = "nframes";
    file.login = room->GetLogin();
    // The file lies open in the meeting folder: the site password stays out of it.
    file.password.clear();
    // The file gives the sharing key, never the host's: the site accepts it only
    // from the presenter the host granted, for screen movies and the sharing
    // events of this meeting.
    const wxString share = shareKey_.empty() ? wxString() : "share=" + EncodeUrlText(shareKey_);
    file.uploadScript = MakeScriptUrl(wxString(), "nuploadfile", share);
    file.eventScript = MakeScriptUrl(wxString(), "npostevent", share);
    file.recording = recording;
    return file.Save();
}

bool NMeetingInfoDlg::DeleteSessionFile(const wxString& userId)
{
    return room && room->GetSite().RmFile(JoinPath(folder_, userId + "." + "xml"), false);
}
