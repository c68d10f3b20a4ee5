// Links to the maker's web service (context help, update check, problem
// report, newest-version query) with the query keys that say which program,
// language and version asks, and the "Created with" footer of generated pages.
#pragma once

#include <wx/string.h>

class InitFile;

class WebLinks {
public:
    WebLinks() = default;
    virtual ~WebLinks() = default;

    // Keeps agent and locale and takes each non-empty base address from the
    // product initialisation file (none: the links stay empty).
    void Setup(const wxString& agent, const wxString& locale, const InitFile* init);

    // base + "?agent=" + agent + "&locale=" + locale; values are not escaped.
    // A local page ("file://") is its own link: it takes no query.
    wxString FormatBase(const wxString& base) const;
    // Each link is empty when its base address is: callers then open nothing.
    // Help on a local manual opens the manual's page of the topic (a dialog's
    // name, such as "EditMeeting"); the start page for no or another topic.
    wxString GetHelpUrl(const wxString& topic) const;
    wxString GetUpdateUrl(const wxString& version) const;
    wxString GetReportProblemUrl(const wxString& version, const wxString& resellerId,
                                 const wxString& logFile) const;
    wxString GetLatestVersionUrl() const;

    // Asks the server for the newest version's text (a reply of 1 to 15
    // bytes). False without an address, on a failed request and for any other
    // reply. GUI thread: a progress dialog opens when the answer is slow.
    bool GetLatestVersion(wxString& version) const;

private:
    // The base form of a non-empty base address, with "&key=value" when value
    // is not empty.
    wxString LinkWith(const wxString& base, const char* key, const wxString& value) const;

    wxString agent_;
    wxString locale_;
    wxString helpUrl_;
    wxString updateUrl_;
    wxString latestVersionUrl_;
    wxString reportUrl_;
};

// True for the address of a page on this machine ("file://"), which is opened
// as a file: a query would become part of its name.
bool IsLocalPage(const wxString& address);

// The footer text of generated pages: the translated "Created with %s" around
// the display name and the version, the name linked to the product page of
// the initialisation file when it has one.
wxString FormatCreatedWithFooter(const wxString& displayName, const wxString& versionText, const InitFile* init);
