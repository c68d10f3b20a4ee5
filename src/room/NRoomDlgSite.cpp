// The room loaded from its site (room document, meetings as host or visitor)
// and the queries of the site's PHP set-up.
#include "room/NRoomDlg.h"

#include "meeting/NMeetingInfoDlg.h"
#include "net/SitePrompts.h"
#include "room/RoomRules.h"
#include "room/RoomSiteFiles.h"
#include "util/Log.h"
#include "util/ReportBox.h"
#include "util/TextUtil.h"

#include <wx/intl.h>

// Bit 1 loads the room document and bit 4 the meetings; 5 does both, and a document that fails
// leaves the meetings untouched. The old meetings are cleared before new ones are fetched, so a
// failed listing leaves the room with none. A host goes through the meeting folders on the site, a
// visitor through the published list.
bool NRoomDlg::LoadFromSite(int flags)
{
    SiteBusyCursor busy;
    if (flags & 1) {
        MeetingRoomFile file("nmeetingroom.xml", &site, false, this);
        if (!file.Load()) return false;
    }
    if (flags & 4) {
        ClearMeetings();
        if (LoginAsHost) {
            if (!LoadMeetings()) return false;
        } else {
            LoadMeetingList();
        }
    }
    return true;
}

// Reads the file that UpdateRoomFiles publishes under the same name. FTP is switched off here
// whatever the room's setting, so a visitor needs no FTP login.
bool NRoomDlg::LoadMeetingList()
{
    MeetingListFile file("nmeetinglist.xml", &site, false, this);
    return file.Load();
}

// Lists the meeting folders, then loads them one at a time. A new meeting belongs to this method
// until it is pushed into meetings, and the other ways through the loop delete it. Only a failed
// listing returns false; single meetings that fail are dealt with inside the loop.
bool NRoomDlg::LoadMeetings()
{
    wxArrayString entries;
    if (!WithSiteLogin([&] { return site.ScriptListDir(entries, "nmeetings", "mt", 2); })) {
        ReportErrorText(SiteFailureMessage(site.GetHttp(), RoomURL,
                                           wxString::Format(_("Couldn't list directory '%s'"), "nmeetings"),
                                           site.GetReplyText()));
        return false;
    }
    const int count = int(entries.size());
    std::unique_ptr<SiteProgress> progress =
        GetSitePrompts().OpenProgress(_("Progress"), _("Loading meetings..."), count);
    wxArrayString unreached;  // meetings the site did not hand over
    wxString unreachedError;
    for (int i = 0; i < count; ++i) {
        const wxString folder = roomrules::MeetingFolderOfEntry(entries[i]);
        if (folder.empty()) continue;
        NMeetingInfoDlg* meeting = NewRoomMeeting(*this);
        meeting->SetFolder(folder);
        // Folder and address have to be set before LoadRoomMeeting, which is handed nothing but
        // the meeting.
        meeting->SetFolderURL(JoinPath(RoomURL, folder));
        if (progress) progress->Update(i);
        if (LoadRoomMeeting(*meeting)) {
            meetings.push_back(meeting);
            continue;
        }
        // A slow or failing site is no reason to delete a meeting: it stays
        // on the site and is reported with the others once.
        if (!roomrules::IsRecordMissingOrBroken(site.GetHttp().GetResponseCode())) {
            unreached.push_back(folder);
            if (unreachedError.empty()) unreachedError = site.GetHttp().GetErrorText();
            delete meeting;
            continue;
        }
        const wxString question = wxString::Format(
            _("The meeting folder '%s' is invalid.\nThis may have been caused by an error in creating a meeting.\n"
              "Do you want to delete it? (recommended)"),
            folder);
        if (GetSitePrompts().AskYesNo(question, _("Message"))) {
            // The site's refusal goes in the same box.
            ReportGather reports;
            if (!meeting->DeleteFromSite(nullptr, 0) && !meeting->WasDeleteCancelled())
                reports.Fail(wxString::Format(_("Couldn't delete meeting directory '%s'."), folder));
        }
        // The object goes whatever the answer was. After a "No" the folder stays on the site, and
        // the question returns at the next load if the record is still broken.
        delete meeting;
    }
    if (progress) progress->Update(count);
    if (!unreached.empty()) {
        // Closes the progress display first, so that it is not on screen together with the
        // message.
        progress.reset();
        ReportError(_("Couldn't load the meetings '%s' from the site. They are kept there; enter the room again "
                      "to load them.\n%s"),
                    wxJoin(unreached, ','), unreachedError);
    }
    return true;
}

// True says only that the script's text was fetched. The two size limits are taken over when the
// reply contains "OK" and otherwise keep their values, so the caller has to judge the reply
// itself.
bool NRoomDlg::CheckPhp(wxString& reply)
{
    SiteBusyCursor busy;
    if (!site.ReadSiteFile(MakeScriptUrl(wxString(), "ncheck", wxString()), reply, false)) return false;
    if (reply.Contains("OK")) roomrules::ParsePhpLimits(reply, upload_max_filesize, post_max_size);
    return true;
}

// Asks whichever folder the connection points at, which is how CreateRoomFolder reads a room's own
// version. A failed read replaces siteVersion too, so an answer from an earlier call is not kept.
bool NRoomDlg::GetSiteVersion(wxString& reply)
{
    SiteBusyCursor busy;
    const bool ok = site.ReadSiteFile(GetScriptFileName("ngetversion"), reply, false);
    siteVersion = roomrules::ParseSiteVersion(ok ? reply : wxString());
    return ok;
}
