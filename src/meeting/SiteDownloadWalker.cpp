#include "meeting/SiteDownloadWalker.h"

#include "net/SiteConnection.h"
#include "net/SitePrompts.h"
#include "net/TransferProgress.h"
#include "util/Log.h"
#include "util/PartFile.h"
#include "util/TextUtil.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>

namespace {

// What belongs to the site only: its scripts, the registration form and the
// meeting's own settings (the export writes its own copy of those).
bool IsSiteOnlyFile(const wxString& relative)
{
    const int dot = relative.Find('.', true);
    const wxString extension = dot == wxNOT_FOUND ? wxString() : relative.Mid(size_t(dot) + 1);
    return extension == "php" || extension == "php4" || relative.Contains("register.html") ||
           relative.Contains("nmeeting.xml");
}

// "name/" of one folder level, as the listing gives a top-level folder.
bool IsTopLevelFolder(const wxString& relative)
{
    return relative.EndsWith("/") && relative.Find('/') == int(relative.length()) - 1;
}

}  // namespace

int DownloadSiteFile(SiteConnection& site, const wxString& path, const wxString& localPath,
                     TransferProgress* progress)
{
    UrlTransfer& http = site.GetHttp();
    PartFile part;
    if (!part.Create(localPath)) {
        Log("Couldn't create file '%s'.", localPath);
        return kDownloadFailed;
    }
    while (true) {
        // Each attempt starts from an empty file.
        if (!part.Truncate()) {
            Log("Couldn't write to file '%s'.", localPath);
            return kDownloadFailed;
        }
        bool fetched = false;
        bool written = false;
        {
            wxFile file(part.Descriptor());
            {
                wxFileOutputStream out(file);
                if (progress) http.SetProgressCallback(UrlTransfer::DefaultProgress, progress);
                fetched = site.ScriptGet(path, &out, false);
                http.SetProgressCallback(nullptr, nullptr);
                written = fetched && out.IsOk();
            }
            file.Detach();  // the part closes it
        }
        if (fetched) {
            if (written && part.Commit()) return kDownloadDone;
            Log("Couldn't write to file '%s'.", localPath);
            return kDownloadFailed;
        }
        if (http.WasCancelled()) return kDownloadCancelled;
        const wxString failure = wxString::Format(_("Couldn't download '%s'."), path) + "\n" + http.GetErrorText();
        if (!AskResumeTransfer(failure, _("Message"), ClassifySiteFailure(http))) return kDownloadFailed;
    }
}

bool IsPathInsideCopy(const wxString& relative)
{
    if (relative.empty() || relative.StartsWith("/") || relative.StartsWith("\\")) return false;
    if (relative.length() >= 2 && relative[1] == ':' && wxIsalpha(relative[0])) return false;
    // A ".." between separators (or the text's ends); one pass, as each file
    // of an export is asked.
    const size_t length = relative.length();
    for (size_t start = 0; start <= length;) {
        size_t stop = start;
        while (stop < length && relative[stop] != '/' && relative[stop] != '\\') ++stop;
        if (stop - start == 2 && relative[start] == '.' && relative[start + 1] == '.') return false;
        start = stop + 1;
    }
    return true;
}

SiteDownloadWalker::SiteDownloadWalker(const wxString& siteRoot, const wxString& localFolder, SiteProgress* display,
                                       int* counter)
    : siteRoot_(siteRoot), localFolder_(AddTrailingSlash(localFolder)), display_(display), counter_(counter)
{
    batch_.Start();
}

wxString SiteDownloadWalker::Relative(const wxString& path) const
{
    return path.StartsWith(siteRoot_) ? path.Mid(siteRoot_.length()) : wxString();
}

int SiteDownloadWalker::OnScriptFile(SiteConnection& site, const wxString& path, unsigned, unsigned)
{
    const wxString relative = Relative(path);
    if (IsSiteOnlyFile(relative)) return kGoOn;
    if (relative.StartsWith("_")) return kPass;
    if (!IsPathInsideCopy(relative)) {
        Log("The copy of '%s' passed over '%s': it lies outside the copy", siteRoot_, path);
        return kGoOn;
    }

    batch_.AddDownload(site.GetHttp(), site.ScriptGetUrl(path), path, localFolder_ + relative);
    return kGoOn;
}

int SiteDownloadWalker::Finish()
{
    if (outcome_ != kDownloadDone) return outcome_;
    const TransferBatch::Outcome outcome = batch_.Run([this](bool fetched) {
        if (!display_ || !counter_) return true;
        return fetched ? StepProgress(display_, *counter_) : ShowProgress(display_, *counter_);
    });
    outcome_ = outcome == TransferBatch::kDone ? kDownloadDone
               : outcome == TransferBatch::kCancelled ? kDownloadCancelled : kDownloadFailed;
    if (outcome_ != kDownloadDone) return outcome_;
    // The event folder of a password-protected meeting: an offline copy keeps
    // its events in "evt".
    for (const wxString& relative : eventFolders_) {
        const wxString events = localFolder_ + "evt";
        wxLogNull quiet;
        // An "evt" left by an earlier export would keep the old events in
        // place of these; one this walk filled stays.
        if (wxFileName::DirExists(events) && !foldersWritten_.count("evt/"))
            wxFileName::Rmdir(events, wxPATH_RMDIR_RECURSIVE);
        const wxString from = localFolder_ + relative.Left(relative.length() - 1);
        if (!wxRenameFile(from, events, false)) Log("Couldn't rename '%s' to '%s'", from, events);
    }
    eventFolders_.clear();
    return outcome_;
}

int SiteDownloadWalker::OnScriptFolder(SiteConnection&, const wxString& path)
{
    if (outcome_ != kDownloadDone) return kStop;
    const wxString relative = Relative(path);
    if (relative.StartsWith("_") || relative.Contains("nregistrations") || !IsPathInsideCopy(relative))
        return kPass;
    const wxString local = localFolder_ + relative;
    if (!wxFileName::DirExists(local)) {
        wxLogNull quiet;
        if (!wxFileName::Mkdir(local, 0777, 0)) {
            Log("Couldn't create directory '%s'.", local);
            outcome_ = kDownloadFailed;
            return kStop;
        }
    }
    if (IsTopLevelFolder(relative)) foldersWritten_.insert(relative);
    return kDescend;
}

int SiteDownloadWalker::OnScriptFolderDone(SiteConnection&, const wxString& path)
{
    // The folder's last files start before the next folder is listed.
    batch_.HandOver();
    const wxString relative = Relative(path);
    // The event folder of a password-protected meeting ("evt" and digits) is
    // renamed once its files are fetched.
    if (IsTopLevelFolder(relative) && relative.StartsWith("evt") && relative.length() > 4)
        eventFolders_.push_back(relative);
    return kGoOn;
}
