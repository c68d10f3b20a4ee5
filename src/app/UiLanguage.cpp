/*
 * Switches the interface to a chosen language and answers what the language menus and
 * language-file commands ask. Select turns a description into a toolkit id, replaces the locale
 * and loads either the shipped catalog or the user's file, for which it installs
 * UserCatalogLoader. GetLocaleName and GetSourceFile then reflect the state that the last Select
 * stored. The free functions keep no state of their own; those that search for a language walk the
 * toolkit's table through ForEachLanguage.
 */
#include "app/UiLanguage.h"

#include "util/Files.h"
#include "util/Shell.h"
#include "util/MessageBox.h"

#include <clocale>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>
#include <wx/msgdlg.h>
#include <wx/wfstream.h>

namespace {

const char* const kPoEditorName = "Poedit";
// The catalog editor's Debian package.
const char* const kPoEditorPackage = "poedit";

// Every real language of the toolkit's table, in table order.
template <typename Visit>
void ForEachLanguage(Visit visit)
{
    // GetLanguageInfo returns null for an id without a table entry, so gaps are skipped. The
    // reference passed on points into the toolkit's table, which is why FindLanguageInfo may keep
    // its address after the walk.
    for (int id = wxLANGUAGE_UNKNOWN + 1; id < wxLANGUAGE_USER_DEFINED; ++id)
        if (const wxLanguageInfo* info = wxLocale::GetLanguageInfo(id))
            if (!visit(*info))
                return;
}

// Finds the user's catalog file where it lies, whatever its folder is called;
// every other catalog is looked up in the usual language folders.
class UserCatalogLoader : public wxFileTranslationsLoader {
public:
    UserCatalogLoader(const wxString& path, const wxString& domain, const wxString& language)
        : path_(path), domain_(domain), language_(language)
    {
    }

    // A user file that cannot be parsed falls through to the base loader, so it ends as an
    // ordinary lookup.
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override
    {
        if (domain == domain_ && wxFileName::FileExists(path_)) {
            wxLogNull quiet;
            if (wxMsgCatalog* catalog = wxMsgCatalog::CreateFromFile(path_, domain))
                return catalog;
        }
        return wxFileTranslationsLoader::LoadCatalog(domain, language);
    }

    // The toolkit picks the language to load from this list; without the added entry it would not
    // ask for a user's file that lies outside a language folder.
    wxArrayString GetAvailableTranslations(const wxString& domain) const override
    {
        wxArrayString available = wxFileTranslationsLoader::GetAvailableTranslations(domain);
        if (domain == domain_ && wxFileName::FileExists(path_))
            available.push_back(language_);
        return available;
    }

private:
    wxString path_;
    wxString domain_;
    wxString language_;
};

}  // namespace

UiLanguage::UiLanguage() = default;

// Defined here because the header only forward-declares wxLocale, and destroying the unique_ptr
// needs the complete type.
UiLanguage::~UiLanguage() = default;

bool UiLanguage::Select(const wxString& folder, const wxString& domain, const wxString& name,
                        const wxString& userFile)
{
    // The old locale has to go first: a wxLocale provides the global translations only when there
    // are none yet and withdraws its own when destroyed, so an overlap would leave the new one
    // without any.
    locale_.reset();
    locale_ = std::make_unique<wxLocale>();
    languageId_ = GetLanguageId(name);
    languageName_ = name;
    domain_ = domain;
    folder_ = folder;
    userFile_ = userFile;
    if (languageId_ == wxLANGUAGE_DEFAULT)
        languageId_ = wxLocale::GetSystemLanguage();
    // Null for an unknown name: the locale then stays uninitialised, yet the catalog is still
    // tried before the user is told.
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(languageId_);
    if (info) {
        // The C library may lack this locale; the catalog still loads, and
        // whether it did is what counts.
        wxLogNull quiet;
        // Init sets the C library's LC_TIME as well, so the setlocale call below must come after
        // it.
        locale_->Init(languageId_, wxLOCALE_LOAD_DEFAULT);
    }
    // Dates and times follow the user's own locale, whatever language the
    // interface speaks (an English interface need not mean month/day/year).
    std::setlocale(LC_TIME, "");

    wxString catalog = domain;
    if (!userFile.empty()) {
        wxFileName file(userFile);
        wxLocale::AddCatalogLookupPathPrefix(file.GetPath(wxPATH_GET_VOLUME));
        // The base name serves as the domain: "/home/me/test.mo" is loaded as catalog "test", and
        // the loader and the IsLoaded check must use that same name.
        catalog = file.GetName();
        // The toolkit looks only in language sub-folders of its prefixes,
        // while a user's catalog file may lie anywhere.
        if (wxTranslations* translations = wxTranslations::Get())
            translations->SetLoader(new UserCatalogLoader(userFile, catalog, GetLocaleName()));
    } else {
        wxLocale::AddCatalogLookupPathPrefix(folder);
    }
    {
        wxLogNull quiet;
        locale_->AddCatalog(catalog);
    }
    if (locale_->IsLoaded(catalog))
        return true;

    if (info && info->CanonicalName.StartsWith("en"))
        return true;  // the texts are English already
    if (info)
        ShowMessageBox(wxString::Format(_("The language '%s' you selected is not available."), info->Description),
                       wxOK | wxICON_WARNING);
    else
        ShowMessageBox(_("Unknown language selected."), wxOK | wxICON_WARNING);
    return false;
}

wxString UiLanguage::GetLocaleName() const
{
    return locale_ ? locale_->GetCanonicalName() : wxString();
}

wxString UiLanguage::GetSourceFile() const
{
    if (!userFile_.empty()) {
        wxString source = userFile_;
        source.Replace(".mo", ".po");
        if (wxFileName::FileExists(source))
            return source;
    }
    // The build keeps "<language>/dravo.po" beside the compiled catalog; an
    // installation keeps the sources with the program's data
    // ("share/quorvex/locale/<language>/dravo.po"), as Debian wants only
    // compiled catalogs in the system's locale folder.
    const wxString locale = GetLocaleName();
    const wxString sources = ShippedFile("locale");
    // For "de_DE" the order is folder_/de_DE, sources/de_DE, folder_/de, sources/de, so a regional
    // source wins over a general one even when it lies in the second folder.
    for (const wxString& language : {locale, locale.Left(2)}) {
        for (const wxString& folder : {folder_, sources}) {
            const wxString path = wxString::Format("%s/%s/%s.%s", folder, language, domain_, "po");
            if (wxFileName::FileExists(path))
                return path;
        }
    }
    return wxString::Format("%s/en/%s.%s", folder_, domain_, "po");
}

int GetLanguageId(const wxString& name)
{
    // Must come before the search: every description contains the empty string, so the first table
    // entry would match.
    if (name.empty())
        return wxLocale::GetSystemLanguage();
    if (name == "English")
        return wxLANGUAGE_ENGLISH_US;
    // The exact description first: in the toolkit's table "German" is also
    // part of "Colognian (Germany)", which comes earlier.
    int exact = wxLANGUAGE_UNKNOWN, partial = wxLANGUAGE_UNKNOWN;
    // The first partial match is only remembered, and the walk goes on because an exact match
    // further down still beats it.
    ForEachLanguage([&](const wxLanguageInfo& info) {
        if (info.Description == name)
            exact = info.Language;
        else if (partial == wxLANGUAGE_UNKNOWN && info.Description.Contains(name))
            partial = info.Language;
        return exact == wxLANGUAGE_UNKNOWN;
    });
    return exact != wxLANGUAGE_UNKNOWN ? exact : partial;
}

const wxLanguageInfo* FindLanguageInfo(const wxString& code, int* id)
{
    const wxLanguageInfo* found = nullptr;
    if (code == "zh_CN") {
        found = wxLocale::GetLanguageInfo(wxLANGUAGE_CHINESE_SIMPLIFIED);
    } else {
        // This is a substring test, so a bare language code such as "de" also finds an entry with
        // a longer canonical name.
        ForEachLanguage([&](const wxLanguageInfo& info) {
            if (!info.CanonicalName.Contains(code))
                return true;
            found = &info;
            return false;
        });
    }
    if (id)
        *id = found ? found->Language : 0;
    return found;
}

void ListAllLanguages(wxArrayString& languages)
{
    ForEachLanguage([&](const wxLanguageInfo& info) {
        const wxString& d = info.Description;
        // A parenthesis marks a regional variant: "German" is listed, "German (Austrian)" is not,
        // while "Chinese (Simplified)" passes on its second word.
        if (!d.Contains("(") || d.Contains("Traditional") || d.Contains("Simplified") || d.Contains("Norwegian"))
            languages.push_back(d);
        return true;
    });
}

bool ListInstalledLanguages(const wxString& folder, const wxString& domain, wxArrayString& languages)
{
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return false;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString(), wxDIR_DIRS); more; more = dir.GetNext(&name)) {
        const wxString languageFolder = folder + "/" + name + "/";
        if (!wxFileName::FileExists(languageFolder + domain + ".mo") &&
            !wxFileName::FileExists(languageFolder + "LC_MESSAGES/" + domain + ".mo"))
            continue;
        int id = 0;
        // The folder's name serves as the language code; a folder whose name matches no table
        // entry is left out even though it holds a catalog.
        if (const wxLanguageInfo* info = FindLanguageInfo(name, &id))
            languages.push_back(info->Description);
    }
    return true;
}

wxString ReadPoLanguage(const wxString& path)
{
    if (!wxFileName::FileExists(path))
        return wxString();
    wxLogNull quiet;
    wxFileInputStream stream(path);
    wxString text;
    if (!stream.IsOk() || !ReadFile(stream, text, wxConvUTF8))
        return wxString();
    const wxString prefix = "X-Poedit-Language: ";
    int at = text.Find(prefix);
    if (at == wxNOT_FOUND)
        return wxString();
    wxString value = text.Mid(static_cast<size_t>(at) + prefix.length());
    // In the file the header line ends with an escaped newline, the two characters backslash and
    // n, so the cut at the backslash leaves just "German" of a line naming German.
    int backslash = value.Find('\\');
    if (backslash != wxNOT_FOUND)
        value = value.Left(static_cast<size_t>(backslash));
    // The lookup is only a check: the text is returned as the file spells it, not as the table's
    // description.
    return GetLanguageId(value) == wxLANGUAGE_UNKNOWN ? wxString() : value;
}

bool CheckPoEditor()
{
    if (!GetAssociatedProgram(".po").empty())
        return true;
    ShowMessageBox(wxString::Format(_("\"%s\" is required to edit language files.\nPlease install the "
                                      "package \"%s\" with your system's package manager first."),
                                    kPoEditorName, kPoEditorPackage),
                   wxOK | wxICON_INFORMATION);
    return false;
}
