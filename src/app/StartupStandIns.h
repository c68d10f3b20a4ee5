// STAND-INS: the least of the pieces that the start-up calls and that other
// folders do not offer yet. Each goes as soon as the real one is there.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class NApp;

namespace standin {

void SelectLanguage(NApp* app, const wxString& language, const wxString& languageFile);
wxString LocaleName(const NApp* app);
wxString GetLanguageName(const NApp* app);
wxString GetUserLanguageFile(const NApp* app);
wxArrayString ListInstalledLanguages(const NApp* app);
void ShowNetworkSettings();

}  // namespace standin
