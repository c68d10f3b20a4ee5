#include "util/MessageBox.h"

#include "util/PromptParent.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

wxString MessageBoxTitle()
{
    return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
}

int ShowMessageBox(const wxString& text, long style, wxWindow* parent)
{
    if (!(style & wxICON_MASK))
        style |= (style & wxYES_NO) ? wxICON_QUESTION : wxICON_INFORMATION;
    return wxMessageBox(text, MessageBoxTitle(), style, PromptParent(parent));
}
