// A site walker that only counts: every file of a site folder and, when asked,
// every folder, so that a progress display can be sized before the real work.
// GUI thread only.
#pragma once

#include "net/SiteWalker.h"

class SizeCountWalker : public SiteWalker {
public:
    explicit SizeCountWalker(bool countFolders) : countFolders_(countFolders) {}

    int OnScriptFile(SiteConnection& site, const wxString& path, unsigned second, unsigned size) override;
    int OnScriptFolder(SiteConnection& site, const wxString& path) override;

    // Entries counted so far.
    int GetCount() const { return count_; }

private:
    int count_ = 0;
    bool countFolders_;
};
