/*
 * Both walk callbacks feed one running total.
 */
#include "meeting/SizeCountWalker.h"

int SizeCountWalker::OnScriptFile(SiteConnection&, const wxString&, unsigned, unsigned)
{
    ++count_;
    return kGoOn;
}

int SizeCountWalker::OnScriptFolder(SiteConnection&, const wxString&)
{
    if (countFolders_) ++count_;
    // Even uncounted folders are entered, for their files.
    return kDescend;
}
