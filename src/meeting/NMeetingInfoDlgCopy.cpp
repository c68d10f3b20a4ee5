// Copies of a recording on the host's computer: its audio, or an offline copy
// of page, viewer and meeting folder; and an offline copy brought back to the
// site as a new recording.
#include "meeting/MeetingDialogRules.h"
#include "meeting/MeetingFile.h"
#include "meeting/MeetingHost.h"
#include "meeting/MeetingRoom.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/SiteDownloadWalker.h"
#include "net/SiteConnection.h"
#include "net/SitePrompts.h"
#include "net/TransferBatch.h"
#include "net/TransferProgress.h"
#include "net/UploadTraverser.h"
#include "platform/SecureRandom.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/ReportBox.h"
#include "util/Shell.h"
#include "util/TextUtil.h"

#include <set>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>

namespace {

// The program's own files an offline copy takes, relative to its data folder.
const char kViewerMovie[] = "dravo.swf";
const char kViewerLocaleFolder[] = "files/scripts/locale";
// The room's style sheet, in the room's folder on the site.
const char kStyleSheet[] = "template.css";

// The completion question of an export; Yes opens the file with its program.
void OfferToOpen(const wxString& path)
{
    if (GetSitePrompts().AskYesNo(_("Export completed. Do you want to open the file?"), _("Message")))
        OpenUrlOrFile(path, false, false);
}

// Creates the folder unless it exists; false when it cannot be had.
bool MakeFolder(const wxString& path)
{
    wxLogNull quiet;
    return wxFileName::DirExists(path) || wxFileName::Mkdir(path, 0777, 0);
}

// Writes the text as UTF-8 over the file; false when it cannot be written.
bool WriteUtf8File(const wxString& path, const wxString& text)
{
    std::unique_ptr<wxFileOutputStream> stream;
    {
        wxLogNull quiet;
        stream = std::make_unique<wxFileOutputStream>(path);
    }
    return stream->IsOk() && WriteTextFile(*stream, text, wxConvUTF8) && stream->Close();
}

// Runs the traverser over the files and folders below folder; the number of
// files, (size_t)-1 when the traverser stopped, 0 without the folder.
size_t TraverseFolder(const wxString& folder, wxDirTraverser& traverser)
{
    if (!wxDir::Exists(folder)) return 0;
    wxDir dir(folder);
    return dir.IsOpened() ? dir.Traverse(traverser, "*", wxDIR_FILES | wxDIR_DIRS) : 0;
}

bool ExportAudio(const NMeetingInfoDlg& meeting, const wxString& eventFolder, const wxString& path)
{
    {
        wxLogNull quiet;
        wxFile emptied;
        if (!emptied.Create(path, true)) {
            ReportError(_("Couldn't write to file '%s'."), path);
            return false;
        }
    }
    SiteConnection& site = meeting.room->GetSite();
    const wxString remote =
        wxString::Format("%s%s/%s", AddTrailingSlash(meeting.GetFolder()), eventFolder, "naudio.mp3");
    int32_t size = 0;
    if (!site.ScriptGetSize(remote, size) || size == 0) {
        wxLogMessage("%s", _("The recording does not have audio."));
        return false;
    }
    std::unique_ptr<SiteProgress> display = GetSitePrompts().OpenProgress(
        _("Progress"), wxString::Format(_("Downloading '%s'..."), wxFileName(path).GetFullName()), 100);
    TransferProgress record(display.get(), -1, 100, 0, 0);
    const int result = DownloadSiteFile(site, remote, path, &record);
    display.reset();
    if (result == kDownloadFailed) ReportErrorText(_("Couldn't download the audio file."));
    if (result != kDownloadDone) return false;
    OfferToOpen(path);
    return true;
}

// The program's viewer files in the export folder.
bool CopyViewer(const wxString& exportFolder)
{
    const wxString locale = exportFolder + "locale";
    if (!MakeFolder(locale)) {
        ReportError(_("Couldn't create directory '%s'."), locale);
        return false;
    }
    if (!CopyFolder(ShippedFile(kViewerLocaleFolder), locale)) {
        ReportError(_("Couldn't copy %s to %s"), "locale", locale);
        return false;
    }
    wxLogNull quiet;
    if (!wxCopyFile(ShippedFile(kViewerMovie), exportFolder + kViewerMovie, true)) {
        ReportError(_("Couldn't copy %s "), kViewerMovie);
        return false;
    }
    return true;
}

// Lists the meeting's site folder into walker, which makes the local folders
// and counts the files to fetch; false when the folder cannot be listed.
bool ListSiteFiles(SiteConnection& site, const wxString& siteRoot, SiteDownloadWalker& walker)
{
    // Listing is short and has nothing to stop: its display offers no Cancel.
    std::unique_ptr<SiteProgress> display = GetSitePrompts().OpenProgress(_("Progress"), _("Calculating sizes..."), 3);
    if (display) display->Update(1);
    if (!walker.WalkScriptFolder(site, siteRoot, true)) return false;
    if (display) display->Update(2);
    return true;
}

// The meeting's files in the export folder as the offline viewer reads them:
// its settings say playback only, while the meeting on the site keeps its own,
// which the file keeps beside them for an import.
bool WriteOfflineSettings(NMeetingInfoDlg& meeting, const wxString& exportFolder)
{
    const wxString params = wxString::Format("LocaleDir=locale/&FrameCount=%d&DefLocale=%s", meeting.framesPerMovie,
                                             GetViewerLocale());
    if (!WriteUtf8File(exportFolder + "nparams.inf", params)) return false;
    const int loginMode = meeting.loginMode;
    meeting.loginMode = LoginPlaybackOnly;
    MeetingFile file(exportFolder + "nmeeting.xml", nullptr, &meeting);
    file.sourceLogin = loginMode;
    const bool saved = file.Save();
    meeting.loginMode = loginMode;
    return saved;
}

// True when the export's resume question, which named the cause, was
// answered No: the failure is then said without its cause.
bool CauseWasAsked()
{
    const DeclinedResumeNote* note = DeclinedResumeNote::Innermost();
    return note && note->Declined();
}

// Reports a failed export: why first (a cause the site gave leads), then
// that the export failed. An empty why says only the latter.
void ReportExportFailure(const wxString& why)
{
    ReportErrorText(why.empty() || CauseWasAsked() ? _("Couldn't export.") : why + "\n" + _("Couldn't export."));
}

// The same for a failed request of the site's connection.
void ReportSiteExportFailure(SiteConnection& site, const wxString& path)
{
    UrlTransfer& http = site.GetHttp();
    if (ClassifySiteFailure(http, site.GetReplyText()) == SiteFailureCause::None || CauseWasAsked())
        ReportExportFailure(wxString());
    else
        ReportErrorText(SiteFailureMessage(http, JoinPath(site.GetSiteUrl(), path), _("Couldn't export."),
                                           site.GetReplyText()));
}

// The outcome of a batch as a DownloadResult; a failure is reported as the export's.
int BatchResult(TransferBatch::Outcome outcome, const TransferBatch& batch)
{
    if (outcome == TransferBatch::kCancelled) return kDownloadCancelled;
    if (outcome == TransferBatch::kDone) return kDownloadDone;
    ReportExportFailure(batch.GetErrorMessage());
    return kDownloadFailed;
}

// The room's style sheet in the export folder, and the pictures it shows from
// the room's folder (the banner) beside it under their own names, so that the
// copy's page keeps its look offline. A room without a sheet gives none.
// Reports its failures; quiet on Cancel.
int CopyRoomStyle(const MeetingRoom& room, SiteConnection& site, const wxString& exportFolder, SiteProgress* display,
                  int step)
{
    const auto keepGoing = [&](bool) { return ShowProgress(display, step); };
    const wxString sheetPath = exportFolder + kStyleSheet;
    TransferBatch batch;
    batch.AddDownload(site.GetHttp(), site.ScriptGetUrl(kStyleSheet), kStyleSheet, sheetPath, true);
    int result = BatchResult(batch.Run(keepGoing), batch);
    if (result != kDownloadDone || !wxFileName::FileExists(sheetPath)) return result;

    wxString sheet;
    {
        wxFileInputStream stream(sheetPath);
        if (!stream.IsOk() || !ReadFile(stream, sheet, wxConvUTF8)) {
            ReportError(_("Couldn't read file '%s'."), sheetPath);
            return kDownloadFailed;
        }
    }
    const wxString roomFolder = AddTrailingSlash(room.GetRoomURL());
    std::set<wxString> fetched;  // a picture the sheet shows twice comes once
    bool changed = false;
    for (size_t at = sheet.find(roomFolder); at != wxString::npos; at = sheet.find(roomFolder, at)) {
        size_t end = at + roomFolder.length();
        while (end < sheet.length() && (wxIsalnum(sheet[end]) || wxString("._-").Contains(sheet[end]))) ++end;
        const wxString name = sheet.Mid(at + roomFolder.length(), end - at - roomFolder.length());
        // A plain file of the room's folder; anything else keeps its address.
        if (name.empty() || name.StartsWith(".") || (end < sheet.length() && sheet[end] == '/')) {
            at = end;
            continue;
        }
        if (fetched.insert(name).second)
            batch.AddDownload(site.GetHttp(), site.ScriptGetUrl(name), name, exportFolder + name, true);
        sheet.replace(at, end - at, name);
        at += name.length();
        changed = true;
    }
    if (!changed) return kDownloadDone;
    result = BatchResult(batch.Run(keepGoing), batch);
    if (result != kDownloadDone) return result;
    if (!WriteUtf8File(sheetPath, sheet)) {
        ReportError(_("Couldn't write to file '%s'."), sheetPath);
        return kDownloadFailed;
    }
    return kDownloadDone;
}

// Everything after the viewer files: the meeting folder, the room's view page,
// the settings and the meeting page. Reports its failures; quiet on Cancel.
bool ExportOfflineCopy(NMeetingInfoDlg& meeting, const wxString& path, const wxString& exportFolder,
                       const wxString& copyName)
{
    SiteConnection& site = meeting.room->GetSite();
    const wxString siteRoot = AddTrailingSlash(meeting.GetFolder());
    int step = 0;
    // A refused web login is asked for and the listing starts again, with a
    // walker of its own: the first one's fetches are left out.
    std::unique_ptr<SiteDownloadWalker> listing;
    const bool listed = meeting.room->WithSiteLogin([&] {
        step = 0;
        listing = std::make_unique<SiteDownloadWalker>(siteRoot, exportFolder, nullptr, &step);
        return ListSiteFiles(site, siteRoot, *listing);
    });
    if (!listed) {
        ReportSiteExportFailure(site, siteRoot);
        return false;
    }
    SiteDownloadWalker& walker = *listing;

    std::unique_ptr<SiteProgress> display =
        GetSitePrompts().OpenProgress(_("Progress"), wxString::Format(_("Exporting '%s'..."), meeting.GetMeetingTitle()),
                                      int(walker.GetWaitingCount()) + 3);
    walker.SetDisplay(display.get());
    const bool walked = walker.Finish() == kDownloadDone;
    if (walker.GetOutcome() == kDownloadCancelled) return false;
    if (!walked || walker.GetOutcome() != kDownloadDone) {
        ReportExportFailure(walker.GetErrorMessage());
        return false;
    }
    if (!StepProgress(display.get(), step)) return false;

    TransferProgress record(display.get(), step, 0, 0, 0);
    const int viewPage = DownloadSiteFile(site, "dravo.html", exportFolder + "dravo.html", &record);
    if (viewPage == kDownloadCancelled) return false;
    if (viewPage != kDownloadDone) {
        ReportSiteExportFailure(site, "dravo.html");
        return false;
    }
    if (!StepProgress(display.get(), step)) return false;

    const int style = CopyRoomStyle(*meeting.room, site, exportFolder, display.get(), step);
    if (style != kDownloadDone) return false;

    if (!WriteOfflineSettings(meeting, exportFolder)) {
        ReportExportFailure(wxString::Format(_("Couldn't write to file '%s'."), exportFolder + "nmeeting.xml"));
        return false;
    }
    if (display) display->Update(step);
    wxString page = meeting.LoadPageTemplate(meeting.GetMeetingTemplatePath(), copyName);
    // On the site the page lies two folders below the room's sheet; the copy's
    // page lies beside its folder, which holds the sheet.
    page.Replace(wxString("\"../../") + kStyleSheet + "\"", "\"" + copyName + "/" + kStyleSheet + "\"");
    if (page.empty() || !WriteUtf8File(path, page)) {
        ReportExportFailure(wxString::Format(_("Couldn't write to file '%s'."), path));
        return false;
    }
    display.reset();
    OfferToOpen(path);
    return true;
}

}  // namespace

bool NMeetingInfoDlg::ExportRecording(const wxString& path)
{
    if (!room) return false;
    SiteBusyCursor busy;
    // The recording's events lie where the site says; without its answer
    // (reported) nothing is written.
    const wxString eventFolder = GetEventFolder();
    if (eventFolder.empty()) return false;
    const wxFileName chosen(path);
    if (chosen.GetExt().Lower() == "mp3") return ExportAudio(*this, eventFolder, path);

    // Everything is written below the chosen file's folder, named in full,
    // whatever the process's working folder.
    const wxString copyName = chosen.GetName() + "_files";
    const wxString exportFolder = chosen.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + copyName + "/";
    // A folder this export made goes again when it fails or is cancelled: a
    // half copy beside the page would look like a copy. One that was there
    // before (an earlier copy) is the host's and stays.
    const bool madeHere = !wxFileName::DirExists(exportFolder);
    DeclinedResumeNote causeAsked;
    if (!MakeFolder(exportFolder)) {
        ReportError(_("Couldn't create directory '%s'."), copyName);
        return false;
    }
    if (CopyViewer(exportFolder) && ExportOfflineCopy(*this, path, exportFolder, copyName)) return true;
    if (madeHere) {
        wxLogNull quiet;
        if (!wxFileName::Rmdir(exportFolder, wxPATH_RMDIR_RECURSIVE))
            Log("Couldn't remove directory '%s'.", exportFolder);
    }
    return false;
}

bool NMeetingInfoDlg::Import(const wxString& path)
{
    if (!room) return false;
    SiteBusyCursor busy;
    const wxFileName chosen(path);
    const wxString copyName = chosen.GetName() + "_files/";
    const wxString copyFolder = chosen.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + copyName;
    if (!wxFileName::DirExists(copyFolder)) {
        ReportError(_("Couldn't find directory '%s'."), copyName);
        return false;
    }
    int sourceLogin = -1;
    {
        NMeetingInfoDlg copy(GetMeetingHost().GetParentWindow(), wxID_ANY, _("Meeting Properties"));
        copy.room = room;
        MeetingFile file(copyFolder + "nmeeting.xml", nullptr, &copy);
        if (!file.Load()) {
            ReportError(_("Couldn't read file '%s'."), path);
            return false;
        }
        sourceLogin = file.sourceLogin;
        id = room->NewMeetingID();
        CopyFrom(copy);
    }
    // Told apart from its source and earlier copies in the list, as the
    // program names its own copies.
    title_ = FreeMeetingTitle(title_, [this](const wxString& taken) { return room->HasMeetingTitled(taken, this); });
    status = MeetingRecorded;
    AssignPassword(wxString());
    scheduled = true;
    SetFolderFromId();
    SetEventFolder("evt");
    // A copy of a password meeting is as closed as its source: its events go
    // to a random folder that only its password file names. The copy holds
    // no password, so the new recording gets one of its own, which the host
    // sees and changes in its properties.
    const bool closed = sourceLogin == LoginNameAndPassword || sourceLogin == LoginRegistrationAndPassword;
    if (closed) {
        loginMode = sourceLogin;
        AssignPassword(wxString::FromUTF8(MakeKeyCode()));
        SetEventFolder(MakeEventFolderName());
        keepCopiedFolder_ = true;
        if (eventFolder_.empty() || password_.empty()) {
            ReportError(_("Couldn't import '%s'"), chosen.GetFullName());
            return false;
        }
    }

    // An offline copy keeps its events in "evt", whatever the folder on the site.
    const wxString localEvents = copyFolder + "evt";
    UploadTraverser counter;
    const size_t count = TraverseFolder(localEvents, counter);
    const wxString shownName = chosen.GetFullName();
    std::unique_ptr<SiteProgress> display = GetSitePrompts().OpenProgress(
        _("Progress"), wxString::Format(_("Importing '%s'..."), shownName) + wxString(' ', 30), int(count) + 5);

    // A step that fails says its cause; the import's own line joins it in
    // one box, the general line first.
    ReportGather reports;
    if (!CreateOnSite()) return false;
    const auto failed = [&]() { reports.Fail(wxString::Format(_("Couldn't import '%s'"), shownName)); };
    const auto undo = [&]() {
        display.reset();
        DeleteFromSite(nullptr, 0);
        if (closed) RemovePassword(password_);
        return false;
    };
    // The password file goes up before any event: the folder is never open.
    if ((closed && !SetPassword(wxString())) || !Save()) {
        failed();
        return undo();
    }
    SiteConnection& site = room->GetSite();
    const wxString remoteEvents = AddTrailingSlash(folder_) + eventFolder_;
    site.ScriptMakeDir(remoteEvents, room->GetDefaultPage(), room->GetFilePermissions(), true);
    // Scripts of a copy stay behind: a copy may come from someone else, and
    // the site refuses them anyway. They count as done. Files start as the
    // traversal finds them; when it fails, the uploader ends at the block's
    // end, waiting for those already on their way, before the meeting is
    // taken back.
    bool sent = false;
    bool cancelled = false;
    {
        UploadTraverser upload(&site, localEvents, remoteEvents, room->GetPhpExt(), room->GetDefaultPage(), false,
                               room->GetFilePermissions(), display.get(), 1, true);
        upload.SendTogether();
        sent = TraverseFolder(localEvents, upload) == count && upload.Finish();
        cancelled = upload.IsCancelled();
    }
    if (sent) {
        if (closed)
            wxLogMessage(_("'%s' came from a meeting with a password. The imported recording has a password of its "
                           "own: give it the one your attendees should use in its properties."),
                         shownName);
        return true;
    }
    if (cancelled)
        wxLogMessage("%s", _("Aborted by the user"));
    else
        failed();
    return undo();
}
