#include "app/StartupStandIns.h"

namespace standin {

void SelectLanguage(NApp*, const wxString&, const wxString&) {}
wxString LocaleName(const NApp*) { return wxString(); }
wxString GetLanguageName(const NApp*) { return wxString(); }
wxString GetUserLanguageFile(const NApp*) { return wxString(); }
wxArrayString ListInstalledLanguages(const NApp*) { return wxArrayString(); }
void ShowNetworkSettings() {}

}  // namespace standin
