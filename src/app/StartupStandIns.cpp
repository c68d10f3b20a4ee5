#include "app/StartupStandIns.h"

#include "app/NApp.h"
#include "util/Log.h"

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/icon.h>

namespace standin {

namespace {
wxFrame* g_frame = nullptr;
}

void SetSiteScriptVersion(const wxString&) {}
void SelectLanguage(NApp*, const wxString&, const wxString&) {}
wxWindow* ShowSplash(NApp*, int) { return nullptr; }
void ShowNetworkSettings() {}

bool LoadInitFile(NApp*, const wxString& path)
{
    return wxFileName::FileExists(path);
}

void DeleteInitFile(InitFile*) {}

void BuildMainWindow(NApp* app, bool hidden, wxIcon* icon)
{
    g_frame = new wxFrame(nullptr, wxID_ANY, app->displayName, wxDefaultPosition, wxSize(400, 500),
                          wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX |
                              wxMAXIMIZE_BOX | wxRESIZE_BORDER);
    if (icon)
        g_frame->SetIcon(*icon);
    app->SetTopWindow(g_frame);
    if (!hidden)
        g_frame->Show();
}

bool HasMainWindow(NApp*) { return g_frame != nullptr; }
void InitializeMainWindow(NApp*) {}
wxWindow* MainWindow(NApp*) { return g_frame; }
wxString LocaleName(NApp*) { return wxString(); }

void SetCommand(NApp*, const wxString& command, const wxString& argument)
{
    LogVerbose("Main window command '%s' '%s'", command, argument);
}

void ShowMainWindow(NApp*, bool show)
{
    if (!g_frame)
        return;
    if (!show) {
        g_frame->Iconize(true);
        return;
    }
    if (g_frame->IsIconized())
        g_frame->Iconize(false);
    g_frame->Show();
    g_frame->Raise();
}

void RunStartupTasks(NApp*, bool, bool) {}

}  // namespace standin
