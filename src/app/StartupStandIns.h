// STAND-INS: the least of the pieces that the start-up calls and that other
// folders do not offer yet. Each goes as soon as the real one is there.
#pragma once

#include <wx/string.h>

class InitFile;
class NApp;
class wxIcon;
class wxWindow;

namespace standin {

void SetSiteScriptVersion(const wxString& version);
void SelectLanguage(NApp* app, const wxString& language, const wxString& languageFile);
wxWindow* ShowSplash(NApp* app, int id);
void ShowNetworkSettings();
bool LoadInitFile(NApp* app, const wxString& path);
void DeleteInitFile(InitFile* file);

void BuildMainWindow(NApp* app, bool hidden, wxIcon* icon);
bool HasMainWindow(NApp* app);
void InitializeMainWindow(NApp* app);
wxWindow* MainWindow(NApp* app);
wxString LocaleName(NApp* app);
void SetCommand(NApp* app, const wxString& command, const wxString& argument);
void ShowMainWindow(NApp* app, bool show);
void RunStartupTasks(NApp* app, bool firstStart, bool initLoaded);

}  // namespace standin
