// The interface language: chooses the language, loads the program's message
// catalog (or a catalog file the user picked) and answers what the language
// menus and the language-file commands need. GUI thread only.
#pragma once

#include <memory>
#include <wx/arrstr.h>
#include <wx/string.h>

class wxLocale;
struct wxLanguageInfo;

class UiLanguage {
public:
    UiLanguage();
    virtual ~UiLanguage();
    UiLanguage(const UiLanguage&) = delete;
    UiLanguage& operator=(const UiLanguage&) = delete;

    // Replaces the locale with one for the language described by name (empty:
    // the system's language) and loads the catalog: userFile when it is not
    // empty, otherwise domain from folder/<language code>/. False, after
    // telling the user, when no catalog could be loaded for a language other
    // than English; the new locale stays in place either way.
    bool Select(const wxString& folder, const wxString& domain, const wxString& name, const wxString& userFile);

    // The canonical name of the current locale ("de_DE"); empty without one.
    wxString GetLocaleName() const;
    wxString GetLanguageName() const { return languageName_; }
    wxString GetUserLanguageFile() const { return userFile_; }
    // The .po file to edit for the current language: beside the user file,
    // else under the catalog folder, else the English one (which may not exist).
    wxString GetSourceFile() const;

private:
    std::unique_ptr<wxLocale> locale_;
    int languageId_ = 0;
    wxString languageName_;
    wxString folder_;
    wxString domain_;
    wxString userFile_;
};

// The toolkit's language for a description: "" the system's, "English" U.S.
// English, else the first language whose description contains name;
// wxLANGUAGE_UNKNOWN when there is none.
int GetLanguageId(const wxString& name);

// The first language whose canonical name contains code ("zh_CN" is always
// Chinese (Simplified)); null and id 0 when none does.
const wxLanguageInfo* FindLanguageInfo(const wxString& code, int* id);

// Appends the toolkit's language descriptions without regional variants
// (Chinese and Norwegian variants stay).
void ListAllLanguages(wxArrayString& languages);

// Appends the descriptions of the languages that have a sub-folder in folder
// holding the domain's catalog ("<language>/<domain>.mo", or installed
// "<language>/LC_MESSAGES/<domain>.mo", beside other programs' catalogs).
// False when the folder cannot be opened.
bool ListInstalledLanguages(const wxString& folder, const wxString& domain, wxArrayString& languages);

// The language named in a .po file's header (X-Poedit-Language), or empty
// when the file, the line or the language is unknown.
wxString ReadPoLanguage(const wxString& path);

// True when a program is registered for .po files; otherwise tells the user
// where to get an editor, opens that page and answers false.
bool CheckPoEditor();
