// Deleting a room's web site: its meetings, everything in its folder and the
// folder itself, by FTP or through the site's file service.
#include "room/NRoomDlg.h"

#include "meeting/MeetingHost.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/SizeCountWalker.h"
#include "net/SiteDeleter.h"
#include "net/SitePrompts.h"
#include "room/RoomSiteRules.h"
#include "util/Log.h"
#include "util/ReportBox.h"
#include "util/TextUtil.h"

#include <algorithm>
#include <memory>
#include <wx/intl.h>

bool NRoomDlg::IsOwnSiteFolder()
{
    // Everything below the folder goes: it must be this room's own folder,
    // never the site folder, the home folder or another room.
    const wxString roomFolder = roomrules::RoomFolderNameOf(RoomURL);
    wxString above;
    const wxString folder = ftpEnabled ? FTPFolder : site.GetSiteUrl();
    if (!roomrules::SplitRoomFolder(folder, roomFolder, above)) return false;
    if (ftpEnabled) {
        const wxString url = site.GetFtpUrl(AddTrailingSlash(FTPFolder));
        wxArrayString hostFiles;
        ExpectedRefusal missing(site.GetFtp());  // a folder that is not there is an answer
        return (FtpHostFiles(AddTrailingSlash(FTPFolder), hostFiles) && !hostFiles.empty()) ||
               site.GetFtp().FtpExists(url, "nmeetingroom.xml", false);
    }
    wxString reply;
    ExpectedRefusal missing(site.GetHttp());
    return ProbeHostFile(reply) || site.ReadSiteFile("nmeetingroom.xml", reply, false);
}

bool NRoomDlg::DeleteRoomSite()
{
    if (ftpEnabled && !site.IsFtpLoggedIn() && !ConnectFtp()) return false;
    if (!IsOwnSiteFolder()) {
        ReportError(_("Couldn't delete the web site of the room '%s': '%s' is not the room's folder."), roomname,
                    ftpEnabled ? FTPFolder : site.GetSiteUrl());
        return false;
    }
    for (NMeetingInfoDlg* meeting : meetings) {
        if (!ReportedStep([meeting] { return meeting->DeleteFromSite(nullptr, 0); },
                          wxString::Format(_("Couldn't delete meeting directory '%s'."),
                                           wxString::Format("nmeetings/mt%x", meeting->id))))
            return false;
    }

    if (ftpEnabled) return DeleteRoomFolderByFtp();
    return DeleteRoomFolderByScript();
}

bool NRoomDlg::DeleteRoomFolderByFtp()
{
    int entries = 0;
    {
        std::unique_ptr<SiteProgress> counting =
            GetSitePrompts().OpenProgress(_("Progress"), _("Calculating sizes..."), 10);
        if (!ShowProgress(counting.get(), 1)) return false;
        SizeCountWalker counter(true);
        if (!counter.WalkScriptFolder(site, "./", true)) return false;
        if (!ShowProgress(counting.get(), 2)) return false;
        entries = counter.GetCount();
    }

    // The blanks widen the dialog for longer names.
    std::unique_ptr<SiteProgress> progress = GetSitePrompts().OpenProgress(
        _("Progress"), wxString::Format(_("Deleting '%s'..."), roomname) + wxString(' ', 20), entries + 3);
    int counter = 0;
    SiteDeleter deleter(progress.get(), &counter);
    return deleter.WalkFtpFolder(site, FTPFolder, true);
}

// The site folder's file service removes the room folder with everything in
// it, a batch of entries per request; a folder's own scripts cannot remove it.
// The number of requests is not known before: after the n-th the display
// stands at n / (n + 1) of its range (a half, two thirds, ...), never at its
// end.
bool NRoomDlg::DeleteRoomFolderByScript()
{
    constexpr int kRange = 100;
    std::unique_ptr<SiteProgress> progress = GetSitePrompts().OpenProgress(
        _("Progress"), wxString::Format(_("Deleting '%s'..."), roomname) + wxString(' ', 20), kRange);
    const wxString roomUrl = site.GetSiteUrl();
    const wxString scriptFolder = site.GetScriptFolder();
    site.SetSiteUrl(GetSiteURL());
    site.SetScriptFolder(wxString());
    const bool removed = site.RmDir(roomrules::RoomFolderNameOf(RoomURL), true, [&](int round) {
        return ShowProgress(progress.get(), std::min(kRange - 1, kRange - kRange / (round + 1)));
    });
    site.SetSiteUrl(roomUrl);
    site.SetScriptFolder(scriptFolder);
    return removed;
}
