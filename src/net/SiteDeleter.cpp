#include "net/SiteDeleter.h"

#include "net/SiteConnection.h"
#include "net/SitePrompts.h"
#include "util/Log.h"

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
    if (!Step()) return 0;
    if (path.empty() || path == "." || path == "./") return 1;
    if (site.RmDir(path, true)) return 1;
    Log("RmDir '%s' error=%s", path, site.GetHttp().GetErrorText());
    return 0;
}

int SiteDeleter::OnFtpFile(SiteConnection& site, const wxString& path, uint32_t)
{
    if (!Step()) return 0;
    if (site.FtpRmFile(path)) return 1;
    Log("FTP RmFile '%s' error=%s", path, site.GetFtp().GetErrorText());
    return 0;
}

int SiteDeleter::OnFtpFolderDone(SiteConnection& site, const wxString& path)
{
    if (!Step()) return 0;
    if (site.FtpRmDir(path)) return 1;
    Log("FTP RmDir '%s' error=%s", path, site.GetFtp().GetErrorText());
    return 0;
}

int SiteDeleter::RemoveScriptFile(SiteConnection& site, const wxString& path)
{
    if (!Step()) return 0;
    if (site.RmFile(path, true)) return 1;
    Log("RmFile '%s' error=%s", path, site.GetHttp().GetErrorText());
    return 0;
}
