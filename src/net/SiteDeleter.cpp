/*
 * Deletes files and folders of the site as a walk reports them, by script or by FTP. FTP files
 * gather in ftpFiles_ and go in batches, and the end of a folder sends what still waits. A handler
 * takes a progress step first, and a cancel or a failed deletion returns kStop.
 */
#include "net/SiteDeleter.h"

#include "net/SiteConnection.h"
#include "net/SitePrompts.h"
#include "util/Log.h"

#include <algorithm>

SiteDeleter::SiteDeleter(SiteProgress* display, int* counter)
    : display_(display), counter_(counter ? counter : &ownCounter_)
{
    // A deleting walk must never leave the tree through a link, nor loop in one:
    // links are deleted as themselves.
    followFtpLinks_ = false;
}

bool SiteDeleter::Step()
{
    return StepProgress(display_, *counter_);
}

int SiteDeleter::OnScriptFolderDone(SiteConnection& site, const wxString& path)
{
    if (!Step()) return kStop;
    // These paths name the starting folder itself, which is kept.
    if (path.empty() || path == "." || path == "./") return kGoOn;
    if (site.RmDir(path, true)) return kGoOn;
    Log("RmDir '%s' error=%s", path, site.GetHttp().GetErrorText());
    return kStop;
}

bool SiteDeleter::SendFtpDeletions(SiteConnection& site)
{
    if (ftpFiles_.empty()) return true;
    size_t removed = 0;
    const bool ok = site.FtpRmFiles(ftpFiles_, removed);
    // The count of deleted files is also the index of the refused one. It is capped in case the
    // error came after the last: with three files, 3 becomes 2.
    if (!ok)
        Log("FTP RmFile '%s' error=%s", ftpFiles_[std::min(removed, ftpFiles_.size() - 1)],
            site.GetFtp().GetErrorText());
    ftpFiles_.clear();
    return ok;
}

int SiteDeleter::OnFtpFile(SiteConnection& site, const wxString& path, uint32_t)
{
    if (!Step()) {
        ftpFiles_.clear();  // Cancel: what waits stays
        return kStop;
    }
    ftpFiles_.push_back(path);
    if (ftpFiles_.size() < kFtpBatch || SendFtpDeletions(site)) return kGoOn;
    return kStop;
}

int SiteDeleter::OnFtpFolderDone(SiteConnection& site, const wxString& path)
{
    if (!Step()) {
        ftpFiles_.clear();
        return kStop;
    }
    // The waiting files must go before the folder that may hold them.
    if (!SendFtpDeletions(site)) return kStop;
    if (site.FtpRmDir(path)) return kGoOn;
    Log("FTP RmDir '%s' error=%s", path, site.GetFtp().GetErrorText());
    return kStop;
}

int SiteDeleter::RemoveScriptFile(SiteConnection& site, const wxString& path)
{
    if (!Step()) return kStop;
    if (site.RmFile(path, true)) return kGoOn;
    Log("RmFile '%s' error=%s", path, site.GetHttp().GetErrorText());
    return kStop;
}
