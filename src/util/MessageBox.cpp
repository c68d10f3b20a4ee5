#include "util/MessageBox.h"

#include "util/PromptParent.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

wxString MessageBoxTitle()
{
    return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
}

namespace {

long WithIcon(long style)
{
    if (!(style & wxICON_MASK))
        style |= (style & wxYES_NO) ? wxICON_QUESTION : wxICON_INFORMATION;
    return style;
}

}  // namespace

int ShowMessageBox(const wxString& text, long style, wxWindow* parent)
{
    return wxMessageBox(text, MessageBoxTitle(), WithIcon(style), PromptParent(parent));
}

int ShowMessageBoxWithChoice(const wxString& text, long style, const wxString& extraLabel, wxWindow* parent)
{
    wxMessageDialog box(PromptParent(parent), text, MessageBoxTitle(), WithIcon(style) | wxHELP | wxCENTRE);
    box.SetHelpLabel(extraLabel);
    switch (box.ShowModal()) {
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_OK:
        return wxOK;
    case wxID_HELP:
        return wxHELP;
    default:
        return wxCANCEL;
    }
}
